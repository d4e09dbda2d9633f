#include "kit/runtime/Dispatch.h"

#include "kit/runtime/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace kit {
namespace {

using Job = std::function<void()>;

// The worker pool behind the global and serial queues. It grows a thread whenever work arrives and no
// worker is free (a task that blocks on another must not starve it), up to a limit.
class Pool {
  public:
    static constexpr std::size_t kMaxThreads = 16;

    void submit(Job job) {
        std::lock_guard lock(mutex_);
        if (deterministic_) {
            held_.push_back(std::move(job));
            return;
        }
        queueLocked(std::move(job));
    }

    bool isDeterministic() {
        std::lock_guard lock(mutex_);
        return deterministic_;
    }

    void setDeterministic(bool deterministic) {
        std::lock_guard lock(mutex_);
        if (deterministic_ == deterministic) return;
        deterministic_ = deterministic;
        if (deterministic || held_.empty()) return;
        // One job runs the held work in its order, so serial queues keep theirs.
        queueLocked([held = std::make_shared<std::deque<Job>>(std::move(held_))] {
            for (auto& job : *held) job();
        });
        held_.clear();
    }

    bool drainHeld() {
        bool ran = false;
        while (true) {
            Job job;
            {
                std::lock_guard lock(mutex_);
                if (held_.empty()) return ran;
                job = std::move(held_.front());
                held_.pop_front();
            }
            ran = true;
            job();
        }
    }

    bool waitUntilIdle(double timeoutSeconds) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return queued_.empty() && running_ == 0; });
    }

    void reset() {
        std::deque<Job> held;
        std::deque<Job> queued;
        std::lock_guard lock(mutex_);
        held.swap(held_);
        queued.swap(queued_);
        ++generation_;
    }

    // Moves on with every reset, which may have dropped work that serial queues were waiting for.
    std::uint64_t generation() {
        std::lock_guard lock(mutex_);
        return generation_;
    }

  private:
    void queueLocked(Job job) {
        queued_.push_back(std::move(job));
        // Idle workers that have not yet woken for earlier jobs count as taken.
        if (queued_.size() > idleWorkers_ && threads_.size() < kMaxThreads)
            threads_.emplace_back([this] { work(); });
        else
            work_.notify_one();
    }

    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++idleWorkers_;
            work_.wait(lock, [&] { return !queued_.empty(); });
            --idleWorkers_;
            Job job = std::move(queued_.front());
            queued_.pop_front();
            ++running_;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --running_;
            if (queued_.empty() && running_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Job> queued_;
    std::deque<Job> held_;
    std::vector<std::thread> threads_;
    std::size_t idleWorkers_ = 0;
    int running_ = 0;
    bool deterministic_ = false;
    std::uint64_t generation_ = 0;
};

// Never destroyed: its threads live as long as the process.
Pool& pool() {
    static Pool* p = new Pool;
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

}  // namespace kit
