/*
 * Draws from one Mersenne Twister shared by all threads, seeded from the system on first use; a
 * mutex guards each draw and reseed.
 */
#include "kit/base/Random.h"

#include <mutex>
#include <random>

namespace kit {
namespace {

std::mutex randomMutex;

std::mt19937& engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

std::uint32_t Random::next() {
    std::lock_guard lock(randomMutex);
    return static_cast<std::uint32_t>(engine()());
}

int Random::between(int low, int high) {
    // Computed in 64 bits because the full int range is 2^32 wide.
    const auto width = std::uint64_t(std::int64_t(high) - low + 1);
    return int(low + std::int64_t(next() % width));
}

void Random::seed(std::uint32_t value) {
    std::lock_guard lock(randomMutex);
    engine().seed(value);
}

}  // namespace kit
