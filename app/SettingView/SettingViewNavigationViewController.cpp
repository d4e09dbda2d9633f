/*
 * Builds a title bar in one of two looks, a translucent toolbar from system 7 and a picture before
 * it, with a back button and a title on top. Everything is made in viewDidLoad, so the button and
 * the title field are null until the view has loaded. A tap goes through backBtnClick to the
 * delegate, which decides what going back means.
 */
#include "SettingView/SettingViewNavigationViewController.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace talvex {

float SettingViewNavigationViewController::barHeight() {
    return kit::Device::currentDevice().fromSeven() ? kBarHeight7 : kBarHeight;
}

void SettingViewNavigationViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const bool system7 = kit::Device::currentDevice().fromSeven();
    const float width = view()->frame().width();

    if (system7) {
        auto toolbar = kit::make<kit::Toolbar>(kit::Rect{0, 0, width, kBarHeight7});
        toolbar->setTranslucent(true);
        view()->addSubview(toolbar);
        view()->setBackgroundColor(kit::Color::white().withAlpha(0));
    } else {
        auto background = kit::make<kit::ImageView>(kit::Rect{0, 0, width, kBarHeight});
        background->setImage(kit::Image::named("topbg-big"));
        view()->addSubview(background);
    }

    backbtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // On system 7 the button spans 26 to 73.5 in the 72-point bar, leaving the area behind the
    // status bar free.
    backbtn_->setFrame({0.5f, system7 ? 26.0f : -1.5f, 47.5f, 47.5f});
    backbtn_->setImage(kit::Image::named("shareBackBtn"), kit::ControlStateNormal);
    backbtn_->setImage(kit::Image::named("shareBackBtn_h"), kit::ControlStateHighlighted);
    backbtn_->addTarget(self<SettingViewNavigationViewController>(),
                        &SettingViewNavigationViewController::backBtnClick, kit::ControlEventTouchUpInside);
    view()->addSubview(backbtn_);

    titleTextField_ =
        kit::make<kit::TextField>(kit::Rect{50, system7 ? 35.0f : 10.0f, view()->bounds().width() - 100, 30});
    titleTextField_->setTextAlignment(kit::TextAlignment::Center);
    titleTextField_->setText("");
    // The field only displays the title; without this a tap would start editing it.
    titleTextField_->setUserInteractionEnabled(false);
    view()->addSubview(titleTextField_);
}

void SettingViewNavigationViewController::backBtnClick() {
    // The delegate is held weakly, so a tap after the owner has gone does nothing.
    if (auto delegate = delegate_.lock()) delegate->backBtnOnClick();
}

}  // namespace talvex
