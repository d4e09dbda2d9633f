/*
 * Pins down the order, timing and ownership rules of the main run loop. Tests queue work on the
 * shared RunLoop::main(), then either call runTurn() to step one turn or advance() to move the
 * fixture's time, and compare what the callbacks wrote into locals. Those locals are captured by
 * reference, so the work has to run, or be dropped, before the test returns. Weak pointers show
 * when the loop lets go of a target or a callback. The tests that block in waitForWork() switch to
 * real time first.
 */
#include "kit/runtime/RunLoop.h"

#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

using RunLoopTest = testing::Environment;

TEST_F(RunLoopTest, PostedTasksRunOnTheNextTurnInPostingOrder) {
    auto& loop = RunLoop::main();
    std::vector<std::string> log;
    loop.post([&] {
        log.push_back("a");
        // Posted from inside a running task, so it misses the current turn: the first turn runs a
        // and b, the second runs c.
        loop.post([&] { log.push_back("c"); });
    });
    loop.post([&] { log.push_back("b"); });
    EXPECT_TRUE(loop.runTurn());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(loop.runTurn());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    // The queue is empty by now, and the return value says that the turn found nothing to run.
    EXPECT_FALSE(loop.runTurn());
}

TEST_F(RunLoopTest, DelayedCallsRunByFireTimeThenInTheOrderMade) {
    std::vector<std::string> log;
    // Three calls share 1.0 and two share 0.5, so both rules show: e at 0, then b and d at 0.5,
    // then a, c and f at 1.0.
    const struct {
        double delay;
        const char* name;
    } calls[] = {{1.0, "a"}, {0.5, "b"}, {1.0, "c"}, {0.5, "d"}, {0, "e"}, {1.0, "f"}};
    // The callbacks keep references to the array's elements, so calls must outlive the advance()
    // that runs them.
    for (const auto& c : calls)
        RunLoop::main().performAfter(c.delay, nullptr, [&log, &c, this] {
            // Inside a callback now() is the call's own fire time, not the 2 seconds that
            // advance() ends at: b logs 0.500000.
            log.push_back(c.name + std::string("@") + std::to_string(now()));
        });
    advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"e@0.000000", "b@0.500000", "d@0.500000", "a@1.000000",
                                             "c@1.000000", "f@1.000000"}));
}

TEST_F(RunLoopTest, DelayZeroRunsOnTheNextTurnAfterTheCurrentWorkAndItsLayoutPass) {
    auto& loop = RunLoop::main();
    std::vector<std::string> log;
    loop.addTurnEndObserver([&] { log.push_back("layout"); });
    loop.post([&] {
        // Made before the post below, yet it runs after it: the second turn takes the posted task,
        // then the delayed call that is due, then the observer.
        loop.performAfter(0, nullptr, [&] { log.push_back("delayed"); });
        loop.post([&] { log.push_back("posted"); });
        log.push_back("work");
    });
    loop.runTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"work", "layout"}));
    loop.runTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"work", "layout", "posted", "delayed", "layout"}));
}

