/*
 * Exercises a container that slides its centre panel aside to uncover a left or a right panel, and
 * checks state, positions, hook calls, styling and view attachment. The fixture shows one frame
 * with both side widths at 270; a test then acts through the synthetic finger or by direct calls,
 * and advances time before it measures where things came to rest. State and flags are often
 * checked before that time passes, since they change at the call while the slide is still to run.
 * Recordings pile up in the frame, so a test drains them with take() or compares against a count
 * saved earlier.
 */
#include "kit/components/SidePanelController.h"

#include "kit/base/Make.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {
namespace {

// A frame as the application builds it, recording what the container calls on itself.
class RecordingFrame : public SidePanelController, public testing::Recorder {
  public:
    // The text includes the state at the moment of the call. A hook that ran after the state had
    // changed would record "left from a side" and fail the comparison with "left from centre".
    void FlankbaySwapToLeft() override { record(stateWhenCalled("left")); }
    void FlankbaySwapToRight() override { record(stateWhenCalled("right")); }
    // Calls the base first so the panel is still styled as usual, then notes which view it was.
    void stylePanel(View& panelView) override {
        SidePanelController::stylePanel(panelView);
        styled.push_back(&panelView);
    }

    // Non-owning pointers in the order of styling, compared by address and not dereferenced. The
    // list is not cleared between steps, so later checks count from a saved size.
    std::vector<const View*> styled;

  private:
    // Every state other than CenterVisible reads as "from a side", whichever side it is.
    std::string stateWhenCalled(const std::string& side) const {
        return side + (state() == SidePanelState::CenterVisible ? " from centre" : " from a side");
    }
};

// Counts how often the container announces an appearance, so a test can tell the first uncovering
// from later ones.
class CountingController : public ViewController {
  public:
    void viewWillAppear(bool) override { ++appearances; }
    int appearances = 0;
};

// The left panel is given bare while the centre and right contents sit inside navigation
// controllers, so the same fixture covers both direct and nested panels.
class SidePanelControllerTest : public testing::ScreenEnvironment {
  protected:
    SidePanelControllerTest() {
        centerContent_ = make<ViewController>();
        leftPanel_ = make<CountingController>();
        rightContent_ = make<CountingController>();
        frame_ = make<RecordingFrame>();
        frame_->setLeftPanel(leftPanel_);
        frame_->setCenterPanel(make<NavigationController>(centerContent_));
        frame_->setRightPanel(make<NavigationController>(rightContent_));
        // The screen is 320 wide, so 270 leaves a 50-point strip of the centre panel: x from 270
        // to 320 with the left side open, 0 to 50 with the right side open. The closing gestures
        // and taps below start in that strip.
        frame_->setLeftFixedWidth(270);
        frame_->setRightFixedWidth(270);
        // At most 0.25 s of slide plus 0.1 s of bounce stays well inside the one second that
        // settle() advances.
        frame_->setBounceDuration(0.1);
        frame_->setMaximumAnimationDuration(0.25);
        show(frame_);
    }

    // Where the centre panel stands now, in the frame's view.
    float centerX() const { return centerView()->convertPointToView({0, 0}, frame_->view().get()).x; }
    // This is the navigation controller's view, not that of centerContent_. It is asked for afresh
    // on each call, and its superview is null while the centre panel is hidden and its slide has
    // ended.
    std::shared_ptr<View> centerView() const { return frame_->centerPanel()->view(); }
    // Long enough for any slide and its bounce to end.
    void settle() { advance(1); }

