/*
 * Extends the settings bar with a send button whose press goes to a weak delegate of its own,
 * separate from the one inherited with the bar. An owner that wants both send and back must
 * therefore set both delegates. With no send delegate alive the press is dropped.
 */
#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewController.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"

namespace talvex {

void FeedbackNavigationViewController::init() {
    SettingViewNavigationViewController::init();
    const float width = view()->frame().width();  // builds the inherited bar
    sendbtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // Right-aligned by the bar's width at this moment: 320 - 38 - 7.5 = 274.5. From system seven
    // it sits 27 points lower.
    sendbtn_->setFrame({width - 38 - 7.5f, kit::Device::currentDevice().fromSeven() ? 32.5f : 5.5f, 38, 33});
    sendbtn_->setImage(kit::Image::named("shareBtn"), kit::ControlStateNormal);
    sendbtn_->setImage(kit::Image::named("shareBtn_h"), kit::ControlStateHighlighted);
    sendbtn_->addTarget(self<FeedbackNavigationViewController>(),
                        &FeedbackNavigationViewController::sendBtnclick, kit::ControlEventTouchUpInside);
    view()->addSubview(sendbtn_);
}

void FeedbackNavigationViewController::viewDidLoad() {
    SettingViewNavigationViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::white().withAlpha(0));
}

void FeedbackNavigationViewController::sendBtnclick() {
    if (auto delegate = delegatefeed_.lock()) delegate->sendBtnOnClick();
}

}  // namespace talvex
