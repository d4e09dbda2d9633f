/*
 * Tests the fixture that gives other tests a controlled world: a virtual clock that moves when
 * told to, background work held back and run on demand, and a fresh home, date, device and random
 * sequence. Most tests call advance, drain or runUntil from inside the fixture and compare a log
 * of what ran. Those that need other threads and real waiting switch with useRealTime first. The
 * last test builds and destroys two fixtures by hand to see what one leaves for the next.
 */
#include "kit/testing/Environment.h"

#include "kit/base/Date.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/Random.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace kit::testing {
namespace {

// Formats "what@time" with the time in milliseconds, so logs compare exactly.
std::string at(const std::string& what) {
    char buf[32];
    // Rounding to whole milliseconds hides floating-point error, so a time just beside 0.6 still
    // prints as @600.
    std::snprintf(buf, sizeof buf, "@%.0f", Clock::current().now() * 1000);
    return what + buf;
}

TEST_F(Environment, AdvanceRunsEverythingDueInTimeOrderAtItsFireTime) {
    auto& loop = RunLoop::main();
    std::vector<std::string> log;
    // A layout is logged when the last entry is something else, so turns in which nothing was
    // logged leave no trace.
    loop.addTurnEndObserver([&] {
        if (!log.empty() && log.back().rfind("layout", 0) != 0) log.push_back(at("layout"));
    });
    // Repeats every 0.4 seconds, so it fires at 400 and 800, and at 1200 in the second advance.
    auto timer = loop.scheduleTimer(0.4, true, {}, [&](Timer&) { log.push_back(at("timer")); });
    loop.performAfter(0.6, nullptr, [&] {
        log.push_back(at("call"));
        // Work made by due work runs at the same instant, before anything later.
        loop.post([&] { log.push_back(at("posted")); });
        loop.performAfter(0, nullptr, [&] { log.push_back(at("delay0")); });
        // The background work comes back through the main queue before it logs, so its entry
        // belongs to a turn of the loop.
        Dispatch::global().async([&] { Dispatch::main().async([&] { log.push_back(at("background")); }); });
    });
    std::optional<double> animationDue = 0.5;
    // The first function tells when the source is next due, the second runs at that time. From 0.5
    // the due time moves to 1.0, as 0.5 is below 0.9; at 1.0 it becomes empty and the animation
    // ends.
    loop.addClockSource([&] { return animationDue; },
                        [&](double now) {
                            log.push_back(at("animation"));
                            animationDue = now < 0.9 ? std::optional<double>(now + 0.5) : std::nullopt;
                        });
    advance(1.0);
    // At 600 the call has a turn of its own. The three pieces of work it made share the next turn,
    // hence one layout after them. The animation at 1000 shows that the end of the span is
    // included.
    EXPECT_EQ(log, (std::vector<std::string>{"timer@400", "layout@400", "animation@500", "layout@500",
                                             "call@600", "layout@600", "posted@600", "background@600",
                                             "delay0@600", "layout@600", "timer@800", "layout@800",
                                             "animation@1000", "layout@1000"}));
    EXPECT_DOUBLE_EQ(now(), 1.0);
    log.clear();
    advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@1200", "layout@1200"}));
}

TEST_F(Environment, AdvanceByZeroSettlesTheCurrentInstantOnly) {
    std::vector<std::string> log;
    RunLoop::main().performAfter(0, nullptr, [&] { log.push_back("now"); });
    // One millisecond ahead is already out of reach for an advance of zero.
    RunLoop::main().performAfter(0.001, nullptr, [&] { log.push_back("later"); });
    advance(0);
    EXPECT_EQ(log, std::vector<std::string>{"now"});
}

TEST_F(Environment, DrainRunsMainGlobalAndSerialWorkUntilIdleWithoutMovingTheClock) {
    std::vector<std::string> log;
    auto serial = Dispatch::makeSerial("s");
    // Each stage is queued when the one before it runs, so drain has to look again after running
    // something until no queue has work left.
    Dispatch::global().async([&] {
        log.push_back("global");
        serial->async([&] {
            log.push_back("serial");
            Dispatch::main().async([&] { log.push_back("main"); });
        });
    });
    // Due in one second of virtual time, which drain doesn't let pass, so it must not show up in
    // the log.
    RunLoop::main().performAfter(1, nullptr, [&] { log.push_back("later"); });
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"global", "serial", "main"}));
    EXPECT_EQ(now(), 0);
}

