/*
 * Checks how touches are shared out between recognisers, controls and plain views. Most tests
 * build a small tree in the window, attach recognisers whose actions write to a Handler, send
 * touches with finger and compare the counts. The cases cover who wins when several could take a
 * touch, what each gesture accepts in distance and time, and what reaches a view when no
 * recogniser claims the touch. Recognisers are set up before the touches they are meant to judge.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Touch.h"
#include "kit/ui/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

using Gestures = testing::ScreenEnvironment;

// Counts the actions of a recogniser and what the last one saw.
struct Handler {
    int count = 0;
    int touches = 0;
    Point location;
    // Gets one entry per call, so a gesture that reports several times leaves its whole course
    // here.
    std::vector<GestureRecognizerState> states;
    // The returned function holds plain pointers to this Handler and to the view, so both must
    // live as long as the recogniser can still fire.
    GestureRecognizer::Action action(const View* in = nullptr) {
        return [this, in](GestureRecognizer& r) {
            ++count;
            touches = r.numberOfTouches();
            location = r.locationInView(in);
            states.push_back(r.state());
        };
    }
};

// Makes a recogniser of type R that reports to the handler, with locations measured in the view it
// is attached to. The empty target means the action runs without depending on any object's life.
// The recogniser is returned so that the caller can still set it up.
template <class R>
std::shared_ptr<R> attach(const std::shared_ptr<View>& view, Handler& handler) {
    auto recognizer = make<R>();
    recognizer->addTarget(std::weak_ptr<void>(), handler.action(view.get()));
    view->addGestureRecognizer(recognizer);
    return recognizer;
}

std::shared_ptr<SwipeGestureRecognizer> swipeOn(const std::shared_ptr<View>& view, unsigned direction,
                                                Handler& handler) {
    auto swipe = attach<SwipeGestureRecognizer>(view, handler);
    swipe->setDirection(direction);
    return swipe;
}

// The delegate of the screens that keep button touches away from their tap recognisers.
struct KeepsButtonsAway : GestureRecognizerDelegate {
    std::optional<bool> shouldReceiveTouch(GestureRecognizer&, Touch& touch) override {
        // True lets the recogniser have the touch. Only the touch's own view is looked at, not its
        // ancestors; if that is a Button the cast succeeds and the answer is false.
        return dynamic_cast<Button*>(touch.view().get()) == nullptr;
    }
};

struct Simultaneous : GestureRecognizerDelegate {
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                           GestureRecognizer&) override {
        // Says yes for any pair, whichever two recognisers are asked about.
        return true;
    }
};

TEST_F(Gestures, AButtonInsideATappedViewLosesItsTapUnlessTheRecogniserRefusesButtonTouches) {
    auto panel = make<View>(Rect{0, 0, 320, 400});
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({100, 300, 72.5f, 32.5f});
    panel->addSubview(button);
    window->addSubview(panel);
    Handler tap;
    auto recognizer = attach<TapGestureRecognizer>(panel, tap);
    int pressed = 0;
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++pressed; }, ControlEventTouchUpInside);

    // The point lies in the button, which spans x 100 to 172.5 and y 300 to 332.5, and so also in
    // the panel that has the recogniser.
    finger.tapAt({130, 310});
    EXPECT_EQ(tap.count, 1);
    EXPECT_EQ(pressed, 0);  // the recogniser cancelled the button's touch
    EXPECT_FALSE(button->isHighlighted());

    auto delegate = std::make_shared<KeepsButtonsAway>();
    recognizer->setDelegate(delegate);
    // The same tap again. The recogniser now never gets the touch, so it can't cancel it and the
    // button fires.
    finger.tapAt({130, 310});
    EXPECT_EQ(tap.count, 1);
    EXPECT_EQ(pressed, 1);
    // Here the touch belongs to the panel itself, so the delegate lets it through. This shows that
    // it refuses buttons and not everything.
    finger.tapAt({10, 10});
    EXPECT_EQ(tap.count, 2);
    EXPECT_EQ(pressed, 1);
}

TEST_F(Gestures, TheDeepestRecogniserWinsUnlessBothMayRecogniseTogether) {
    auto outer = make<View>(Rect{0, 0, 320, 480});
    // Covers y 400 to 480 of the outer view, so a tap at y 450 is inside both.
    auto inner = make<View>(Rect{0, 400, 320, 80});
    outer->addSubview(inner);
    window->addSubview(outer);
    Handler outerTap, innerTap;
    attach<TapGestureRecognizer>(outer, outerTap);
    auto innerRecognizer = attach<TapGestureRecognizer>(inner, innerTap);

    finger.tapAt({50, 450});
    EXPECT_EQ(innerTap.count, 1);
    EXPECT_EQ(outerTap.count, 0);

    auto together = std::make_shared<Simultaneous>();
    // Only the inner recogniser has this delegate. One yes is enough for both to fire.
    innerRecognizer->setDelegate(together);
    finger.tapAt({50, 450});
    EXPECT_EQ(innerTap.count, 2);
    EXPECT_EQ(outerTap.count, 1);
}

TEST_F(Gestures, ASwipeReachesTheRecogniserOfAnAncestor) {
    // The browser: a downward swipe on its view, taps and sideways swipes on the overlay above.
    auto browser = make<View>(Rect{0, 0, 320, 568});
    // Covers the browser completely, so each touch lands on the overlay and the browser's
    // recogniser sees it only as that of an ancestor.
    auto overlay = make<View>(Rect{0, 0, 320, 568});
    browser->addSubview(overlay);
    window->addSubview(browser);
    Handler down, left, right, tap;
    swipeOn(browser, SwipeDirectionDown, down);
    auto leftSwipe = swipeOn(overlay, SwipeDirectionLeft, left);
    swipeOn(overlay, SwipeDirectionRight, right);
    attach<TapGestureRecognizer>(overlay, tap);

    finger.swipe(TouchSynthesizer::Direction::Down, {160, 200});
    finger.swipe(TouchSynthesizer::Direction::Left, {250, 300});
    EXPECT_EQ(down.count, 1);
    EXPECT_EQ(left.count, 1);
    EXPECT_EQ(right.count, 0);
    EXPECT_EQ(tap.count, 0);
    // The getter returns a plain unsigned, so the enumerator is converted to compare like with
    // like.
    EXPECT_EQ(leftSwipe->direction(), unsigned(SwipeDirectionLeft));

    // Too short, or too slow, is no swipe.
    finger.swipe(TouchSynthesizer::Direction::Down, {160, 200}, 30);
    // Twice as long as the short swipe above, but 60 points in a whole second is too slow.
    finger.drag({160, 200}, {160, 260}, 1.0);
    EXPECT_EQ(down.count, 1);
}

TEST_F(Gestures, AViewWithInteractionOffLetsTouchesThroughToWhatLiesBeneath) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 100});
    auto cover = make<View>(Rect{0, 0, 320, 568});
    auto label = make<Label>(Rect{0, 0, 100, 100});  // labels take no touches by default
    window->addSubview(button);
    window->addSubview(cover);
    window->addSubview(label);
    int pressed = 0;
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++pressed; }, ControlEventTouchUpInside);

    // The label was added last and lies on top, yet it is passed over; the cover is the first view
    // from the top that accepts touches.
    finger.tapAt({50, 50});
    EXPECT_EQ(pressed, 0);  // the cover takes it
    cover->setUserInteractionEnabled(false);
    finger.tapAt({50, 50});
    EXPECT_EQ(pressed, 1);
    // The hit test by itself gives the same answer as the tap: label and cover are both skipped.
    EXPECT_EQ(window->hitTest({50, 50}), button);
}

TEST_F(Gestures, TapsCountTheirFingersAndReportWhereTheyWere) {
    auto view = make<View>(Rect{10, 10, 300, 300});
    window->addSubview(view);
    Handler one, two;
    attach<TapGestureRecognizer>(view, one);
    attach<TapGestureRecognizer>(view, two)->setNumberOfTouchesRequired(2);

    finger.tapAt({60, 70}, 2);
    EXPECT_EQ(one.count, 0);  // a two-finger tap is no one-finger tap
    EXPECT_EQ(two.count, 1);
    EXPECT_EQ(two.touches, 2);
    // The middle of the two fingers is (70, 70) in the window. The view's origin at (10, 10) is
    // taken off, which leaves (60, 60).
    EXPECT_EQ(two.location, (Point{60, 60}));  // between the fingers, in the view

    finger.tapAt({60, 70});
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.touches, 1);
    // With one finger it is the finger's own place: (60, 70) less (10, 10).
    EXPECT_EQ(one.location, (Point{50, 60}));
    EXPECT_EQ(two.count, 1);
}

TEST_F(Gestures, AFingerThatWandersIsNoTap) {
    auto view = make<View>(Rect{0, 0, 320, 568});
    window->addSubview(view);
    Handler tap;
    attach<TapGestureRecognizer>(view, tap);
    // The touch is short, 0.2 seconds, so it is the 30 points of travel that rule the tap out.
    finger.drag({100, 100}, {100, 130}, 0.2);
    EXPECT_EQ(tap.count, 0);
}

TEST_F(Gestures, ALongPressBeginsAfterItsDurationOnTheClock) {
    auto view = make<View>(Rect{0, 0, 320, 568});
    window->addSubview(view);
    Handler press;
    auto recognizer = attach<LongPressGestureRecognizer>(view, press);
    recognizer->setMinimumPressDuration(1.0);

    finger.press({100, 100}, 0.9);
    EXPECT_EQ(press.count, 0);
    finger.press({100, 100}, 1.2);
    // The press of 0.9 seconds left no entry. The one of 1.2 seconds begins once 1.0 has passed,
    // with the finger still down, and ends when it lifts; the finger stays still, so nothing is
    // reported between.
    EXPECT_EQ(press.states, (std::vector<GestureRecognizerState>{GestureRecognizerState::Began,
                                                                 GestureRecognizerState::Ended}));
}

TEST_F(Gestures, APanReportsItsWayFromBeginningToEnd) {
    auto view = make<View>(Rect{0, 0, 320, 568});
    window->addSubview(view);
    Point translation;
    std::vector<GestureRecognizerState> states;
    auto pan = make<PanGestureRecognizer>();
    pan->addTarget(std::weak_ptr<void>(), [&](GestureRecognizer& r) {
        states.push_back(r.state());
        // Overwritten by each report, so the last one remains. The cast is sound because this
        // action is added only to the pan recogniser.
        translation = static_cast<PanGestureRecognizer&>(r).translationInView(view.get());
    });
    view->addGestureRecognizer(pan);

    finger.drag({100, 100}, {200, 110}, 0.5, 10);
    // Stops the test here if there are too few reports, since front() and back() need a list that
    // isn't empty. Three leaves room for at least one between beginning and end.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureRecognizerState::Began);
    EXPECT_EQ(states.back(), GestureRecognizerState::Ended);
    // Counted from where the finger went down, (200 - 100, 110 - 100), and not from where the pan
    // was recognised.
    EXPECT_EQ(translation, (Point{100, 10}));
    // After its end the recogniser is back at the start and ready for another gesture.
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
}

TEST_F(Gestures, UnhandledTouchesGoUpTheResponderChainWithTheirTapCount) {
    struct Recorder : View {
        using View::View;
        // Called for touches the child leaves unhandled. It doesn't call the base class.
        void touchesEnded(const Touches& touches) override {
            for (const auto& t : touches) taps.push_back(t->tapCount());
        }
        std::vector<int> taps;
    };
    auto parent = make<Recorder>(Rect{0, 0, 320, 568});
    auto child = make<View>(Rect{0, 0, 100, 100});
    parent->addSubview(child);
    window->addSubview(parent);

    finger.tapAt({50, 50});
    // A second tap 0.1 seconds later and 2 points away continues the count to 2. After a full
    // second the count starts again at 1.
    advance(0.1);
    finger.tapAt({52, 50});
    advance(1.0);
    finger.tapAt({50, 50});
    EXPECT_EQ(parent->taps, (std::vector<int>{1, 2, 1}));
}

TEST_F(Gestures, DisabledRecognisersAndDisabledButtonsDoNothing) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 100});
    window->addSubview(button);
    int pressed = 0;
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    Handler tap;
    // Sits on the window, an ancestor of the button, so if it were enabled it would take part in
    // the button's touches.
    attach<TapGestureRecognizer>(window, tap)->setEnabled(false);
    button->setEnabled(false);
    finger.tapAt({50, 50});
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(tap.count, 0);
    // Only the button is switched on again. The recogniser stays off, so it doesn't cancel the
    // press.
    button->setEnabled(true);
    finger.tapAt({50, 50});
    EXPECT_EQ(pressed, 1);
}

TEST_F(Gestures, AButtonIsHighlightedWhileTheFingerIsInsideAndFiresOnlyWhenItLiftsThere) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({0, 0, 100, 100});
    window->addSubview(button);
    int inside = 0;
    button->addTarget(
        std::weak_ptr<void>(), [&](Control&) { ++inside; }, ControlEventTouchUpInside);

    // The dispatcher is fed directly because the highlight has to be checked while the finger is
    // down. The 1 names the finger and must be the same in all three calls.
    TouchDispatcher::shared().began({{1, {50, 50}}});
    EXPECT_TRUE(button->isHighlighted());
    // x 150 is beyond the button's right edge at 100, so the highlight goes although the touch is
    // still the button's.
    TouchDispatcher::shared().moved({{1, {150, 50}}});
    EXPECT_FALSE(button->isHighlighted());
    TouchDispatcher::shared().ended({{1, {150, 50}}});
    EXPECT_EQ(inside, 0);
    EXPECT_TRUE(finger.tap(*button));
    EXPECT_EQ(inside, 1);
    button->removeFromSuperview();
    // Out of the window there is nowhere to tap, and the result says so.
    EXPECT_FALSE(finger.tap(*button));
}

}  // namespace
}  // namespace kit
