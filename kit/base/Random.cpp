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

void Random::seed(std::uint32_t value) {
    std::lock_guard lock(randomMutex);
    engine().seed(value);
}

}  // namespace kit
