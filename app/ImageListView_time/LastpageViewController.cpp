/*
 * Builds the picture in two steps: init creates it at its natural size, then the first view() call
 * runs viewDidLoad, which centres it.
 */
#include "LastpageViewController.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"

namespace talvex {

void LastpageViewController::init() {
    kit::ViewController::init();
    // Has to exist before view() is called, because viewDidLoad reads its frame.
    imageView_ = kit::make<kit::ImageView>(kit::Image::named("lastPage"));
    auto root = view();  // loads the view: viewDidLoad places the picture at the screen-wide frame
    root->addSubview(imageView_);
    const kit::Size size = imageView_->frame().size;
    root->setFrame({0, 0, size.width, size.height});
}

void LastpageViewController::viewDidLoad() {
    const kit::Size size = imageView_->frame().size;
    imageView_->setFrame({(view()->frame().width() - size.width) / 2, 10, size.width, size.height});
}

}  // namespace talvex
