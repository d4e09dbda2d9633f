/*
 * Follows the centroid of the fingers still down and turns its path into a drag. touchesBegan
 * records the start, touchesMoved refreshes the velocity and advances the state, and touchesEnded
 * closes the gesture. Positions stay in window coordinates, so the view arguments have no effect.
 */
#include "kit/ui/PanGestureRecognizer.h"

#include "kit/runtime/Clock.h"
#include "kit/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace kit {

Point PanGestureRecognizer::centroid() const {
    Point sum;
    int n = 0;
    for (const auto& touch : touches()) {
        if (touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled) continue;
        Point p = touch->locationInView(nullptr);
        sum.x += p.x;
        sum.y += p.y;
        ++n;
    }
    // With every finger lifted the last recorded point stands in, so a translation read at the end
    // still holds and nothing divides by zero.
    if (n == 0) return lastLocation_;
    return {sum.x / float(n), sum.y / float(n)};
}

void PanGestureRecognizer::touchesBegan(const Touches&) {
    if (state() != GestureRecognizerState::Possible) return;
    start_ = lastLocation_ = centroid();
    lastTime_ = Clock::current().now();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touches&) {
    Point at = centroid();
    double now = Clock::current().now();
    // A move at an unchanged clock time keeps the former velocity, as the division needs elapsed
    // time.
    if (now > lastTime_)
        velocity_ = {float((at.x - lastLocation_.x) / (now - lastTime_)),
                     float((at.y - lastLocation_.y) / (now - lastTime_))};
    lastLocation_ = at;
    lastTime_ = now;
    int fingers = numberOfTouches();
    if (state() == GestureRecognizerState::Possible) {
        bool enough = fingers >= minimumTouches_ && fingers <= maximumTouches_;
        // The straight distance counts: 6 across and 8 down make 10, enough to begin.
        if (enough && std::hypot(at.x - start_.x, at.y - start_.y) >= Hysteresis)
            setState(GestureRecognizerState::Began);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches&) {
    bool allLifted = std::all_of(touches().begin(), touches().end(), [](const auto& touch) {
        return touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled;
    });
    // The gesture goes on while at least one finger is down.
    if (!allLifted) return;
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset() {
    start_ = lastLocation_ = velocity_ = {};
    lastTime_ = 0;
}

Point PanGestureRecognizer::translationInView(const View*) const {
    Point at = centroid();
    return {at.x - start_.x, at.y - start_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    Point at = centroid();
    // Shifts the start so that translationInView returns the given value: at x 50, a translation
    // of 10 puts the start at 40.
    start_ = {at.x - translation.x, at.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View*) const {
    return velocity_;
}

}  // namespace kit
