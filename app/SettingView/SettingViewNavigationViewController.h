#pragma once

#include "SettingView/SettingViewNavigationViewControllerDelegate.h"
#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class Button;
class TextField;
}  // namespace kit

namespace talvex {

// The title bar of the settings, about and feedback screens: a background, the back button and a
// centred title. The owner adds the bar's view to its own, sets its frame, title and delegate; the
// bar's subviews keep the frames they were built with.
class SettingViewNavigationViewController : public kit::ViewController {
  public:
    // Bar heights below and from system version 7.
    static constexpr float kBarHeight = 43.5f;
    static constexpr float kBarHeight7 = 72;
    // The height of the bar for the running system version.
    static float barHeight();

    void viewDidLoad() override;

    // The back button's action: tells the delegate.
    void backBtnClick();

    const std::shared_ptr<kit::Button>& backbtn() const { return backbtn_; }
    const std::shared_ptr<kit::TextField>& titleTextField() const { return titleTextField_; }
    void setTitleTextField(std::shared_ptr<kit::TextField> field) { titleTextField_ = std::move(field); }
    std::shared_ptr<SettingViewNavigationViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettingViewNavigationViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::shared_ptr<kit::Button> backbtn_;
    std::shared_ptr<kit::TextField> titleTextField_;
    std::weak_ptr<SettingViewNavigationViewControllerDelegate> delegate_;
};

}  // namespace talvex
