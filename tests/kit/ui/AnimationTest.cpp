/*
 * Checks how animated views behave over time, with a clock that moves when a test calls advance().
 * A change made inside an animate block reaches the model values immediately, while the
 * presentation values travel there as the clock moves. Completions arrive from the run loop, so a
 * test starts an animation, moves the clock or calls drain() for work already due, and then reads
 * both sets of values. Cutting, removal, delays, touches, ownership and the loop's wake times are
 * checked in the same way.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/runtime/RunLoop.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kit {
namespace {

class Animation : public testing::ScreenEnvironment {
  protected:
    Animation() {
        view = make<View>(Rect{0, 0, 100, 100});
        window->addSubview(view);
    }

    // A completion that records when it ran and what it was told.
    View::Completion record(std::optional<bool>& finished, double* when = nullptr) {
        // The returned block writes through a reference and a pointer to the caller's locals, so
        // these must live until the completion has run or been dropped. An empty optional means it
        // has not run, which differs from false, meaning it ran for an unfinished animation.
        return [this, &finished, when](bool f) {
            finished = f;
            if (when) *when = now();
        };
    }

    std::shared_ptr<View> view;
};

TEST_F(Animation, ModelValuesChangeAtOnceWhileThePresentationFollowsTheClock) {
    std::optional<bool> finished;
    double when = -1;
    View::animate(
        1.0, 0, AnimationOptionCurveLinear,
        [&] {
            view->setFrame({100, 0, 200, 100});
            view->setAlpha(0);
        },
        record(finished, &when));
    // The clock has not moved, so the model is already at the end while the presentation is still
    // at the start.
    EXPECT_EQ(view->frame(), (Rect{100, 0, 200, 100}));
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->presentationFrame(), (Rect{0, 0, 100, 100}));

    advance(0.25);
    // A quarter of the way: x goes from 0 to 100 and shows 25, width goes from 100 to 200 and
    // shows 125, alpha goes from 1 to 0 and shows 0.75.
    EXPECT_NEAR(view->presentationFrame().x(), 25, 1e-3);
    EXPECT_NEAR(view->presentationFrame().width(), 125, 1e-3);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-3);
    // On an optional this asks whether it is empty, so it passes because the completion has not
    // run, not because it was told false.
    EXPECT_FALSE(finished);

    advance(0.75);
    EXPECT_EQ(finished, true);
    EXPECT_DOUBLE_EQ(when, 1.0);
    EXPECT_EQ(view->presentationFrame(), view->frame());
    EXPECT_FALSE(view->hasRunningAnimations());
}

TEST_F(Animation, CurvesShapeTheProgress) {
    struct Case {
        AnimationOptions curve;
        // Ease-in and ease-out mirror each other, so their halfway values add up to 1. Linear and
        // ease-in-out both pass through 0.5 there, so this point does not tell those two apart.
        float atHalf;
    };
    for (const Case& c :
         {Case{AnimationOptionCurveLinear, 0.5f}, Case{AnimationOptionCurveEaseInOut, 0.5f},
          Case{AnimationOptionCurveEaseIn, 0.3153f}, Case{AnimationOptionCurveEaseOut, 0.6847f}}) {
        SCOPED_TRACE(unsigned(c.curve));
        // Set outside animate, so the model returns to 0 without a fade and each curve runs the
        // full way from 0 to 1.
        view->setAlpha(0);
        View::animate(1.0, 0, c.curve, [&] { view->setAlpha(1); });
        advance(0.5);
        EXPECT_NEAR(view->presentationAlpha(), c.atHalf, 2e-3);
        advance(0.5);
    }
    // Ease-in starts slowly, ease-out fast.
    EXPECT_LT(animationCurveValue(AnimationCurve::EaseIn, 0.1f), 0.1f);
    EXPECT_GT(animationCurveValue(AnimationCurve::EaseOut, 0.1f), 0.1f);
}

TEST_F(Animation, ADelayedAnimationShowsItsStartUntilItBegins) {
    std::optional<bool> finished;
    double when = -1;
    View::animate(
        0.5, 1.0, AnimationOptionCurveLinear, [&] { view->setAlpha(0); }, record(finished, &when));
    advance(0.9);
    EXPECT_EQ(view->presentationAlpha(), 1);
    // The clock is at 1.25, which is 0.25 s into a fade of 0.5 s that began at 1.0, so alpha is
    // halfway.
    advance(0.35);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-3);
    advance(0.5);
    EXPECT_EQ(finished, true);
    // The advance ran on to 1.75, yet the completion read 1.5, delay plus duration. Work therefore
    // runs at its own due time within an advance, not at the end of it.
    EXPECT_DOUBLE_EQ(when, 1.5);
}

TEST_F(Animation, CompletionsNeverRunInsideAnimateAndAlsoComeWhenNothingChanged) {
    std::optional<bool> immediate, empty;
    double emptyWhen = -1;
    View::animate(
        0, [&] { view->setAlpha(0.5f); }, record(immediate));
    // An empty block still takes its delay and duration: 0.2 + 0.3 puts the completion at 0.5.
    View::animate(
        0.3, 0.2, AnimationOptionNone, [] {}, record(empty, &emptyWhen));
    EXPECT_FALSE(immediate);
    EXPECT_FALSE(empty);
    // Runs what is due without moving the clock: the zero-length animation completes, the empty
    // one is still waiting.
    drain();
    EXPECT_EQ(immediate, true);
    EXPECT_FALSE(empty);
    advance(0.5);
    EXPECT_EQ(empty, true);
    EXPECT_DOUBLE_EQ(emptyWhen, 0.5);
}

TEST_F(Animation, ANewAnimationOfThePropertyCutsTheRunningOneOnTheNextTurn) {
    struct Case {
        const char* name;
        AnimationOptions options;
        float startsAt;  // the replacing animation's first shown value
    };
    // Cut at 0.4 s of a linear fade from 1 to 0: on screen 0.6, model 0.
    for (const Case& c : {Case{"from the model value", AnimationOptionCurveLinear, 0.0f},
                          Case{"from the current state",
                               AnimationOptionCurveLinear | AnimationOptionBeginFromCurrentState, 0.6f}}) {
        SCOPED_TRACE(c.name);
        // Puts the view back to a resting alpha of 1, so the second case does not inherit anything
        // from the first.
        view->layer().removeAllAnimations();
        view->setAlpha(1);
        drain();
        std::optional<bool> first, second;
        View::animate(
            1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(0); }, record(first));
        advance(0.4);
        View::animate(
            1.0, 0, c.options, [&] { view->setAlpha(1); }, record(second));
        EXPECT_FALSE(first);  // not inside animate
        EXPECT_NEAR(view->presentationAlpha(), c.startsAt, 1e-3);
        drain();
        EXPECT_EQ(first, false);
        advance(0.5);
        // Halfway from the start value to 1: 0 gives 0.5, and 0.6 gives 0.6 + 0.4 * 0.5 = 0.8.
        EXPECT_NEAR(view->presentationAlpha(), c.startsAt + (1 - c.startsAt) * 0.5f, 1e-3);
        advance(0.5);
        EXPECT_EQ(second, true);
        EXPECT_EQ(view->presentationAlpha(), 1);
    }
}

TEST_F(Animation, ASlideTakenOverMidwayEndsBothCompletionsAndStartsWhereTheBarWas) {
    // The list's top bar: show and hide slides of 1.0 s, linear, from the current state.
    auto bar = make<View>(Rect{0, -100, 320, 100});
    window->addSubview(bar);
    int state = 2;
    // The completion ignores its flag and clears the state even for a slide that was cut, so a
    // caller that takes a slide over has to expect a late reset to 0.
    auto slide = [&](float y, int direction) {
        state = direction;
        View::animate(
            1.0, 0, AnimationOptionBeginFromCurrentState | AnimationOptionCurveLinear,
            [&] {
                bar->setFrame({0, y, 320, 100});
            },
            [&](bool) { state = 0; });
    };
    slide(0, 2);
    advance(0.5);
    EXPECT_NEAR(bar->presentationFrame().y(), -50, 1e-3);
    slide(-100, 1);
    EXPECT_NEAR(bar->presentationFrame().y(), -50, 1e-3);
    drain();
    EXPECT_EQ(state, 0);  // the cut slide's completion ran on the next turn
    // The cut slide's completion has overwritten the 1 set by slide(). Setting it again makes the
    // last check prove that the second completion ran as well.
    state = 1;
    advance(0.5);
    // The second slide covers -50 to -100 in its full 1.0 s, so halfway it shows -75.
    EXPECT_NEAR(bar->presentationFrame().y(), -75, 1e-3);
    advance(0.5);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(bar->presentationFrame().y(), -100);
}

TEST_F(Animation, RemovingAllAnimationsShowsTheModelAndEndsThemUnfinished) {
    std::optional<bool> finished;
    View::animate(
        1.0,
        [&] {
            view->setCenter({200, 200});
        },
        record(finished));
    advance(0.3);
    view->layer().removeAllAnimations();
    // The presentation drops to the model immediately, but the completion still waits for the next
    // turn.
    EXPECT_EQ(view->presentationCenter(), (Point{200, 200}));
    EXPECT_FALSE(finished);
    drain();
    EXPECT_EQ(finished, false);
}

TEST_F(Animation, OtherPropertiesAndSetsInTheSameAnimationDoNotCut) {
    std::optional<bool> fade, move;
    View::animate(
        1.0, [&] { view->setAlpha(0); }, record(fade));
    View::animate(
        1.0,
        [&] {
            // The second call sets a property this same block has just animated. It must not count
            // as a cut, or move would be told false.
            view->setCenter({10, 10});
            view->setCenter({20, 20});
        },
        record(move));
    advance(1.0);
    EXPECT_EQ(fade, true);
    EXPECT_EQ(move, true);
}

TEST_F(Animation, ATransitionWithoutEffectAnimatesItsChanges) {
    std::optional<bool> finished;
    View::transition(
        window, 0.2, AnimationOptionCurveLinear | AnimationOptionTransitionNone,
        [&] { view->setBackgroundColor(Color::white()); }, record(finished));
    advance(0.1);
    EXPECT_NEAR(view->presentationBackgroundColor().a, 0.5f, 1e-3);
    advance(0.1);
    EXPECT_EQ(finished, true);
}

TEST_F(Animation, MovingViewsTakeNoTouchesUnlessAllowed) {
    View::animate(1.0, [&] { view->setCenter({60, 60}); });
    // The point lies inside the view both at its old place and at its new one, so the miss comes
    // from the running animation and not from the geometry.
    EXPECT_NE(window->hitTest({50, 50}), view);
    advance(1.0);
    EXPECT_EQ(window->hitTest({50, 50}), view);

    View::animate(1.0, 0, AnimationOptionAllowUserInteraction, [&] { view->setCenter({50, 50}); });
    EXPECT_EQ(window->hitTest({50, 50}), view);
}

// A completion that holds the owner of the animated view (a menu hiding its items) keeps it only until
// the animation ends or the run loop lets go of it, as at the program's end; never for good.
TEST_F(Animation, ACompletionHoldingTheViewsOwnerGoesWithTheRunLoopsWork) {
    struct Owner {
        std::shared_ptr<View> item = make<View>(Rect{0, 0, 10, 10});
    };
    std::weak_ptr<Owner> watched;
    {
        auto owner = std::make_shared<Owner>();
        watched = owner;
        view->addSubview(owner->item);
        View::animate(
            0.3, [owner] { owner->item->setAlpha(0); },
            [owner](bool) { owner->item->removeFromSuperview(); });
    }
    // The local owner is gone and the 0.3 s animation is still running, so what keeps the owner
    // alive here is the pending animation work.
    advance(0.1);
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(watched.lock()->item->hasRunningAnimations());
    RunLoop::main().reset();
    EXPECT_TRUE(watched.expired());
}

TEST_F(Animation, TheLoopWakesForFramesOnlyWhileSomethingMoves) {
    EXPECT_FALSE(RunLoop::main().nextFireTime().has_value());
    View::animate(1.0, 2.0, AnimationOptionNone, [&] { view->setAlpha(0); });
    // During the delay nothing moves: the next wake is the start (or the completion after it).
    ASSERT_TRUE(RunLoop::main().nextFireTime().has_value());
    EXPECT_DOUBLE_EQ(*RunLoop::main().nextFireTime(), 2.0);
    // Half a second into the fade, so the next wake must be at most one frame of 1/60 s away.
    advance(2.5);
    ASSERT_TRUE(RunLoop::main().nextFireTime().has_value());
    EXPECT_LE(*RunLoop::main().nextFireTime(), now() + 1.0 / 60 + 1e-9);
    advance(1.0);
    // The clock is at 3.5, past the end at 3.0, so no frame timer may be left behind.
    EXPECT_FALSE(RunLoop::main().nextFireTime().has_value());
}

}  // namespace
}  // namespace kit
