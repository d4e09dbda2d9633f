#pragma once

#include "ListChoice.h"

#include "kit/base/MethodCall.h"
#include "kit/runtime/RunLoop.h"

#include <deque>
#include <functional>
#include <memory>

namespace talvex {

// A side panel's switch of the centre list, a moment after the tap while the centre panel hides. Each
// tap's switch runs at its own time, so taps in quick succession all switch, in tap order. The owner
// names the method that shows a choice; each waiting call keeps the owner alive until it has run or
// been cancelled. Main thread only.
class DelayedListSwitch {
  public:
    explicit DelayedListSwitch(double delay) : delay_(delay) {}

    // owner->method(choice) after the delay.
    template <class T, class M>
    void schedule(const std::shared_ptr<T>& owner, M method, ListChoice choice) {
        add(std::shared_ptr<void>(owner),
            {kit::methodCall<const ListChoice&>(owner.get(), method), std::move(choice)});
    }
    // Cancels every switch still waiting; each is cancelled by its own id, so the owner's other delayed
    // calls stay.
    void cancelAll();
    bool isWaiting() const { return !waiting_.empty(); }

  private:
    // One tap's switch: the owner's method and the choice it shows.
    struct Switch {
        std::function<void(const ListChoice&)> show;
        ListChoice choice;
    };

    void add(std::shared_ptr<void> owner, Switch due);
    // The oldest waiting switch's time has come.
    void switchNow(const Switch& due);

    double delay_;
    // The waiting calls, in tap order.
    std::deque<kit::RunLoop::CallId> waiting_;
};

}  // namespace talvex
