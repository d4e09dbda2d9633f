/*
 * Swaps one full-page image view between the loading and the error placeholder, with a spinner
 * over the first. init prepares the picture, displayLoading sets it again and starts the spinner,
 * and displayFailure stops the spinner and changes the picture.
 */
#include "PhotoBrowser/DemoPhotoLoadingView.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"

#include <string>

namespace talvex {
namespace {

// The placeholders stretch between a 160-point top and a 100-point bottom.
std::shared_ptr<const kit::Image> placeholder(const std::string& name) {
    auto image = kit::Image::named(name);
    // A missing picture gives null, which is passed on to the image view as no image.
    return image ? image->stretchable({160, 0, 100, 0}) : nullptr;
}

}  // namespace

void DemoPhotoLoadingView::init() {
    ZBPhotoLoadingView::init();
    setBackgroundColor(kit::Color::white());
    tempImage_ = placeholder("big_photo_placeholder");
    loadingImageView_ = kit::make<kit::ImageView>(tempImage_);
    if (!loadingImageView_->superview()) addSubview(loadingImageView_);
}

void DemoPhotoLoadingView::layoutSubviews() {
    ZBPhotoLoadingView::layoutSubviews();
    // The image view is null until init has made it, and a layout before that skips it.
    if (loadingImageView_) loadingImageView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

void DemoPhotoLoadingView::displayLoading() {
    tempImage_ = placeholder("big_photo_placeholder");
    loadingImageView_->setImage(tempImage_);
    if (!loadingImageView_->superview()) addSubview(loadingImageView_);
    // Made at the first loading and reused by later ones.
    if (!indicator()) {
        auto indicator = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::WhiteLarge);
        indicator->setColor(kit::Color::gray());
        indicator->setCenter(center());
        indicator->setHidesWhenStopped(true);
        addSubview(indicator);
        setIndicator(indicator);
    }
    indicator()->startAnimating();
}

void DemoPhotoLoadingView::displayFailure() {
    if (indicator()) indicator()->stopAnimating();
    loadingImageView_->setImage(placeholder("big_photo_error_placeholder"));
}

}  // namespace talvex
