/*
 * Lays out a picture and a refresh button and turns touches into two separate delegate calls, one
 * for the button and one for the rest of the panel. Both frames come from place(), run once at the
 * end of building and again when the owner asks for centring. The delegate is held weakly; once it
 * is gone, taps do nothing.
 */
#include "SearchView/SearchDataErrorViewController.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Touch.h"

namespace talvex {
namespace {

constexpr float kPictureTop = 110;
constexpr float kButtonTop = 310;
// How far left of the centre line the panel first stands.
constexpr float kFirstOffset = 30;

}  // namespace

void SearchDataErrorViewController::init() {
    ViewController::init();
    view()->setBackgroundColor(kit::Color::clear());

    tempImageView_ = kit::make<kit::ImageView>(kit::Image::named("searchdataerror"));
    view()->addSubview(tempImageView_);

    tempBtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    tempBtn_->setBackgroundImage(kit::Image::named("errorRefreshBtn"), kit::ControlStateNormal);
    tempBtn_->setBackgroundImage(kit::Image::named("errorRefreshBtn_h"), kit::ControlStateHighlighted);
    tempBtn_->addTarget(self<SearchDataErrorViewController>(),
                        &SearchDataErrorViewController::refreshBtnClick, kit::ControlEventTouchUpInside);
    view()->addSubview(tempBtn_);
    // Needs both views to exist already. The width is read at this moment, and a later change of
    // the view's frame doesn't move them.
    place(kFirstOffset);

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    // As the recognizer's delegate, the panel gets to refuse touches through shouldReceiveTouch.
    tap->setDelegate(self<kit::GestureRecognizerDelegate>());
    tap->addTarget(self<SearchDataErrorViewController>(), &SearchDataErrorViewController::singleTap);
    view()->addGestureRecognizer(tap);
}

void SearchDataErrorViewController::showAtCenter() {
    place(0);
}

void SearchDataErrorViewController::place(float offset) {
    const float width = view()->frame().width();
    // A missing picture counts as zero by zero, so the button is still placed.
    kit::Size picture = tempImageView_->image() ? tempImageView_->image()->size() : kit::Size{};
    // With a width of 320, a picture 100 wide and an offset of 30, the picture's left edge is 110
    // - 30 = 80 and the button's is 123.75 - 30 = 93.75. Offset 0 gives 110 and 123.75.
    tempImageView_->setFrame(
        {(width - picture.width) / 2 - offset, kPictureTop, picture.width, picture.height});
    tempBtn_->setFrame({(width - ButtonWidth) / 2 - offset, kButtonTop, ButtonWidth, ButtonHeight});
}

void SearchDataErrorViewController::refreshBtnClick() {
    if (auto delegate = delegate_.lock()) delegate->SearchDataErrorViewRefreshBtnOnClick();
}

void SearchDataErrorViewController::singleTap(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    if (auto delegate = delegate_.lock()) delegate->SearchDataErrorViewOnClick();
}

std::optional<bool> SearchDataErrorViewController::shouldReceiveTouch(kit::GestureRecognizer&,
                                                                      kit::Touch& touch) {
    // Without this, pressing refresh could also count as a tap on the panel. A touch with no view
    // casts to null and is accepted.
    return !std::dynamic_pointer_cast<kit::Button>(touch.view());
}

}  // namespace talvex
