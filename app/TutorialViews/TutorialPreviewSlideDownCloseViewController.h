#pragma once

#include "AppNames.h"
#include "TutorialViews/TutorialSlideDownCloseViewController.h"

namespace talvex {

// The hint over the preview that teaches the downward swipe; the browser dismisses it when the user
// swipes down. Its dismissals count under "NotFirstShowPreviewView", saved with the defaults' next save.
class TutorialPreviewSlideDownCloseViewController : public TutorialSlideDownCloseViewController {
  public:
    static constexpr const char* CounterKey = "NotFirstShowPreviewView";

    static constexpr const char* LaunchFlagKey = kPreviewHintShownKey;

    // Whether the browser is to show this hint now; a true answer marks this launch.
    static bool shouldShowNow() { return claimShowing(CounterKey, LaunchFlagKey); }

    void init() override;

    void closeTutorialView();

  protected:
    std::string counterKey() const override { return CounterKey; }
};

}  // namespace talvex
