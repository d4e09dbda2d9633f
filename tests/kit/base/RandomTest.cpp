/*
 * Checks that Random::between() maps the next raw number into an inclusive range, by replaying the
 * same seed.
 */
#include "kit/base/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace kit {
namespace {

TEST(Random, BetweenStaysInItsRangeAndFollowsTheSource) {
    struct Case {
        int low, high;
    };
    const Case cases[] = {{0, 8}, {14, 41}, {-5, 5}, {7, 7}, {INT_MIN, INT_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        Random::seed(42);
        const std::uint32_t raw = Random::next();
        Random::seed(42);
        const int first = Random::between(c.low, c.high);
        // The width is worked out in 64 bits because INT_MIN..INT_MAX spans 2^32 values, too many
        // for an int. For {7, 7} it is 1, so the remainder is 0 and the answer 7.
        EXPECT_EQ(std::int64_t(first),
                  c.low + std::int64_t(raw % std::uint64_t(std::int64_t(c.high) - c.low + 1)));
        for (int i = 0; i < 200; ++i) {
            const int value = Random::between(c.low, c.high);
            EXPECT_GE(value, c.low);
            EXPECT_LE(value, c.high);
        }
    }
}

}  // namespace
}  // namespace kit
