/*
 * Turns raw finger input into Touch objects and hands them to gesture recognisers and views. began
 * hit-tests each new finger and keeps its Touch in active_ under the input's id; moved, ended and
 * cancelled go through update, which looks that Touch up again. deliver calls the recognisers
 * before the views, so a recogniser that wins, through mayRecognize and didRecognize, can mark its
 * touches as cancelled for the views before the second half of deliver reaches them. Touches leave
 * active_ after their last delivery, and the recognisers are reset once no finger is left.
 */
#include "kit/ui/TouchDispatcher.h"

#include "kit/runtime/Clock.h"
#include "kit/runtime/ProcessState.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/Touch.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// A tap counts as the next of a series when it comes this soon and this close to the last one.
constexpr double kMultiTapInterval = 0.35;
constexpr float kMultiTapDistance = 25;

// Recognisers exclude each other only where their gestures share a finger.
bool shareTouch(const Touches& a, const Touches& b) {
    // Compares pointers: two recognisers following the same finger hold the same Touch object.
    return std::any_of(a.begin(), a.end(),
                       [&](const auto& t) { return std::find(b.begin(), b.end(), t) != b.end(); });
}

// Ended counts as well, so a finished gesture still keeps others off the fingers in its touches_
// until it is reset.
bool hasWon(GestureRecognizerState state) {
    return state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed ||
           state == GestureRecognizerState::Ended;
}

// A recogniser in one of these states takes no more touches until every finger has lifted.
bool isDone(GestureRecognizerState state) {
    return state == GestureRecognizerState::Failed || state == GestureRecognizerState::Cancelled ||
           state == GestureRecognizerState::Ended;
}

// The touches by the view they came down on, views in the order the touches name them.
std::vector<std::pair<std::shared_ptr<View>, Touches>> byView(const Touches& touches) {
    // A vector searched from the front keeps the order of first appearance: touches on views A, B,
    // A give A with two touches, then B with one.
    std::vector<std::pair<std::shared_ptr<View>, Touches>> groups;
    for (const auto& touch : touches) {
        auto view = touch->view();
        // The touch holds its view weakly; once the view is gone there is nobody to tell.
        if (!view) continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.first == view; });
        if (it == groups.end())
            groups.push_back({view, {touch}});
        else
            it->second.push_back(touch);
    }
    return groups;
}

}  // namespace

// One template serves recognisers and views because both name their four handlers alike.
template <class Receiver>
void TouchDispatcher::send(Receiver& receiver, Phase phase, const Touches& touches) {
    switch (phase) {
        case Phase::Began:
            receiver.touchesBegan(touches);
            break;
        case Phase::Moved:
            receiver.touchesMoved(touches);
            break;
        case Phase::Ended:
            receiver.touchesEnded(touches);
            break;
        case Phase::Cancelled:
            receiver.touchesCancelled(touches);
            break;
    }
}

TouchDispatcher& TouchDispatcher::shared() {
    // Both statics are set up on the first call, so the reset is registered once however often
    // shared is called.
    static TouchDispatcher dispatcher;
    // Between tests the touches in flight are dropped without telling anyone.
    [[maybe_unused]] static const bool forgets =
        ProcessState::registerReset([] { dispatcher = TouchDispatcher(); });
    return dispatcher;
}

