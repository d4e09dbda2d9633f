/*
 * Runs posted tasks, delayed calls, timers, clock sources and turn-end observers, in that order,
 * one turn per call of runTurn. Other threads add work under a single mutex, move the generation
 * on and wake the waiter. waitForWork sleeps until the earliest fire time, a deadline or such a
 * change. Callers' functions are called and released without the mutex, since they may call back
 * into the loop.
 */
#include "kit/runtime/RunLoop.h"

#include "kit/runtime/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kit {

struct RunLoop::State {
    struct TimerImpl;
    // Fire time, then the order in which calls and timers were made.
    using Key = std::pair<double, std::uint64_t>;
    struct Entry {
        std::shared_ptr<void> target;  // a delayed call keeps its target alive
        Task task;
        std::shared_ptr<TimerImpl> timer;  // set for a timer instead of the two above
    };
    struct Observer {
        int id;
        Task run;
    };
    struct Source {
        int id;
        std::function<std::optional<double>()> next;
        std::function<void(double)> run;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> posted;
    std::map<Key, Entry> schedule;
    // Shared by calls and timers. It breaks ties between equal fire times, serves as the CallId,
    // and tells runTurn which entries were made during the turn.
    std::uint64_t nextSeq = 0;
    std::uint64_t generation = 0;  // moves on with everything that should end a wait
    std::uint64_t epoch = 0;       // moves on with every reset
    // Remembers a wakeUp made while nobody waits, so the next wait returns at once.
    bool woken = false;
    // Shared pointers, so that the copies a turn takes stay alive when an entry is removed
    // meanwhile, and can be told apart by address.
    std::vector<std::shared_ptr<Observer>> observers;
    std::vector<std::shared_ptr<Source>> sources;
    int nextId = 1;
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};

    // A change that ends a wait: moved on under the mutex, the waiter woken once the mutex is free
    // (woken while it is held, the waiter would block on it at once and need a second wake-up).
    void changedLocked() { ++generation; }
    void wakeWaiter() { wake.notify_all(); }

    void fire(const std::shared_ptr<TimerImpl>& timer, double fireTime, double now);

    // Asked just before each source or observer is called, because an earlier one in the same turn
    // may have removed it.
    template <typename T>
    bool isRegistered(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) const {
        std::lock_guard lock(mutex);
        for (const auto& i : list)
            if (i == item) return true;
        return false;
    }
};

// Refers to the loop's state by plain reference, so the state must outlive every timer handed out.
struct RunLoop::State::TimerImpl : Timer {
    TimerImpl(State& loop, double interval, bool repeats, std::weak_ptr<void> target, bool hasTarget,
              std::function<void(Timer&)> fire, std::uint64_t epoch)
        : loop(loop),
          interval(interval),
          repeats(repeats),
          target(std::move(target)),
          hasTarget(hasTarget),
          fire(std::move(fire)),
          epoch(epoch) {}

    void invalidate() override {
        // Released after the lock: the schedule entry may hold the last reference to this timer, and the
        // callback's captures may call back into the loop when destroyed.
        std::map<Key, Entry>::node_type entry;
        std::function<void(Timer&)> dropped;
        {
            std::lock_guard lock(loop.mutex);
            if (!valid) return;
            valid = false;
            // While the timer fires it is not in the schedule and key is out of date, hence the
            // flag. extract takes the node out without destroying it under the lock.
            if (scheduled) entry = loop.schedule.extract(key);
            scheduled = false;
            dropped = std::move(fire);
        }
    }

    bool isValid() const override {
        std::lock_guard lock(loop.mutex);
        return valid;
    }

    State& loop;
    const double interval;
    const bool repeats;
    const std::weak_ptr<void> target;
    const bool hasTarget;
    // Guarded by loop.mutex. While the timer fires, its callback is held by the firing turn.
    std::function<void(Timer&)> fire;
    // The loop's epoch when the timer was made. A reset cannot find a timer that is firing, since
    // it is out of the schedule; the differing epoch keeps that timer from being put back.
    const std::uint64_t epoch;
    bool valid = true;
    bool scheduled = false;
    Key key;
};

