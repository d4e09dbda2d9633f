/*
 * Delivers named notifications on the posting thread from one list of observations guarded by a
 * mutex. Registering appends to the list, so observers are called in the order they were added. A
 * post copies the matching entries under the lock and calls them after it is released. Removal
 * therefore also sets a flag on the entry, which a post already walking its copy checks before
 * each call.
 */
#include "kit/runtime/NotificationCenter.h"

#include "kit/runtime/ProcessState.h"

#include <atomic>
#include <utility>

namespace kit {
namespace {

// True only for a pointer that never had an owner. expired() would not do: it also holds for an
// observer that has died, whose entry must be dropped rather than kept until its token is removed.
bool isEmpty(const std::weak_ptr<void>& p) {
    const std::weak_ptr<void> none;
    return !p.owner_before(none) && !none.owner_before(p);
}

// Compares owners, not addresses, so it still matches once the object has expired, as when its own
// destructor removes it.
bool sameOwner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

struct NotificationCenter::Observation {
    Token token;
    std::weak_ptr<void> observer;
    bool hasObserver;
    Callback callback;
    std::string name;
    std::weak_ptr<void> sender;
    bool hasSender;
    // Atomic because post reads it without the lock.
    std::atomic<bool> removed{false};
};

// Never destroyed: notifications may be posted while the process ends.
NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    // Runs once, on the first call. The reset empties the centre but keeps the object, so
    // references to it stay valid.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] { center->reset(); });
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::weak_ptr<void> observer, Callback callback,
                                                          std::string name, std::weak_ptr<void> sender) {
    auto o = std::make_shared<Observation>();
    // Must be read before the move below empties observer.
    o->hasObserver = !isEmpty(observer);
    o->observer = std::move(observer);
    o->callback = std::move(callback);
    o->name = std::move(name);
    o->hasSender = !isEmpty(sender);
    o->sender = std::move(sender);
    std::lock_guard lock(mutex_);
    o->token = nextToken_++;
    observations_.push_back(std::move(o));
    return observations_.back()->token;
}

void NotificationCenter::removeObserver(Token token) {
    // Declared before the lock so that it is destroyed after it: releasing a callback may run
    // destructors that call back into the centre, and the mutex is not recursive.
    std::vector<std::shared_ptr<Observation>> removed;
    std::lock_guard lock(mutex_);
    std::erase_if(observations_, [&](const auto& o) {
        if (o->token != token) return false;
        o->removed = true;
        removed.push_back(o);
        return true;
    });
}

void NotificationCenter::removeObserver(const std::weak_ptr<void>& observer) {
    std::vector<std::shared_ptr<Observation>> removed;
    std::lock_guard lock(mutex_);
    std::erase_if(observations_, [&](const auto& o) {
        // Without the hasObserver test, an empty argument would match every observation that lives
        // by its token alone.
        if (!o->hasObserver || !sameOwner(o->observer, observer)) return false;
        o->removed = true;
        removed.push_back(o);
        return true;
    });
}

void NotificationCenter::removeObserver(const std::weak_ptr<void>& observer, std::string_view name) {
    std::vector<std::shared_ptr<Observation>> removed;
    std::lock_guard lock(mutex_);
    std::erase_if(observations_, [&](const auto& o) {
        if (!o->hasObserver || o->name != name || !sameOwner(o->observer, observer)) return false;
        o->removed = true;
        removed.push_back(o);
        return true;
    });
}

void NotificationCenter::post(std::string name, std::shared_ptr<void> object, Value userInfo,
                              std::map<std::string, std::any, std::less<>> extras) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo), std::move(extras)});
}

void NotificationCenter::post(const Notification& notification) {
    // Matching observations are taken first and called without the lock, so callbacks may observe,
    // remove or post themselves. Observers that have gone are dropped on the way.
    std::vector<std::shared_ptr<Observation>> matching;
    std::vector<std::shared_ptr<Observation>> gone;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observations_, [&](const auto& o) {
            if (o->hasObserver && o->observer.expired()) {
                o->removed = true;
                gone.push_back(o);
                return true;
            }
            return false;
        });
        // A null object gives an empty pointer, which matches no observation that asked for a
        // sender.
        const std::weak_ptr<void> object = notification.object;
        for (const auto& o : observations_)
            if (o->name == notification.name && (!o->hasSender || sameOwner(o->sender, object)))
                matching.push_back(o);
    }
    for (const auto& o : matching) {
        // An earlier callback may have removed this one: if A and B match and A removes B, B is
        // not called.
        if (o->removed) continue;
        std::shared_ptr<void> observer = o->observer.lock();
        if (o->hasObserver && !observer) continue;
        o->callback(notification);
    }
}

void NotificationCenter::reset() {
    std::vector<std::shared_ptr<Observation>> removed;
    std::lock_guard lock(mutex_);
    // nextToken_ is left as it is, so a token from before the reset cannot remove a later
    // observation.
    for (const auto& o : observations_) o->removed = true;
    removed.swap(observations_);
}

}  // namespace kit