void TouchDispatcher::began(const std::vector<TouchInput>& inputs) {
    double now = Clock::current().now();
    std::vector<std::shared_ptr<Touch>> fresh;
    for (const auto& input : inputs) {
        // An id that is already down keeps its touch; a second began for it is ignored.
        if (active_.count(input.id)) continue;
        // The topmost window that takes the point gets the finger.
        std::shared_ptr<Window> window;
        std::shared_ptr<View> hit;
        Point local;
        auto windows = Window::windows();
        for (auto it = windows.rbegin(); it != windows.rend() && !hit; ++it) {
            Rect frame = (*it)->frame();
            // Window frames are in screen points: a finger at 110, 70 over a window at 100, 50 is
            // at 10, 20 in that window.
            local = {input.location.x - frame.x(), input.location.y - frame.y()};
            if ((hit = (*it)->hitTest(local))) window = *it;
        }
        // A finger that no window takes gets no entry in active_, so update ignores its later
        // events too.
        if (!hit) continue;

        auto touch = std::make_shared<Touch>();
        touch->view_ = hit;
        touch->window_ = window;
        touch->location_ = touch->previous_ = touch->start_ = local;
        touch->timestamp_ = now;
        touch->phase_ = TouchPhase::Began;
        // lastTapTime_ is negative until a first finger has lifted. The interval runs from that
        // lift to this touch: after a lift at 10.0 with count 1, a finger down nearby at 10.3 gets
        // count 2, while one at 10.4 starts again at 1.
        bool series =
            lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
            std::hypot(local.x - lastTapLocation_.x, local.y - lastTapLocation_.y) <= kMultiTapDistance;
        touch->tapCount_ = series ? lastTapCount_ + 1 : 1;

        // The recognisers of the view and its ancestors, deepest first, that take the touch.
        for (auto view = hit; view; view = view->superview()) {
            for (const auto& recognizer : view->gestureRecognizers()) {
                if (!recognizer->isEnabled() || isDone(recognizer->state())) continue;
                // Only an answer equal to false turns the touch away; without a delegate the
                // recogniser takes it.
                if (auto delegate = recognizer->delegate();
                    delegate && delegate->shouldReceiveTouch(*recognizer, *touch) == false)
                    continue;
                // The touch refers to the recogniser weakly, while recognizers_ owns it and so
                // keeps it alive until the reset after the last finger lifts. A recogniser that
                // sees several fingers is listed there once.
                touch->recognizers_.push_back(recognizer);
                if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end())
                    recognizers_.push_back(recognizer);
            }
        }
        active_[input.id] = touch;
        fresh.push_back(touch);
    }
    // Delivered after the loop, so fingers that came down together reach a handler in one call and
    // are all in active_ by then.
    if (!fresh.empty()) deliver(Phase::Began, fresh);
}

void TouchDispatcher::moved(const std::vector<TouchInput>& inputs) {
    update(Phase::Moved, inputs);
}

void TouchDispatcher::ended(const std::vector<TouchInput>& inputs) {
    update(Phase::Ended, inputs);
}

void TouchDispatcher::cancelled(const std::vector<TouchInput>& inputs) {
    update(Phase::Cancelled, inputs);
}

void TouchDispatcher::update(Phase phase, const std::vector<TouchInput>& inputs) {
    double now = Clock::current().now();
    std::vector<std::shared_ptr<Touch>> touches;
    std::vector<int> ids;
    for (const auto& input : inputs) {
        auto it = active_.find(input.id);
        if (it == active_.end()) continue;
        Touch& touch = *it->second;
        Point offset;
        // Without its window the offset stays 0, and the location is then in screen points.
        if (auto window = touch.window()) offset = window->frame().origin;
        touch.previous_ = touch.location_;
        touch.location_ = {input.location.x - offset.x, input.location.y - offset.y};
        // Measured from the start, not from the previous event, and not undone by moving back. A
        // move of 6 across and 8 down is exactly 10 and still a tap; anything farther sets
        // wandered_ for good.
        if (std::hypot(touch.location_.x - touch.start_.x, touch.location_.y - touch.start_.y) >
            Touch::kTapSlop)
            touch.wandered_ = true;
        touch.timestamp_ = now;
        touch.phase_ = phase == Phase::Moved   ? TouchPhase::Moved
                       : phase == Phase::Ended ? TouchPhase::Ended
                                               : TouchPhase::Cancelled;
        touches.push_back(it->second);
        ids.push_back(input.id);
    }
    if (touches.empty()) return;
    // Delivery comes before the ids are erased, so handlers of a last lift still find isTracking
    // true.
    deliver(phase, touches);
    if (phase == Phase::Moved) return;

    for (int id : ids) active_.erase(id);
    // Only a call that lifts a single finger updates the record the next touch is compared with;
    // two lifting together leave the earlier record in place.
    if (phase == Phase::Ended && touches.size() == 1) {
        lastTapTime_ = now;
        lastTapLocation_ = touches.front()->location_;
        lastTapCount_ = touches.front()->tapCount_;
    }
    // Every finger has lifted: the recognisers start afresh.
    if (active_.empty()) {
        // The list is moved out first, so code run by backToPossible cannot change the list being
        // walked.
        auto recognizers = std::move(recognizers_);
        recognizers_.clear();
        for (const auto& recognizer : recognizers) recognizer->backToPossible();
    }
}

