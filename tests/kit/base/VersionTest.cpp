/*
 * Checks that compareVersions() compares the dotted parts as numbers, so 1.2.10 is newer than
 * 1.2.9, with missing or empty parts counting as 0.
 */
#include "kit/base/Version.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

TEST(Version, ComparesPartByPartAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // -1: a older, 0: equal, 1: a newer
    };
    const Case cases[] = {
        {"2.3.1", "2.3.0", 1},   {"2.3", "2.3.0", 0}, {"1.3", "1.2.10", 1}, {"2.10", "2.9", 1},
        {"1.2.9", "1.2.10", -1}, {"3", "2.99.99", 1}, {"", "0.0", 0},       {"", "0.1", -1},
        {"1..2", "1.0.2", 0},    {"1.2b", "1.2", 0},  {"x", "0", 0},        {"10.0.0.1", "10", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int order = compareVersions(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1; swapping the
        // arguments must flip it.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        int reverse = compareVersions(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
    }
}

}  // namespace
}  // namespace kit
