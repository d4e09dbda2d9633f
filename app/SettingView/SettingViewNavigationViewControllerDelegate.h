#pragma once

namespace talvex {

// Told of the settings top bar's back button.
class SettingViewNavigationViewControllerDelegate {
  public:
    virtual ~SettingViewNavigationViewControllerDelegate() = default;

    virtual void backBtnOnClick() {}
};

}  // namespace talvex
