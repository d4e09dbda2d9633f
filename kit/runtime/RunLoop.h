#pragma once

#include "kit/base/MethodCall.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kit {

class Timer;

// The main thread's run loop: posted tasks, delayed calls, timers and end-of-turn work
// (layout passes, then drawing). The program's host drives it; tests drive it through the fixture.
//
// One turn runs, in this order: the tasks posted before the turn began (in posting order); the delayed
// calls and timers made before the turn began and due at the turn's time (by fire time, then in the
// order they were made); the clock sources that are due; then the turn-end observers. Work made during
// a turn runs on a later turn, so delay 0 runs after the current work and its layout pass.
//
// Calls on behalf of an object take it as their target, in one of two forms: a callback, or a method
// of the target (`scheduleTimer(1, true, self<Panel>(), &Panel::tick)`), which is called with the
// target kept alive for the call. A timer holds its target weakly: once the target has gone it ends
// instead of firing. A delayed call keeps its target alive until it has run or been cancelled.
class RunLoop {
  public:
    using Task = std::function<void()>;
    // One delayed call, to cancel it alone.
    using CallId = std::uint64_t;

    static RunLoop& main();

    // Any thread: runs task on the main loop's next turn, in posting order.
    void post(Task task);

    // Runs task after delay seconds of the current clock. Calls due at the same time run in the order
    // they were made; delay 0 runs on the next turn after the current work. The call keeps target alive
    // until it has run or been cancelled (an empty target: nothing is kept).
    CallId performAfter(double delay, std::shared_ptr<void> target, Task task);
    // target->method() after delay seconds, target kept alive until then.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> CallId performAfter(double delay,
                                                                      const std::shared_ptr<T>& target,
                                                                      M method) {
        return performAfter(delay, std::shared_ptr<void>(target), methodCall<>(target.get(), method));
    }
    // target->method(value) after delay seconds, target kept alive until then.
    template <class T, class M, class V>
    requires std::is_member_function_pointer_v<M> CallId performAfter(double delay,
                                                                      const std::shared_ptr<T>& target,
                                                                      M method, V value) {
        return performAfter(
            delay, std::shared_ptr<void>(target),
            [call = methodCall<const V&>(target.get(), method), value = std::move(value)] { call(value); });
    }
    // Cancels one delayed call; nothing happens when it has run or was cancelled already.
    void cancelPerform(CallId call);
    // Cancels every pending delayed call made with target.
    void cancelPerforms(const void* target);

    // Fires after interval seconds, and again every interval when repeating. The loop keeps the timer
    // until it is invalidated. The timer does not keep target alive: once target has gone it invalidates
    // itself instead of firing (an empty target means none: the timer runs until invalidated). The
    // callback may invalidate its own timer.
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::weak_ptr<void> target,
                                         std::function<void(Timer&)> fire);
    // target->method(timer) or target->method() while target lives.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> std::shared_ptr<Timer> scheduleTimer(
        double interval, bool repeats, const std::shared_ptr<T>& target, M method) {
        return scheduleTimer(interval, repeats, std::weak_ptr<void>(target),
                             methodCall<Timer&>(target.get(), method));
    }

    // Work run at the end of every turn, in the order added (the UI adds its layout pass, the host its
    // drawing).
    int addTurnEndObserver(Task observer);
    void removeTurnEndObserver(int id);

    // Work driven by the clock outside the timer list (the UI's animations): next says when the source
    // next wants to run (none while it is idle); run is called, with the turn's time, on the first turn
    // at or after that time. nextFireTime takes sources into account, so the host wakes and the test
    // fixture steps its clock for them.
    int addClockSource(std::function<std::optional<double>()> next, std::function<void(double now)> run);
    void removeClockSource(int id);

    bool isMainThread() const;
    // Makes the calling thread the main thread (the program at start, each test at set-up).
    void adoptCurrentThread();

    // Driving the loop. runTurn runs one turn (see above); it says whether it ran any task, delayed call,
    // timer or clock source. The turn-end observers run on every turn.
    bool runTurn();
    // When the earliest pending delayed call, timer or clock source is due; none when there is none.
    std::optional<double> nextFireTime() const;
    bool hasPostedTasks() const;
    // Blocks until a task is posted, wakeUp is called, a delayed call or timer is added, the next one
    // comes due, or the clock reaches deadline. Returning early is harmless: callers loop.
    void waitForWork(std::optional<double> deadline);
    // Any thread: ends a waitForWork.
    void wakeUp();
    // Drops every pending task, delayed call, timer, observer and clock source (between tests).
    void reset();

  private:
    struct State;
    RunLoop();
    std::unique_ptr<State> state_;
};

class Timer {
  public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

}  // namespace kit
