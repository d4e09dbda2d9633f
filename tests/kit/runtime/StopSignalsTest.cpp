#include "kit/runtime/StopSignals.h"

#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace kit {
namespace {

using StopSignalsTest = testing::Environment;

void (*handlerOf(int signal))(int) {
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// A signal asks the main loop to stop, once; from then on a second one ends the process at once.
TEST_F(StopSignalsTest, ASignalAsksTheMainLoopToStopAndASecondEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                int stops = 0;
                StopSignals signals;
                signals.deliverTo([&] { ++stops; });
                std::raise(signal);
                if (!runUntil([&] { return stops == 1; }, 10)) std::_Exit(1);
                std::fputs("asked to stop\n", stderr);
                std::raise(signal);
                std::_Exit(2);
            },
            ::testing::KilledBySignal(signal), "asked to stop");
    }
}

// Before the stop is handed over nothing has started that it would finish: a signal ends the process at
// once, as a stop would, with status 0.
TEST_F(StopSignalsTest, ASignalBeforeTheStopIsHandedOverEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                StopSignals signals;
                std::raise(signal);
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Once the program stops for another reason, the signals do what they did before; one that was ignored
// (a background job's SIGINT) is never taken.
TEST_F(StopSignalsTest, WhatTheSignalsDidBeforeComesBack) {
    auto previous = std::signal(SIGINT, SIG_IGN);
    {
        StopSignals signals;
        signals.deliverTo([] {});
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
        EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    std::signal(SIGINT, previous);
}

}  // namespace
}  // namespace kit
