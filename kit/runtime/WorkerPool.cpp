#include "kit/runtime/WorkerPool.h"

#include <chrono>
#include <utility>

namespace kit {

WorkerPool::~WorkerPool() {
    shutDown();
}

void WorkerPool::submit(Job job) {
    std::unique_lock lock(mutex_);
    if (shutDown_) {
        lock.unlock();
        job = nullptr;  // released outside the lock: what it holds may queue work again
        return;
    }
    if (deterministic_) {
        held_.push_back(std::move(job));
        return;
    }
    queueLocked(std::move(job));
}

bool WorkerPool::isDeterministic() {
    std::lock_guard lock(mutex_);
    return deterministic_;
}

void WorkerPool::setDeterministic(bool deterministic) {
    std::lock_guard lock(mutex_);
    if (deterministic_ == deterministic) return;
    deterministic_ = deterministic;
    if (deterministic || held_.empty() || shutDown_) return;
    // One job runs the held work in its order, so serial queues keep theirs.
    queueLocked([held = std::make_shared<std::deque<Job>>(std::move(held_))] {
        for (auto& job : *held) job();
    });
    held_.clear();
}

bool WorkerPool::drainHeld() {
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

bool WorkerPool::waitUntilIdle(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [&] { return queued_.empty() && running_ == 0; });
}

void WorkerPool::reset() {
    std::deque<Job> held;
    std::deque<Job> queued;
    std::lock_guard lock(mutex_);
    held.swap(held_);
    queued.swap(queued_);
    ++generation_;
}

std::uint64_t WorkerPool::generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

void WorkerPool::shutDown() {
    std::vector<std::thread> threads;
    std::deque<Job> held;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) return;
        stopping_ = true;
        threads.swap(threads_);
        held.swap(held_);
    }
    work_.notify_all();
    for (auto& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // a job cannot wait for its own thread
        else
            thread.join();
    }
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        left.swap(queued_);  // only when a job shut the pool down: its own thread could not drain
    }
}

bool WorkerPool::isShutDown() {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void WorkerPool::queueLocked(Job job) {
    queued_.push_back(std::move(job));
    // Idle workers that have not yet woken for earlier jobs count as taken.
    if (queued_.size() > idleWorkers_ && threads_.size() < kMaxThreads && !stopping_)
        threads_.emplace_back([this] { work(); });
    else
        work_.notify_one();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idleWorkers_;
        work_.wait(lock, [&] { return !queued_.empty() || stopping_; });
        --idleWorkers_;
        if (queued_.empty()) return;  // stopping, and nothing is left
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

}  // namespace kit
