/*
 * Checks the simulated device's defaults, the link between its screen size and machine name, and
 * the sharing of the current profile between threads. It also checks that the random source
 * repeats for a seed and spreads evenly.
 */
#include "kit/base/DeviceProfile.h"
#include "kit/base/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kit {
namespace {

TEST(DeviceProfile, DefaultsToAFourInchPhoneOnSeven) {
    DeviceProfile p;
    EXPECT_EQ(p.systemVersion(), "7.0");
    EXPECT_EQ(p.machine(), "iPhone5,2");
    EXPECT_TRUE(p.is4Inch());
    EXPECT_EQ(p.screenBounds(), Rect(0, 0, 320, 568));
    EXPECT_EQ(p.scale(), 2);
}

TEST(DeviceProfile, ScreenChoosesTheMachine) {
    DeviceProfile p;
    p.setIs4Inch(false);
    EXPECT_EQ(p.screenBounds(), Rect(0, 0, 320, 480));
    EXPECT_EQ(p.machine(), "iPhone4,1");
    p.setIs4Inch(true);
    EXPECT_EQ(p.machine(), "iPhone5,2");
}

TEST(DeviceProfile, CurrentIsSharedSafelyBetweenThreads) {
    DeviceProfile saved = DeviceProfile::current();
    // Version and screen differ together in a and b, so a read that mixes the two shows up as a
    // mismatch.
    DeviceProfile a, b;
    a.setSystemVersion("6.1");
    a.setIs4Inch(false);
    b.setSystemVersion("7.1");
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Only thread 0 writes; all four read.
                if (t == 0) DeviceProfile::set(i % 2 ? a : b);
                DeviceProfile p = DeviceProfile::current();
                // The second half accepts any version but 6.1, because reads before the first
                // write see the profile that was current at the start.
                bool consistent = (p.systemVersion() == "6.1" && !p.is4Inch()) ||
                                  (p.systemVersion() != "6.1" && p.is4Inch());
                if (!consistent) ++torn;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(torn, 0);
    DeviceProfile::set(saved);
}

TEST(Random, SeedGivesARepeatableSequence) {
    Random::seed(42);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random::next());
    Random::seed(42);
    for (std::uint32_t n : first) EXPECT_EQ(Random::next(), n);
    Random::seed(43);
    EXPECT_NE(Random::next(), first[0]);
}

TEST(Random, CoversTheSmallRangesTheProgramDrawsFrom) {
    Random::seed(7);
    int seen[9] = {};
    // 9000 draws over 9 values give about 1000 each, and the bounds allow 200 either way. The
    // fixed seed makes the counts the same on each run.
    for (int i = 0; i < 9000; ++i) ++seen[Random::next() % 9];
    for (int count : seen) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
}

}  // namespace
}  // namespace kit
