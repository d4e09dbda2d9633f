#pragma once

#include <atomic>
#include <memory>

namespace kit {

// Monotonic time in seconds. The program runs on the real clock; tests install a manual one
// so that delays, timers and animations run on virtual time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // The clock that the run loop, animations and every delay read (any thread).
    static Clock& current();
    // Installs clock as the current one; null puts a real clock back.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

class RealClock : public Clock {
  public:
    double now() const override;
};

// Time that moves only when told (the test fixture moves it while it runs due work).
class ManualClock : public Clock {
  public:
    double now() const override;
    void set(double seconds);

  private:
    std::atomic<double> now_{0};
};

}  // namespace kit
