#include "kit/testing/Environment.h"

#include "kit/base/Date.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/Random.h"
#include "kit/base/Settings.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace kit::testing {
namespace {

constexpr double kWallClock = 1393675200;  // 2014-03-01 12:00:00 UTC
constexpr std::uint32_t kRandomSeed = 20140301;
// Turns at one instant before the fixture calls it a livelock (work that keeps queueing work).
constexpr int kMaxTurnsPerInstant = 100000;
// Fire times one advance may step through before it calls it a livelock.
constexpr long kMaxStepsPerAdvance = 10000000;
constexpr double kRealTimeTeardownSeconds = 10;
// Fire times this close to the end of an advance count as reached: sums of intervals and steps round
// differently (0.8 + 0.4 > 1.0 + 0.2).
constexpr double kSameInstant = 1e-9;
// Longest wait between two looks at a runUntil condition that no posted work announces.
constexpr double kRunUntilSlice = 0.01;

// Every process-wide object forgets itself first: what it lets go may still post work.
void dropAllWork() {
    ProcessState::reset();
    RunLoop::main().reset();
    Dispatch::reset();
}

bool somethingDueNow() {
    auto next = RunLoop::main().nextFireTime();
    return next && *next <= Clock::current().now();
}

}  // namespace

Environment::Environment() : clock_(std::make_shared<ManualClock>()) {
    dropAllWork();
    Dispatch::setDeterministic(true);
    RunLoop::main().adoptCurrentThread();
    Clock::setCurrent(clock_);
    AppHome::setRoot(home_.path());
    DeviceProfile profile;
    profile.setTimeZone(TimeZone::utc());
    DeviceProfile::set(profile);
    Random::seed(kRandomSeed);
    Date::setNowForTesting(kWallClock);
    Settings::setCurrent(Settings());
}

Environment::~Environment() {
    if (realTime_ && !Dispatch::waitUntilIdle(kRealTimeTeardownSeconds))
        ADD_FAILURE() << "background work was still running " << kRealTimeTeardownSeconds
                      << " s after the test ended";
    // Held work is dropped, never run: it may point into the test's objects, which are gone.
    Dispatch::setDeterministic(true);
    dropAllWork();
    // Back to the program's world for tests that do not use the fixture.
    Dispatch::setDeterministic(false);
    Clock::setCurrent(nullptr);
    Date::setNowForTesting(std::nullopt);
    DeviceProfile::set(DeviceProfile());
    Settings::setCurrent(Settings());
}

double Environment::now() const {
    return Clock::current().now();
}

void Environment::useRealTime() {
    realTime_ = true;
    clock_.reset();
    Clock::setCurrent(std::make_shared<RealClock>());
    Dispatch::setDeterministic(false);
}

bool Environment::settle() {
    auto& loop = RunLoop::main();
    for (int turn = 0; turn < kMaxTurnsPerInstant; ++turn) {
        bool ran = loop.runTurn();
        if (Dispatch::drainBackground()) ran = true;
        if (!ran && !loop.hasPostedTasks() && !somethingDueNow()) return true;
    }
    ADD_FAILURE() << "the run loop never settles at " << now()
                  << " s: work keeps queueing work for the same instant";
    return false;
}

void Environment::drain() {
    settle();
}

void Environment::advance(double seconds) {
    if (!clock_) {
        ADD_FAILURE() << "advance moves virtual time; this test runs on real time";
        return;
    }
    const double end = clock_->now() + std::max(0.0, seconds);
    if (!settle()) return;
    for (long step = 0;; ++step) {
        auto next = RunLoop::main().nextFireTime();
        if (!next || *next > end + kSameInstant) break;
        if (step == kMaxStepsPerAdvance) {
            ADD_FAILURE() << "advance stepped through " << step << " fire times without reaching " << end
                          << " s";
            return;
        }
        clock_->set(std::max(*next, clock_->now()));
        if (!settle()) return;
    }
    clock_->set(std::max(end, clock_->now()));
    settle();
}

bool Environment::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    using RealTime = std::chrono::steady_clock;
    const auto deadline = RealTime::now() + std::chrono::duration_cast<RealTime::duration>(
                                                std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    auto& loop = RunLoop::main();
    while (!condition()) {
        const double left = std::chrono::duration<double>(deadline - RealTime::now()).count();
        if (left <= 0) return false;
        loop.waitForWork(now() + std::min(left, kRunUntilSlice));
        loop.runTurn();
        Dispatch::drainBackground();
    }
    return true;
}

void Environment::setSystemVersion(const std::string& version) {
    DeviceProfile profile = DeviceProfile::current();
    profile.setSystemVersion(version);
    DeviceProfile::set(profile);
}

}  // namespace kit::testing
