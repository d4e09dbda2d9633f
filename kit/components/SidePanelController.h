#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/ViewController.h"

#include <functional>
#include <memory>

namespace kit {

class GestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
class View;

enum class SidePanelState { CenterVisible, LeftVisible, RightVisible };

// A container of three screens. Every panel's view has the container's full bounds at x = 0; the
// centre panel lies on top, and uncovering a side panel slides the centre panel aside so that the side
// panel's fixed width shows beside it (the left panel's left part, the right panel's right part), so a
// side panel laid out at the screen's width keeps both its edges where they belong. Horizontal pans on
// the centre panel open and close the sides; a tap on the centre panel's visible edge brings it back.
// While a side panel shows, the centre panel can be hidden (slid fully off screen), uncovering the
// whole side panel. A side panel's view is loaded when that side is first uncovered.
// Subclasses that override viewDidLoad call this one first.
class SidePanelController : public ViewController {
  public:
    SidePanelController();
    ~SidePanelController() override;

    // The container that holds controller in one of its panels, directly or inside a navigation
    // controller (any chain of parents); none when it is in no container.
    static std::shared_ptr<SidePanelController> sidePanelController(const ViewController& controller);

    // The panels; a new panel replaces the old one in its slot.
    const std::shared_ptr<ViewController>& centerPanel() const { return center_; }
    void setCenterPanel(std::shared_ptr<ViewController> panel);
    const std::shared_ptr<ViewController>& leftPanel() const { return left_; }
    void setLeftPanel(std::shared_ptr<ViewController> panel);
    const std::shared_ptr<ViewController>& rightPanel() const { return right_; }
    void setRightPanel(std::shared_ptr<ViewController> panel);

    // How much of a side panel shows beside the centre panel, in points.
    float leftFixedWidth() const { return leftWidth_; }
    void setLeftFixedWidth(float width);
    float rightFixedWidth() const { return rightWidth_; }
    void setRightFixedWidth(float width);
    // The settling back after an opening slide overshot, and the longest slide, in seconds.
    double bounceDuration() const { return bounceDuration_; }
    void setBounceDuration(double seconds) { bounceDuration_ = seconds; }
    double maximumAnimationDuration() const { return maximumAnimationDuration_; }
    void setMaximumAnimationDuration(double seconds) { maximumAnimationDuration_ = seconds; }

    // Which panel shows; it changes when an operation or a completed pan asks, before the slide ends.
    SidePanelState state() const { return state_; }
    bool isCenterPanelHidden() const { return centerHidden_; }

    // Uncover a side panel (nothing without one), sliding the centre panel aside with a bounce.
    void showLeftPanelAnimated(bool animated);
    void showRightPanelAnimated(bool animated);
    // Brings a hidden centre panel back first, then slides the centre panel over the side panels.
    void showCenterPanelAnimated(bool animated);
    // Slides the centre panel fully off screen, or back to its place beside the side panel, over
    // duration. Nothing happens when hidden is the current setting or while the centre panel is the
    // panel that shows.
    void setCenterPanelHidden(bool hidden, bool animated, double duration);

    // Called with a panel's view whenever the container puts it into place: each panel's view when it
    // is first placed, and the centre panel's again when it comes back after being hidden. The
    // default rounds the corners and clips the contents to them.
    virtual void stylePanel(View& panelView);
    // Called on the container itself before a pan that began with the centre panel showing opens the
    // left or the right panel; never for a panel opened by an operation, a pan that closes a side or
    // a pan that falls back.
    virtual void FlankbaySwapToLeft() {}
    virtual void FlankbaySwapToRight() {}

    void viewDidLoad() override;

  private:
    void replacePanel(std::shared_ptr<ViewController>& slot, std::shared_ptr<ViewController> panel);
    void placePanel(ViewController& panel, View& container, Rect frame);
    void unplacePanel(ViewController& panel);
    float restingCenterX();
    void setCenterX(float x);
    void uncover(SidePanelState side);
    void openSide(SidePanelState side, double duration);
    void closeToCenter(double duration);
    void putCenterBack();
    void slideCenter(float x, double duration, float overshoot);
    void settle(unsigned slide);
    void setCoverShown(bool shown);
    void handlePan(GestureRecognizer& recognizer);
    void finishPan(float x, float velocity);

    std::shared_ptr<ViewController> center_, left_, right_;
    std::shared_ptr<View> centerContainer_, leftContainer_, rightContainer_;
    // Lies over the centre panel while a side shows: the centre's content takes no touches then, and a
    // tap on it brings the centre back.
    std::shared_ptr<View> cover_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    float leftWidth_ = 256;
    float rightWidth_ = 256;
    double bounceDuration_ = 0.1;
    double maximumAnimationDuration_ = 0.2;
    SidePanelState state_ = SidePanelState::CenterVisible;
    bool centerHidden_ = false;
    // Counts slides, so that the end of a slide that another has replaced changes nothing.
    unsigned slide_ = 0;
    float panStartX_ = 0;
    SidePanelState panStartState_ = SidePanelState::CenterVisible;
};

}  // namespace kit
