// The ping log (usage reports) and the access log (every request), one JSON line each.
#include "DemoServerTest.h"
#include "PictureArt.h"

#include <gmock/gmock.h>

#include <regex>

namespace talvex::demo::testing {
namespace {

// Has no leading "&", so each target adds its own "?" or "&" before it.
const std::string kTail = "v=2.3.0&dv=7.0.4&dn=iPhone5_2&width=640&height=1136&dr=640*1136&h=ab&r=0005-0005";

using LogTest = DemoServerTest;

// Each get() waits for its answer, so the log lines are expected in the order of the targets.
TEST_F(LogTest, UsageReportsGetAPixelAndADecodedLogLine) {
    const std::string targets[] = {
        "/firstlaunch.gif?" + kTail + "&netstatus=",
        "/cate.gif?cate_id=200&" + kTail + "&netstatus=ReachableViaWiFi",
        "/search.gif?t=returnnull&key=%B1%DA%D6%BD&" + kTail + "&netstatus=",
        "/feedback.gif?reason=%BA%C3&message=a%20b&" + kTail,
    };
    for (const auto& target : targets) {
        auto answer = get(target);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/gif");
        EXPECT_EQ(answer->body, pixelGif());
    }
    // The loop compares answers with pixelGif() itself; this ties that value to a real GIF header.
    EXPECT_EQ(pixelGif().substr(0, 6), "GIF89a");

    const auto log = lines(pingLog_);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(kit::text(log[0], "path"), "/firstlaunch.gif");
    // An empty field must be logged as empty text: a missing one would give no value, which does
    // not equal "".
    EXPECT_EQ(kit::text(kit::get(log[0], "query"), "netstatus"), "");
    EXPECT_EQ(kit::text(kit::get(log[0], "query"), "dr"), "640*1136");
    EXPECT_EQ(kit::text(kit::get(log[1], "query"), "cate_id"), "200");
    EXPECT_EQ(kit::text(kit::get(log[1], "query"), "netstatus"), "ReachableViaWiFi");
    // The escapes are GB 18030, two bytes a character here: B1 DA and D6 BD. The log holds the
    // same word in UTF-8.
    EXPECT_EQ(kit::text(kit::get(log[2], "query"), "key"), "壁纸");
    EXPECT_EQ(kit::text(kit::get(log[3], "query"), "reason"), "好");
    EXPECT_EQ(kit::text(kit::get(log[3], "query"), "message"), "a b");
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    // A line without a time becomes "" and fails the match.
    for (const auto& line : log) EXPECT_TRUE(std::regex_match(kit::text(line, "time").value_or(""), time));
}

TEST_F(LogTest, AccessLogHoldsEveryRequestInOrder) {
    get("/cates_s.php?" + kTail);
    get("/nothing.php");
    // The body is logged under "form", apart from the query in the address.
    post("/collect.php?" + kTail, "t=00ff");
    get("/cate.gif?cate_id=3&" + kTail);

    const auto log = lines(accessLog_);
    // Must be fatal, as the loop uses the log's size to index the four expected rows.
    ASSERT_EQ(log.size(), 4u);
    const std::tuple<std::string, std::string, int> expected[] = {{"GET", "/cates_s.php", 200},
                                                                  {"GET", "/nothing.php", 404},
                                                                  {"POST", "/collect.php", 200},
                                                                  {"GET", "/cate.gif", 200}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto& [method, path, status] = expected[i];
        EXPECT_EQ(kit::text(log[i], "method"), method);
        EXPECT_EQ(kit::text(log[i], "path"), path);
        EXPECT_EQ(kit::get(log[i], "status"), status);
        // The form is a dictionary for GET requests too.
        EXPECT_TRUE(kit::get(log[i], "form").is_object());
    }
    EXPECT_EQ(kit::text(kit::get(log[0], "query"), "v"), "2.3.0");
    EXPECT_EQ(kit::text(kit::get(log[2], "form"), "t"), "00ff");
    // The times have a fixed width, so comparing them as text compares them as times. Equal ones
    // are allowed, since requests may share a millisecond.
    EXPECT_LE(kit::text(log[0], "time").value(), kit::text(log[3], "time").value());
    // Of the four requests only /cate.gif is a usage report.
    EXPECT_EQ(lines(pingLog_).size(), 1u);
}

}  // namespace
}  // namespace talvex::demo::testing