TEST_F(RunLoopTest, CancelPerformsDropsTheTargetsCallsAndReleasesIt) {
    auto& loop = RunLoop::main();
    auto cancelled = std::make_shared<int>(1);
    auto kept = std::make_shared<int>(2);
    std::vector<int> ran;
    loop.performAfter(1, cancelled, [&] { ran.push_back(1); });
    loop.performAfter(0, cancelled, [&] { ran.push_back(1); });
    loop.performAfter(1, kept, [&] { ran.push_back(2); });
    std::weak_ptr<int> watch = cancelled;
    // From here the two pending calls alone own the target, so watch can expire only if cancelling
    // releases both, the one due at 0 and the one due at 1.
    cancelled.reset();
    // lock() makes a temporary owner that lasts to the end of this statement: the address is good
    // during the call, and the next line can already see the target gone.
    loop.cancelPerforms(watch.lock().get());
    EXPECT_TRUE(watch.expired());
    advance(2);
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(RunLoopTest, ADelayedCallCanCancelOneDueAtTheSameInstant) {
    auto& loop = RunLoop::main();
    auto target = std::make_shared<int>();
    bool secondRan = false;
    // Both calls are due at 1 and this one was made first. The loop may not run the second merely
    // because it was due when the instant began.
    loop.performAfter(1, nullptr, [&] { loop.cancelPerforms(target.get()); });
    loop.performAfter(1, target, [&] { secondRan = true; });
    advance(1);
    EXPECT_FALSE(secondRan);
}

TEST_F(RunLoopTest, ADelayedCallKeepsItsTargetAliveUntilItHasRun) {
    auto target = std::make_shared<std::string>("target");
    std::weak_ptr<std::string> watch = target;
    std::string seen;
    // The callback holds a raw pointer, so reading it is valid only because the pending call owns
    // the string. A captured shared_ptr would keep it alive by itself and prove nothing about the
    // loop.
    RunLoop::main().performAfter(1, target, [&seen, raw = target.get()] { seen = *raw; });
    target.reset();
    advance(0.5);
    EXPECT_FALSE(watch.expired());
    advance(0.5);
    EXPECT_EQ(seen, "target");
    EXPECT_TRUE(watch.expired());
}

// Takes calls by method, as screens do, and writes them down.
struct Caller {
    std::vector<std::string> calls;
    // Points at the test's own shared_ptr. When set, tick() empties it, which leaves the running
    // timer call as the owner; null leaves ownership alone.
    std::shared_ptr<Caller>* lastOwner = nullptr;
    void first() { calls.push_back("first"); }
    void second() { calls.push_back("second"); }
    void with(const std::string& value) { calls.push_back("with " + value); }
    // Lets its last owner go during the call, and goes on working.
    void tick(Timer&) {
        if (lastOwner) lastOwner->reset();
        // Writes to a member after the reset above, so the timer has to hold its target for the
        // whole call.
        calls.push_back("tick");
    }
};

TEST_F(RunLoopTest, OneDelayedCallIsCancelledAloneWhileAnotherOfItsTargetStillRuns) {
    auto& loop = RunLoop::main();
    auto caller = std::make_shared<Caller>();
    // The id stands for this one call. cancelPerforms() with the target's address would drop the
    // second call too.
    RunLoop::CallId first = loop.performAfter(1, caller, &Caller::first);
    loop.performAfter(1, caller, &Caller::second);
    loop.cancelPerform(first);
    loop.cancelPerform(first);  // cancelled already: nothing happens
    advance(2);
    EXPECT_EQ(caller->calls, std::vector<std::string>{"second"});
}

TEST_F(RunLoopTest, ADelayedCallByMethodCarriesItsOwnValue) {
    auto& loop = RunLoop::main();
    auto caller = std::make_shared<Caller>();
    loop.performAfter(1, caller, &Caller::with, std::string("a"));
    loop.performAfter(1, caller, &Caller::with, std::string("b"));
    // first() takes no argument, so the value passed for it is dropped and the call is still made.
    loop.performAfter(1, caller, &Caller::first, std::string("dropped"));
    advance(1);
    EXPECT_EQ(caller->calls, (std::vector<std::string>{"with a", "with b", "first"}));
}

TEST_F(RunLoopTest, ACallByMethodKeepsItsTargetUntilItHasRun) {
    auto caller = std::make_shared<Caller>();
    std::weak_ptr<Caller> watch = caller;
    // A pointer into the caller adds no owner. It may be read only while watch has not expired,
    // which is why an ASSERT comes before its use.
    std::vector<std::string>* calls = &caller->calls;
    RunLoop::main().performAfter(1, caller, &Caller::first);
    caller.reset();
    advance(0.5);
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(calls->empty());
    advance(0.5);
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, ATimerByMethodKeepsItsTargetForTheCallAndEndsOnceItHasGone) {
    auto caller = std::make_shared<Caller>();
    std::weak_ptr<Caller> watch = caller;
    auto timer = RunLoop::main().scheduleTimer(0.5, true, caller, &Caller::tick);
    advance(0.5);
    EXPECT_EQ(caller->calls, std::vector<std::string>{"tick"});
    // The last owner goes inside the call: the call still ends on a live object.
    caller->lastOwner = &caller;
    advance(0.5);
    EXPECT_TRUE(watch.expired());
    // Covers the due times 1.5 and 2.0. The target is gone, so the timer ends instead of calling.
    advance(1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsRhythm) {
    std::vector<double> fired;
    auto timer = RunLoop::main().scheduleTimer(0.3, true, {}, [&](Timer&) { fired.push_back(now()); });
    advance(1.0);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_DOUBLE_EQ(fired[0], 0.3);
    EXPECT_DOUBLE_EQ(fired[1], 0.6);
    // Repeated steps of 0.3 can gather rounding error, so the third time is compared with a
    // tolerance.
    EXPECT_NEAR(fired[2], 0.9, 1e-9);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    advance(1.0);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndEnds) {
    int fired = 0;
    auto timer = RunLoop::main().scheduleTimer(0.5, false, {}, [&](Timer&) { ++fired; });
    advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, TimerInvalidatedFromItsOwnCallbackStopsAndReleasesIt) {
    auto capture = std::make_shared<int>();
    std::weak_ptr<int> watch = capture;
    int fired = 0;
    // The callback owns a copy of capture. The test still holds the timer at the end, so an
    // expired watch means that invalidating dropped the callback, not that the timer was
    // destroyed.
    auto timer = RunLoop::main().scheduleTimer(0.5, true, {}, [&fired, capture](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    capture.reset();
    advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, TimerDoesNotKeepItsTargetAndEndsOnceTheTargetHasGone) {
    auto target = std::make_shared<int>(7);
    auto capture = std::make_shared<int>();
    std::weak_ptr<int> watchTarget = target, watchCapture = capture;
    int fired = 0;
    std::shared_ptr<Timer> timer =
        RunLoop::main().scheduleTimer(0.5, true, target, [&fired, capture](Timer&) { ++fired; });
    capture.reset();
    advance(1);
    EXPECT_EQ(fired, 2);
    // The target goes at once although the timer is still scheduled. The next due time finds it
    // gone, ends the timer without a call and releases the callback.
    target.reset();
    EXPECT_TRUE(watchTarget.expired());
    advance(1);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watchCapture.expired());
}

TEST_F(RunLoopTest, TheLoopKeepsATimerItsOwnerDropped) {
    int fired = 0;
    RunLoop::main().scheduleTimer(0.5, true, {}, [&](Timer&) { ++fired; });
    advance(1);
    EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, ResetDropsAllWorkAndInvalidatesTimers) {
    auto& loop = RunLoop::main();
    auto target = std::make_shared<int>();
    std::weak_ptr<int> watch = target;
    // Posted task, delayed call, timer and observer all set this one flag, so a single check
    // covers them.
    bool ran = false;
    loop.post([&] { ran = true; });
    loop.performAfter(1, target, [&] { ran = true; });
    auto timer = loop.scheduleTimer(1, true, {}, [&](Timer&) { ran = true; });
    loop.addTurnEndObserver([&] { ran = true; });
    target.reset();
    loop.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(loop.nextFireTime());
    advance(2);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, ClockSourceRunsOnceItsTimeHasCome) {
    auto& loop = RunLoop::main();
    // The source's first function tells when it is next due, and nullopt means not at all. The run
    // at 0.25 sets 0.5; the run at 0.5 is no longer below 0.5, so it sets nullopt and the series
    // ends.
    std::optional<double> due = 0.25;
    std::vector<double> runs;
    int id = loop.addClockSource([&] { return due; },
                                 [&](double at) {
                                     runs.push_back(at);
                                     due = at < 0.5 ? std::optional<double>(at + 0.25) : std::nullopt;
                                 });
    EXPECT_EQ(loop.nextFireTime(), 0.25);
    advance(2);
    EXPECT_EQ(runs, (std::vector<double>{0.25, 0.5}));
    // Gives the source a time that the next advance(), from 2 to 4, would reach, so the unchanged
    // count is due to the removal.
    due = 3;
    loop.removeClockSource(id);
    advance(2);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(RunLoopTest, RemovedTurnEndObserverNoLongerRuns) {
    auto& loop = RunLoop::main();
    int layouts = 0;
    int id = loop.addTurnEndObserver([&] { ++layouts; });
    loop.runTurn();
    loop.removeTurnEndObserver(id);
    loop.runTurn();
    EXPECT_EQ(layouts, 1);
}

TEST_F(RunLoopTest, MainThreadIsTheOneThatAdoptedTheLoop) {
    EXPECT_TRUE(RunLoop::main().isMainThread());
    bool onOther = true;
    std::thread([&] { onOther = RunLoop::main().isMainThread(); }).join();
    EXPECT_FALSE(onOther);
}

TEST_F(RunLoopTest, PostFromAnotherThreadEndsAWait) {
    useRealTime();
    auto& loop = RunLoop::main();
    bool ran = false;
    // The post may come before or after the wait begins, and has to end it either way. join()
    // comes before runTurn() so that the task is surely queued; the task itself runs on the main
    // thread.
    std::thread poster([&] { loop.post([&] { ran = true; }); });
    loop.waitForWork(now() + 30);
    poster.join();
    loop.runTurn();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, WakeUpFromAnotherThreadEndsAWaitWithoutDeadline) {
    useRealTime();
    std::thread waker([] { RunLoop::main().wakeUp(); });
    // With no deadline, a wake-up that came before the wait and was forgotten would leave the test
    // hanging here.
    RunLoop::main().waitForWork(std::nullopt);
    waker.join();
    SUCCEED();
}

TEST_F(RunLoopTest, WaitEndsWhenTheNextDelayedCallComesDue) {
    useRealTime();
    auto& loop = RunLoop::main();
    bool ran = false;
    loop.performAfter(0.01, nullptr, [&] { ran = true; });
    const double start = now();
    // A wait may end before the call is due, so wait and turn are repeated; the 30 seconds bound
    // the loop if the call fails to come.
    while (!ran && now() < start + 30) {
        loop.waitForWork(start + 30);
        loop.runTurn();
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kit
