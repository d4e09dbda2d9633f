#pragma once

#include "kit/ui/TargetAction.h"
#include "kit/ui/View.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace kit {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
};

// A view that turns touches into actions: highlighted while a finger is down inside it, touch up
// inside when the finger lifts there, nothing while disabled.
class Control : public View {
  public:
    using Action = TargetAction<Control>::Action;

    Control();
    explicit Control(Rect frame);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The state bits of the three flags.
    unsigned state() const;

    // The action runs for the events while target lives; an empty target means none (always runs).
    void addTarget(std::weak_ptr<void> target, Action action, unsigned events);
    // target->method(sender) or target->method().
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    void addTarget(const std::shared_ptr<T>& target, M method, unsigned events) {
        targets_.push_back({TargetAction<Control>::of(target, method), events});
    }
    void sendActionsForControlEvents(unsigned events);

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  protected:
    // After enabled, selected or highlighted changed.
    virtual void stateDidChange() {}

  private:
    bool isInside(const Touches& touches) const;

    struct Target {
        TargetAction<Control> action;
        unsigned events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
};

}  // namespace kit
