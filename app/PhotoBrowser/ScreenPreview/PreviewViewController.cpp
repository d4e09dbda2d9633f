/*
 * Shows a desktop and a lock-screen mock-up as two full-size layers and lets the user switch
 * between them by tapping. Which one is up is read from the layers' hidden flags, not from a
 * separate field, so showLayer's handling of that flag decides what swapPreviewType does next.
 * Left and right swipes change nothing here and go to the delegate.
 */
#include "PhotoBrowser/ScreenPreview/PreviewViewController.h"

#include "HTTPService/PingbackService.h"
#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace talvex {
namespace {

// The top and bottom keep their scale; the band between stretches to the screen's height.
constexpr kit::EdgeInsets kMockUpCaps{370, 0, 300, 0};
constexpr float kMockUpWidth = 320;

// Fading in clears the hidden flag before the animation, as a hidden view would not be seen;
// fading out sets it only in the completion. During a swap both layers are therefore unhidden for
// a while.
void showLayer(const std::shared_ptr<kit::ImageView>& layer, bool show, bool animated) {
    if (show && animated) {
        layer->setHidden(false);
        kit::View::animate(PreviewViewController::FadeDuration, [&] { layer->setAlpha(1); });
    } else if (show) {
        layer->setAlpha(1);
        layer->setHidden(false);
    } else if (animated) {
        kit::View::animate(
            PreviewViewController::FadeDuration, [&] { layer->setAlpha(0); },
            [layer](bool) {
                // A later call may have shown the layer again meanwhile.
                if (layer->alpha() == 0) layer->setHidden(true);
            });
    } else {
        layer->setAlpha(0);
        layer->setHidden(true);
    }
}

}  // namespace

void PreviewViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const bool system7 = kit::Device::currentDevice().fromSeven();
    desktopView_ = makeLayer(system7 ? "desktop_bg_top_7" : "desktop_bg_top");
    lockView_ = makeLayer(system7 ? "lock_top_7" : "lock_top");

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(self<PreviewViewController>(), &PreviewViewController::singleTapped);
    view()->addGestureRecognizer(tap);
    // One recognizer per direction, so that swipMyView can tell the side from the recognizer's own
    // direction.
    for (auto direction : {kit::SwipeDirectionLeft, kit::SwipeDirectionRight}) {
        auto swipe = kit::make<kit::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self<PreviewViewController>(), &PreviewViewController::swipMyView);
        view()->addGestureRecognizer(swipe);
    }
}

std::shared_ptr<kit::ImageView> PreviewViewController::makeLayer(const std::string& picture) {
    const auto bounds = view()->bounds();
    auto layer = kit::make<kit::ImageView>(kit::Rect{0, 0, bounds.width(), bounds.height()});
    // Transparent but not hidden: a swap finds no hidden layer and does nothing until
    // showDesktopView or showlockView has hidden one.
    layer->setAlpha(0);
    auto mockUp = kit::make<kit::ImageView>(kit::Rect{0, 0, kMockUpWidth, bounds.height()});
    // Without the picture the layer is still made, just empty.
    if (auto image = kit::Image::named(picture)) mockUp->setImage(image->stretchable(kMockUpCaps));
    layer->addSubview(mockUp);
    view()->addSubview(layer);
    return layer;
}

void PreviewViewController::showDesktopView(bool show, bool animated) {
    showLayer(desktopView_, show, animated);
}

void PreviewViewController::showlockView(bool show, bool animated) {
    showLayer(lockView_, show, animated);
}

void PreviewViewController::swapPreviewType(const std::optional<std::string>& picID) {
    auto reporter = PingbackService::sharedPingbackService();
    // With both layers hidden the desktop comes up. A tap during a running swap finds neither
    // hidden, so it is neither reported nor acted on.
    if (desktopView_->isHidden()) {
        reporter->doPingback_tomainpreview(picID);
        showlockView(false, true);
        showDesktopView(true, true);
    } else if (lockView_->isHidden()) {
        reporter->doPingback_tolockscreen(picID);
        showlockView(true, true);
        showDesktopView(false, true);
    }
}

void PreviewViewController::singleTapped(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() == 1) swapPreviewType(picID_);
}

void PreviewViewController::swipMyView(kit::GestureRecognizer& recognizer) {
    // The delegate is held weakly; once it is gone, swipes are dropped.
    auto delegate = delegate_.lock();
    auto swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
    if (!delegate || !swipe) return;
    if (swipe->direction() == kit::SwipeDirectionLeft)
        delegate->PreviewViewControllerSwipToDirection(SwipeDirection::Left);
    else if (swipe->direction() == kit::SwipeDirectionRight)
        delegate->PreviewViewControllerSwipToDirection(SwipeDirection::Right);
}

}  // namespace talvex
