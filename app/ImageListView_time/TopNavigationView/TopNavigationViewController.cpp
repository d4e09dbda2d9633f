/*
 * Lays out the bar once, when its view loads, then forwards button taps and runs the tip strip's
 * fades. Methods that touch the title or the strip load the view first, since viewDidLoad creates
 * both. A tip runs as a chain: showTip fades in, its completion starts a timer, the timer calls
 * hideTip, and that fade's completion hides the strip.
 */
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"

#include "ImageListView_time/TopNavigationView/TipViewController.h"
#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace talvex {

void TopNavigationViewController::init() {
    ViewController::init();
    // Needed before the view loads, as viewDidLoad sizes the bar and places the strip from it.
    // After loading, a new value reaches the view's and strip's frames only through reset.
    topArea_ = 43.5f;
    if (kit::Device::currentDevice().fromSeven()) topArea_ = 72;
}

void TopNavigationViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tipViewHeight_ = 35;
    const float width = view()->frame().width();
    const bool system7 = kit::Device::currentDevice().fromSeven();

    // Added first, so the buttons and the title lie above it.
    if (system7) {
        auto toolbar = kit::make<kit::Toolbar>(kit::Rect{0, 0, width, topArea_});
        toolbar->setTranslucent(true);
        toolbar->setTintColor(kit::Color::black().withAlpha(0.2f));
        toolbar->setBackgroundColor(kit::Color::clear());
        view()->addSubview(toolbar);
    } else {
        auto background = kit::make<kit::ImageView>(kit::Rect{0, 0, width, topArea_});
        background->setImage(kit::Image::named("topbg-big"));
        background->setAlpha(0.8f);
        view()->addSubview(background);
    }
    toSearchButton_ =
        makeButton({5.5f, system7 ? 26.0f : -1.0f, 47.5f, 47.5f}, SearchButtonTag, "search-btn", "搜索");
    // With a width of 320 the button spans 270.5 to 318, and the title below spans 50 to 270,
    // clear of both buttons.
    toCatalogButton_ = makeButton({width - 49.5f, system7 ? 26.0f : -2.0f, 47.5f, 47.5f}, CatalogButtonTag,
                                  "catalogbtn", "分类");

    titleField_ = kit::make<kit::TextField>(kit::Rect{50, system7 ? 36.0f : 10.0f, width - 100, 30});
    titleField_->setTextAlignment(kit::TextAlignment::Center);
    titleField_->setText("");
    // Keeps a tap on the title from starting an edit.
    titleField_->setUserInteractionEnabled(false);
    view()->addSubview(titleField_);

    // 72 + 35 gives 107 points, or 43.5 + 35 gives 78.5 with the lower bar.
    view()->setFrame({0, 0, width, topArea_ + tipViewHeight_});
    view()->setBackgroundColor(kit::Color::clear());

    tipVC_ = kit::make<TipViewController>();
    tipVC_->view()->setFrame({0, topArea_, width, tipViewHeight_});
    tipVC_->view()->setHidden(true);
    view()->addSubview(tipVC_->view());
}

std::shared_ptr<kit::Button> TopNavigationViewController::makeButton(kit::Rect frame, int tag,
                                                                     const std::string& picture,
                                                                     const std::string& title) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(frame);
    button->setTag(tag);
    button->setImage(kit::Image::named(picture), kit::ControlStateNormal);
    // The pressed picture is found by suffix: "search-btn" pairs with "search-btn_h".
    button->setImage(kit::Image::named(picture + "_h"), kit::ControlStateHighlighted);
    button->setTitle(title, kit::ControlStateNormal);
    button->addTarget(self<TopNavigationViewController>(), &TopNavigationViewController::topBarButtonInAction,
                      kit::ControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

std::shared_ptr<kit::View> TopNavigationViewController::stripView() {
    // Called for its side effect: the first call runs viewDidLoad, which fills tipVC_.
    view();
    return tipVC_ ? tipVC_->view() : nullptr;
}

void TopNavigationViewController::setTopTitle(const std::string& title) {
    view();
    titleField_->setText(title);
}

void TopNavigationViewController::topBarButtonInAction(kit::Control& button) {
    // The local pointer keeps the delegate alive during its callback; with no delegate the tap is
    // dropped.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    switch (button.tag()) {
        case SearchButtonTag:
            delegate->toSearchBtnOnClick();
            break;
        case CatalogButtonTag:
            delegate->toCatalogBtnOnClick();
            break;
        default:
            break;
    }
}

void TopNavigationViewController::showTip(const std::string& tip, float seconds) {
    auto strip = stripView();
    if (!strip) return;
    // Precedes setHidden(false), so that if a stopped fade-out hides the strip at this point, the
    // strip is shown again below.
    strip->layer().removeAllAnimations();
    tipVC_->showTip(tip);
    strip->setHidden(false);
    std::weak_ptr<TopNavigationViewController> weak = self<TopNavigationViewController>();
    // The first block borrows strip by reference, so it must run before this method returns; the
    // completion runs later and holds the bar weakly. With seconds at 2, hideTip starts about 2.5
    // seconds after this call.
    kit::View::animate(
        TipFadeDuration, 0, kit::AnimationOptionCurveEaseOut, [&] { strip->setAlpha(1); },
        [weak, seconds](bool) {
            if (auto bar = weak.lock())
                kit::RunLoop::main().performAfter(seconds, bar, &TopNavigationViewController::hideTip);
        });
}

void TopNavigationViewController::hideTip() {
    auto strip = stripView();
    if (!strip) return;
    strip->layer().removeAllAnimations();
    // Hiding waits for the completion, because a hidden strip would show no fade.
    kit::View::animate(
        TipFadeDuration, 0, kit::AnimationOptionCurveEaseOut, [&] { strip->setAlpha(0); },
        [strip = std::weak_ptr<kit::View>(strip)](bool) {
            // A tip shown since this fade began has made the strip opaque again; it stays.
            if (auto view = strip.lock(); view && view->alpha() == 0) view->setHidden(true);
        });
}

// Leaves a scheduled hideTip in place, so a visible tip still fades out afterwards. The width is
// kept; only the origins and heights are restored.
void TopNavigationViewController::reset() {
    auto strip = stripView();
    if (strip) strip->layer().removeAllAnimations();
    view()->setFrame({0, 0, view()->frame().width(), topArea_ + tipViewHeight_});
    if (strip) strip->setFrame({0, topArea_, view()->frame().width(), tipViewHeight_});
}

}  // namespace talvex
