#pragma once

#include "kit/base/MethodCall.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kit {

// An action with the target it is meant for, held weakly, as controls, gesture recognisers and bar
// button items keep them: it runs while its target lives; an empty target means none, and the action
// always runs.
template <class Sender>
class TargetAction {
  public:
    using Action = std::function<void(Sender& sender)>;

    TargetAction() = default;
    TargetAction(std::weak_ptr<void> target, Action action)
        : target_(std::move(target)), hasTarget_(isSet(target_)), action_(std::move(action)) {}

    // target->method(sender) or target->method().
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    static TargetAction of(const std::shared_ptr<T>& target, M method) {
        return {std::weak_ptr<void>(target), methodCall<Sender&>(target.get(), method)};
    }

    // Runs the action unless its target has gone; the target stays alive while it runs.
    void send(Sender& sender) const {
        std::shared_ptr<void> alive = target_.lock();
        if (!action_ || (hasTarget_ && !alive)) return;
        action_(sender);
    }

  private:
    static bool isSet(const std::weak_ptr<void>& target) {
        std::weak_ptr<void> none;
        return target.owner_before(none) || none.owner_before(target);
    }

    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    Action action_;
};

}  // namespace kit
