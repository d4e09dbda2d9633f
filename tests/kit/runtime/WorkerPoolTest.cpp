#include "kit/runtime/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kit {
namespace {

// Counts the worker threads that ran work and those that have ended.
std::atomic<int> threadsStarted{0};
std::atomic<int> threadsEnded{0};
struct ThreadMark {
    ThreadMark() { ++threadsStarted; }
    ~ThreadMark() { ++threadsEnded; }
};
void markThread() {
    thread_local ThreadMark mark;
    (void)mark;
}

// Each job queues the next until depth jobs have run.
void chain(WorkerPool& pool, std::atomic<int>& ran, int depth) {
    markThread();
    ++ran;
    if (depth > 1) pool.submit([&pool, &ran, depth] { chain(pool, ran, depth - 1); });
}

TEST(WorkerPoolTest, ShutDownRunsQueuedWorkAndWhatItQueuesThenJoinsEveryThread) {
    threadsStarted = threadsEnded = 0;
    std::atomic<int> ran{0};
    {
        WorkerPool pool;
        for (int i = 0; i < 8; ++i) pool.submit([&] { chain(pool, ran, 50); });
        pool.shutDown();
        // Nothing waits for more: the work is done and the threads have ended.
        EXPECT_EQ(ran, 8 * 50);
        EXPECT_GE(threadsStarted, 1);
        EXPECT_EQ(threadsEnded.load(), threadsStarted.load());
        EXPECT_TRUE(pool.isShutDown());
    }
}

TEST(WorkerPoolTest, WorkAfterShutDownIsDroppedUnrunAndReleased) {
    WorkerPool pool;
    pool.shutDown();
    bool ran = false;
    auto held = std::make_shared<int>();
    std::weak_ptr<int> watch = held;
    pool.submit([&ran, held] { ran = true; });
    held.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(pool.waitUntilIdle(0));
    EXPECT_FALSE(ran);
    pool.shutDown();  // a second time changes nothing
}

TEST(WorkerPoolTest, HeldWorkIsDroppedAtShutDown) {
    WorkerPool pool;
    pool.setDeterministic(true);
    bool ran = false;
    pool.submit([&] { ran = true; });
    pool.shutDown();
    EXPECT_FALSE(pool.drainHeld());
    pool.setDeterministic(false);
    EXPECT_TRUE(pool.waitUntilIdle(0));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kit
