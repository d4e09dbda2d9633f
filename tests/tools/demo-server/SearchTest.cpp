// The search server: the word arrives percent-escaped in GB 18030 and is matched against picture tags.
#include "DemoServerTest.h"

#include <gmock/gmock.h>

namespace talvex::demo::testing {
namespace {

const std::string kTail = "v=2.3.0&dv=7.0.4&dn=iPhone5_2&width=640&height=1136&dr=640*1136&h=ab&r=0005-0005";

using SearchTest = DemoServerTest;

TEST_F(SearchTest, WordsEscapedInGb18030FindTheirPictures) {
    struct Case {
        std::string word;  // as it stands in the address
        bool finds;
    };
    const Case cases[] = {
        {escaped("樱花"), true},
        {"%D3%A3%BB%A8", true},                   // 樱花 in GB 18030 bytes
        {"%20" + escaped("猫咪") + "%20", true},  // blanks around the word do not count
        {"Zebra", false},
        {escaped("不存在的词"), false},
        {"", false},
        {"%D3%A3%BB", false},  // half a character: not GB 18030
        {"%ZZ", false},
    };
    for (const auto& c : cases) {
        const kit::Value answer = getJson("/iosquery?word=" + c.word + "&" + kTail);
        EXPECT_EQ(kit::text(kit::get(answer, "root_site"), "root_site"), server_->address()) << c.word;
        const kit::Value& items = kit::get(answer, "wallpaper");
        ASSERT_TRUE(items.is_array()) << c.word;
        EXPECT_EQ(!items.empty(), c.finds) << c.word;
        for (const auto& item : items) {
            const auto id = kit::text(item, "aa").value_or("");
            EXPECT_EQ(kit::text(item, "ae"), "thumb/" + id + ".jpg");
        }
    }
}

TEST_F(SearchTest, TheWordIsLoggedDecoded) {
    getJson("/iosquery?word=" + escaped("星空") + "&" + kTail);
    const auto log = lines(accessLog_);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(kit::text(kit::get(log[0], "query"), "word"), "星空");
}

}  // namespace
}  // namespace talvex::demo::testing