void TouchDispatcher::deliver(Phase phase, const std::vector<std::shared_ptr<Touch>>& touches) {
    // The recognisers first, deepest view first.
    auto sees = [](const Touch& touch, const GestureRecognizer& recognizer) {
        const auto& list = touch.recognizers_;
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& weak) { return weak.lock().get() == &recognizer; });
    };
    // Walks a copy, so the loop holds up if a handler causes recognizers_ to change.
    auto recognizers = recognizers_;
    for (const auto& recognizer : recognizers) {
        Touches mine;
        for (const auto& touch : touches)
            if (sees(*touch, *recognizer)) mine.push_back(touch);
        // The state is read afresh for each recogniser, because an earlier one in this same loop
        // may have recognised and made this one fail through didRecognize.
        if (mine.empty() || !recognizer->isEnabled() || isDone(recognizer->state())) continue;
        if (phase == Phase::Began) recognizer->addTouches(mine);
        send(*recognizer, phase, mine);
    }

    // Then the touched views, unless a recogniser took the touches from them.
    Touches forViews;
    // A touch that a recogniser claimed during its own Began pass is skipped here before
    // viewSawBegin_ is set, so its view hears neither of a beginning nor of a cancellation.
    // viewSawBegin_ likewise keeps a view from getting a move or an end without a beginning.
    for (const auto& touch : touches) {
        if (touch->cancelledForView_) continue;
        if (phase == Phase::Began)
            touch->viewSawBegin_ = true;
        else if (!touch->viewSawBegin_)
            continue;
        forViews.push_back(touch);
    }
    for (const auto& [view, viewTouches] : byView(forViews)) send(*view, phase, viewTouches);
}

// A yes from either delegate is enough; with no yes from either, the two gestures exclude each
// other.
bool TouchDispatcher::simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    if (auto delegate = a.delegate();
        delegate && delegate->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b) == true)
        return true;
    if (auto delegate = b.delegate();
        delegate && delegate->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a) == true)
        return true;
    return false;
}

// Refuses when another recogniser has already won on a shared finger and the two may not run
// together. Recognisers on separate fingers do not hinder each other.
bool TouchDispatcher::mayRecognize(GestureRecognizer& recognizer) {
    for (const auto& other : recognizers_) {
        if (other.get() == &recognizer || !hasWon(other->state())) continue;
        if (!shareTouch(recognizer.touches_, other->touches_)) continue;
        if (!simultaneous(recognizer, *other)) return false;
    }
    return true;
}

// Makes the rivals on the same fingers fail, but only those still in Possible. Failed counts as
// done, so deliver passes them over until the reset when every finger has lifted.
void TouchDispatcher::didRecognize(GestureRecognizer& recognizer) {
    auto recognizers = recognizers_;
    for (const auto& other : recognizers) {
        if (other.get() == &recognizer || other->state() != GestureRecognizerState::Possible) continue;
        if (!shareTouch(recognizer.touches_, other->touches_) || simultaneous(recognizer, *other)) continue;
        other->state_ = GestureRecognizerState::Failed;
    }
    if (recognizer.cancelsTouchesInView()) cancelTouchesInViews(recognizer);
}

void TouchDispatcher::cancelTouchesInViews(GestureRecognizer& recognizer) {
    Touches cancelled;
    for (const auto& touch : recognizer.touches_) {
        // A touch is taken from its view once, even if several recognisers that share it
        // recognise. The flag is set even when the view has not seen the touch begin, which stops
        // deliver from beginning it later; only views that did see it begin are sent
        // touchesCancelled.
        if (touch->cancelledForView_) continue;
        touch->cancelledForView_ = true;
        if (touch->viewSawBegin_) cancelled.push_back(touch);
    }
    for (const auto& [view, touches] : byView(cancelled)) send(*view, Phase::Cancelled, touches);
}

}  // namespace kit
