#include "kit/runtime/OperationQueue.h"

#include "kit/runtime/Dispatch.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace kit {

struct OperationQueue::State {
    mutable std::mutex mutex;
    std::deque<std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> started;  // handed to the global queue, running or about to
    int maxConcurrent = kDefaultMaxConcurrentOperationCount;

    void startReady() {
        std::lock_guard lock(mutex);
        while (!waiting.empty() && (maxConcurrent < 0 || static_cast<int>(started.size()) < maxConcurrent)) {
            auto operation = std::move(waiting.front());
            waiting.pop_front();
            started.push_back(operation);
            // The job holds the operation only: a queue that has gone away starts none of its waiting ones.
            Dispatch::global().async([operation] { operation->start(); });
        }
    }

    void finished(const Operation* operation) {
        std::shared_ptr<Operation> done;
        {
            std::lock_guard lock(mutex);
            auto same = [&](const auto& o) { return o.get() == operation; };
            if (auto it = std::find_if(started.begin(), started.end(), same); it != started.end()) {
                done = std::move(*it);
                started.erase(it);
            } else if (auto w = std::find_if(waiting.begin(), waiting.end(), same); w != waiting.end()) {
                done = std::move(*w);
                waiting.erase(w);
            }
        }
        startReady();
    }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() = default;

void OperationQueue::add(std::shared_ptr<Operation> operation) {
    if (!operation || operation->started_ || operation->queued_.exchange(true)) return;
    // Weak: a running operation must not keep a queue that has gone away.
    operation->setFinishHandler([state = std::weak_ptr<State>(state_), raw = operation.get()] {
        if (auto s = state.lock()) s->finished(raw);
    });
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(std::move(operation));
    }
    state_->startReady();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrent = count;
    }
    state_->startReady();
}

void OperationQueue::cancelAllOperations() {
    std::vector<std::shared_ptr<Operation>> all;
    {
        std::lock_guard lock(state_->mutex);
        all.assign(state_->waiting.begin(), state_->waiting.end());
        all.insert(all.end(), state_->started.begin(), state_->started.end());
    }
    // Starting a cancelled operation finishes it without running; one already started goes on until
    // it sees the cancellation.
    for (const auto& operation : all) {
        operation->cancel();
        operation->start();
    }
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->waiting.size() + state_->started.size());
}

}  // namespace kit
