#pragma once

#include <cstdint>

namespace talvex::demo {

// A stable pseudo-random number for (seed, a, b): every run with one seed serves the same content
// and draws the same pictures, whatever the order in which they are asked for.
std::uint64_t seedHash(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0);

// A number from low to high inclusive taken from a hash.
int hashedBetween(std::uint64_t hash, int low, int high);

}  // namespace talvex::demo
