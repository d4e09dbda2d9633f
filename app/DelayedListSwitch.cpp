#include "DelayedListSwitch.h"

namespace talvex {

void DelayedListSwitch::add(std::shared_ptr<void> owner, std::function<void(const ListChoice&)> show,
                            ListChoice choice) {
    // The owner holds this switch, and the call keeps the owner alive until it has run.
    waiting_.push_back(kit::RunLoop::main().performAfter(
        delay_, std::move(owner), [this, show = std::move(show), choice = std::move(choice)] {
            waiting_.pop_front();
            show(choice);
        }));
}

void DelayedListSwitch::cancelAll() {
    for (auto call : waiting_) kit::RunLoop::main().cancelPerform(call);
    waiting_.clear();
}

}  // namespace talvex
