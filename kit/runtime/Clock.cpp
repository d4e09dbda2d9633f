#include "kit/runtime/Clock.h"

#include <chrono>
#include <mutex>

namespace kit {
namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    // The clock replaced last stays alive, so a reader on another thread that fetched it just before the
    // switch still holds a valid reference.
    std::shared_ptr<Clock> previous;
};

// Never destroyed: background threads may read the clock while the process ends.
Current& current() {
    static Current* c = new Current;
    return *c;
}

}  // namespace

Clock& Clock::current() {
    auto& c = kit::current();
    std::lock_guard lock(c.mutex);
    return *c.clock;
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<RealClock>();
    auto& c = kit::current();
    std::shared_ptr<Clock> retired;
    {
        std::lock_guard lock(c.mutex);
        retired = std::move(c.previous);
        c.previous = std::move(c.clock);
        c.clock = std::move(clock);
    }
}

double RealClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ManualClock::now() const {
    return now_.load();
}

void ManualClock::set(double seconds) {
    now_.store(seconds);
}

}  // namespace kit
