#pragma once

#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class ImageView;
}

namespace talvex {

// A one-picture hint laid over the browser with the size of the screen; it takes every touch while
// it shows. Dismissing it slides the picture down out of sight, counts the dismissal in the user
// defaults and takes the hint away; a dismissal already under way ignores another.
class TutorialSlideDownCloseViewController : public kit::ViewController {
  public:
    static constexpr double SlideDuration = 0.5;

    void viewDidLoad() override;

    const std::shared_ptr<kit::ImageView>& myimageview() const { return myimageview_; }
    bool isClosing() const { return closing_; }

  protected:
    static constexpr int MaxDismissals = 3;

    // Whether the hint counted under counterKey is to show now: dismissed fewer than three times and
    // not yet shown in this launch (launchFlagKey, cleared at every launch). When it is, the launch is
    // marked.
    static bool claimShowing(const std::string& counterKey, const std::string& launchFlagKey);
    // Builds the picture; call from init before the view is first used.
    void makePicture(const std::string& picture);
    void dismiss();
    // The user default that counts the dismissals.
    virtual std::string counterKey() const = 0;
    // After the count is written, before the view leaves.
    virtual void dismissed() {}

  private:
    std::shared_ptr<kit::ImageView> myimageview_;
    bool closing_ = false;
};

}  // namespace talvex
