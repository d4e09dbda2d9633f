/*
 * Keeps a process-wide list of reset functions and runs them in the order they were registered.
 */
#include "kit/runtime/ProcessState.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kit {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::function<void()>> forgets;
};

// Never destroyed: files register from their static initialisers, in any order.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

bool ProcessState::registerReset(std::function<void()> forget) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.forgets.push_back(std::move(forget));
    return true;
}

void ProcessState::reset() {
    std::vector<std::function<void()>> forgets;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Run from a copy without the lock, so a forget may itself register another; that one
        // first runs at the next reset.
        forgets = r.forgets;
    }
    for (const auto& forget : forgets) forget();
}

}  // namespace kit
