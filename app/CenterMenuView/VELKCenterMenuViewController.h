#pragma once

#include "CenterMenuView/VELKCenterMenuViewControllerDelegate.h"
#include "kit/base/Color.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class GestureRecognizer;
class View;
}  // namespace kit

namespace talvex {

// The transparent layer over the browser's pages. A tap on the picture fans four strips (back,
// preview, share, download) in from the nearer side at the tap's height, each sticking out by a random
// length; a tap on a strip reports its item and sends the strips away; a tap beside them sends them
// back. Horizontal swipes are reported as paging. Openings and closings go to the usage reporter with
// the id of the picture beneath (wpid); everything else is the browser's.
class VELKCenterMenuViewController : public kit::ViewController {
  public:
    static constexpr float viewHeight = 50;
    static constexpr float viewPaddingY = 0;
    static constexpr int ItemCount = 4;
    static constexpr int FirstItemTag = 100;
    static constexpr int LabelTag = 88;
    static constexpr double OpenDuration = 0.5;
    static constexpr double CloseDuration = 0.3;

    void init() override;
    void viewDidLoad() override;

    // A tap on a strip (its recogniser's view is tagged 100 and above) or on the overlay itself.
    void singleTaped(kit::GestureRecognizer& recognizer);
    // Closes after a choice: the chosen strip crosses the screen, the others go back.
    void HideAllItemsWithOneClick(int item);
    // Closes without a choice: every strip goes back to its side.
    void HideAllItems();
    void swipHandler(kit::GestureRecognizer& recognizer);

    std::shared_ptr<VELKCenterMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VELKCenterMenuViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool isLeft() const { return isLeft_; }
    void setIsLeft(bool isLeft) { isLeft_ = isLeft; }
    const std::optional<std::string>& wpid() const { return wpid_; }
    void setWpid(std::optional<std::string> wpid) { wpid_ = std::move(wpid); }

    // The strips in item order, and whether they are off screen.
    const std::vector<std::shared_ptr<kit::View>>& menuItems() const { return menuItems_; }
    bool stripsHidden() const { return stripsHidden_; }
    bool isMoving() const { return moving_; }

  private:
    void openStrips(float top);
    void report(const std::string& openOrClose) const;

    std::vector<std::shared_ptr<kit::View>> menuItems_;
    std::vector<kit::Color> colors_;
    std::vector<std::string> labelTexts_;
    bool stripsHidden_ = true;
    bool moving_ = false;
    bool isLeft_ = true;
    std::weak_ptr<VELKCenterMenuViewControllerDelegate> delegate_;
    std::optional<std::string> wpid_;
};

}  // namespace talvex
