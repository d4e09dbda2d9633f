#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// The threads behind the global and serial queues. It grows a thread whenever work arrives and no
// worker is free (a task that blocks on another must not starve it), up to a limit.
class WorkerPool {
  public:
    using Job = std::function<void()>;
    static constexpr std::size_t kMaxThreads = 16;

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Work handed in after shutDown is dropped unrun.
    void submit(Job job);

    // Test seam: deterministic work is held until drainHeld runs it on the calling thread.
    bool isDeterministic();
    void setDeterministic(bool deterministic);
    bool drainHeld();

    bool waitUntilIdle(double timeoutSeconds);
    // Drops held and queued work that has not started.
    void reset();
    // Moves on with every reset, which may have dropped work that serial queues were waiting for.
    std::uint64_t generation();

    // Ends the pool for good: queued work runs to its end, work it queues included (so a write queued
    // behind another still reaches the disk), then every thread is joined. Held work is dropped.
    void shutDown();
    bool isShutDown();

  private:
    void queueLocked(Job job);
    void work();

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Job> queued_;
    std::deque<Job> held_;
    std::vector<std::thread> threads_;
    std::size_t idleWorkers_ = 0;
    int running_ = 0;
    bool deterministic_ = false;
    bool stopping_ = false;  // the workers leave once nothing is queued
    bool shutDown_ = false;  // joined: nothing is taken any more
    std::uint64_t generation_ = 0;
};

}  // namespace kit
