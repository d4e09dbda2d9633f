#include "kit/base/Value.h"

#include <gtest/gtest.h>

#include <climits>

namespace kit {
namespace {

TEST(Value, LenientConversionsOfText) {
    struct Case {
        const char* text;
        int i;
        double d;
        bool b;
    };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = c.text;
        EXPECT_EQ(intValue(v), c.i);
        EXPECT_DOUBLE_EQ(doubleValue(v), c.d);
        EXPECT_EQ(boolValue(v), c.b);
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
    EXPECT_EQ(text(v, "b"), std::nullopt);
    EXPECT_EQ(text(v, "missing"), std::nullopt);
    EXPECT_EQ(text(Value::array({1}), "s"), std::nullopt);
    EXPECT_EQ(intValue(get(v, "a")), 0);
    EXPECT_EQ(stringValue(get(v, "i")), "42");
    EXPECT_TRUE(get(get(v, "missing"), 3).is_null());
}

TEST(Value, JsonReadingAndWriting) {
    EXPECT_EQ(parseJson(R"({"a":[1,"2"]})"), (Value{{"a", {1, "2"}}}));
    EXPECT_FALSE(parseJson("{\"a\":").has_value());
    EXPECT_FALSE(parseJson("").has_value());
    EXPECT_FALSE(parseJson("\"\xff\"").has_value());
    EXPECT_FALSE(parseJson(std::string(100000, '[') + std::string(100000, ']')).has_value());
    EXPECT_TRUE(parseJson(std::string(100, '[') + std::string(100, ']')).has_value());

    EXPECT_EQ(prettyJson(Value{{"k", "壁纸"}}), "{\n  \"k\": \"壁纸\"\n}");
    EXPECT_FALSE(prettyJson(Value{{"k", std::string("\xff")}}).has_value());
    EXPECT_FALSE(prettyJson(Value::binary({1, 2})).has_value());
}

}  // namespace
}  // namespace kit
