#pragma once

#include "kit/runtime/Operation.h"

#include <memory>

namespace kit {

// Starts operations on the global queue, in the order added, at most maxConcurrentOperationCount at a
// time. When the queue goes away, running operations run on to their end and waiting ones are dropped.
class OperationQueue {
  public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;  // no limit of the queue's own

    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Takes operation and starts it as soon as the queue allows. One already started elsewhere, or
    // already in a queue, is not taken.
    void add(std::shared_ptr<Operation> operation);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

    // Cancels every operation in the queue: those not yet started finish at once without running (and
    // leave the queue), running ones are told to stop and leave when they finish.
    void cancelAllOperations();
    // Operations waiting or running.
    int operationCount() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kit
