/*
 * Checks how a Value is read loosely as an int, double, bool or text, how members are looked up,
 * and how JSON is parsed and printed. The conversions fall back to zero, false or empty text for
 * what they cannot read, while text() and the JSON functions answer with an empty optional.
 */
#include "kit/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace kit {
namespace {

TEST(Value, LenientConversionsOfText) {
    struct Case {
        const char* text;
        int i;
        double d;
        bool b;
    };
    // Each conversion reads the text by its own rules. For " -3.5e2x" the int stops at the point
    // and is -3, while the double takes the exponent and is -350. The bool is no test of the
    // number: ".5" is false although it reads as 0.5, and "YES" is true although it reads as 0.
    const Case cases[] = {
        {"12abc", 12, 12, true},
        {"", 0, 0, false},
        {"abc", 0, 0, false},
        {" -3.5e2x", -3, -350, true},
        {"0x10", 0, 0, false},
        {"99999999999", INT_MAX, 99999999999.0, true},
        {"-99999999999", INT_MIN, -99999999999.0, true},
        {"  7", 7, 7, true},
        {"inf", 0, 0, false},
        {"nan", 0, 0, false},
        {"YES", 0, 0, true},
        {"true", 0, 0, true},
        {"007", 7, 7, true},
        {".5", 0, 0.5, false},
        // Out of range: overflow reads as infinity, underflow as zero.
        {"1e999", 1, HUGE_VAL, true},
        {"-1e999", -1, -HUGE_VAL, true},
        {"1e-999", 1, 0, true},
        {"-2.5e-400x", -2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = c.text;
        EXPECT_EQ(intValue(v), c.i);
        EXPECT_DOUBLE_EQ(doubleValue(v), c.d);
        EXPECT_EQ(boolValue(v), c.b);
    }
}

TEST(Value, LenientConversionsOfOtherValues) {
    struct Case {
        Value value;
        int i;
        double d;
        bool b;
        const char* s;
    };
    // Numbers outside the range of int stop at its limits, so 5000000000 reads as INT_MAX. For a
    // number the bool depends on the whole value: 0.25 is true although its int is 0. An array
    // gives zero even when it holds a number.
    const Case cases[] = {
        {Value(42), 42, 42, true, "42"},
        {Value(-7), -7, -7, true, "-7"},
        {Value(0), 0, 0, false, "0"},
        {Value(3.9), 3, 3.9, true, "3.9"},
        {Value(-2.7), -2, -2.7, true, "-2.7"},
        {Value(0.25), 0, 0.25, true, "0.25"},
        {Value(1e20), INT_MAX, 1e20, true, "1e+20"},
        {Value(-1e20), INT_MIN, -1e20, true, "-1e+20"},
        {Value(std::int64_t(5000000000)), INT_MAX, 5e9, true, "5000000000"},
        {Value(std::uint64_t(18446744073709551615u)), INT_MAX, 18446744073709551615.0, true,
         "18446744073709551615"},
        {Value(true), 1, 1, true, "1"},
        {Value(false), 0, 0, false, "0"},
        {Value(), 0, 0, false, ""},
        {Value::array({7}), 0, 0, false, ""},
        {Value::array(), 0, 0, false, ""},
        {Value::object({{"a", 1}}), 0, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(intValue(c.value), c.i);
        EXPECT_DOUBLE_EQ(doubleValue(c.value), c.d);
        EXPECT_EQ(boolValue(c.value), c.b);
        EXPECT_EQ(stringValue(c.value), c.s);
    }
}

TEST(Value, TextTakesStringsAndNumbersOnly) {
    Value v = {{"s", "x"},
               {"i", 42},
               {"f", 2.5},
               {"big", 1e20},
               {"a", Value::array({1})},
               {"n", nullptr},
               {"o", Value::object()},
               {"b", true}};
    EXPECT_EQ(text(v, "s"), "x");
    EXPECT_EQ(text(v, "i"), "42");
    EXPECT_EQ(text(v, "f"), "2.5");
    EXPECT_EQ(text(v, "big"), "1e+20");
    EXPECT_EQ(text(v, "a"), std::nullopt);
    EXPECT_EQ(text(v, "n"), std::nullopt);
    EXPECT_EQ(text(v, "o"), std::nullopt);
    // Stricter than stringValue(), which gives "1" for true.
    EXPECT_EQ(text(v, "b"), std::nullopt);
    EXPECT_EQ(text(v, "missing"), std::nullopt);
    EXPECT_EQ(text(Value::array({1}), "s"), std::nullopt);
    EXPECT_EQ(intValue(get(v, "a")), 0);
    EXPECT_EQ(stringValue(get(v, "i")), "42");
    // Looking into a missing member gives null again, so lookups can be chained without checks
    // between.
    EXPECT_TRUE(get(get(v, "missing"), 3).is_null());
}

TEST(Value, JsonReadingAndWriting) {
    EXPECT_EQ(parseJson(R"({"a":[1,"2"]})"), (Value{{"a", {1, "2"}}}));
    EXPECT_FALSE(parseJson("{\"a\":").has_value());
    EXPECT_FALSE(parseJson("").has_value());
    EXPECT_FALSE(parseJson("\"\xff\"").has_value());
    // Both this text and the next are balanced; only the depth decides, with the limit somewhere
    // between 100 and 100,000.
    EXPECT_FALSE(parseJson(std::string(100000, '[') + std::string(100000, ']')).has_value());
    EXPECT_TRUE(parseJson(std::string(100, '[') + std::string(100, ']')).has_value());
    // A NUL byte ends nothing: the bytes after it make the answer no JSON document.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL in the string; a plain literal would end there
    // and leave a valid "true".
    for (const std::string& bytes : {"true\0garbage"s, "{\"a\":1}\0{\"a\":2}"s, "1\0"s, "\0"s})
        EXPECT_FALSE(parseJson(bytes).has_value()) << testing::PrintToString(bytes);
    EXPECT_EQ(parseJson(R"(["\u0000"])"), Value::array({std::string(1, '\0')}));

    EXPECT_EQ(prettyJson(Value{{"k", "壁纸"}}), "{\n  \"k\": \"壁纸\"\n}");
    // Bytes that are not UTF-8 and binary values have no JSON form, so nothing is returned.
    EXPECT_FALSE(prettyJson(Value{{"k", std::string("\xff")}}).has_value());
    EXPECT_FALSE(prettyJson(Value::binary({1, 2})).has_value());
}

}  // namespace
}  // namespace kit
