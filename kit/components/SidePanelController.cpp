/*
 * Keeps three child controllers in three stacked containers and changes what shows by sliding the
 * centre container sideways over the other two. Each opening, closing or finished pan first
 * settles state_ and then ends in slideCenter, which moves the container and calls settle to hide
 * what is covered. slide_ numbers the slides, so a completion that belongs to a replaced slide
 * does nothing. Operations may come before the view is loaded: they then only record state, and
 * viewDidLoad catches up with it. Side panels get their views through uncover, the first time
 * their side shows.
 */
#include "kit/components/SidePanelController.h"

#include "kit/base/Make.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// A pan completes when the centre panel has travelled this share of the side's width (and the finger
// is not flung back), or on a fling in its direction.
constexpr float kCompleteShare = 0.3f;
constexpr float kFlingSpeed = 800;  // points per second
// How far an opening slide overshoots before it settles back over the bounce duration.
constexpr float kBounceDistance = 20;
constexpr float kCornerRadius = 6;

// A pan that fails when the fingers first move more vertically than horizontally, so that vertical
// drags stay with the centre panel's own content.
class HorizontalPanGestureRecognizer : public PanGestureRecognizer {
  protected:
    void touchesBegan(const Touches& touches) override {
        PanGestureRecognizer::touchesBegan(touches);
        // Only the first touch of a gesture sets the start point; a finger that lands later must
        // not move the origin from which the direction is judged.
        if (!startSet_) {
            start_ = locationInView(nullptr);
            startSet_ = true;
        }
    }
    void touchesMoved(const Touches& touches) override {
        // The direction matters only until the pan is recognized. The test comes before the base
        // class sees the movement, so that the base class cannot begin a pan on a vertical drag. A
        // movement with dx equal to dy still counts as horizontal.
        if (state() == GestureRecognizerState::Possible) {
            Point now = locationInView(nullptr);
            float dx = std::abs(now.x - start_.x), dy = std::abs(now.y - start_.y);
            if (std::max(dx, dy) >= Hysteresis && dy > dx) {
                setState(GestureRecognizerState::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touches);
    }
    void reset() override {
        PanGestureRecognizer::reset();
        // Without this the next gesture would measure its direction from the previous gesture's
        // start point.
        startSet_ = false;
    }

  private:
    Point start_;
    bool startSet_ = false;
};

// Decides whether a pan goes through. travelled is a share of the side's width, and speedAlong is
// positive in the direction that completes. For example, 0.4 at speed 0 completes, 0.4 at -900
// does not because it is flung back, and 0.1 completes at 900 but not at 100.
bool completes(float travelled, float speedAlong) {
    return (travelled >= kCompleteShare && speedAlong > -kFlingSpeed) ||
           (travelled > 0 && speedAlong >= kFlingSpeed);
}

}  // namespace

SidePanelController::SidePanelController() = default;

SidePanelController::~SidePanelController() = default;

std::shared_ptr<SidePanelController> SidePanelController::sidePanelController(
    const ViewController& controller) {
    // The walk starts at the parent, so a container passed in is never its own answer, and with
    // nested containers the nearest one wins.
    for (auto parent = controller.parentViewController(); parent; parent = parent->parentViewController())
        if (auto container = std::dynamic_pointer_cast<SidePanelController>(parent)) return container;
    return nullptr;
}

// Panels.

void SidePanelController::setCenterPanel(std::shared_ptr<ViewController> panel) {
    if (panel == center_) return;
    replacePanel(center_, std::move(panel));
    // A hidden centre panel is only stored here; putCenterBack places its view when the centre
    // returns. Before the view is loaded, viewDidLoad does the placing.
    if (center_ && isViewLoaded() && !centerHidden_)
        placePanel(*center_, *centerContainer_, centerContainer_->bounds());
}

void SidePanelController::setLeftPanel(std::shared_ptr<ViewController> panel) {
    if (panel == left_) return;
    replacePanel(left_, std::move(panel));
    // The new panel's view is needed at once only if its side shows. Otherwise it waits for the
    // next uncover, which sees that the view is not in the container yet.
    if (state_ == SidePanelState::LeftVisible) uncover(SidePanelState::LeftVisible);
}

void SidePanelController::setRightPanel(std::shared_ptr<ViewController> panel) {
    if (panel == right_) return;
    replacePanel(right_, std::move(panel));
    if (state_ == SidePanelState::RightVisible) uncover(SidePanelState::RightVisible);
}

// slot is a reference to center_, left_ or right_, so the member itself changes here. The old view
// leaves the container before its controller leaves the parent. A null panel just empties the
// slot.
void SidePanelController::replacePanel(std::shared_ptr<ViewController>& slot,
                                       std::shared_ptr<ViewController> panel) {
    if (slot) {
        unplacePanel(*slot);
        slot->removeFromParentViewController();
    }
    slot = std::move(panel);
    if (slot) addChildViewController(slot);
}

void SidePanelController::placePanel(ViewController& panel, View& container, Rect frame) {
    auto view = panel.view();
    view->setFrame(frame);
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    stylePanel(*view);
    // Appearance calls are made only when the container is in a window, and they bracket the
    // insertion, so the panel hears of appearing before and after its view goes in.
    bool onScreen = this->view()->window() != nullptr;
    if (onScreen) panel.beginAppearanceTransition(true, false);
    // Index 0 keeps the panel's view beneath the cover, which may already lie in the centre
    // container.
    container.insertSubviewAtIndex(view, 0);
    if (onScreen) panel.endAppearanceTransition();
}

void SidePanelController::unplacePanel(ViewController& panel) {
    // Asking isViewLoaded first avoids requesting the view of a panel that was never shown, just
    // to remove it.
    if (!panel.isViewLoaded() || !panel.view()->superview()) return;
    // This has to be read before the removal, since a view without a superview is no longer in the
    // window.
    bool onScreen = panel.view()->window() != nullptr;
    if (onScreen) panel.beginAppearanceTransition(false, false);
    panel.view()->removeFromSuperview();
    if (onScreen) panel.endAppearanceTransition();
}

void SidePanelController::stylePanel(View& panelView) {
    panelView.layer().setCornerRadius(kCornerRadius);
    panelView.setClipsToBounds(true);
}

// Settings.

void SidePanelController::setLeftFixedWidth(float width) {
    leftWidth_ = std::max(0.0f, width);
    // An open side follows the new width at once, without a slide. While the centre is hidden,
    // restingCenterX ignores the fixed width, so the centre stays off screen.
    if (state_ == SidePanelState::LeftVisible && isViewLoaded()) setCenterX(restingCenterX());
}

void SidePanelController::setRightFixedWidth(float width) {
    rightWidth_ = std::max(0.0f, width);
    if (state_ == SidePanelState::RightVisible && isViewLoaded()) setCenterX(restingCenterX());
}

// The view.

void SidePanelController::viewDidLoad() {
    ViewController::viewDidLoad();
    Rect bounds = view()->bounds();
    auto container = [&] {
        auto v = make<View>(bounds);
        v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        view()->addSubview(v);
        return v;
    };
    // The order of creation is the stacking order: the centre container is added last and so
    // covers both sides.
    leftContainer_ = container();
    rightContainer_ = container();
    centerContainer_ = container();
    leftContainer_->setHidden(true);
    rightContainer_->setHidden(true);

    // The cover is only prepared here; setCoverShown puts it into the centre container when a side
    // opens.
    cover_ = make<View>(bounds);
    cover_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    tap_ = make<TapGestureRecognizer>();
    tap_->addTarget(std::weak_ptr<void>(weak_from_this()),
                    [this](GestureRecognizer&) { showCenterPanelAnimated(true); });
    cover_->addGestureRecognizer(tap_);
    pan_ = make<HorizontalPanGestureRecognizer>();
    pan_->setMaximumNumberOfTouches(1);
    pan_->addTarget(std::weak_ptr<void>(weak_from_this()), [this](GestureRecognizer& r) { handlePan(r); });
    centerContainer_->addGestureRecognizer(pan_);

    if (center_ && !centerHidden_) placePanel(*center_, *centerContainer_, bounds);
    // A side may have been opened before the view existed, when openSide could only set state_.
    // Its effects are made good here, without animation.
    if (state_ != SidePanelState::CenterVisible) {
        uncover(state_);
        setCoverShown(true);
        setCenterX(restingCenterX());
    }
}

// The centre container's x once nothing moves. In a view 320 wide with both fixed widths at 256,
// it is 256 with the left side open, -256 with the right side open, 320 or -320 when the centre is
// hidden too, and 0 otherwise.
float SidePanelController::restingCenterX() {
    float width = view()->bounds().width();
    switch (state_) {
        case SidePanelState::LeftVisible:
            return centerHidden_ ? width : leftWidth_;
        case SidePanelState::RightVisible:
            return centerHidden_ ? -width : -rightWidth_;
        case SidePanelState::CenterVisible:
            break;
    }
    return 0;
}

void SidePanelController::setCenterX(float x) {
    Rect frame = centerContainer_->frame();
    frame.origin.x = x;
    centerContainer_->setFrame(frame);
}

// Shows the side's container (placing its panel's view the first time) and hides the other one.
void SidePanelController::uncover(SidePanelState side) {
    if (!isViewLoaded()) return;
    bool left = side == SidePanelState::LeftVisible;
    const auto& panel = left ? left_ : right_;
    const auto& container = left ? leftContainer_ : rightContainer_;
    (left ? rightContainer_ : leftContainer_)->setHidden(true);
    container->setHidden(false);
    // A pan calls this for every movement, so a view already in its container is left alone;
    // placing it again would reset its frame and repeat the appearance calls.
    if (panel && !(panel->isViewLoaded() && panel->view()->superview() == container))
        placePanel(*panel, *container, container->bounds());
}

// Operations.

void SidePanelController::showLeftPanelAnimated(bool animated) {
    if (!left_) return;
    openSide(SidePanelState::LeftVisible, animated ? maximumAnimationDuration_ : 0);
}

void SidePanelController::showRightPanelAnimated(bool animated) {
    if (!right_) return;
    openSide(SidePanelState::RightVisible, animated ? maximumAnimationDuration_ : 0);
}

void SidePanelController::showCenterPanelAnimated(bool animated) {
    double duration = animated ? maximumAnimationDuration_ : 0;
    if (centerHidden_) {
        // The flag is cleared and the view put back before the slide starts, so that the panel can
        // be seen coming in from the edge.
        centerHidden_ = false;
        if (isViewLoaded()) putCenterBack();
    }
    closeToCenter(duration);
}

void SidePanelController::setCenterPanelHidden(bool hidden, bool animated, double duration) {
    if (hidden == centerHidden_ || state_ == SidePanelState::CenterVisible) return;
    centerHidden_ = hidden;
    if (!isViewLoaded()) return;
    // The two directions differ in timing: a returning centre needs its view before the slide,
    // whereas a leaving one keeps it until settle takes it out at the end.
    if (!hidden) putCenterBack();
    duration = animated ? std::max(0.0, duration) : 0;
    slideCenter(restingCenterX(), duration, 0);
}

// The centre panel's view goes back into its container: it was taken out once it had slid away.
void SidePanelController::putCenterBack() {
    if (center_ && !(center_->isViewLoaded() && center_->view()->superview() == centerContainer_))
        placePanel(*center_, *centerContainer_, centerContainer_->bounds());
}

void SidePanelController::openSide(SidePanelState side, double duration) {
    // Opening the side that already shows leaves a hidden centre hidden, and the slide below then
    // goes to the full width.
    if (centerHidden_ && side != state_) {
        // The other side opens: the hidden centre comes back beside it.
        centerHidden_ = false;
        if (isViewLoaded()) putCenterBack();
    }
    // state_ must change before restingCenterX is called below, because that method derives the
    // target from it.
    state_ = side;
    if (!isViewLoaded()) return;
    uncover(side);
    setCoverShown(true);
    float direction = side == SidePanelState::LeftVisible ? 1.0f : -1.0f;
    // An instant move has no room for a bounce, and a hidden centre would bounce out of sight.
    // Otherwise a left side 256 wide slides to 276 and back to 256, and a right side to -276 and
    // back to -256.
    bool bounce = duration > 0 && bounceDuration_ > 0 && !centerHidden_;
    slideCenter(restingCenterX(), duration, bounce ? direction * kBounceDistance : 0);
}

void SidePanelController::closeToCenter(double duration) {
    state_ = SidePanelState::CenterVisible;
    if (!isViewLoaded()) return;
    // The cover goes before the slide starts, so the centre's content is uncovered while still
    // moving. The side containers stay visible until settle, because they show beside the centre
    // until it arrives.
    setCoverShown(false);
    slideCenter(0, duration, 0);
}

// Moves the centre panel to x (past it by overshoot first, then back over the bounce duration);
// settles the containers once the slide has ended.
void SidePanelController::slideCenter(float x, double duration, float overshoot) {
    // Taking a new number makes the completions of earlier slides stale. The completions below
    // hold a weak reference and lock it before touching any member, since an animation may outlast
    // the controller.
    unsigned slide = ++slide_;
    auto weak = weak_from_this();
    if (duration <= 0) {
        setCenterX(x);
        settle(slide);
        return;
    }
    auto back = [this, weak, slide, x](bool) {
        auto self = weak.lock();
        // If another slide or a pan took over during the overshoot, the way back must not start,
        // or it would pull the panel from its new target.
        if (!self || slide != slide_) return;
        View::animate(
            bounceDuration_, 0, AnimationOptionCurveEaseInOut, [this, x] { setCenterX(x); },
            [this, weak, slide](bool) {
                if (auto self = weak.lock()) settle(slide);
            });
    };
    auto done = [this, weak, slide](bool) {
        if (auto self = weak.lock()) settle(slide);
    };
    unsigned options = AnimationOptionBeginFromCurrentState | AnimationOptionCurveEaseOut;
    if (overshoot != 0)
        View::animate(
            duration, 0, options, [this, x, overshoot] { setCenterX(x + overshoot); }, back);
    else
        View::animate(
            duration, 0, options, [this, x] { setCenterX(x); }, done);
}

void SidePanelController::settle(unsigned slide) {
    // A stale completion must not hide a container that the newer slide or pan is showing.
    if (slide != slide_) return;
    switch (state_) {
        case SidePanelState::CenterVisible:
            leftContainer_->setHidden(true);
            rightContainer_->setHidden(true);
            break;
        case SidePanelState::LeftVisible:
            rightContainer_->setHidden(true);
            break;
        case SidePanelState::RightVisible:
            leftContainer_->setHidden(true);
            break;
    }
    // With the slide over, the hidden centre's view is off screen and can leave its container;
    // putCenterBack returns it.
    if (centerHidden_ && center_) unplacePanel(*center_);
}

void SidePanelController::setCoverShown(bool shown) {
    if (!shown) {
        cover_->removeFromSuperview();
        return;
    }
    // The cover is out of the view tree while the centre shows, so it may have missed size changes
    // and takes the current bounds each time.
    cover_->setFrame(centerContainer_->bounds());
    centerContainer_->addSubview(cover_);
}

// Pans.

void SidePanelController::handlePan(GestureRecognizer& recognizer) {
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    switch (pan.state()) {
        case GestureRecognizerState::Began: {
            // Take over from a running slide where it shows now.
            ++slide_;
            // The visible position must be read before the animations are removed, because the
            // container's frame already holds the slide's target. Writing it back as the frame
            // keeps the panel under the finger.
            float x = centerContainer_->presentationFrame().x();
            centerContainer_->layer().removeAllAnimations();
            setCenterX(x);
            panStartX_ = x;
            panStartState_ = state_;
            break;
        }
        case GestureRecognizerState::Changed: {
            // These bounds keep the centre within the open widths, and a side without a panel
            // allows no travel. With widths of 256 and both panels, a pan from the centre ranges
            // over -256 to 256, but one from the open left side only over 0 to 256, so one pan
            // cannot close a side and open the other.
            float low = 0, high = 0;
            if (panStartState_ != SidePanelState::LeftVisible && right_) low = -rightWidth_;
            if (panStartState_ != SidePanelState::RightVisible && left_) high = leftWidth_;
            float x = std::clamp(panStartX_ + pan.translationInView(view().get()).x, low, high);
            if (x > 0) uncover(SidePanelState::LeftVisible);
            if (x < 0) uncover(SidePanelState::RightVisible);
            setCenterX(x);
            break;
        }
        case GestureRecognizerState::Ended:
            finishPan(centerContainer_->frame().x(), pan.velocityInView(view().get()).x);
            break;
        case GestureRecognizerState::Cancelled:
            // A cancelled pan has no fling, so the distance travelled alone decides.
            finishPan(centerContainer_->frame().x(), 0);
            break;
        default:
            break;
    }
}

void SidePanelController::finishPan(float x, float velocity) {
    // The slide goes on at the finger's speed but never takes longer than the maximum. From x =
    // 100 to 256 at 1560 points per second it takes 0.1 seconds; at 300 it would take 0.52 and is
    // cut to the default maximum of 0.2. Speeds of 1 or less take the maximum, which also avoids
    // dividing by zero.
    auto slideTime = [this, x, velocity](float target) {
        float distance = std::abs(target - x);
        double byVelocity =
            std::abs(velocity) > 1 ? distance / std::abs(velocity) : maximumAnimationDuration_;
        return std::min(maximumAnimationDuration_, byVelocity);
    };
    switch (panStartState_) {
        case SidePanelState::CenterVisible:
            // The check for a positive width guards the division. With a width of 256, a slow pan
            // opens the left side from 76.8 points on.
            if (x > 0 && leftWidth_ > 0 && completes(x / leftWidth_, velocity)) {
                // state_ still says CenterVisible while this hook runs; openSide changes it just
                // after.
                FlankbaySwapToLeft();
                openSide(SidePanelState::LeftVisible, slideTime(leftWidth_));
            } else if (x < 0 && rightWidth_ > 0 && completes(-x / rightWidth_, -velocity)) {
                FlankbaySwapToRight();
                openSide(SidePanelState::RightVisible, slideTime(-rightWidth_));
            } else {
                // This also serves a pan that ended at 0. The slide is needed even though the
                // state does not change, because settle hides the side that the pan uncovered.
                closeToCenter(slideTime(0));
            }
            break;
        case SidePanelState::LeftVisible:
            // Closing measures the way back from the open position. With a width of 256 and x =
            // 170, the share is 86 / 256, about 0.34, so the side closes unless the finger is
            // flung right at 800 or more.
            if (leftWidth_ > 0 && completes((leftWidth_ - x) / leftWidth_, -velocity))
                closeToCenter(slideTime(0));
            else
                slideCenter(leftWidth_, slideTime(leftWidth_), 0);
            break;
        case SidePanelState::RightVisible:
            // The mirror image of the left side: at x = -200 with a width of 256 the share is
            // about 0.22, so only a fling to the right closes it.
            if (rightWidth_ > 0 && completes((x + rightWidth_) / rightWidth_, velocity))
                closeToCenter(slideTime(0));
            else
                slideCenter(-rightWidth_, slideTime(-rightWidth_), 0);
            break;
    }
}

}  // namespace kit
