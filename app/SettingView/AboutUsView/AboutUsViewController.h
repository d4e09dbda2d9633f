#pragma once

#include "SettingView/SettingViewNavigationViewControllerDelegate.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace talvex {

class SettingViewNavigationViewController;

// The about screen: the logo, the version, the company line with a button to the web site's page
// and the copyright picture under the top bar titled "关于". The back button and any tap off the
// buttons close it.
class AboutUsViewController : public kit::ViewController,
                              public kit::GestureRecognizerDelegate,
                              public SettingViewNavigationViewControllerDelegate {
  public:
    void init() override;

    // The web site's page the company button opens.
    static std::string pageAddress();

    void backBtnOnClick() override;
    // Escape presses the back button.
    bool accessibilityPerformEscape() override;
    void viewTapped(kit::GestureRecognizer& recognizer);
    void noButtonClick();
    // Buttons keep their own taps.
    std::optional<bool> shouldReceiveTouch(kit::GestureRecognizer& recognizer, kit::Touch& touch) override;

    const std::shared_ptr<SettingViewNavigationViewController>& settingviewNVC() const {
        return settingviewNVC_;
    }

  private:
    void close();

    std::shared_ptr<SettingViewNavigationViewController> settingviewNVC_;
};

}  // namespace talvex
