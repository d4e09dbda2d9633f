#include "kit/base/Gb18030.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kit {
namespace {

struct EscapeCase {
    const char* text;
    std::optional<std::string> address;
    std::optional<std::string> component;
};

TEST(Gb18030, EscapingBothModes) {
    const EscapeCase cases[] = {
        {"蓝 天", "%C0%B6%20%CC%EC", "%C0%B6%20%CC%EC"},
        {"壁纸", "%B1%DA%D6%BD", "%B1%DA%D6%BD"},
        {"", "", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
        // Reserved characters stay in a whole address and are escaped in a component.
        {"http://h:80/a/b?w=1&x=2#f", "http://h:80/a/b?w=1&x=2#f",
         "http%3A%2F%2Fh%3A80%2Fa%2Fb%3Fw%3D1%26x%3D2%23f"},
        {"!*'();:@&=+$,/?#", "!*'();:@&=+$,/?#", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23"},
        // Characters that may not stand in a URL are escaped in both modes.
        {" \"%<>[\\]^`{|}", "%20%22%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D",
         "%20%22%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {"\t\n\x7f", "%09%0A%7F", "%09%0A%7F"},
        {"%B1%DA", "%25B1%25DA", "%25B1%25DA"},
        // Non-ASCII text beside ASCII: every GB 18030 byte escaped, upper-case hex, 2- and 4-byte forms.
        {"a好b", "a%BA%C3b", "a%BA%C3b"},
        {"€é\u3000", "%A2%E3%A8%A6%A1%A1", "%A2%E3%A8%A6%A1%A1"},
        {"\u0080", "%81%30%81%30", "%81%30%81%30"},
        {"\uFFFF", "%84%31%A4%39", "%84%31%A4%39"},
        // Characters beyond the Basic Multilingual Plane fail as a whole.
        {"好😀", std::nullopt, std::nullopt},
        {"\U00020000", std::nullopt, std::nullopt},
        // Invalid UTF-8: stray continuation, truncated sequence, overlong form, surrogate, past U+10FFFF.
        {"a\x80", std::nullopt, std::nullopt},
        {"\xe5\xa5", std::nullopt, std::nullopt},
        {"\xc0\xaf", std::nullopt, std::nullopt},
        {"\xed\xa0\x80", std::nullopt, std::nullopt},
        {"\xf4\x90\x80\x80", std::nullopt, std::nullopt},
        {"\xff", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Gb18030::escapeAddress(c.text), c.address);
        EXPECT_EQ(Gb18030::escapeComponent(c.text), c.component);
    }
}

TEST(Gb18030, Unescaping) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"%B1%DA%D6%BD", "壁纸"},
        {"%b1%da%d6%bd", "壁纸"},
        {"%C0%B6%20%CC%EC", "蓝 天"},
        {"plain text", "plain text"},
        {"", ""},
        {"a%2Fb+c", "a/b+c"},
        // Text that is already UTF-8 stays; only the escapes are read as GB 18030.
        {"壁纸%20%BA%C3", "壁纸 好"},
        {"%81%30%81%30", "\u0080"},
        {"%25B1", "%B1"},
        // Malformed escapes.
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"abc%", std::nullopt},
        {"%G1", std::nullopt},
        {"%1G", std::nullopt},
        {"% 1", std::nullopt},
        // Bytes that are not GB 18030: a lone lead byte, a run cut in the middle of a character,
        // bytes that never start a character.
        {"%B1", std::nullopt},
        {"%B1%DA%D6", std::nullopt},
        {"%B1x%DA", std::nullopt},
        {"%81%30%81", std::nullopt},
        {"%80", std::nullopt},
        {"%FF", std::nullopt},
        // Input that is not UTF-8.
        {"\xff%20", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Gb18030::unescape(text), expected);
    }
}

TEST(Gb18030, RoundTripsEveryModeOfText) {
    for (const char* text : {"壁纸 & 天空 = 蓝?", "风景/动漫", "a b%c", "日本語テキスト", "ÀÉÎõü"}) {
        SCOPED_TRACE(text);
        auto address = Gb18030::escapeAddress(text);
        auto component = Gb18030::escapeComponent(text);
        ASSERT_TRUE(address && component);
        EXPECT_EQ(Gb18030::unescape(*address), text);
        EXPECT_EQ(Gb18030::unescape(*component), text);
    }
}

TEST(Gb18030, ThreadsConvertIndependently) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (Gb18030::escapeComponent("蓝 天") != "%C0%B6%20%CC%EC") ++failures[t];
                if (Gb18030::unescape("%B1%DA%D6") != std::nullopt) ++failures[t];
                if (Gb18030::unescape("%B1%DA%D6%BD") != "壁纸") ++failures[t];
            }
        });
    for (auto& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace kit
