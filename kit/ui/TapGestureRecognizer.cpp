/*
 * Decides whether a touch sequence was a tap. Counts gathered as fingers come down are judged when
 * the last one lifts; too many fingers or too much movement fails it earlier. reset() clears the
 * counts and start points, which would otherwise spill into the next sequence.
 */
#include "kit/ui/TapGestureRecognizer.h"

#include "kit/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace kit {

void TapGestureRecognizer::touchesBegan(const Touches& touches) {
    down_ += int(touches.size());
    seen_ += int(touches.size());
    for (const auto& touch : touches) {
        tapCount_ = std::max(tapCount_, touch->tapCount());
        starts_.emplace_back(touch.get(), touch->locationInView(nullptr));
    }
    // seen_ does not drop when a finger lifts, so a finger that lifts and returns counts twice.
    if (seen_ > touchesRequired_) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const Touches& touches) {
    for (const auto& touch : touches) {
        // Measured from where the finger came down.
        Point now = touch->locationInView(nullptr);
        auto it = std::find_if(starts_.begin(), starts_.end(),
                               [&](const auto& s) { return s.first == touch.get(); });
        Point start = it == starts_.end() ? now : it->second;
        if (std::hypot(now.x - start.x, now.y - start.y) > Touch::kTapSlop)
            setState(GestureRecognizerState::Failed);
    }
}

void TapGestureRecognizer::touchesEnded(const Touches& touches) {
    down_ -= int(touches.size());
    if (down_ > 0) return;
    // Multiples count too: with two taps required, tap counts 2 and 4 succeed and 3 fails.
    bool taps = tapsRequired_ > 0 && tapCount_ % tapsRequired_ == 0;
    setState(seen_ == touchesRequired_ && taps ? GestureRecognizerState::Ended
                                               : GestureRecognizerState::Failed);
}

void TapGestureRecognizer::reset() {
    down_ = 0;
    seen_ = 0;
    tapCount_ = 0;
    starts_.clear();
}

}  // namespace kit
