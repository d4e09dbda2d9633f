/*
 * Checks how format() fills a template from its arguments by comparing whole result strings. The
 * first test uses request addresses and sizes, the second covers number and rounding rules, and
 * the third feeds missing, surplus or mismatched arguments. The tables build their results before
 * the comparing loop starts, so a case that threw would end its test without checking the others.
 */
#include "kit/base/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kit {
namespace {

TEST(Format, RequestAddressesReadNaturally) {
    std::string cateId = "12", time = "1400000000";
    std::string_view tail = "v=2.3.0&r=0005-0005";
    EXPECT_EQ(format("cate_id=%@&p=%i&t=%@&%@", cateId, 3, time, tail),
              "cate_id=12&p=3&t=1400000000&v=2.3.0&r=0005-0005");
    // A string literal, Value objects and a string view can share one call, and %@ prints Value(7)
    // as plain 7.
    EXPECT_EQ(format("%@&detid=%@&detid1=%@&%@", "9", Value("8"), Value(7), tail),
              "9&detid=8&detid1=7&v=2.3.0&r=0005-0005");
    EXPECT_EQ(format("&width=%i&height=%i", 640, 1136), "&width=640&height=1136");
    EXPECT_EQ(format("%i*%i", 640, 1136), "640*1136");
    EXPECT_EQ(format("no directives"), "no directives");
}

TEST(Format, NumbersAsThePlatformPrintsThem) {
    struct Case {
        std::string got, expected;
    };
    // Halves show the rounding: 2.5 is an exact tie and goes to the even 2, while 2.675f is stored
    // just below 2.675 and gives 2.67. With %u, -1 wraps modulo 2^32 to 4294967295. %@ drops
    // needless decimals, so 3.0 prints as 3.
    const Case cases[] = {
        {format("%i", -42), "-42"},
        {format("%d", INT32_MIN), "-2147483648"},
        {format("%ld bytes", 1234567890123L), "1234567890123 bytes"},
        {format("%d bytes", 999), "999 bytes"},
        {format("%u bytes", 4096u), "4096 bytes"},
        {format("%u", -1), "4294967295"},
        {format("%lu", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {format("%f", 0.0), "0.000000"},
        {format("%f", -255.0f), "-255.000000"},
        {format("%f", 123.456), "123.456000"},
        {format("%.2f KB", 1.005), "1.00 KB"},  // 1.005 is 1.00499999... in binary, as printf rounds it
        {format("%.2f MB", 2.675f), "2.67 MB"},
        {format("%.2f", 999.999), "1000.00"},
        {format("%.0f", 2.5), "2"},
        {format("%.3f", -0.0005), "-0.001"},
        {format("%f", 1e20), "100000000000000000000.000000"},
        {format("%f", std::numeric_limits<double>::infinity()), "inf"},
        {format("%i of %i", 1, 20), "1 of 20"},
        {format("更新了%i张壁纸", 27), "更新了27张壁纸"},
        {format("%@", 42), "42"},
        {format("%@", 2.5), "2.5"},
        {format("%@", 3.0), "3"},
        {format("%@", 0.1f), "0.1"},
        {format("%@", true), "1"},
        {format("100%%"), "100%"},
        {format("%%%i%%", 5), "%5%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, WrongOrMissingArgumentsNeverBreakIt) {
    struct Case {
        std::string got, expected;
    };
    const Value array = Value::array({1, 2});
    const Value null;
    const char* nothing = nullptr;
    // The directive decides the form, not the argument's kind: %i cuts 3.9 to 3 and turns 1e300
    // into the largest 64-bit signed integer, not the largest 32-bit one. In the last row the
    // capped precision gives 100 decimals, the 5 and 99 zeros.
    const Case cases[] = {
        // Missing arguments print nothing; later directives still take theirs in order.
        {format("a=%@&b=%i&c=%f"), "a=&b=&c="},
        {format("%@-%@", "x"), "x-"},
        {format("%@", nothing), ""},
        // Extra arguments are ignored.
        {format("%@", "x", "y", 3), "x"},
        // Arguments of another kind are converted leniently.
        {format("%i", "12abc"), "12"},
        {format("%i", Value("-7")), "-7"},
        {format("%i", 3.9), "3"},
        {format("%i", std::nan("")), "0"},
        {format("%i", 1e300), "9223372036854775807"},
        {format("%f", "2.5x"), "2.500000"},
        {format("%.1f", Value(true)), "1.0"},
        {format("%@", array), ""},
        {format("%@", null), ""},
        {format("%@", Value(12)), "12"},
        // Directives this program does not use are kept as written.
        {format("%s|%x|%", "a"), "%s|%x|%"},
        {format("%.", 1), "%."},
        {format("%.9999999999f", 0.5), "0.5" + std::string(99, '0')},  // precision capped at 100
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace kit
