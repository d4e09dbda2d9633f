/*
 * Drives a scroll view with simulated touches and a simulated clock, then compares its offsets and
 * delegate callbacks with what a user would see. The fixture puts a 320 x 480 scroll view over
 * taller content in the window and attaches a recorder that copies the view's state at the
 * callbacks. Tests usually drag, advance the clock so that deceleration, bounce or animation can
 * run, and read the recorder and the final offset. Time moves when a test advances it, so the
 * order of drag, advance and check decides what is measured.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/ScrollView.h"
#include "kit/ui/ScrollViewDelegate.h"
#include "kit/ui/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Records the delegate callbacks in order, with the scroll view's state at each.
struct Recorder : ScrollViewDelegate {
    // The state is copied at the moment of the callback, because the scroll view has moved on by
    // the time a test looks at it.
    struct Event {
        std::string name;
        Point offset;
        bool dragging;
        bool decelerating;
    };
    std::vector<Event> events;
    std::shared_ptr<View> zoomingView;
    int zoomingAsked = 0;

    void record(ScrollView& s, std::string name) {
        events.push_back({std::move(name), s.contentOffset(), s.isDragging(), s.isDecelerating()});
    }
    void scrollViewDidScroll(ScrollView& s) override { record(s, "scroll"); }
    void scrollViewWillBeginDragging(ScrollView& s) override { record(s, "willBeginDragging"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override { record(s, "didEndDecelerating"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override {
        ++zoomingAsked;
        return zoomingView;
    }

    // The callbacks with runs of "scroll" folded into one.
    std::vector<std::string> sequence() const {
        // How many scroll events arrive depends on the number of frames, so a run counts once:
        // scroll, scroll, didEndDecelerating becomes scroll, didEndDecelerating. Other names stay
        // even when repeated, so a doubled callback still shows up.
        std::vector<std::string> names;
        for (const auto& e : events)
            if (names.empty() || e.name != "scroll" || names.back() != "scroll") names.push_back(e.name);
        return names;
    }
    int count(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e.name == name;
        return n;
    }
};

class ScrollViewTest : public testing::ScreenEnvironment {
  protected:
    // Content of 2000 points in bounds 480 high leaves 1520 points to scroll, while the equal
    // widths leave nothing to scroll sideways. Tests that need sideways scrolling set another
    // content size.
    ScrollViewTest() {
        scrollView = make<ScrollView>(Rect{0, 0, 320, 480});
        scrollView->setContentSize({320, 2000});
        recorder = std::make_shared<Recorder>();
        scrollView->setDelegate(recorder);
        window->addSubview(scrollView);
        drain();
    }

    // A finger drags from one point to another in steps of 1/60 s; with stop it rests a moment before it
    // lifts, so that it lifts without speed.
    void drag(Point from, Point to, bool stop, int steps = 10) {
        // Touches go straight to the dispatcher, so the caller sets the speed through the distance
        // and the steps. With the default 10 steps, a drag over 200 points moves 20 points every
        // 1/60 s, which is 1200 points per second at the lift.
        auto& dispatcher = TouchDispatcher::shared();
        dispatcher.began({{1, from}});
        for (int i = 1; i <= steps; ++i) {
            advance(1.0 / 60);
            // Runs from 1/steps up to exactly 1, so the last move lands on the end point and the
            // lift adds no further movement.
            float t = float(i) / float(steps);
            dispatcher.moved({{1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
        }
        // The second move at the same point, 0.1 s later, is what brings the measured speed down;
        // without it the last movement would still count as a flick.
        if (stop) {
            advance(0.1);
            dispatcher.moved({{1, to}});
        }
        dispatcher.ended({{1, to}});
    }

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, DragThatStopsBeforeLiftingEndsWithoutDeceleration) {
    drag({160, 400}, {160, 200}, true);
    // Three seconds would let a deceleration that started by mistake run its course and appear in
    // the recorded sequence.
    advance(3);

    EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"willBeginDragging", "scroll"}));
    for (const auto& e : recorder->events) {
        if (e.name == "scroll") {
            EXPECT_TRUE(e.dragging);
        }
    }
    // The first 20 points went to recognising the drag; the content followed the finger from then on.
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 180}));
    EXPECT_FALSE(scrollView->isDragging());
    EXPECT_FALSE(scrollView->isDecelerating());
}

TEST_F(ScrollViewTest, DragThatLiftsMovingDeceleratesThenEnds) {
    drag({160, 400}, {160, 200}, false);
    // Read right after the lift, before the clock moves, so everything beyond this offset is the
    // work of the deceleration.
    Point released = scrollView->contentOffset();
    EXPECT_TRUE(scrollView->isDecelerating());
    advance(5);

    EXPECT_EQ(recorder->sequence(),
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDecelerating"}));
    EXPECT_EQ(recorder->count("didEndDecelerating"), 1);
    // After the finger lifted the scroll events come from the deceleration, with dragging over.
    bool afterRelease = false;
    // Starting from the release offset makes the first event of the deceleration subject to the
    // same rule as the later ones: the content may not move back.
    float last = released.y;
    for (const auto& e : recorder->events) {
        if (e.name != "scroll") continue;
        // No recorded event marks the lift, so the first offset beyond the release point stands
        // for it. The flag then stays set, and the checks below apply from that event on.
        if (e.offset.y > released.y) afterRelease = true;
        if (!afterRelease) continue;
        EXPECT_FALSE(e.dragging);
        EXPECT_TRUE(e.decelerating);
        EXPECT_GE(e.offset.y, last);
        last = e.offset.y;
    }
    // Without this the loop could pass by skipping all its checks, if no event lay beyond the
    // release point.
    EXPECT_TRUE(afterRelease);
    EXPECT_GT(scrollView->contentOffset().y, released.y + 50);
    EXPECT_FALSE(scrollView->isDecelerating());
}

TEST_F(ScrollViewTest, FastDecelerationRateStopsSooner) {
    // Both runs start at offset 0 and use the same drag, so they differ in the rate alone. The
    // result is the glide after the lift, without the part the finger moved.
    auto distanceAfterRelease = [&](float rate) {
        scrollView->setContentOffset({0, 0});
        scrollView->setDecelerationRate(rate);
        drag({160, 400}, {160, 200}, false);
        float released = scrollView->contentOffset().y;
        advance(5);
        return scrollView->contentOffset().y - released;
    };
    float normal = distanceAfterRelease(ScrollView::DecelerationRateNormal);
    float fast = distanceAfterRelease(ScrollView::DecelerationRateFast);
    // The fast rate must still glide; a distance of 0 would satisfy the next comparison without
    // showing anything about the rate.
    EXPECT_GT(fast, 0);
    EXPECT_LT(fast * 3, normal);
}

TEST_F(ScrollViewTest, PagingSnapsToAPageOfTheBoundsWidth) {
    struct Case {
        // A negative value moves the finger to the right, which pulls the content back towards the
        // first page.
        float distance;  // finger movement to the left
        bool stop;
        float page;
    };
    const Case cases[] = {
        {100, true, 0},   // a slow short drag falls back
        {200, true, 1},   // a slow drag past half a page goes on
        {60, false, 1},   // a flick turns the page however short
        {-60, false, 0},  // a flick against the first page stays there
    };
    // Ten pages of 320 points side by side, as high as the bounds, so that the content scrolls
    // sideways and not vertically.
    scrollView->setContentSize({3200, 480});
    scrollView->setPagingEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        scrollView->setContentOffset({0, 0});
        // Cleared after the offset is reset, since that reset can report a scroll of its own left
        // over from the case before.
        recorder->events.clear();
        // Half a page is 160 points. The slow drag over 200 points still passes that after 20
        // points spent on recognition, the one over 100 cannot. The flick over 60 points moves 6
        // points a step, 360 points per second, and its speed turns the page.
        drag({200, 240}, {200 - c.distance, 240}, c.stop);
        advance(2);
        EXPECT_EQ(scrollView->contentOffset(), (Point{c.page * 320, 0}));
        // The slow drags expect didEndDecelerating too: the move onto the page counts as a
        // deceleration even when the finger lifted without speed.
        EXPECT_EQ(recorder->sequence(),
                  (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDecelerating"}));
    }
}

TEST_F(ScrollViewTest, PullPastTheTopRubberBandsAndBouncesBack) {
    drag({160, 100}, {160, 400}, true);
    float pulled = scrollView->contentOffset().y;
    // The content moved less than the finger past the edge.
    EXPECT_LT(pulled, 0);
    // The finger moves 300 points, 20 of them for recognition, so content that followed it one to
    // one would stand at -280. Staying above that shows the resistance past the edge.
    EXPECT_GT(pulled, -280);
    // The finger lifted at rest, yet the way back to the edge is reported as a deceleration.
    EXPECT_TRUE(scrollView->isDecelerating());

    advance(2);
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->sequence(),
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDecelerating"}));
    // The bounce moved back towards the edge without overshooting it.
    for (const auto& e : recorder->events) {
        // Events without dragging belong to the way back; an offset above 0 among them would mean
        // that the content shot past the edge.
        if (e.name == "scroll" && !e.dragging) {
            EXPECT_LE(e.offset.y, 0);
        }
    }
}

TEST_F(ScrollViewTest, BounceBackStopsAtAnInsetSetWhileItRuns) {
    // A refresh header loading while the content bounces back: the content comes to rest at the inset.
    scrollView->addContentOffsetObserver({}, [&](Point offset) {
        // Acts once the finger is up and the content still stands more than 60 points past the
        // top. The inset moves the start of the range from 0 to -60 in the middle of the bounce,
        // from inside the callback that reports the bounce, so the running motion has to take up
        // the new target.
        if (!scrollView->isDragging() && offset.y < -60) scrollView->setContentInset({60, 0, 0, 0});
    });
    drag({160, 100}, {160, 400}, true);
    advance(2);
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, -60}));
}

// Content pulled past its end that grows while it moves (a next page under a list): a bounce back
// towards the old end rests where the new content catches it, the content still flying on goes on, and
// content still past the new end bounces back to that.
TEST_F(ScrollViewTest, ContentThatGrowsUnderABounceBackHoldsWhereItIsCaught) {
    // What the content does after it grew: stays where it was, moves further on, or returns to the
    // end of the larger content.
    enum class Then { HoldsStill, GoesOn, BouncesToTheNewEnd };
    struct Case {
        const char* name;
        bool liftedAtRest;
        // Seconds between the lift and the growth. 1/60 s is a single frame, 0.1 s puts the growth
        // well into the bounce.
        double growsAfter;
        float height;
        Then then;
    };
    const Case cases[] = {
        {"bouncing back, grows by a page", true, 0.1, 4000, Then::HoldsStill},
        {"lifted at rest, grows at the first frame", true, 1.0 / 60, 4000, Then::HoldsStill},
        {"still flying on, grows by a page", false, 1.0 / 60, 4000, Then::GoesOn},
        {"bouncing back, grows by a little", true, 0.1, 2010, Then::BouncesToTheNewEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size comes first, because maximumOffset() depends on it and the case before left
        // another height. Starting at the end, 2000 - 480 = 1520, puts the whole drag past the
        // edge.
        scrollView->setContentSize({320, 2000});
        scrollView->setContentOffset(scrollView->maximumOffset());
        const float end = scrollView->maximumOffset().y;
        drag({160, 400}, {160, 200}, c.liftedAtRest);
        advance(c.growsAfter);
        // The growth must catch the content while it is still past the old end; otherwise the case
        // would say nothing about a bounce.
        ASSERT_GT(scrollView->contentOffset().y, end);
        // A height of 4000 moves the end to 3520, far beyond the content, so there is nothing left
        // to bounce back from. A height of 2010 moves it to 1530 only, and the content still lies
        // past it.
        scrollView->setContentSize({320, c.height});
        // Read after the growth, so that it holds the offset from which any further movement
        // starts.
        const float caught = scrollView->contentOffset().y;
        advance(3);
        const float rest = scrollView->contentOffset().y;
        EXPECT_FALSE(scrollView->isDecelerating());
        switch (c.then) {
            case Then::HoldsStill:
                EXPECT_EQ(rest, caught);
                break;
            case Then::GoesOn:
                EXPECT_GT(rest, caught);
                break;
            case Then::BouncesToTheNewEnd:
                EXPECT_EQ(rest, scrollView->maximumOffset().y);
                break;
        }
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsIntermediateOffsetsAndIsCutShortByAPlainSet) {
    scrollView->setContentOffset({0, 300}, true);
    // The animated call leaves the offset alone at first; the movement comes with the frames.
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
    advance(ScrollView::ScrollAnimationDuration + 0.05);
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 300}));
    EXPECT_GE(recorder->count("scroll"), 10);
    // Leaves out the last event, which lands on 300 itself; the ones before it must lie strictly
    // between start and target. Writing i + 1 < size() also keeps an empty list from wrapping
    // around below zero.
    for (std::size_t i = 0; i + 1 < recorder->events.size(); ++i) {
        EXPECT_GT(recorder->events[i].offset.y, 0);
        EXPECT_LT(recorder->events[i].offset.y, 300);
    }

    recorder->events.clear();
    scrollView->setContentOffset({0, 0}, true);
    advance(0.1);
    // Makes sure that the animation is under way, so that the plain set below really interrupts
    // something.
    ASSERT_FALSE(recorder->events.empty());
    EXPECT_LT(scrollView->contentOffset().y, 300);
    scrollView->setContentOffset({0, 50});
    // Cleared after the plain set to drop the event of that set; whatever arrived in the next
    // second would come from an animation that was still running.
    recorder->events.clear();
    advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 50}));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollViewTest, ObserversReceiveAnInsetSetInsideAnAnimation) {
    scrollView->setContentInset({60, 0, 0, 0});
    // With a top inset of 60 the range starts at -60, so the content rests at its very top. The
    // observer is added afterwards and does not hear of this preparation.
    scrollView->setContentOffset({0, -60});
    std::vector<Point> offsets;
    scrollView->addContentOffsetObserver({}, [&](Point offset) { offsets.push_back(offset); });

    // Resting content goes back into the range of the new inset with the animation.
    View::animate(0.3, [&] { scrollView->setContentInset({0, 0, 0, 0}); });
    // The offset takes its final value inside the animation block, before any frame, and observers
    // hear that value once.
    EXPECT_EQ(offsets, (std::vector<Point>{{0, 0}}));
    EXPECT_EQ(scrollView->contentInset(), (EdgeInsets{}));

    // Halfway through the 0.3 s the values on screen still lie between old and new, while
    // contentInset() and the observers already have the final ones.
    advance(0.15);
    EXPECT_GT(scrollView->presentationContentInset().top, 0);
    EXPECT_LT(scrollView->presentationContentInset().top, 60);
    EXPECT_LT(scrollView->presentationBounds().y(), 0);
    EXPECT_GT(scrollView->presentationBounds().y(), -60);
    advance(0.2);
    EXPECT_EQ(scrollView->presentationContentInset(), (EdgeInsets{}));
    EXPECT_EQ(scrollView->presentationBounds().origin, (Point{0, 0}));
    // Still the single call from before: the frames of this animation change the presentation
    // values and do not reach the offset observers.
    EXPECT_EQ(offsets.size(), 1u);
}

TEST_F(ScrollViewTest, ObserversGetNewValuesWhileTheyLiveAndUntilRemoved) {
    std::vector<Point> offsets;
    std::vector<Size> sizes;
    std::vector<Rect> frames;
    // The observers do not use the number; the object's lifetime is what matters, since observers
    // registered with it end when it does.
    auto owner = std::make_shared<int>(0);
    auto offsetId = scrollView->addContentOffsetObserver(owner, [&](Point p) { offsets.push_back(p); });
    scrollView->addContentSizeObserver(owner, [&](Size s) { sizes.push_back(s); });
    auto frameId = scrollView->addFrameObserver({}, [&](Rect r) { frames.push_back(r); });

    scrollView->setContentOffset({0, 10});
    scrollView->setContentOffset({0, 10});  // no change, no call
    scrollView->setContentSize({320, 900});
    scrollView->setFrame({0, 20, 320, 400});
    EXPECT_EQ(offsets, (std::vector<Point>{{0, 10}}));
    EXPECT_EQ(sizes, (std::vector<Size>{{320, 900}}));
    EXPECT_EQ(frames, (std::vector<Rect>{{0, 20, 320, 400}}));

    // Covers the ways an observer can end: the offset observer by its id while its owner lives,
    // the frame observer by its id without an owner, and the size observer through the end of its
    // owner alone.
    scrollView->removeObserver(offsetId);
    scrollView->removeObserver(frameId);
    owner.reset();
    scrollView->setContentOffset({0, 30});
    scrollView->setContentSize({320, 1000});
    scrollView->setFrame({0, 0, 320, 480});
    EXPECT_EQ(offsets.size(), 1u);
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(ScrollViewTest, SidewaysDragOnAVerticalListIsLeftToOthers) {
    // 260 points sideways against 10 down. The content is no wider than the bounds, so the scroll
    // view must not even begin a drag, and the delegate hears nothing.
    drag({300, 240}, {40, 250}, true);
    advance(1);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AFingerDownStopsDeceleration) {
    drag({160, 400}, {160, 200}, false);
    advance(0.2);
    ASSERT_TRUE(scrollView->isDecelerating());
    // A new touch with its own id and no movement; the contact alone has to stop the content.
    TouchDispatcher::shared().began({{2, {160, 300}}});
    Point held = scrollView->contentOffset();
    advance(0.5);
    EXPECT_EQ(scrollView->contentOffset(), held);
    EXPECT_FALSE(scrollView->isDecelerating());
    TouchDispatcher::shared().ended({{2, {160, 300}}});
    // A deceleration cut short by a finger is not reported as ended, so a delegate cannot count on
    // this callback after every lift.
    EXPECT_EQ(recorder->count("didEndDecelerating"), 0);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastAndStaysInRange) {
    scrollView->scrollRectToVisible({0, 600, 320, 100}, false);
    // The rectangle ends at 700, and 700 - 480 = 220 is the smallest offset that shows it whole.
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 220}));
    // At offset 220 the points from 220 to 700 are in view, and the rectangle covers 300 to 400.
    scrollView->scrollRectToVisible({0, 300, 320, 100}, false);  // already visible
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 220}));
    // Its top at -200 lies above the content, so the offset goes no further than 0, where the
    // range starts.
    scrollView->scrollRectToVisible({0, -200, 320, 640}, false);  // taller than the bounds
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, ZoomScaleStaysWithinTheLimitsAndAMaximumBelowTheMinimumWins) {
    recorder->zoomingView = make<View>(Rect{0, 0, 100, 50});
    struct Case {
        float minimum, maximum, asked, scale;
    };
    // The results match raising the request to the minimum first and lowering it to the maximum
    // afterwards: 4 with a minimum of 1 and a maximum of 0.5 stays 4, then becomes 0.5. The other
    // order would give 1.
    const std::vector<Case> cases{
        {1, 3, 2, 2},
        {1, 3, 5, 3},
        {1, 3, 0.5f, 1},
        // A page that allows at most 1/screen scale and at least 1 shows 1/screen scale, whatever is asked.
        {1, 0.5f, 1, 0.5f},
        {1, 0.5f, 4, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " asked " << c.asked);
        scrollView->setMaximumZoomScale(c.maximum);
        scrollView->setMinimumZoomScale(c.minimum);
        scrollView->setZoomScale(c.asked);
        // The scale from the case before is still in place when the limits change, so the result
        // must depend on the new limits and the request, not on where the zoom stood.
        EXPECT_EQ(scrollView->zoomScale(), c.scale);
        // The content follows the zooming view's size at that scale.
        EXPECT_EQ(scrollView->contentSize(), (Size{100 * c.scale, 50 * c.scale}));
    }
}

}  // namespace
}  // namespace kit
