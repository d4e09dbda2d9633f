#pragma once

#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

// SIGTERM (a session's logout) and SIGINT (Ctrl-C) as a request to stop, which the program carries out
// in its own order, as when its window is closed. Made first thing in main: until the stop is handed
// over (deliverTo), nothing has started that a stop would have to finish or could lose, so a signal ends
// the process at once with status 0. From then on the signals' handler only writes to a pipe, as
// nothing else is safe in a handler; a thread of the instance reads it and posts the stop to the main
// run loop. From the first signal so delivered on, and once the instance has gone, the signals do what
// they did before (by default, end the process at once): a second signal while the program stops ends
// it then and there. A signal ignored when the instance is made stays ignored. One instance at a time.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From now on a signal posts stop to the main run loop. Starts a thread: call it once the program
    // may have threads of its own.
    void deliverTo(std::function<void()> stop);

  private:
    void watch();
    void restore();

    std::function<void()> stop_;
    std::mutex mutex_;  // guards the two below: the watching thread restores too
    struct sigaction previous_[2] = {};
    bool installed_[2] = {};
    std::thread thread_;
};

}  // namespace kit