TEST_F(Environment, DrainAlwaysRunsATurnSoTurnEndWorkSeesDirectChanges) {
    int layouts = 0;
    RunLoop::main().addTurnEndObserver([&] { ++layouts; });
    drain();
    EXPECT_EQ(layouts, 1);
}

// Reposts itself for ever; the fixture must call that out rather than hang.
void repostForever() {
    RunLoop::main().post(repostForever);
}

TEST_F(Environment, WorkThatNeverSettlesFailsTheTestInsteadOfHanging) {
    static Environment* self;
    self = this;
    repostForever();
    // This passes because drain fails: the macro expects exactly one non-fatal failure whose
    // message contains the given text.
    EXPECT_NONFATAL_FAILURE(self->drain(), "never settles");
}

TEST_F(Environment, RunUntilWaitsForWorkFromOtherThreadsOnRealTime) {
    useRealTime();
    // With real time there is no virtual clock to hand out.
    EXPECT_EQ(clock(), nullptr);
    std::atomic<bool> done{false};
    // The flag is set by work on the main queue, so runUntil must keep the loop turning and not
    // just wait. The 30 seconds are an upper bound.
    std::thread worker([&] { Dispatch::main().async([&] { done = true; }); });
    EXPECT_TRUE(runUntil([&] { return done.load(); }, 30));
    worker.join();

    bool pooled = false;
    Dispatch::global().async([&] { Dispatch::main().async([&] { pooled = true; }); });
    EXPECT_TRUE(runUntil([&] { return pooled; }, 30));
}

TEST_F(Environment, RunUntilGivesUpAfterItsTimeout) {
    useRealTime();
    // Read after the switch to real time, so both readings come from the same clock.
    const double start = now();
    EXPECT_FALSE(runUntil([] { return false; }, 0.05));
    // Just the lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(now() - start, 0.05);
}

TEST_F(Environment, RunUntilRunsDueWorkAndHeldBackgroundWorkUnderVirtualTime) {
    bool ran = false;
    // Two steps that nobody drains by hand: runUntil has to run the held background work and then
    // the call it scheduled.
    Dispatch::global().async([&] { RunLoop::main().performAfter(0, nullptr, [&] { ran = true; }); });
    EXPECT_TRUE(runUntil([&] { return ran; }, 30));
}

struct Probe : Environment {
    // An empty body makes the fixture a concrete class, so a test can create one as a local
    // object. Only its constructor and destructor run then, as the test framework isn't the one
    // running it.
    void TestBody() override {}
};

TEST(EnvironmentLifecycle, GivesEachTestAFreshFixedWorldAndCleansUp) {
    std::filesystem::path home;
    std::uint32_t firstRandom;
    auto capture = std::make_shared<int>();
    // Tells whether the work left pending has been destroyed, without keeping the object alive
    // itself.
    std::weak_ptr<int> watch = capture;
    bool heard = false;
    {
        Probe env;
        home = env.home();
        EXPECT_TRUE(std::filesystem::is_directory(home));
        EXPECT_EQ(AppHome::root(), home);
        EXPECT_EQ(&Clock::current(), env.clock().get());
        EXPECT_EQ(Clock::current().now(), 0);
        EXPECT_TRUE(Dispatch::isDeterministic());
        EXPECT_TRUE(RunLoop::main().isMainThread());
        EXPECT_EQ(Date::formatDateTime(Date::now()), "2014-03-01 12:00:00");
        EXPECT_EQ(DeviceProfile::current().systemVersion(), "7.0");
        EXPECT_TRUE(DeviceProfile::current().is4Inch());
        firstRandom = Random::next();
        AppHome::writeAtomically(AppHome::documents() / "f", "x");
        RunLoop::main().performAfter(1, capture, [] {});
        Dispatch::global().async([capture] {});
        NotificationCenter::defaultCenter().addObserver(
            {}, [&](const Notification&) { heard = true; }, "n");
        // Gives up the test's own reference, so what still holds the object is the work left
        // pending above.
        capture.reset();
    }
    EXPECT_FALSE(std::filesystem::exists(home));
    EXPECT_TRUE(watch.expired());  // pending work dropped, never run
    // The observer was never removed by hand; had it outlived the fixture, this would set heard.
    NotificationCenter::defaultCenter().post("n");
    EXPECT_FALSE(heard);
    EXPECT_FALSE(Dispatch::isDeterministic());
    {
        Probe env;
        EXPECT_NE(env.home(), home);
        // Each world starts the same random sequence, so the first number is the same again.
        EXPECT_EQ(Random::next(), firstRandom);
        EXPECT_FALSE(RunLoop::main().nextFireTime());
    }
}

}  // namespace
}  // namespace kit::testing
