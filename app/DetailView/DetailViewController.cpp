/*
 * Builds the sheet's labels, buttons, spinner and gestures once in init, then fills the texts for
 * one picture after another. showDetailViewInfo writes size and resolution at once from the loaded
 * image and the disk cache, while the description arrives through one of the two wallpaperModel
 * callbacks. awaitingBrief_ records that such a request is open, and both a new fill and a reset
 * go through cancelBrief before they touch the texts. Taps, swipes and share buttons are passed to
 * the delegate, and a tap also slides the sheet away.
 */
#include "DetailView/DetailViewController.h"

#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/ByteSize.h"
#include "kit/base/Format.h"
#include "kit/base/Make.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Touch.h"

#include <filesystem>
#include <system_error>

namespace talvex {
namespace {

// The first two begin with the same words as the filled texts, so only the dots give way to a
// figure.
constexpr const char* kResolutionPlaceholder = "分辨率:...";
constexpr const char* kSizePlaceholder = "大小:...";
constexpr const char* kBriefPlaceholder = "加载中...";
constexpr const char* kBriefFailed = "加载失败";
constexpr const char* kFontName = "ArialRoundwedMTBold";
constexpr float kFontSize = 12;

}  // namespace

void DetailViewController::init() {
    ViewController::init();
    const float width = view()->frame().width();
    const float height = view()->frame().height();
    // Positions count from the bottom edge: at a height of 480 the sheet starts at 280, the
    // separator lies at 410 and the buttons run from 420 to 470.
    const float top = height - InfoHeight;

    // The backdrop is added first so that everything added later lies above it. In both branches
    // it is a view of its own beside the labels, so its tint or alpha is not set on them.
    if (kit::Device::currentDevice().fromSeven()) {
        auto toolbar = kit::make<kit::Toolbar>(kit::Rect{0, top, width, InfoHeight});
        toolbar->setTranslucent(true);
        toolbar->setTintColor(kit::Color{0.5f, 0.5f, 0.5f, 0.8f});
        view()->addSubview(toolbar);
        view()->setBackgroundColor(kit::Color::white().withAlpha(0));
    } else {
        auto background = kit::make<kit::View>(kit::Rect{0, top, width, InfoHeight});
        background->setBackgroundColor(kit::Color::white());
        background->setAlpha(0.48f);
        view()->addSubview(background);
    }

    briefLabel_ = makeLabel({20, top + 5, 285, 80});
    briefLabel_->setTextColor(kit::Color::black());
    // Zero means no limit on lines: the description wraps for as long as the 80-point frame has
    // room.
    briefLabel_->setNumberOfLines(0);
    briefLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
    sizeLabel_ = makeLabel({20, top + 95, 120, 25});
    sizeLabel_->setTextColor(kit::Color::fromRGB(80, 80, 80));
    resolutionLabel_ = makeLabel({170, top + 95, 200, 25});
    resolutionLabel_->setTextColor(kit::Color::fromRGB(80, 80, 80));

    auto separator = kit::make<kit::View>(kit::Rect{0, height - 70, width, 1});
    separator->setBackgroundColor(kit::Color::black());
    view()->addSubview(separator);

    sinaWeiboBtn_ = makeButton({45, height - 60, 50, 50}, SinaWeiboTag, "info_sinabtn");
    weixinBtn_ = makeButton({135, height - 60, 50, 50}, WeixinTag, "info_weixinbtn");
    weixinFriend_Btn_ = makeButton({225, height - 60, 50, 50}, WeixinFriendTag, "info_weixinFbtn");

    selfActivity_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    // Half of the 30-point size is taken off each coordinate, which centres the spinner on x 45,
    // 25 points below the sheet's top.
    selfActivity_->setFrame({45 - 15, top + 25 - 15, 30, 30});
    selfActivity_->setHidesWhenStopped(true);
    view()->addSubview(selfActivity_);

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->setCancelsTouchesInView(false);
    // The tap covers the whole panel, buttons included, so it asks shouldReceiveTouch before it
    // takes a touch.
    tap->setDelegate(self<kit::GestureRecognizerDelegate>());
    tap->addTarget(self<DetailViewController>(), &DetailViewController::singleTapHandler);
    view()->addGestureRecognizer(tap);
    for (auto direction : {kit::SwipeDirectionLeft, kit::SwipeDirectionRight}) {
        auto swipe = kit::make<kit::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self<DetailViewController>(), &DetailViewController::swipeGestureHandler);
        view()->addGestureRecognizer(swipe);
    }

    // The model has to exist before the first fill, which calls it unchecked; its answers come
    // back to this object.
    wallpaperModel_ = kit::make<WallpaperModel>();
    wallpaperModel_->setDelegrate(self<WallpaperModelDelegrate>());
}

std::shared_ptr<kit::Label> DetailViewController::makeLabel(kit::Rect frame) {
    auto label = kit::make<kit::Label>(frame);
    // The rounded face is not among the platform's; the labels then keep the default font.
    if (auto font = kit::Font::fontWithName(kFontName, kFontSize)) label->setFont(font);
    label->setBackgroundColor(kit::Color::clear());
    view()->addSubview(label);
    return label;
}

