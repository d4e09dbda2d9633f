/*
 * Exercises the main, serial and global queues in two modes. Tests start in a deterministic mode,
 * where work is held until drain or drainBackground runs it, so exact orders can be asserted.
 * After useRealTime the same calls run on pool threads, and a test has to wait with waitUntilIdle
 * or runUntil before it reads what its tasks wrote. The closures capture locals by reference, so
 * those waits also keep the locals alive for the tasks.
 */
#include "kit/runtime/Dispatch.h"

#include "kit/runtime/RunLoop.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

using DispatchTest = testing::Environment;

TEST_F(DispatchTest, MainQueuePostsToTheMainRunLoop) {
    bool ran = false;
    Dispatch::main().async([&] { ran = RunLoop::main().isMainThread(); });
    EXPECT_TRUE(RunLoop::main().hasPostedTasks());
    drain();
    EXPECT_TRUE(ran);
}

// Held work forms one sequence across all queues. Draining runs f1, which queues f3 behind g, s1
// and f2 that already wait, so f3 comes last although its queue was the first used.
TEST_F(DispatchTest, DeterministicWorkIsHeldAndRunsInQueuedOrderKeepingSerialOrder) {
    auto first = Dispatch::makeSerial("first");
    auto second = Dispatch::makeSerial("second");
    std::vector<std::string> log;
    first->async([&] {
        log.push_back("f1");
        first->async([&] { log.push_back("f3"); });
    });
    Dispatch::global().async([&] { log.push_back("g"); });
    second->async([&] { log.push_back("s1"); });
    first->async([&] { log.push_back("f2"); });
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Dispatch::drainBackground());
    EXPECT_EQ(log, (std::vector<std::string>{"f1", "g", "s1", "f2", "f3"}));
    EXPECT_FALSE(Dispatch::drainBackground());
}

TEST_F(DispatchTest, ResetDropsHeldWorkUnrun) {
    auto capture = std::make_shared<int>();
    std::weak_ptr<int> watch = capture;
    bool ran = false;
    Dispatch::global().async([&ran, capture] { ran = true; });
    Dispatch::makeSerial("q")->async([&ran, capture] { ran = true; });
    // From here only the two held closures own the int, so an expired watch proves that reset
    // destroyed them and did not merely skip them.
    capture.reset();
    Dispatch::reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(Dispatch::drainBackground());
    EXPECT_FALSE(ran);
}

TEST_F(DispatchTest, LeavingDeterministicModeHandsHeldWorkToThePoolInOrder) {
    std::vector<int> order;
    auto queue = Dispatch::makeSerial("q");
    for (int i = 0; i < 5; ++i) queue->async([&order, i] { order.push_back(i); });
    useRealTime();
    ASSERT_TRUE(Dispatch::waitUntilIdle(30));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DispatchTest, SerialQueueRunsOneTaskAtATimeInOrderOnThePool) {
    useRealTime();
    constexpr int kTasks = 2000;
    auto queue = Dispatch::makeSerial("serial");
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> done{false};
    for (int i = 0; i < kTasks; ++i) {
        queue->async([&, i] {
            // fetch_add returns the count before the increment: 0 when the task is alone, 1 or
            // more when another is still inside. The plain vector below relies on the same
            // exclusion.
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
        // Other pool work in between, so several workers compete for the queue.
        if (i % 100 == 0) Dispatch::global().async([] {});
    }
    // Queued last on the serial queue, so done can only turn true after all 2000 tasks have run;
    // the order can then be read without a lock.
    queue->async([&] { Dispatch::main().async([&] { done = true; }); });
    ASSERT_TRUE(runUntil([&] { return done.load(); }, 30));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), static_cast<size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(order[i], i);
}

// The releasing task is queued behind six blocked ones. If the pool had no worker left for it, the
// waiters would time out after 30 seconds with release still false and not count themselves, so
// finished would fall short of 6. The 60 second wait outlasts that timeout.
TEST_F(DispatchTest, GlobalTaskWaitingOnAnotherGlobalTaskDoesNotStarveThePool) {
    useRealTime();
    constexpr int kWaiters = 6;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> finished{0};
    for (int i = 0; i < kWaiters; ++i)
        Dispatch::global().async([&] {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
            if (release) ++finished;
        });
    Dispatch::global().async([&] {
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    });
    ASSERT_TRUE(Dispatch::waitUntilIdle(60));
    EXPECT_EQ(finished, kWaiters);
}

TEST(DispatchOnce, RunsOnceAndEveryCallerWaitsForIt) {
    constexpr int kThreads = 8;
    std::once_flag flag;
    std::atomic<int> arrived{0};
    std::atomic<int> runs{0};
    int value = 0;  // written by the one initialiser, read by all after once returns
    std::atomic<int> sawValue{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Counted before entering once: threads blocked inside it must already be included, or
            // the initialiser would spin for its full ten seconds.
            ++arrived;
            Dispatch::once(flag, [&] {
                ++runs;
                // Stay inside until every thread has arrived (bounded), so that they contend.
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (arrived < kThreads && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                value = 42;
            });
            // A caller let through before the initialiser ended could read 0 here and leave
            // sawValue below 8.
            if (value == 42) ++sawValue;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawValue, kThreads);
}

}  // namespace
}  // namespace kit
