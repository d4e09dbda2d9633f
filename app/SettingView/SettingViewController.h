#pragma once

#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class Button;
}

namespace talvex {

// The settings screen, presented by the category menu inside a navigation controller of its own
// with a hidden bar. Its back button closes it.
class SettingViewController : public kit::ViewController {
  public:
    void viewDidLoad() override;

    // Reports the return and dismisses the modal navigation controller, animated.
    void backBtnClick();
    const std::shared_ptr<kit::Button>& backButton() const { return backButton_; }

  private:
    std::shared_ptr<kit::Button> backButton_;
};

}  // namespace talvex
