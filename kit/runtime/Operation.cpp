/*
 * Takes an operation through its states at most once: start claims the run, and finish hands over
 * to the handler an OperationQueue installed.
 */
#include "kit/runtime/Operation.h"

#include <utility>

namespace kit {

void Operation::start() {
    if (started_.exchange(true)) return;
    if (cancelled_) {
        finish();
        return;
    }
    executing_ = true;
    main();
    if (!isAsynchronous()) finish();
}

void Operation::cancel() {
    cancelled_ = true;
}

void Operation::finish() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        executing_ = false;
        finished_ = true;
        // Called after the unlock, because the handler takes the queue's lock and may start
        // further operations.
        handler = std::move(finishHandler_);
    }
    if (handler) handler();
}

void Operation::setFinishHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    finishHandler_ = std::move(handler);
}

}  // namespace kit
