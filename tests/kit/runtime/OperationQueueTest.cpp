/*
 * Covers single operations first, then how a queue starts, limits, cancels and releases them.
 * Adding an operation hands it to the global dispatch queue if the limit allows, and otherwise it
 * waits until a finish or a higher limit makes room. In deterministic mode nothing starts before
 * drain, so tests can look at the state between adding and running. PendingOperation holds its
 * slot until ended, while CountingOperation finishes as soon as its main returns.
 */
#include "kit/runtime/OperationQueue.h"

#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

using OperationQueueTest = testing::Environment;

// Runs main() and then stays executing until told to finish, as a transfer does.
class PendingOperation : public Operation {
  public:
    // The log is borrowed, so it must outlive every run of the operation.
    explicit PendingOperation(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    // Returning true keeps the operation executing after main returns, so it occupies a place in
    // its queue until finish is called.
    bool isAsynchronous() const override { return true; }
    void end() { finish(); }
    // Cancelling marks the operation through the base class, but a running one would still hold
    // its slot, so it is finished here. One that is not executing is left alone; its start
    // finishes it without calling main.
    void cancel() override {
        Operation::cancel();
        if (isExecuting()) finish();
    }

  protected:
    void main() override { log_->push_back(name_); }

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Keeps the default synchronous behaviour: start calls main and finishes by itself. A runs value
// above 1 would reveal a repeated start.
class CountingOperation : public Operation {
  public:
    int runs = 0;

  protected:
    void main() override { ++runs; }
};

TEST_F(OperationQueueTest, OperationCancelledBeforeStartFinishesWithoutRunning) {
    CountingOperation op;
    op.cancel();
    op.start();
    EXPECT_EQ(op.runs, 0);
    EXPECT_TRUE(op.isCancelled());
    EXPECT_TRUE(op.isFinished());
    EXPECT_FALSE(op.isExecuting());
}

TEST_F(OperationQueueTest, OperationStartsOnceAndSynchronousOneFinishesWithMain) {
    CountingOperation op;
    op.start();
    op.start();
    EXPECT_EQ(op.runs, 1);
    EXPECT_TRUE(op.isFinished());
}

TEST_F(OperationQueueTest, QueueStartsOperationsOnTheGlobalQueueWithinItsLimit) {
    std::vector<std::string> log;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(2);
    auto a = std::make_shared<PendingOperation>(&log, "a");
    auto b = std::make_shared<PendingOperation>(&log, "b");
    auto c = std::make_shared<PendingOperation>(&log, "c");
    for (const auto& op : {a, b, c}) queue.add(op);
    EXPECT_TRUE(log.empty());  // started on the global queue, not in add
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(a->isExecuting());
    // The count covers waiting operations as well as running ones: a and b execute, c waits.
    EXPECT_EQ(queue.operationCount(), 3);
    b->end();
    // Ending b frees a slot, but c also starts by way of the global queue and so needs another
    // drain. Finishing itself takes effect at once, which is why the count drops to 0 below
    // without one.
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(queue.operationCount(), 2);
    a->end();
    c->end();
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST_F(OperationQueueTest, RaisingTheLimitStartsWaitingOperations) {
    std::vector<std::string> log;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto a = std::make_shared<PendingOperation>(&log, "a");
    auto b = std::make_shared<PendingOperation>(&log, "b");
    queue.add(a);
    queue.add(b);
    drain();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // Raising the limit must itself start b, since a is still executing and no finish will come to
    // trigger it.
    queue.setMaxConcurrentOperationCount(OperationQueue::kDefaultMaxConcurrentOperationCount);
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(OperationQueueTest, CancelAllEmptiesTheQueueBeforeANewOperation) {
    std::vector<std::string> log;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<PendingOperation>(&log, "running");
    auto waiting = std::make_shared<PendingOperation>(&log, "waiting");
    auto handedOver = std::make_shared<CountingOperation>();  // queued on the global queue, not started
    queue.add(running);
    queue.add(waiting);
    drain();
    OperationQueue other;
    other.add(handedOver);

    // Three stages are cancelled here: running is executing, waiting is held back by the limit of
    // 1, and handedOver has been passed to the global queue but not drained. All must be finished
    // when the calls return, before any drain.
    queue.cancelAllOperations();
    other.cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(running->isFinished());
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(handedOver->isFinished());
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(other.operationCount(), 0);

    auto next = std::make_shared<PendingOperation>(&log, "next");
    queue.add(next);
    EXPECT_EQ(queue.operationCount(), 1);
    // Next can start only if cancelling gave back the single slot. The same drain would also run
    // anything left over from handedOver, whose count must stay 0.
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"running", "next"}));
    EXPECT_EQ(handedOver->runs, 0);
}

// The first add claims the operation. Adding it again, to the same queue or another, is ignored
// and not counted, so the totals are 1 and 0 and it runs once.
TEST_F(OperationQueueTest, AnOperationIsTakenByOneQueueOnce) {
    auto op = std::make_shared<CountingOperation>();
    OperationQueue first, second;
    first.add(op);
    first.add(op);
    second.add(op);
    EXPECT_EQ(first.operationCount(), 1);
    EXPECT_EQ(second.operationCount(), 0);
    drain();
    EXPECT_EQ(op->runs, 1);
}

TEST_F(OperationQueueTest, RunningOperationOutlivesItsQueue) {
    std::vector<std::string> log;
    auto op = std::make_shared<PendingOperation>(&log, "a");
    {
        OperationQueue queue;
        queue.add(op);
        drain();
    }
    EXPECT_TRUE(op->isExecuting());
    // The queue is already destroyed, so finishing must work without reaching back into it.
    op->end();
    EXPECT_TRUE(op->isFinished());
}

// With a limit of 1, first goes to the global queue on add while waiting stays with its own queue.
// Destroying that queue before the drain leaves first able to run, but nobody remains to start
// waiting, which ends neither run nor finished.
TEST_F(OperationQueueTest, WaitingOperationsGoWithTheirQueue) {
    auto first = std::make_shared<CountingOperation>();
    auto waiting = std::make_shared<CountingOperation>();
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.add(first);
        queue.add(waiting);
    }
    drain();  // the first runs and finishes after its queue has gone
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(waiting->runs, 0);
    EXPECT_FALSE(waiting->isFinished());
}

