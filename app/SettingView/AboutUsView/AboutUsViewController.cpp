/*
 * Builds the whole about screen in one pass and handles the ways out of it. The back button and a
 * background tap each send their own pingback and then meet in close(), while escape is fed
 * through the back button so that it takes the same path. The company button leaves the screen up
 * and hands the page address to the application. Positions are worked out once in init from the
 * view's size at that time.
 */
#include "SettingView/AboutUsView/AboutUsViewController.h"

#include "HTTPService/PingbackService.h"
#include "SettingView/SettingViewNavigationViewController.h"
#include "kit/base/Format.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Touch.h"

namespace talvex {
namespace {

std::shared_ptr<kit::ImageView> picture(const std::string& name, kit::Rect frame) {
    auto view = kit::make<kit::ImageView>(frame);
    view->setImage(kit::Image::named(name));
    return view;
}

}  // namespace

std::string AboutUsViewController::pageAddress() {
    return kit::Settings::current().webSite() + "/proxy/proxy.php?f=deal&t=ios";
}

void AboutUsViewController::init() {
    ViewController::init();
    const bool system7 = kit::Device::currentDevice().fromSeven();
    const float barHeight = SettingViewNavigationViewController::barHeight();
    const float width = view()->frame().width();
    const float height = view()->frame().height();

    view()->addSubview(picture("aboutus", {(width - 104.5f) / 2, system7 ? 110.0f : 70.0f, 131, 119}));
    // The bottom line, level with the button at x 180: a view 480 points high gives a top of 480 -
    // 32 - 15 = 433.
    view()->addSubview(picture("gongsi", {95, height - 32 - 15, 45, 11.5f}));

    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame({180, height - 32 - 15, 45, 11.5f});
    button->setImage(kit::Image::named("no"), kit::ControlStateNormal);
    button->setImage(kit::Image::named("no"), kit::ControlStateHighlighted);
    button->addTarget(self<AboutUsViewController>(), &AboutUsViewController::noButtonClick,
                      kit::ControlEventTouchUpInside);
    view()->addSubview(button);

    // Centred by its fixed width: a view 320 points wide gives x = (320 - 200) / 2 = 60, and the
    // text is centred within the label.
    auto version = kit::make<kit::Label>(kit::Rect{(width - 200) / 2, system7 ? 245.0f : 205.0f, 200, 20});
    version->setText(kit::format("v%@", kit::stringValue(kit::Bundle::main().objectForInfoDictionaryKey(
                                            "CFBundleShortVersionString"))));
    version->setFont(kit::Font::fontWithName("Arial", 11));
    version->setTextColor(kit::Color::gray());
    version->setTextAlignment(kit::TextAlignment::Center);
    version->setBackgroundColor(kit::Color::clear());
    view()->addSubview(version);

    // Kept in a member because escape later reaches the back button through it. Its view is added
    // after the logo and the version, so the bar lies over them wherever they meet.
    settingviewNVC_ = kit::make<SettingViewNavigationViewController>();
    settingviewNVC_->view()->setFrame({0, 0, width, barHeight});
    settingviewNVC_->titleTextField()->setText("关于");
    settingviewNVC_->setDelegate(self<SettingViewNavigationViewControllerDelegate>());
    view()->addSubview(settingviewNVC_->view());

    auto tap = kit::make<kit::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->addTarget(self<AboutUsViewController>(), &AboutUsViewController::viewTapped);
    // Has shouldReceiveTouch asked about each touch; without it a tap on the company button could
    // also reach viewTapped and close the screen.
    tap->setDelegate(self<kit::GestureRecognizerDelegate>());
    view()->addGestureRecognizer(tap);

    auto copyright = kit::make<kit::ImageView>(kit::Image::named("copyright"));
    // The image view is made from the picture without a frame and so takes the picture's size;
    // that size is read back first, then used to centre it and end it 10 points above the bottom
    // edge.
    const kit::Size size = copyright->frame().size;
    copyright->setFrame({(width - size.width) / 2, height - size.height - 10, size.width, size.height});
    view()->addSubview(copyright);

    view()->setBackgroundColor(kit::Color::fromRGB(237, 237, 237, 1));
}

void AboutUsViewController::backBtnOnClick() {
    PingbackService::sharedPingbackService()->doPingback_aboutreturn();
    close();
}

bool AboutUsViewController::accessibilityPerformEscape() {
    // Sending the button's own event keeps one way out, pingback included, instead of a second
    // copy of the closing steps.
    settingviewNVC_->backbtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return true;
}

void AboutUsViewController::viewTapped(kit::GestureRecognizer& recognizer) {
    if (recognizer.numberOfTouches() != 1) return;
    PingbackService::sharedPingbackService()->doPingback_aboutclick();
    close();
}

void AboutUsViewController::noButtonClick() {
    kit::Application::shared().openURL(pageAddress());
}

std::optional<bool> AboutUsViewController::shouldReceiveTouch(kit::GestureRecognizer&, kit::Touch& touch) {
    // The cast gives null for a view that is not a button, so a touch on the pictures, the label
    // or the bare background is let through to the tap.
    return !std::dynamic_pointer_cast<kit::Button>(touch.view());
}

void AboutUsViewController::close() {
    // The navigation controller is dismissed as a whole rather than popped by one screen; when
    // this controller is in none, nothing happens.
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

}  // namespace talvex