std::shared_ptr<kit::Button> DetailViewController::makeButton(kit::Rect frame, int tag,
                                                              const std::string& picture) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(kit::Image::named(picture), kit::ControlStateNormal);
    // Each button needs two pictures, the pressed one under the same name with _h added, such as
    // info_sinabtn_h.
    button->setImage(kit::Image::named(picture + "_h"), kit::ControlStateHighlighted);
    button->setTag(tag);
    button->addTarget(self<DetailViewController>(), &DetailViewController::shareBtnClick,
                      kit::ControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

void DetailViewController::showDetailViewInfo(const Photo& photo, const std::string& detid,
                                              const std::string& detid1, bool loadBrief) {
    // Its callbacks carry no picture id: whatever this fill shows, the last one's description is stale.
    cancelBrief();
    sizeLabel_->setText(kSizePlaceholder);
    resolutionLabel_->setText(kResolutionPlaceholder);
    // Without loadBrief the description label keeps the text it has.
    if (loadBrief) briefLabel_->setText(kBriefPlaceholder);

    if (photo.image) {
        // The picture's own size, also when the loader decoded it smaller.
        resolutionLabel_->setText(kit::format(
            "分辨率:%@",
            kit::format("%d X %d", photo.image->originalPixelWidth(), photo.image->originalPixelHeight())));
        sizeLabel_->setText(kit::format("大小:%@", convertbyteToKB_MB(cachedFileSize(photo))));
    }
    // While the picture has not loaded, no request goes out and the placeholders stay, so another
    // call is needed once it has.
    if (photo.pID.empty() || !loadBrief || !photo.image) return;
    // Set before the request, so that an answer given within the call would still find the flag
    // set and clear it for good.
    awaitingBrief_ = true;
    selfActivity_->startAnimating();
    wallpaperModel_->wallpaperGetPicInfo(photo.pID, detid, detid1);
}

std::int64_t DetailViewController::cachedFileSize(const Photo& photo) const {
    auto path = kit::ImageLoader::shared()->cache()->diskCachePathForKey(photo.address);
    // With an error code file_size reports a missing file instead of throwing, and the size then
    // counts as 0. The figure is that of the file on disk, not of the decoded picture.
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

void DetailViewController::resetDetailInfo() {
    // The request is dropped before the placeholders go in, so its answer cannot replace them.
    // Unlike a fill, a reset puts back the description's placeholder every time.
    cancelBrief();
    resolutionLabel_->setText(kResolutionPlaceholder);
    sizeLabel_->setText(kSizePlaceholder);
    briefLabel_->setText(kBriefPlaceholder);
}

void DetailViewController::cancelBrief() {
    // With nothing pending this does nothing, so callers need not check first.
    if (!awaitingBrief_) return;
    awaitingBrief_ = false;
    wallpaperModel_->wallpaperCancelPicInfo();
    selfActivity_->stopAnimating();
}

std::string DetailViewController::convertbyteToKB_MB(std::int64_t bytes) {
    return kit::byteSizeText(bytes);
}

void DetailViewController::wallpaperModelGetPicInforComplete(const std::string& content) {
    // The request is over, so a later cancelBrief must not cancel it again; the error callback
    // does the same.
    awaitingBrief_ = false;
    briefLabel_->setText(content);
    selfActivity_->stopAnimating();
}

void DetailViewController::wallpaperModelGetPicInforError() {
    awaitingBrief_ = false;
    briefLabel_->setText(kBriefFailed);
    selfActivity_->stopAnimating();
}

void DetailViewController::singleTapHandler(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    // A panel that is not in a view has nowhere to slide, and the delegate is not told that it was
    // hidden.
    auto superview = view()->superview();
    if (!superview) return;
    auto panel = view();
    auto frame = panel->frame();
    // The first block borrows the locals by reference, so it has to run before this method
    // returns. The completion comes after the slide and holds its own copy of panel, which keeps
    // the view alive until it is removed.
    kit::View::animate(
        SlideOutDuration, 0, kit::AnimationOptionCurveEaseIn,
        [&] {
            // The superview's height is the first position fully below it: in one 480 high, the
            // panel moves to y 480 with its size unchanged.
            panel->setFrame({0, superview->frame().height(), frame.width(), frame.height()});
        },
        [panel](bool) { panel->removeFromSuperview(); });
    // The delegate is told without waiting for the completion, so it must not count on the panel
    // having left its superview.
    if (auto delegate = delegate_.lock()) delegate->DetailViewControllerHided();
}

void DetailViewController::swipeGestureHandler(kit::GestureRecognizer& recognizer) {
    auto delegate = delegate_.lock();
    auto swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
    // The direction is read from the recogniser, which is why init makes one for left and one for
    // right.
    if (!delegate || !swipe) return;
    if (swipe->direction() == kit::SwipeDirectionLeft)
        delegate->DetailViewControllerSwipeToDirection(SwipeDirection::Left);
    else if (swipe->direction() == kit::SwipeDirectionRight)
        delegate->DetailViewControllerSwipeToDirection(SwipeDirection::Right);
}

void DetailViewController::shareBtnClick(kit::Control& button) {
    int tag = button.tag();
    // The check relies on the three share tags being consecutive, 0 to 2; a new button's tag must
    // extend the range or its clicks are dropped here.
    if (tag < SinaWeiboTag || tag > WeixinFriendTag) return;
    if (auto delegate = delegate_.lock()) delegate->DetailViewControllerShareBtnOnClick(tag);
}

std::optional<bool> DetailViewController::shouldReceiveTouch(kit::GestureRecognizer&, kit::Touch& touch) {
    // A failed cast means the touch is not on a button, and the tap may have it. A touch on a
    // button is refused, so sharing does not also slide the sheet away.
    return !std::dynamic_pointer_cast<kit::Button>(touch.view());
}

}  // namespace talvex
