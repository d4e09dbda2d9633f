#include "kit/base/Text.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Text, Utf16LengthCountsCodeUnits) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"壁纸", 2},
        {"é", 1},
        {"😀", 2},  // beyond the Basic Multilingual Plane: a surrogate pair
        {"a😀b好", 5},
        {std::string(140, 'x'), 140},
        {"\xff\xfe", 2},  // bytes that are not UTF-8 count one each
        {"\xe5\xa5", 2},  // a truncated character: each byte alone
        {std::string("a\0b", 3), 3},
    };
    for (const auto& [text, units] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(utf16Length(text), units);
    }
}

TEST(Text, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"  壁纸  ", "壁纸"},
        {"\t\n\r\v\f壁纸\n", "壁纸"},
        {"\u3000蓝天\u3000", "蓝天"},  // ideographic space
        {"\u00A0a b\u00A0", "a b"},    // no-break space; inner space stays
        {"\u2028\u2029\u0085x\u2003\u202F\u205F\u1680", "x"},
        {"   ", ""},
        {"\u3000\n\u00A0", ""},
        {"", ""},
        {"a \u3000 b", "a \u3000 b"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white space
        {"\xff x \xff", "\xff x \xff"},      // invalid bytes count as content and are kept
        {" \xe5\xa5", "\xe5\xa5"},
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trimWhitespaceAndNewlines(text), trimmed);
    }
}

TEST(Text, DecodesOnlyWellFormedUtf8) {
    const std::pair<std::string, std::optional<char32_t>> cases[] = {
        {"A", U'A'},
        {"é", U'é'},
        {"好", U'好'},
        {"😀", U'😀'},
        {"\xc0\x80", {}},
        {"\xe0\x80\xaf", {}},
        {"\xed\xbf\xbf", {}},
        {"\xf4\x90\x80\x80", {}},
        {"\xf8\x88\x80\x80", {}},
        {"\x80", {}},
        {"\xc3", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::size_t pos = 0;
        EXPECT_EQ(decodeUtf8(text, pos), expected);
        EXPECT_EQ(pos, expected ? text.size() : 0u);
    }
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST(Text, LowerHexGivesTwoDigitsEveryByte) {
    EXPECT_EQ(lowerHex(std::string("\x00\x0f\xab\xff", 4)), "000fabff");
    EXPECT_EQ(lowerHex(""), "");
}

TEST(Text, AsciiLowercaseLeavesOtherBytesAlone) {
    EXPECT_EQ(asciiLowercase("HTTP://Host-1.Example"), "http://host-1.example");
    EXPECT_EQ(asciiLowercase("壁纸ÄZ"), "壁纸Äz");
}

}  // namespace
}  // namespace kit
