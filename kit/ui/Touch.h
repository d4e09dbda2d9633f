#pragma once

#include "kit/base/Geometry.h"

#include <memory>
#include <vector>

namespace kit {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touching down to lifting. Made and updated by the touch dispatcher.
class Touch {
  public:
    // A finger that moves farther than this from where it came down is no longer tapping.
    static constexpr float kTapSlop = 10;

    // Where the finger is, or was at the previous event, in view's coordinates (null: the window's).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // The view the finger came down on and its window.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    TouchPhase phase() const { return phase_; }
    // 1 for a single tap, 2 for the second of a quick double tap, and so on.
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    // True while the finger has stayed within kTapSlop of where it came down, all along: only such a
    // touch chooses a row, an item or a cell.
    bool isTap() const { return !wandered_; }

  private:
    friend class TouchDispatcher;

    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    Point location_;  // in the window
    Point previous_;
    Point start_;  // in the window, where the finger came down
    bool wandered_ = false;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    double timestamp_ = 0;
    // The recognisers that see this touch, deepest view first.
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    bool viewSawBegin_ = false;
    bool cancelledForView_ = false;
};

// True when every one of the touches is still a tap.
inline bool areTaps(const std::vector<std::shared_ptr<Touch>>& touches) {
    for (const auto& touch : touches)
        if (!touch->isTap()) return false;
    return true;
}

}  // namespace kit
