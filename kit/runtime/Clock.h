#pragma once

#include <memory>

namespace kit {

// Monotonic time in seconds. The program runs on the real clock; tests install a manual one
// so that delays, timers and animations run on virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // The clock that the run loop, animations and every delay read.
    static Clock& current();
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
    double now_ = 0;
};

}  // namespace kit
