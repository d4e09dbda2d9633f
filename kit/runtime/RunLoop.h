#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace kit {

class Timer;

// The main thread's run loop: posted tasks, delayed calls, timers and end-of-turn work
// (layout passes, then drawing). The program's host drives it; tests drive it through the fixture.
class RunLoop {
public:
    using Task = std::function<void()>;

    static RunLoop& main();

    // Any thread: runs task on the main loop's next turn, in posting order.
    void post(Task task);

    // Runs task after delay seconds of the current clock. Calls due at the same time run in the order
    // they were made; delay 0 runs on the next turn after the current work. The call keeps target alive
    // until it has run or been cancelled.
    void performAfter(double delay, std::shared_ptr<void> target, Task task);
    // Cancels every pending delayed call made with target.
    void cancelPerforms(const void* target);

    // Fires after interval seconds, and again every interval when repeating. The timer does not keep
    // target alive: once target has gone it invalidates itself instead of firing.
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::weak_ptr<void> target,
                                         std::function<void(Timer&)> fire);

    // Work run at the end of every turn, in the order added (the UI adds its layout pass, the host its drawing).
    int addTurnEndObserver(Task observer);
    void removeTurnEndObserver(int id);

    bool isMainThread() const;
    // Makes the calling thread the main thread (the program at start, each test at set-up).
    void adoptCurrentThread();

    // Driving the loop. runTurn runs the posted tasks and the delayed calls and timers due now,
    // then the turn-end observers; it says whether it ran any task.
    bool runTurn();
    // When the earliest pending delayed call or timer is due; none when there is none.
    std::optional<double> nextFireTime() const;
    bool hasPostedTasks() const;
    // Blocks until a task is posted, wakeUp is called, or the real time reaches deadline (seconds of the clock).
    void waitForWork(std::optional<double> deadline);
    // Any thread: ends a waitForWork.
    void wakeUp();
    // Drops every pending task, delayed call, timer and observer (between tests).
    void reset();

private:
    RunLoop();
    struct State;
    std::unique_ptr<State> state_;
};

class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

}  // namespace kit
