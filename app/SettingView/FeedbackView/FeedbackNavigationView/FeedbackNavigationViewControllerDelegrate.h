#pragma once

namespace talvex {

// Told of the feedback bar's send button.
class FeedbackNavigationViewControllerDelegrate {
  public:
    virtual ~FeedbackNavigationViewControllerDelegrate() = default;

    virtual void sendBtnOnClick() {}
};

}  // namespace talvex
