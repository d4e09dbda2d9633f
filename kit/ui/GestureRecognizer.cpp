/*
 * Runs the state machine the recognisers share. Subclasses ask for a new state through setState,
 * which lets the TouchDispatcher refuse a recognition and otherwise calls the targets. Fingers
 * collect through addTouches and stay in touches_ until backToPossible clears them. The object
 * must be owned by a shared_ptr, because setState and sendActions call shared_from_this.
 */
#include "kit/ui/GestureRecognizer.h"

#include "kit/ui/Touch.h"
#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<void> target, Action action) {
    targets_.emplace_back(std::move(target), std::move(action));
}

// Disabling cancels a running gesture, so its targets hear the end, but fails one still undecided,
// which sends nothing.
void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) return;
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible && !touches_.empty())
        setState(GestureRecognizerState::Failed);
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) return {};
    Point sum;
    for (const auto& touch : touches_) {
        Point p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    // The mean of the fingers: (10, 20) and (30, 40) give (20, 30). The empty case has returned,
    // so n is not 0.
    float n = float(touches_.size());
    return {sum.x / n, sum.y / n};
}

void GestureRecognizer::touchesCancelled(const Touches&) {
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    GestureRecognizerState previous = state_;
    // Changed may repeat, so each move of a running gesture calls the targets again.
    if (previous == state && state != GestureRecognizerState::Changed) return;
    bool recognizing =
        state == GestureRecognizerState::Began ||
        (state == GestureRecognizerState::Ended && previous == GestureRecognizerState::Possible);
    auto keep = shared_from_this();
    if (recognizing) {
        if (previous != GestureRecognizerState::Possible || !TouchDispatcher::shared().mayRecognize(*this)) {
            state_ = GestureRecognizerState::Failed;
            return;
        }
        // Stored before the calls below, so the actions read the new state.
        state_ = state;
        TouchDispatcher::shared().didRecognize(*this);
        sendActions();
        return;
    }
    state_ = state;
    bool wasRunning =
        previous == GestureRecognizerState::Began || previous == GestureRecognizerState::Changed;
    if (wasRunning && state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible)
        sendActions();
}

void GestureRecognizer::sendActions() {
    auto keep = shared_from_this();
    // A copy, so an action that adds a target cannot invalidate the loop.
    auto targets = targets_;
    for (const auto& target : targets) target.send(*this);
}

void GestureRecognizer::addTouches(const Touches& touches) {
    for (const auto& touch : touches)
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) touches_.push_back(touch);
}

// Writes state_ directly, so no target is called; reset runs with touches_ already empty.
void GestureRecognizer::backToPossible() {
    state_ = GestureRecognizerState::Possible;
    touches_.clear();
    reset();
}

}  // namespace kit
