/*
 * Recognises a held press with a run-loop timer. touchesBegan starts it once the required number
 * of fingers is down, and pressed moves to Began when it fires. Moving too far or lifting earlier
 * fails the gesture, and reset cancels a timer still pending.
 */
#include "kit/ui/LongPressGestureRecognizer.h"

#include "kit/runtime/RunLoop.h"
#include "kit/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace kit {

LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

void LongPressGestureRecognizer::touchesBegan(const Touches&) {
    if (state() != GestureRecognizerState::Possible) return;
    if (numberOfTouches() > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // With two fingers required, the first returns here and the second starts the timer; timing_
    // prevents a second timer.
    if (numberOfTouches() < touchesRequired_ || timing_) return;
    start_ = locationInView(nullptr);
    timing_ = true;
    press_ = RunLoop::main().performAfter(
        minimumPressDuration_, std::static_pointer_cast<LongPressGestureRecognizer>(shared_from_this()),
        &LongPressGestureRecognizer::pressed);
}

// The gesture may have failed while the timer ran, so both the state and a finger still down are
// checked.
void LongPressGestureRecognizer::pressed() {
    timing_ = false;
    bool down = std::any_of(touches().begin(), touches().end(), [](const auto& touch) {
        return touch->phase() != TouchPhase::Ended && touch->phase() != TouchPhase::Cancelled;
    });
    if (state() == GestureRecognizerState::Possible && down) setState(GestureRecognizerState::Began);
}

void LongPressGestureRecognizer::touchesMoved(const Touches&) {
    if (state() == GestureRecognizerState::Possible) {
        Point at = locationInView(nullptr);
        // With the default limit of 10, a move from (100, 100) to (106, 108) is exactly 10 and
        // still passes.
        if (std::hypot(at.x - start_.x, at.y - start_.y) > allowableMovement_)
            setState(GestureRecognizerState::Failed);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches&) {
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else
        setState(GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::reset() {
    // Without this, a timer from the finished gesture could fire during the next one.
    if (timing_) RunLoop::main().cancelPerform(press_);
    timing_ = false;
    start_ = {};
}

}  // namespace kit
