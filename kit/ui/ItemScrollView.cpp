/*
 * Turns a single-finger touch into a highlight and then a choice. pressed_ holds the item from
 * touchesBegan until endPress, which also removes the highlight. touchesEnded calls itemTapped
 * only if the finger still counts as a tap and is on the same item.
 */
#include "kit/ui/ItemScrollView.h"

#include "kit/ui/Touch.h"

namespace kit {

void ItemScrollView::touchesBegan(const Touches& touches) {
    endPress();
    if (touchStoppedScrolling()) return;
    pressed_ = itemUnderTouches(touches);
    if (pressed_) setItemHighlighted(*pressed_, true);
}

// A finger that slides (a swipe across the items, in any direction) chooses nothing.
void ItemScrollView::touchesMoved(const Touches& touches) {
    if (pressed_ && !areTaps(touches)) endPress();
}

void ItemScrollView::touchesEnded(const Touches& touches) {
    // Copied first, because endPress clears pressed_.
    auto pressed = pressed_;
    endPress();
    if (!pressed || !areTaps(touches) || itemUnderTouches(touches) != pressed) return;
    // Keeps this view alive should itemTapped release its last owner.
    auto keep = shared_from_this();
    itemTapped(*pressed);
}

void ItemScrollView::touchesCancelled(const Touches&) {
    endPress();
}

std::optional<IndexPath> ItemScrollView::itemUnderTouches(const Touches& touches) {
    if (touches.size() != 1) return std::nullopt;
    return itemAtPoint(touches.front()->locationInView(this));
}

void ItemScrollView::endPress() {
    if (pressed_) setItemHighlighted(*pressed_, false);
    pressed_.reset();
}

}  // namespace kit
