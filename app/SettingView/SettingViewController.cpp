#include "SettingViewController.h"

#include "HTTPService/PingbackService.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

namespace talvex {

void SettingViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    float top = kit::Device::currentDevice().systemVersionNumber() >= 7.0f ? 28.5f : 0;
    float width = view()->frame().width();

    auto title = std::make_shared<kit::Label>(kit::Rect{0, top, width, 43.5f});
    title->setText("设置");
    title->setFont(kit::Font::boldSystemFontOfSize(20));
    title->setTextAlignment(kit::TextAlignment::Center);
    view()->addSubview(title);

    backButton_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    backButton_->setFrame({5, top, 60, 43.5f});
    backButton_->setTitle("返回", kit::ControlStateNormal);
    backButton_->setTitleColor(kit::Color::darkGray(), kit::ControlStateNormal);
    backButton_->addTarget(self<SettingViewController>(), &SettingViewController::backBtnClick,
                           kit::ControlEventTouchUpInside);
    view()->addSubview(backButton_);
}

void SettingViewController::backBtnClick() {
    PingbackService::sharedPingbackService()->doPingback_configreturn();
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

}  // namespace talvex