    std::shared_ptr<ViewController> centerContent_;
    std::shared_ptr<CountingController> leftPanel_;
    std::shared_ptr<CountingController> rightContent_;
    std::shared_ptr<RecordingFrame> frame_;
};

TEST_F(SidePanelControllerTest, HooksAreCalledOnlyBeforeASwipeFromTheCentreOpensASide) {
    using Direction = TouchSynthesizer::Direction;
    struct Case {
        std::string name;
        // Runs from a centred frame and is given time to finish before the gesture begins.
        std::function<void(SidePanelController&)> before;
        std::function<void(TouchSynthesizer&)> gesture;
        SidePanelState state;
        float centerX;
        std::vector<std::string> hooks;
    };
    auto none = [](SidePanelController&) {};
    const std::vector<Case> cases{
        {"swipe right opens the left panel",
         none,
         [](auto& t) {
             t.swipe(Direction::Right, {100, 300});
         },
         SidePanelState::LeftVisible,
         270,
         {"left from centre"}},
        {"swipe left opens the right panel",
         none,
         [](auto& t) {
             t.swipe(Direction::Left, {220, 300});
         },
         SidePanelState::RightVisible,
         -270,
         {"right from centre"}},
        {"a slow short drag falls back",
         none,
         [](auto& t) {
             // 50 points over a full second: neither far nor fast enough to open a side, so the
             // panel returns to 0 and no hook runs.
             t.drag({100, 300}, {150, 300}, 1.0);
         },
         SidePanelState::CenterVisible,
         0,
         {}},
        {"a mostly vertical stroke moves nothing",
         none,
         [](auto& t) {
             // Covers 100 points sideways but 300 downwards in a tenth of a second. The stroke is
             // quick, so it has to be its direction that keeps the panel still.
             t.drag({100, 150}, {200, 450}, 0.1, 5);
         },
         SidePanelState::CenterVisible,
         0,
         {}},
        {"a swipe closing the left panel",
         [](auto& f) { f.showLeftPanelAnimated(false); },
         [](auto& t) {
             // Starts at 300, inside the strip from 270 to 320 that the centre panel still covers.
             t.swipe(Direction::Left, {300, 300});
         },
         SidePanelState::CenterVisible,
         0,
         {}},
        {"a swipe closing the right panel",
         [](auto& f) { f.showRightPanelAnimated(false); },
         [](auto& t) {
             // With the centre panel at -270 its right edge stands at 50, so 20 is on the strip.
             t.swipe(Direction::Right, {20, 300});
         },
         SidePanelState::CenterVisible,
         0,
         {}},
        {"a closing drag that falls back",
         [](auto& f) { f.showLeftPanelAnimated(true); },
         [](auto& t) {
             // Pulls the strip only 40 points in one second, so the left panel stays open and the
             // centre goes back to 270.
             t.drag({300, 300}, {260, 300}, 1.0);
         },
         SidePanelState::LeftVisible,
         270,
         {}},
        {"opening the left panel by the operation",
         [](auto& f) { f.showLeftPanelAnimated(true); },
         [](auto&) {},
         SidePanelState::LeftVisible,
         270,
         {}},
        {"opening the right panel by the operation",
         [](auto& f) { f.showRightPanelAnimated(true); },
         [](auto&) {},
         SidePanelState::RightVisible,
         -270,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one frame, so each begins by undoing the last one without animation.
        frame_->showCenterPanelAnimated(false);
        // Throws away what earlier steps recorded. There is no second take() before the gesture,
        // so a hook called by the opening operation itself would also show up in the final
        // comparison.
        frame_->take();
        c.before(*frame_);
        settle();
        c.gesture(finger);
        settle();
        EXPECT_EQ(frame_->state(), c.state);
        EXPECT_FLOAT_EQ(centerX(), c.centerX);
        EXPECT_EQ(frame_->take(), c.hooks);
    }
}

TEST_F(SidePanelControllerTest, AnOpeningSwipeOvershootsAndBouncesBack) {
    finger.swipe(TouchSynthesizer::Direction::Right, {100, 300});
    float farthest = 0;
    // 50 steps of 0.01 s make 0.5 s, longer than the 0.35 s that slide and bounce can take, and
    // fine enough to catch the overshoot.
    for (int step = 0; step < 50; ++step) {
        advance(0.01);
        // The panel's superview is what slides. Its presentation frame gives the position during
        // the animation, where the overshoot is seen.
        farthest = std::max(farthest, centerView()->superview()->presentationFrame().x());
    }
    EXPECT_GT(farthest, 270);
    EXPECT_FLOAT_EQ(centerView()->superview()->presentationFrame().x(), 270);
}

TEST_F(SidePanelControllerTest, ATapOnTheVisibleEdgeBringsTheCentreBackWithoutReachingItsContent) {
    int contentTaps = 0;
    auto tap = make<TapGestureRecognizer>();
    // The handler refers to a local count, so it must not run after the test body has ended.
    tap->addTarget(std::weak_ptr<void>(), [&](GestureRecognizer&) { ++contentTaps; });
    centerContent_->view()->addGestureRecognizer(tap);

    frame_->showRightPanelAnimated(false);
    // 30 lies in the strip from 0 to 50 that remains of the centre panel.
    finger.tapAt({30, 300});
    // Checked before settle(): the state changes with the tap, not at the end of the slide.
    EXPECT_EQ(frame_->state(), SidePanelState::CenterVisible);
    settle();
    EXPECT_FLOAT_EQ(centerX(), 0);
    EXPECT_EQ(contentTaps, 0);

    // Counterpart of the zero above: once the centre is back the same recognizer does fire, so the
    // earlier silence came from the container and not from a recognizer that never worked.
    finger.tapAt({160, 300});
    EXPECT_EQ(contentTaps, 1);
    EXPECT_EQ(frame_->state(), SidePanelState::CenterVisible);
}

TEST_F(SidePanelControllerTest, HidingTheCentrePanelOnlyWhileASideShowsAndOnlyWhenTheFlagChanges) {
    // While the centre panel shows, hiding it does nothing.
    frame_->setCenterPanelHidden(true, true, 0.3);
    EXPECT_FALSE(frame_->isCenterPanelHidden());
    settle();
    EXPECT_FLOAT_EQ(centerX(), 0);
    EXPECT_TRUE(centerView()->superview());

    // With the menu open the centre slides fully off over the duration, and the menu takes the screen.
    frame_->showRightPanelAnimated(false);
    frame_->setCenterPanelHidden(true, true, 0.2);
    EXPECT_TRUE(frame_->isCenterPanelHidden());
    EXPECT_EQ(frame_->state(), SidePanelState::RightVisible);
    advance(0.1);
    // Kept in a local because the panel's view leaves this container when the slide ends, after
    // which it could not be reached through superview().
    auto centreContainer = centerView()->superview();
    ASSERT_TRUE(centreContainer);
    float midway = centreContainer->presentationFrame().x();
    // Halfway through the 0.2 s the container must be between its open position, -270, and fully
    // off the screen, -320.
    EXPECT_LT(midway, -270);
    EXPECT_GT(midway, -320);
    // Brings the total to 0.21 s, just past the duration, so the end of the slide has been
    // handled.
    advance(0.11);
    EXPECT_FLOAT_EQ(centreContainer->frame().x(), -320);
    // Only the panel's view is detached; its container stays at -320.
    EXPECT_FALSE(centerView()->superview());

    // Hiding again changes nothing; showing it again with the flag slides it back beside the menu.
    std::size_t styledBefore = frame_->styled.size();
    frame_->setCenterPanelHidden(true, true, 0.3);
    EXPECT_FALSE(centerView()->superview());
    frame_->setCenterPanelHidden(false, true, 0.3);
    // Putting the view back styles it again, exactly once. The repeated hide before it adds
    // nothing to the count.
    ASSERT_EQ(frame_->styled.size(), styledBefore + 1);
    EXPECT_EQ(frame_->styled.back(), centerView().get());
    settle();
    EXPECT_FLOAT_EQ(centerX(), -270);
    EXPECT_EQ(frame_->state(), SidePanelState::RightVisible);
}

TEST_F(SidePanelControllerTest, ShowingTheCentreBringsAHiddenCentreBackFirst) {
    // The category menu's road: hide over 0.2 s, then show the centre 0.35 s after the tap.
    frame_->showRightPanelAnimated(true);
    settle();
    frame_->setCenterPanelHidden(true, true, 0.2);
    // The slide ends at 0.2 s, so by 0.35 s the centre view is already detached and has to be put
    // back, not merely moved.
    advance(0.35);
    EXPECT_FALSE(centerView()->superview());
    std::size_t styledBefore = frame_->styled.size();

    frame_->showCenterPanelAnimated(true);
    EXPECT_FALSE(frame_->isCenterPanelHidden());
    EXPECT_EQ(frame_->state(), SidePanelState::CenterVisible);
    ASSERT_EQ(frame_->styled.size(), styledBefore + 1);
    EXPECT_EQ(frame_->styled.back(), centerView().get());
    settle();
    EXPECT_FLOAT_EQ(centerX(), 0);
    // Once the centre covers everything again, the container of the side panel is hidden.
    EXPECT_TRUE(frame_->rightPanel()->view()->superview()->isHidden());
    // Nothing was drained in this test, so this covers every step since the frame was made:
    // operations call no hooks.
    EXPECT_TRUE(frame_->events.empty());
}

TEST_F(SidePanelControllerTest, ShowingTheCentreWhileTheHidingSlideRunsKeepsItInPlace) {
    frame_->showLeftPanelAnimated(false);
    frame_->setCenterPanelHidden(true, true, 0.3);
    // Stops 0.1 s into a 0.3 s slide, while the centre view is still attached.
    advance(0.1);
    frame_->showCenterPanelAnimated(true);
    // Runs past the moment when the hiding slide would have ended. Its ending must not detach a
    // panel that has been shown again in the meantime.
    settle();
    EXPECT_TRUE(centerView()->superview());
    EXPECT_FLOAT_EQ(centerX(), 0);
}

TEST_F(SidePanelControllerTest, OpeningTheOtherSideBringsAHiddenCentreBackBesideIt) {
    frame_->showRightPanelAnimated(false);
    // Without animation the view is detached within the call, so no time needs to pass before the
    // check.
    frame_->setCenterPanelHidden(true, false, 0);
    EXPECT_FALSE(centerView()->superview());
    frame_->showLeftPanelAnimated(false);
    EXPECT_FALSE(frame_->isCenterPanelHidden());
    EXPECT_TRUE(centerView()->superview());
    // The centre returns beside the newly opened left panel, at 270, not at the -270 where it
    // stood before it was hidden.
    EXPECT_FLOAT_EQ(centerX(), 270);
}

TEST_F(SidePanelControllerTest, SidePanelsArePlacedStyledAndToldTheyAppearWhenFirstUncovered) {
    ASSERT_EQ(frame_->styled.size(), 1u);
    EXPECT_EQ(frame_->styled[0], centerView().get());
    // A side panel's view is not loaded until its side is first opened; the left one stays
    // unloaded to the end of this test.
    EXPECT_FALSE(leftPanel_->isViewLoaded());
    EXPECT_FALSE(rightContent_->isViewLoaded());

    frame_->showRightPanelAnimated(true);
    // Checked before settle(), as the appearance is announced when the opening starts.
    EXPECT_EQ(rightContent_->appearances, 1);
    settle();
    frame_->showCenterPanelAnimated(true);
    settle();
    frame_->showRightPanelAnimated(true);
    settle();
    // The second opening neither announces nor styles the panel again.
    EXPECT_EQ(rightContent_->appearances, 1);
    ASSERT_EQ(frame_->styled.size(), 2u);
    EXPECT_EQ(frame_->styled[1], frame_->rightPanel()->view().get());
    EXPECT_FALSE(leftPanel_->isViewLoaded());
}

TEST_F(SidePanelControllerTest, SidePanelsKeepTheFullBoundsSoTheirOuterEdgesShow) {
    // Each side panel lays out a bar at its outer edge for the screen's width, as the menus do.
    Rect bounds = window->bounds();
    // A panel narrowed to the 270 points it shows would lose or misplace one of these bars. They
    // start at the outer edges, x 0 on the left and 310 on the right of a 320-point screen.
    auto leftEdge = make<View>(Rect{0, 300, 10, 75});
    leftPanel_->view()->addSubview(leftEdge);
    auto rightEdge = make<View>(Rect{bounds.width() - 10, 300, 10, 75});
    rightContent_->view()->addSubview(rightEdge);
    struct Case {
        std::string name;
        std::function<void(SidePanelController&)> open;
        std::shared_ptr<ViewController> panel;
        std::shared_ptr<View> edge;
        // A point beside the edge bar that the centre panel still covers, and one the panel shows.
        float coveredX, shownX;
    };
    // With the left side open the centre begins at 270, so 275 is covered and 265 is not. With the
    // right side open it ends at 50, so 45 is covered and 55 is not.
    const std::vector<Case> cases{
        {"left", [](auto& f) { f.showLeftPanelAnimated(true); }, frame_->leftPanel(), leftEdge, 275, 265},
        {"right", [](auto& f) { f.showRightPanelAnimated(true); }, frame_->rightPanel(), rightEdge, 45, 55},
        {"right with the centre hidden",
         [](auto& f) {
             f.showRightPanelAnimated(false);
             f.setCenterPanelHidden(true, true, 0.2);
         },
         frame_->rightPanel(), rightEdge, -1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->showCenterPanelAnimated(false);
        settle();
        c.open(*frame_);
        settle();
        EXPECT_EQ(c.panel->view()->convertRectToView(c.panel->view()->bounds(), frame_->view().get()),
                  bounds);
        Rect edge = c.edge->convertRectToView(c.edge->bounds(), nullptr);
        // Aims 5 points inside the bar, so the bar must be both on screen and on top at that
        // place.
        EXPECT_EQ(window->hitTest({edge.x() + 5, edge.y() + 5}), c.edge);
        // The height of 200 is above the bars, which begin at 300, so this probes the panel
        // itself. A point that hits nothing counts as not taken.
        auto panelTakes = [&](float x) {
            auto hit = window->hitTest({x, 200});
            return hit && hit->isDescendantOfView(c.panel->view().get());
        };
        // A negative value marks the case with the centre hidden, where no covered point exists.
        if (c.coveredX >= 0) {
            EXPECT_FALSE(panelTakes(c.coveredX));
        }
        EXPECT_TRUE(panelTakes(c.shownX));
    }
}

TEST_F(SidePanelControllerTest, PanelsFindTheirContainerAlsoThroughANavigationController) {
    EXPECT_EQ(SidePanelController::sidePanelController(*centerContent_), frame_);
    EXPECT_EQ(SidePanelController::sidePanelController(*rightContent_), frame_);
    EXPECT_EQ(SidePanelController::sidePanelController(*leftPanel_), frame_);
    // A controller that was never placed in a container finds none.
    EXPECT_EQ(SidePanelController::sidePanelController(*make<ViewController>()), nullptr);

    auto replaced = make<ViewController>();
    frame_->setLeftPanel(replaced);
    // Replacing a panel must also cut the old one's link to the container, even though the fixture
    // still holds the controller.
    EXPECT_EQ(SidePanelController::sidePanelController(*leftPanel_), nullptr);
    EXPECT_EQ(SidePanelController::sidePanelController(*replaced), frame_);
}

}  // namespace
}  // namespace kit
