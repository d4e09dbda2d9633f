/*
 * Tests the allocator behind Pixels, partly by what it returns and partly by what Linux reports
 * under /proc, since leaked mappings and large-page advice do not show in the pointer. The first
 * test calls allocate and release directly; the others go through Pixels, as a user of the buffers
 * would. The /proc readers give -1 for a figure they cannot find.
 */
#include "kit/graphics/PixelAllocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace kit {
namespace {

// The process's mapped memory in KiB, as the system counts it.
long mappedKiB() {
    // "VmSize:" has seven characters; stol skips the blanks after it and stops at the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stol(line.substr(7));
    return -1;
}

// What the system says of the mapping that holds address under name ("THPeligible"); -1 when it
// says nothing.
long mappingField(const void* address, const std::string& name) {
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        // A mapping starts with a "from-to" line, and its fields follow. Field names such as
        // "AnonHugePages" may begin with a hex digit but have no dash after it, so fewer than two
        // numbers are read. The end address lies outside the mapping.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            auto at = reinterpret_cast<std::uintptr_t>(address);
            inside = from <= at && at < to;
        } else if (inside && line.starts_with(name + ":")) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

TEST(PixelMemory, BuffersOfEverySizeAreWholeAndLargeOnesStartOnALargePage) {
    constexpr std::size_t kLarge = PixelMemory::kLargePage;
    for (std::size_t bytes :
         {std::size_t(4), kLarge - 4, kLarge, kLarge + 1, std::size_t(640 * 1136 * 4), 2 * kLarge + 4095}) {
        SCOPED_TRACE(bytes);
        auto* data = static_cast<unsigned char*>(PixelMemory::allocate(bytes));
        // Touching every byte makes a mapping that is too short fail here.
        std::memset(data, 0xA5, bytes);
        EXPECT_EQ(data[0], 0xA5);
        EXPECT_EQ(data[bytes - 1], 0xA5);
        if (bytes >= kLarge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % kLarge, 0u);
        }
        // Release gets the same byte count as allocate.
        PixelMemory::release(data, bytes);
    }
}

TEST(PixelMemory, LargeBuffersGiveBackAllTheyMapped) {
    const std::size_t bytes = 640 * 1136 * 4;
    const long before = mappedKiB();
    for (int i = 0; i < 64; ++i) {
        // The buffer dies at the end of each round, so only memory that was not returned adds to
        // the total.
        Pixels pixels(bytes / 4, 0xFF000000u);
        EXPECT_EQ(pixels.back(), 0xFF000000u);
    }
    // Sixty-four buffers kept a page each would be 256 KiB; one kept whole, 2.8 MiB.
    EXPECT_LT(mappedKiB() - before, 256);
}

TEST(PixelMemory, LargeBuffersAskForLargePagesWhereTheSystemGivesThem) {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream enabled;
    enabled << setting.rdbuf();
    // The kernel puts brackets around the setting in force, so a plain "never" among the choices
    // does not count.
    if (!setting || enabled.str().find("[never]") != std::string::npos)
        GTEST_SKIP() << "this system gives no large pages";
    Pixels pixels(640 * 1136, 0u);
    long eligible = mappingField(pixels.data(), "THPeligible");
    if (eligible < 0) GTEST_SKIP() << "the system does not say";
    EXPECT_EQ(eligible, 1);
}

}  // namespace
}  // namespace kit