// Moves the callback out of the timer for the length of the call, so that a callback invalidating
// its own timer does not destroy the function it is running in. The target is held alive for the
// same time. Afterwards a repeating timer gets its callback back and a new place in the schedule.
void RunLoop::State::fire(const std::shared_ptr<TimerImpl>& timer, double fireTime, double now) {
    std::shared_ptr<void> target;
    std::function<void(Timer&)> callback;
    {
        std::lock_guard lock(mutex);
        if (!timer->valid) return;
        if (timer->hasTarget) target = timer->target.lock();
        if (!timer->hasTarget || target) callback = std::move(timer->fire);
    }
    // The target has gone, or the timer was made with an empty function. invalidate takes the
    // mutex itself, so it has to come after the block above.
    if (!callback) {
        timer->invalidate();
        return;
    }
    callback(*timer);
    std::function<void(Timer&)> dropped;
    {
        std::lock_guard lock(mutex);
        if (!timer->valid || timer->epoch != epoch || !timer->repeats) {
            timer->valid = false;
            dropped = std::move(callback);
            return;
        }
        // The next fire time keeps to the timer's own rhythm; ticks the loop was too late for are skipped.
        double next = fireTime + timer->interval;
        // With a fire time of 10, an interval of 0.5 and now 11.2, 10.5 has passed; floor(1.2 /
        // 0.5) + 1 = 3 intervals give 11.5.
        if (next <= now)
            next = fireTime + (std::floor((now - fireTime) / timer->interval) + 1) * timer->interval;
        timer->fire = std::move(callback);
        // The new sequence number puts the timer behind entries already waiting for the same time.
        timer->key = {next, nextSeq++};
        timer->scheduled = true;
        schedule.emplace(timer->key, Entry{nullptr, nullptr, timer});
        changedLocked();
    }
    wakeWaiter();
}

RunLoop::RunLoop() : state_(std::make_unique<State>()) {}

// Never destroyed: other threads may post to it while the process ends.
RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(task));
        state_->changedLocked();
    }
    state_->wakeWaiter();
}

RunLoop::CallId RunLoop::performAfter(double delay, std::shared_ptr<void> target, Task task) {
    // Written as a negation so that NaN becomes 0 as well; a NaN key would break the ordering of
    // the map.
    if (!(delay > 0)) delay = 0;
    double fireTime = Clock::current().now() + delay;
    CallId call;
    {
        std::lock_guard lock(state_->mutex);
        call = state_->nextSeq++;
        state_->schedule.emplace(State::Key{fireTime, call},
                                 State::Entry{std::move(target), std::move(task), nullptr});
        state_->changedLocked();
    }
    state_->wakeWaiter();
    return call;
}

// Searches the whole schedule, because it is ordered by fire time and not by call. A call that has
// already run is not found, and nothing happens.
void RunLoop::cancelPerform(CallId call) {
    std::map<State::Key, State::Entry>::node_type cancelled;
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->schedule.begin(); it != state_->schedule.end(); ++it) {
        // Timers draw from the same sequence, so a timer's number must not count as a call.
        if (it->first.second == call && !it->second.timer) {
            cancelled = state_->schedule.extract(it);
            break;
        }
    }
    // The cancelled call is released after the lock (declared before it).
}

