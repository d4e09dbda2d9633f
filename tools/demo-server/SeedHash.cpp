/*
 * Mixes numbers into repeatable hashes with no stored state.
 */
#include "SeedHash.h"

namespace talvex::demo {

namespace {

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t seedHash(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    // Mixing between the inputs makes their order count.
    return splitMix(splitMix(splitMix(seed) ^ a) ^ b);
}

int hashedBetween(std::uint64_t hash, int low, int high) {
    // Needs high >= low; for 3 to 5, hash 10 gives 4.
    return low + static_cast<int>(hash % static_cast<std::uint64_t>(high - low + 1));
}

}  // namespace talvex::demo
