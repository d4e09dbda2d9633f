#pragma once

#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

// SIGTERM (a session's logout) and SIGINT (Ctrl-C) as a request to stop, which the program carries out
// in its own order, as when its window is closed. While an instance lives, the signals' handler only
// writes to a pipe, as nothing else is safe in a handler; a thread of the instance reads it and posts
// stop to the main run loop. From the first signal on, and once the instance has gone, the signals do
// what they did before (by default, end the process at once): a second signal while the program stops
// ends it then and there. A signal ignored when the instance is made stays ignored. One instance at a
// time.
class StopSignals {
  public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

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
