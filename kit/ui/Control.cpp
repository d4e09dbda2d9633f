/*
 * Turns touch callbacks into control events and keeps the flags behind the control's state. A
 * touch that begins while the control is enabled starts tracking; the later callbacks act only
 * while tracking and otherwise go on to View. Flag changes reach subclasses through stateDidChange
 * before the touch's event is sent.
 */
#include "kit/ui/Control.h"

#include "kit/ui/Touch.h"

#include <algorithm>

namespace kit {

Control::Control() = default;

Control::Control(Rect frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

unsigned Control::state() const {
    // The bits combine: highlighted and selected together give 1 | 4 = 5.
    unsigned state = ControlStateNormal;
    if (highlighted_) state |= ControlStateHighlighted;
    if (!enabled_) state |= ControlStateDisabled;
    if (selected_) state |= ControlStateSelected;
    return state;
}

void Control::addTarget(std::weak_ptr<void> target, Action action, unsigned events) {
    targets_.push_back({{std::move(target), std::move(action)}, events});
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may release the control or add targets, so the loop holds a reference and walks a
    // copy; a target added meanwhile waits for the next send.
    auto keep = shared_from_this();
    auto targets = targets_;
    for (const auto& target : targets)
        if (target.events & events) target.action.send(*this);
}

bool Control::isInside(const Touches& touches) const {
    // One touch inside is enough; an empty set counts as outside.
    return std::any_of(touches.begin(), touches.end(),
                       [this](const auto& touch) { return bounds().contains(touch->locationInView(this)); });
}

void Control::touchesBegan(const Touches& touches) {
    if (!enabled_) {
        View::touchesBegan(touches);
        return;
    }
    tracking_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const Touches& touches) {
    if (!tracking_) {
        View::touchesMoved(touches);
        return;
    }
    setHighlighted(isInside(touches));
}

void Control::touchesEnded(const Touches& touches) {
    if (!tracking_) {
        View::touchesEnded(touches);
        return;
    }
    tracking_ = false;
    // Measured before the highlight drops, since stateDidChange may alter the bounds. A control
    // disabled in mid-touch still ends its tracking here, but as touch up outside.
    bool inside = isInside(touches);
    setHighlighted(false);
    sendActionsForControlEvents(inside && enabled_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touches& touches) {
    if (!tracking_) {
        View::touchesCancelled(touches);
        return;
    }
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace kit