// Matches by address, so target must be the same pointer value that performAfter was given. Null
// cancels the calls made without a target.
void RunLoop::cancelPerforms(const void* target) {
    std::vector<State::Entry> cancelled;
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->schedule.begin(); it != state_->schedule.end();) {
        if (!it->second.timer && it->second.target.get() == target) {
            cancelled.push_back(std::move(it->second));
            it = state_->schedule.erase(it);
        } else {
            ++it;
        }
    }
    // The cancelled calls are released after the lock (declared before it).
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::weak_ptr<void> target,
                                              std::function<void(Timer&)> fire) {
    // Comparing owners tells a timer made without a target from one whose target has already
    // expired. The latter ends at its first firing without calling fire.
    const std::weak_ptr<void> none;
    bool hasTarget = target.owner_before(none) || none.owner_before(target);
    // A repeating timer needs a positive interval to make progress.
    if (!(interval > 0)) interval = repeats ? 1e-4 : 0;
    double fireTime = Clock::current().now() + interval;
    std::shared_ptr<State::TimerImpl> timer;
    {
        std::lock_guard lock(state_->mutex);
        timer = std::make_shared<State::TimerImpl>(*state_, interval, repeats, std::move(target), hasTarget,
                                                   std::move(fire), state_->epoch);
        timer->key = {fireTime, state_->nextSeq++};
        timer->scheduled = true;
        state_->schedule.emplace(timer->key, State::Entry{nullptr, nullptr, timer});
        state_->changedLocked();
    }
    state_->wakeWaiter();
    return timer;
}

// Unlike a new clock source, an observer wakes nobody: it has no time of its own and runs only
// when a turn ends.
int RunLoop::addTurnEndObserver(Task observer) {
    std::lock_guard lock(state_->mutex);
    int id = state_->nextId++;
    state_->observers.push_back(std::make_shared<State::Observer>(State::Observer{id, std::move(observer)}));
    return id;
}

void RunLoop::removeTurnEndObserver(int id) {
    std::shared_ptr<State::Observer> removed;
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->observers, [&](const auto& o) {
        if (o->id != id) return false;
        removed = o;
        return true;
    });
}

int RunLoop::addClockSource(std::function<std::optional<double>()> next, std::function<void(double)> run) {
    int id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->sources.push_back(
            std::make_shared<State::Source>(State::Source{id, std::move(next), std::move(run)}));
        // The new source may be due before the time a waiter has worked out, so that wait has to
        // end and be computed afresh.
        state_->changedLocked();
    }
    state_->wakeWaiter();
    return id;
}

void RunLoop::removeClockSource(int id) {
    std::shared_ptr<State::Source> removed;
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->sources, [&](const auto& s) {
        if (s->id != id) return false;
        removed = s;
        return true;
    });
}

bool RunLoop::isMainThread() const {
    return state_->mainThread.load() == std::this_thread::get_id();
}

// Changes only what isMainThread answers; no work moves between threads.
void RunLoop::adoptCurrentThread() {
    state_->mainThread.store(std::this_thread::get_id());
}

// Returns whether a task, call, timer or source was taken up; turn-end observers run in every turn
// and do not count.
bool RunLoop::runTurn() {
    State& s = *state_;
    // Read once for the whole turn, so work that falls due while the turn runs waits for the next
    // one.
    const double now = Clock::current().now();
    std::deque<Task> tasks;
    std::uint64_t turnStart;
    {
        std::lock_guard lock(s.mutex);
        // Taking the whole queue leaves tasks posted from now on to the next turn, so a task that
        // posts itself again cannot keep this one going.
        tasks.swap(s.posted);
        // Entries numbered from here on were made during this turn and are passed over. If
        // turnStart is 7, a call with no delay made by a task gets 7 or more; on a clock that
        // stands still it is due at once, and without this limit a call renewing itself would loop
        // forever.
        turnStart = s.nextSeq;
    }
    bool ran = !tasks.empty();
    while (!tasks.empty()) {
        Task task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }

    // One due call or timer at a time, so that each can cancel or invalidate the ones after it.
    while (true) {
        State::Key key;
        State::Entry entry;
        {
            std::lock_guard lock(s.mutex);
            auto it = s.schedule.begin();
            while (it != s.schedule.end() && it->first.first <= now && it->first.second >= turnStart) ++it;
            // The schedule is sorted by time, so the first entry later than now ends the search.
            if (it == s.schedule.end() || it->first.first > now) break;
            key = it->first;
            entry = std::move(it->second);
            s.schedule.erase(it);
            // Cleared under the same lock as the erase, so that invalidate does not look for a key
            // that is no longer there.
            if (entry.timer) entry.timer->scheduled = false;
        }
        ran = true;
        if (entry.timer)
            s.fire(entry.timer, key.first, now);
        else
            entry.task();
    }

    std::vector<std::shared_ptr<State::Source>> sources;
    std::vector<std::shared_ptr<State::Observer>> observers;
    {
        // Copied after the tasks and timers have run: a source or observer they added takes part
        // in this turn, while one added by a source or observer waits for the next.
        std::lock_guard lock(s.mutex);
        sources = s.sources;
        observers = s.observers;
    }
    for (const auto& source : sources) {
        if (!s.isRegistered(s.sources, source)) continue;
        auto due = source->next();
        // No value means the source wants nothing now. A source runs at most once a turn, however
        // late it is.
        if (due && *due <= now) {
            ran = true;
            source->run(now);
        }
    }
    for (const auto& observer : observers)
        if (s.isRegistered(s.observers, observer)) observer->run();
    return ran;
}

