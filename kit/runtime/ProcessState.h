#pragma once

#include <functional>

namespace kit {

// The process-wide objects of the kit and the program (the application, windows, alerts, the HUD,
// shared loaders and caches, the notification centre, ...) each register here how they forget
// themselves, so that one call puts all of them back as the program found them: the test environment
// makes it before and after every test.
class ProcessState {
  public:
    // Adds how one object forgets itself. Returns true, so that a file can register from the
    // initialiser of a constant of its own:
    //     [[maybe_unused]] const bool kForgets = ProcessState::registerReset([] { ... });
    static bool registerReset(std::function<void()> forget);

    // Runs every registered forget in the order they were registered. Main thread; the run loop and
    // the queues are the caller's (the test environment drops their work itself).
    static void reset();
};

}  // namespace kit
