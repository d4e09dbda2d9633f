#include "kit/runtime/Dispatch.h"

#include "kit/runtime/RunLoop.h"
#include "kit/runtime/WorkerPool.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace kit {
namespace {

// Never destroyed: its threads live until shutDown or the end of the process.
WorkerPool& pool() {
    static WorkerPool* p = new WorkerPool;
    return *p;
}

class MainQueue : public DispatchQueue {
  public:
    void async(std::function<void()> task) override { RunLoop::main().post(std::move(task)); }
};

class GlobalQueue : public DispatchQueue {
  public:
    void async(std::function<void()> task) override { pool().submit(std::move(task)); }
};

// Runs its tasks one at a time, in order: one pool job at a time drains it. Held work already runs one
// job at a time in order, so in deterministic mode tasks go straight to the pool.
class SerialQueue : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
  public:
    void async(std::function<void()> task) override {
        if (pool().isDeterministic()) {
            pool().submit(std::move(task));
            return;
        }
        std::uint64_t generation = pool().generation();
        std::deque<std::function<void()>> stale;
        std::lock_guard lock(mutex_);
        if (scheduled_ && generation_ != generation) {
            // A reset dropped the job that was to run this queue, and with it the queue's work.
            stale.swap(tasks_);
            scheduled_ = false;
        }
        tasks_.push_back(std::move(task));
        if (scheduled_) return;
        scheduled_ = true;
        generation_ = generation;
        pool().submit([self = shared_from_this(), generation] { self->runNext(generation); });
    }

  private:
    void runNext(std::uint64_t generation) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (generation != generation_ || tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        task = nullptr;
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        if (tasks_.empty())
            scheduled_ = false;
        else
            pool().submit([self = shared_from_this(), generation] { self->runNext(generation); });
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool scheduled_ = false;
    std::uint64_t generation_ = 0;  // of the pool when the job running this queue was queued
};

}  // namespace

DispatchQueue& Dispatch::main() {
    static MainQueue* queue = new MainQueue;
    return *queue;
}

DispatchQueue& Dispatch::global() {
    static GlobalQueue* queue = new GlobalQueue;
    return *queue;
}

std::shared_ptr<DispatchQueue> Dispatch::makeSerial(std::string) {
    return std::make_shared<SerialQueue>();
}

void Dispatch::setDeterministic(bool deterministic) {
    pool().setDeterministic(deterministic);
}

bool Dispatch::isDeterministic() {
    return pool().isDeterministic();
}

bool Dispatch::drainBackground() {
    return pool().drainHeld();
}

bool Dispatch::waitUntilIdle(double timeoutSeconds) {
    return pool().waitUntilIdle(timeoutSeconds);
}

void Dispatch::reset() {
    pool().reset();
}

void Dispatch::shutDown() {
    pool().shutDown();
}

}  // namespace kit