// Leaves out posted tasks, which have no time; hasPostedTasks tells of those. The result may lie
// in the past when work is overdue.
std::optional<double> RunLoop::nextFireTime() const {
    std::optional<double> earliest;
    std::vector<std::shared_ptr<State::Source>> sources;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->schedule.empty()) earliest = state_->schedule.begin()->first.first;
        sources = state_->sources;
    }
    // Asked without the lock, since next is the caller's code and may use the loop.
    for (const auto& source : sources) {
        auto due = source->next();
        if (due && (!earliest || *due < *earliest)) earliest = due;
    }
    return earliest;
}

bool RunLoop::hasPostedTasks() const {
    std::lock_guard lock(state_->mutex);
    return !state_->posted.empty();
}

void RunLoop::waitForWork(std::optional<double> deadline) {
    State& s = *state_;
    std::uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        // Read before the fire time is worked out. If it is 12 here and a post makes it 13 before
        // the wait begins, ready holds at once and the post is not slept through.
        generation = s.generation;
    }
    std::optional<double> until = nextFireTime();
    if (deadline && (!until || *deadline < *until)) until = deadline;

    std::unique_lock lock(s.mutex);
    auto ready = [&] { return s.woken || !s.posted.empty() || s.generation != generation; };
    if (!until) {
        s.wake.wait(lock, ready);
    } else {
        // The distance is measured on the current clock but slept in real time. When the time has
        // already come, there is no wait at all.
        double wait = *until - Clock::current().now();
        if (wait > 0) s.wake.wait_for(lock, std::chrono::duration<double>(wait), ready);
    }
    // Uses up the wakeUp, so that it ends one wait and not the next as well.
    s.woken = false;
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(state_->mutex);
        state_->woken = true;
        state_->changedLocked();
    }
    state_->wakeWaiter();
}

void RunLoop::reset() {
    State& s = *state_;
    // Everything dropped is released after the lock: destructors of captured objects may call back in.
    std::deque<Task> posted;
    std::map<State::Key, State::Entry> schedule;
    std::vector<std::shared_ptr<State::Observer>> observers;
    std::vector<std::shared_ptr<State::Source>> sources;
    // Taken out of the timers because a caller may still hold one, which would keep its callback's
    // captures alive.
    std::vector<std::function<void(Timer&)>> callbacks;
    {
        std::lock_guard lock(s.mutex);
        posted.swap(s.posted);
        schedule.swap(s.schedule);
        observers.swap(s.observers);
        sources.swap(s.sources);
        for (auto& [key, entry] : schedule) {
            if (!entry.timer) continue;
            // Set directly, because invalidate would lock the mutex already held here.
            entry.timer->valid = false;
            entry.timer->scheduled = false;
            callbacks.push_back(std::move(entry.timer->fire));
        }
        s.woken = false;
        // Stops a timer that is firing right now from scheduling itself again. nextSeq and nextId
        // go on counting, so numbers handed out before the reset cannot cancel or remove later
        // work.
        ++s.epoch;
        s.changedLocked();
    }
    s.wakeWaiter();
}

}  // namespace kit
