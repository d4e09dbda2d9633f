#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

// A queue of work. The main queue runs on the main run loop; the global queue on a worker pool;
// serial queues one task at a time, in order, on the pool. Under test every queue runs
// deterministically on the test thread when the fixture drains it.
class DispatchQueue {
  public:
    virtual ~DispatchQueue() = default;
    virtual void async(std::function<void()> task) = 0;
};

class Dispatch {
  public:
    static DispatchQueue& main();
    static DispatchQueue& global();
    static std::shared_ptr<DispatchQueue> makeSerial(std::string label);

    // Runs task once per flag; a second caller waits until the first has finished.
    static void once(std::once_flag& flag, const std::function<void()>& task) { std::call_once(flag, task); }

    // Test seam: when deterministic, global and serial work is held until drainBackground runs it
    // on the calling thread, in the order it was queued. Leaving deterministic mode hands held work to
    // the pool in that order.
    static void setDeterministic(bool deterministic);
    static bool isDeterministic();
    // Runs held work until none is left, including work queued meanwhile. Says whether it ran anything.
    static bool drainBackground();
    // Waits until the pool has no queued or running work; false when timeoutSeconds of real time pass first.
    static bool waitUntilIdle(double timeoutSeconds);
    // Drops held and queued work that has not started (between tests).
    static void reset();
    // At the end of the program: the queued work runs to its end and the workers are joined; work
    // queued later, on any queue but the main one, never runs.
    static void shutDown();
};

}  // namespace kit