TEST_F(OperationQueueTest, LimitHoldsOnTheRealPool) {
    useRealTime();
    class Probe : public Operation {
      public:
        Probe(std::atomic<int>& running, std::atomic<int>& peak) : running_(running), peak_(peak) {}

      protected:
        void main() override {
            int now = ++running_;
            // Raises peak to now if it is higher. A failed exchange reloads seen, so the loop ends
            // once the value is stored or another thread has stored one at least as high: with
            // peak 1 and now 2 it writes 2.
            for (int seen = peak_; now > seen && !peak_.compare_exchange_weak(seen, now);) {
            }
            // Lengthens the overlap so that a queue exceeding its limit would probably be caught.
            for (int i = 0; i < 1000; ++i) std::this_thread::yield();
            --running_;
        }

      private:
        std::atomic<int>& running_;
        std::atomic<int>& peak_;
    };
    std::atomic<int> running{0}, peak{0};
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(2);
    for (int i = 0; i < 40; ++i) queue.add(std::make_shared<Probe>(running, peak));
    ASSERT_TRUE(runUntil([&] { return queue.operationCount() == 0; }, 30));
    EXPECT_LE(peak, 2);
    // Reaching 2 is not required, because the scheduler may happen to run the probes one by one.
    EXPECT_GE(peak, 1);
}

// At the end of the program: operations queued before the workers stop run to their end, one
// after the other as the queue allows; one added later never starts.
TEST_F(OperationQueueTest, AtShutDownQueuedOperationsRunOutAndLaterOnesNeverStart) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // fork, which matters because the body uses worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process, so shutting down the workers does not affect other tests.
    // Its findings come back only as the exit status: 0 needs all 20 operations run once and
    // finished, and the late one unstarted but still counted. With a limit of 1, each finish has
    // to start the next operation even during shutdown.
    EXPECT_EXIT(
        {
            useRealTime();
            OperationQueue queue;
            queue.setMaxConcurrentOperationCount(1);
            std::vector<std::shared_ptr<CountingOperation>> queued;
            for (int i = 0; i < 20; ++i) {
                queued.push_back(std::make_shared<CountingOperation>());
                queue.add(queued.back());
            }
            Dispatch::shutDown();
            bool ranOut =
                std::ranges::all_of(queued, [](const auto& o) { return o->runs == 1 && o->isFinished(); });
            auto late = std::make_shared<CountingOperation>();
            queue.add(late);
            bool lateWaits = Dispatch::waitUntilIdle(0) && !late->isExecuting() && late->runs == 0;
            std::_Exit(ranOut && lateWaits && queue.operationCount() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kit
