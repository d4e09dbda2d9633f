#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace kit {

// A unit of work that can be cancelled, run by itself or by an OperationQueue. Subclasses override
// main(). An asynchronous operation (isAsynchronous true) starts its work in main() and goes on after
// main returns, until it calls finish(); any other finishes when main returns. An operation is started
// at most once.
class Operation {
  public:
    virtual ~Operation() = default;

    // Runs the operation on the calling thread; one cancelled before it starts finishes without running.
    void start();
    // Marks the operation cancelled. Subclasses extend it to stop their work (and call this one); main
    // and asynchronous work should look at isCancelled and end early.
    virtual void cancel();

    bool isCancelled() const { return cancelled_; }
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    virtual bool isAsynchronous() const { return false; }

  protected:
    virtual void main() {}
    // Ends the operation (any thread; later calls do nothing).
    void finish();

  private:
    friend class OperationQueue;
    void setFinishHandler(std::function<void()> handler);

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> queued_{false};
    std::mutex mutex_;
    std::function<void()> finishHandler_;
};

}  // namespace kit
