/*
 * Measures a stroke from the place and time of the last touch down, and at each move decides
 * whether it is a swipe, has failed or may still become one. A further finger within the required
 * number restarts both measurements.
 */
#include "kit/ui/SwipeGestureRecognizer.h"

#include "kit/runtime/Clock.h"

#include <cmath>

namespace kit {

void SwipeGestureRecognizer::touchesBegan(const Touches&) {
    if (numberOfTouches() > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    start_ = locationInView(nullptr);
    startTime_ = Clock::current().now();
}

void SwipeGestureRecognizer::touchesMoved(const Touches&) {
    if (state() != GestureRecognizerState::Possible) return;
    if (Clock::current().now() - startTime_ > MaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    Point at = locationInView(nullptr);
    float dx = at.x - start_.x, dy = at.y - start_.y;
    struct Way {
        unsigned direction;
        float along, across;
    };
    // Since y grows downwards, up is -dy. A move of dx 60, dy 10 is 60 along right and 10 across,
    // so it counts; with dy 55 neither right nor left remains possible.
    const Way ways[] = {{SwipeDirectionRight, dx, std::fabs(dy)},
                        {SwipeDirectionLeft, -dx, std::fabs(dy)},
                        {SwipeDirectionUp, -dy, std::fabs(dx)},
                        {SwipeDirectionDown, dy, std::fabs(dx)}};
    bool possible = false;
    for (const auto& way : ways) {
        if (!(direction_ & way.direction) || way.across >= MaximumDeviation) continue;
        possible = true;
        if (way.along >= MinimumDistance && numberOfTouches() == touchesRequired_) {
            setState(GestureRecognizerState::Ended);
            return;
        }
    }
    // The stroke went too far across every direction it looks for.
    if (!possible) setState(GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches) {
    // The lift is judged as a last move, so a stroke that reaches the distance only there still
    // counts.
    touchesMoved(touches);
    if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::reset() {
    start_ = {};
    startTime_ = 0;
}

}  // namespace kit
