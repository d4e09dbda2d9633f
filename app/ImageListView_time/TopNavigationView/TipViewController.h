#pragma once

#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace talvex {

// The strip under the list's top bar that shows a short tip; the bar shows, hides and fades it.
class TipViewController : public kit::ViewController {
  public:
    void init() override;

    void showTip(const std::string& tip);

    const std::shared_ptr<kit::Label>& tipLabel() const { return tipLabel_; }

  private:
    std::shared_ptr<kit::Label> tipLabel_;
};

}  // namespace talvex
