/*
 * Ties the pan to its scroll view: the first finger down records the start and calls touchDown(),
 * reset() calls touchUp(), and a move in a direction the view cannot scroll fails before the base
 * class handles it.
 */
#include "kit/ui/ScrollViewPanGestureRecognizer.h"

#include "kit/ui/ScrollView.h"

#include <cmath>

namespace kit {

void ScrollViewPanGestureRecognizer::touchesBegan(const Touches& touches) {
    // Read before the base call, which may change the state; a finger that joins others leaves
    // start_ alone and does not repeat touchDown().
    bool first = state() == GestureRecognizerState::Possible && numberOfTouches() == int(touches.size());
    PanGestureRecognizer::touchesBegan(touches);
    if (!first) return;
    start_ = locationInView(nullptr);
    if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view())) scrollView->touchDown();
}

void ScrollViewPanGestureRecognizer::touchesMoved(const Touches& touches) {
    if (state() == GestureRecognizerState::Possible) {
        Point at = locationInView(nullptr);
        Point movement{at.x - start_.x, at.y - start_.y};
        auto scrollView = std::dynamic_pointer_cast<ScrollView>(view());
        if (scrollView && std::hypot(movement.x, movement.y) >= Hysteresis &&
            !scrollView->canScrollInDirection(movement)) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
    PanGestureRecognizer::touchesMoved(touches);
}

void ScrollViewPanGestureRecognizer::reset() {
    PanGestureRecognizer::reset();
    if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view())) scrollView->touchUp();
}

}  // namespace kit
