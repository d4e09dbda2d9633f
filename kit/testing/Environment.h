#pragma once

#include "kit/runtime/Clock.h"
#include "kit/testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kit::testing {

// The fixture every test of the program stands on; derive test fixtures from it (or use it directly
// with TEST_F). Construction gives the test a fresh world: the current thread as the main thread, every
// process-wide object as the program found it (ProcessState: the application, windows, the HUD, shared
// loaders, the notification centre, ...), an empty run loop and queues, a manual clock at 0 installed as
// the current clock, deterministic background queues, a temporary AppHome, the default device profile
// and settings, a fixed random seed and a fixed wall clock. Destruction puts the process-wide objects
// back, drops whatever work is left and removes the temporary home. Screen tests stand on
// ScreenEnvironment (kit/testing/ScreenEnvironment.h, library kit_testing_screen).
//
// Derived fixtures may set up in their constructor or SetUp: the environment is complete before either.
class Environment : public ::testing::Test {
  public:
    // Virtual time, in seconds of the current clock.
    double now() const;

    // Moves virtual time forward by seconds. Every delayed call, timer and clock source (animation) due
    // on the way runs in time order with the clock set to its fire time; at each instant the world is
    // settled as by drain(). The clock ends at now() + seconds (fire times within a nanosecond of it count
    // as reached, so rounding of summed intervals cannot skip a tick). Virtual time only.
    void advance(double seconds);

    // Settles the world at the current time: runs main-loop turns (posted work, due delayed calls and
    // timers, turn-end observers) and held global and serial queue work on the test thread until none
    // is left. Always runs at least one turn.
    void drain();

    // For tests that talk to a real loopback server: runs main-loop turns (and held background work,
    // under the virtual clock) and waits for work on the real clock until condition holds or
    // timeoutSeconds of real time have passed. Says whether condition held.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

    // Switches this test to the real clock and the real worker pool (call first in the test or in the
    // derived fixture's constructor). Teardown waits, bounded, for pool work to end.
    void useRealTime();
    bool isRealTime() const { return realTime_; }

    // The manual clock of this test (null after useRealTime).
    const std::shared_ptr<ManualClock>& clock() const { return clock_; }
    // This test's temporary AppHome root.
    const std::filesystem::path& home() const { return home_.path(); }

    // The device runs system version ("6.1", "7.0") from now on; the rest of its profile stays.
    static void setSystemVersion(const std::string& version);

  protected:
    Environment();
    ~Environment() override;

  private:
    // Runs turns and held work at the current time until none is left; false when it never settles.
    bool settle();

    std::shared_ptr<ManualClock> clock_;
    TemporaryFolder home_;
    bool realTime_ = false;
};

}  // namespace kit::testing
