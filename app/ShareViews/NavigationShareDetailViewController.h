#pragma once

#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace talvex {

// The share composer's top bar: a back button, a centred title and a publish button "发布". It has
// no behaviour of its own; the composer attaches the buttons' actions and sets the title.
class NavigationShareDetailViewController : public kit::ViewController {
  public:
    void init() override;

    const std::shared_ptr<kit::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<kit::Button>& shareBtn() const { return shareBtn_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<kit::Button> backBtn_;
    std::shared_ptr<kit::Button> shareBtn_;
    std::shared_ptr<kit::Label> titleLabel_;
};

}  // namespace talvex
