#pragma once

#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewControllerDelegrate.h"
#include "SettingView/SettingViewNavigationViewController.h"

#include <memory>

namespace talvex {

// The feedback form's title bar: the settings bar, transparent, with a send button at the right. The
// whole bar is built when it is made.
class FeedbackNavigationViewController : public SettingViewNavigationViewController {
  public:
    void init() override;
    void viewDidLoad() override;

    // The send button's action: tells delegatefeed.
    void sendBtnclick();

    const std::shared_ptr<kit::Button>& sendbtn() const { return sendbtn_; }
    std::shared_ptr<FeedbackNavigationViewControllerDelegrate> delegatefeed() const {
        return delegatefeed_.lock();
    }
    void setDelegatefeed(std::weak_ptr<FeedbackNavigationViewControllerDelegrate> delegate) {
        delegatefeed_ = std::move(delegate);
    }

  private:
    std::shared_ptr<kit::Button> sendbtn_;
    std::weak_ptr<FeedbackNavigationViewControllerDelegrate> delegatefeed_;
};

}  // namespace talvex
