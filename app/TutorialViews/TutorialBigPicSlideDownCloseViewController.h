#pragma once

#include "AppNames.h"
#include "TutorialViews/TutorialBigPicSlideDownCloseViewControllerDelegate.h"
#include "TutorialViews/TutorialSlideDownCloseViewController.h"

#include <memory>

namespace kit {
class GestureRecognizer;
}

namespace talvex {

// The hint over the browser that teaches the downward swipe; a downward swipe on it dismisses it.
// Its dismissals count under "NotFirstShowDetailView", saved at once.
class TutorialBigPicSlideDownCloseViewController : public TutorialSlideDownCloseViewController {
  public:
    static constexpr const char* CounterKey = "NotFirstShowDetailView";

    static constexpr const char* LaunchFlagKey = kSlideDownHintShownKey;

    // Whether the browser is to show this hint now; a true answer marks this launch.
    static bool shouldShowNow() { return claimShowing(CounterKey, LaunchFlagKey); }

    void init() override;

    void swipeDownHandler(kit::GestureRecognizer& recognizer);
    // Escape does what the downward swipe does.
    bool accessibilityPerformEscape() override;

    std::shared_ptr<TutorialBigPicSlideDownCloseViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<TutorialBigPicSlideDownCloseViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  protected:
    std::string counterKey() const override { return CounterKey; }
    void dismissed() override;

  private:
    std::weak_ptr<TutorialBigPicSlideDownCloseViewControllerDelegate> delegate_;
};

}  // namespace talvex
