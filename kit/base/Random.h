#pragma once

#include <cstdint>

namespace kit {

// The program's one source of random numbers; thread-safe.
class Random {
  public:
    // A uniformly distributed unsigned 32-bit number.
    static std::uint32_t next();
    // A number from low to high, both included (low <= high); next() modulo the range's width.
    static int between(int low, int high);
    // Restarts the source at a fixed point, so that tests see the same sequence on every run.
    static void seed(std::uint32_t value);
};

}  // namespace kit
