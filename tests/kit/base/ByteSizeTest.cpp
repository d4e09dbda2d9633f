/*
 * Checks byteSizeText against a table with values on both sides of each change of unit.
 */
#include "kit/base/ByteSize.h"

#include <gtest/gtest.h>

#include <utility>

namespace kit {
namespace {

TEST(ByteSize, SizesReadInDecimalUnits) {
    // A limit still belongs to the smaller unit: 1000 stays in bytes and 1001 is in KB. MB is the
    // largest unit here.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 bytes"},       {999, "999 bytes"},     {1000, "1000 bytes"},       {1001, "1.00 KB"},
        {1500, "1.50 KB"},    {999999, "1000.00 KB"}, {1000000, "1000.00 KB"},    {1000001, "1.00 MB"},
        {1234567, "1.23 MB"}, {2500000, "2.50 MB"},   {3000000000, "3000.00 MB"}, {5000000000, "5000.00 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(byteSizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace kit
