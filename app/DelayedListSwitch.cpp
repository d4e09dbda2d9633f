#include "DelayedListSwitch.h"

namespace talvex {

void DelayedListSwitch::add(std::shared_ptr<void> owner, Switch due) {
    // The owner holds this switch: the call, made on this switch through the owner's own count, keeps
    // the owner alive until it has run.
    std::shared_ptr<DelayedListSwitch> self(std::move(owner), this);
    waiting_.push_back(
        kit::RunLoop::main().performAfter(delay_, self, &DelayedListSwitch::switchNow, std::move(due)));
}

void DelayedListSwitch::switchNow(const Switch& due) {
    waiting_.pop_front();
    due.show(due.choice);
}

void DelayedListSwitch::cancelAll() {
    for (auto call : waiting_) kit::RunLoop::main().cancelPerform(call);
    waiting_.clear();
}

}  // namespace talvex
