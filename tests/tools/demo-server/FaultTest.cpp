// Faults switched on per path: what the client receives for each mode, and that they can be cleared.
#include "DemoServerTest.h"
#include "kit/graphics/ImageCodec.h"

#include <gmock/gmock.h>

#include <functional>

namespace talvex::demo::testing {
namespace {

using ::testing::HasSubstr;

class FaultTest : public DemoServerTest {
  protected:
    // A failed ASSERT leaves this helper only, and the calling test goes on. Each call is a
    // request of its own and so adds a line to the access log.
    void setFault(const std::string& path, const std::string& mode) {
        auto answer = post("/_admin/fault?path=" + path + "&mode=" + mode);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
    }
};

TEST_F(FaultTest, AnswersThatArriveSpoiled) {
    struct Case {
        std::string mode;
        int status;
        std::function<void(const std::string& body)> check;
    };
    // In all these modes an HTTP answer does arrive; only its status, body or timing changes. Each
    // pass relies on the new mode replacing the one before it on the same path.
    const Case cases[] = {
        {"status:500", 500, [](auto&) {}},
        {"status:404", 404, [](auto&) {}},
        {"empty", 200, [](auto& body) { EXPECT_EQ(body, ""); }},
        {"space", 200, [](auto& body) { EXPECT_EQ(body, " "); }},
        {"garbage", 200, [](auto& body) { EXPECT_FALSE(kit::parseJson(body)); }},
        {"html", 200, [](auto& body) { EXPECT_THAT(body, HasSubstr("<html>")); }},
        {"delay:0.05", 200, [](auto& body) { EXPECT_TRUE(kit::parseJson(body)); }},
    };
    for (const auto& c : cases) {
        setFault("/cates_s.php", c.mode);
        auto answer = get("/cates_s.php?v=1");
        ASSERT_TRUE(answer) << c.mode;
        EXPECT_EQ(answer->status, c.status) << c.mode;
        c.check(answer->body);
    }
    // getJson() also demands status 200, so this shows that the path is back to normal.
    setFault("/cates_s.php", "clear");
    EXPECT_FALSE(kit::get(getJson("/cates_s.php?v=1"), "cate_info").empty());
}

TEST_F(FaultTest, WrongTypesPutNumbersForTextAndArraysForDictionaries) {
    setFault("/cates_s.php", "wrongtypes");
    // getJson() can be used because this fault leaves the status and content type alone and
    // changes only the JSON.
    const kit::Value answer = getJson("/cates_s.php?v=1");
    ASSERT_TRUE(answer.is_object());
    const kit::Value& entry = kit::get(kit::get(answer, "cate_info"), 0);
    ASSERT_TRUE(entry.is_array());  // {"cate_id", "cate_name"} became [id, name]
    EXPECT_TRUE(kit::get(entry, 0).is_number());
    // Both swaps meet here: an array, and in it the number 200 instead of the text "200".
    EXPECT_EQ(kit::get(answer, "default"), kit::Value::array({200}));

    setFault("/wallpapers.php", "wrongtypes");
    const kit::Value page = getJson("/wallpapers.php?cate_id=3&p=1&t=0&v=1");
    EXPECT_TRUE(kit::get(page, "count").is_number());
    EXPECT_TRUE(kit::get(page, "end").is_number());
    // Not every text turns into a number under this fault.
    EXPECT_TRUE(kit::get(page, "root_site").is_string());
}

TEST_F(FaultTest, ConnectionsThatFail) {
    setFault("/cates_s.php", "reset");
    auto reset = get("/cates_s.php?v=1");
    EXPECT_FALSE(reset);

    setFault("/cates_s.php", "truncate");
    // A body cut short counts as a failed request, not as a 200 with less text.
    auto truncated = get("/cates_s.php?v=1");
    EXPECT_FALSE(truncated);

    setFault("/cates_s.php", "timeout");
    // The short read timeout makes the client give up first and keeps the test quick. Error::Read
    // shows that the connection itself was made.
    auto timedOut = get("/cates_s.php?v=1", 0.2);
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(timedOut.error(), httplib::Error::Read);

    setFault("/cates_s.php", "delay:30");
    EXPECT_FALSE(get("/cates_s.php?v=1", 0.2));

    // Requests still held are let go when the server stops.
    server_->stop();
}

TEST_F(FaultTest, HugePictureAnnouncesTwelveThousandSquare) {
    setFault("/thumb/*", "huge");
    auto answer = get("/thumb/10001.jpg?v=1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
    const std::string& png = answer->body;
    // The reads below reach byte 23, so the length must be checked first.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the high byte first. 12000 is 0x2EE0, so the bytes are 00 00 2E E0.
    // Without the unsigned casts, E0 could be taken as negative and its sign bits would overwrite
    // the higher bytes.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t((unsigned char)png[at]) << 24) |
               (std::uint32_t((unsigned char)png[at + 1]) << 16) |
               (std::uint32_t((unsigned char)png[at + 2]) << 8) | std::uint32_t((unsigned char)png[at + 3]);
    };
    // The 8 byte signature, then the length and the name of the IHDR chunk at 4 bytes each, put
    // the width at 16 and the height at 20.
    EXPECT_EQ(be32(16), 12000u);
    EXPECT_EQ(be32(20), 12000u);
    EXPECT_FALSE(kit::decodeImage(png));  // above what a client may decode
    // Only the thumbnails: the page itself is unharmed.
    EXPECT_EQ(kit::text(getJson("/wallpapers.php?cate_id=3&p=1&t=0&v=1"), "list_type"), "0");
}

TEST_F(FaultTest, FaultsGivenAtStartAndTheirLogLines) {
    // The server from the constructor has answered no request yet, so the log counted below holds
    // only what follows.
    start({"/date.php=status:503", "/ad/*=empty"});
    auto date = get("/date.php?cate_id=3&v=1");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->status, 503);
    auto ad = get("/ad/pravik.jpg");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->body, "");
    // The emptied answer still carries the type of the picture it replaces.
    EXPECT_EQ(ad->get_header_value("Content-Type"), "image/jpeg");
    setFault("/cates_s.php", "reset");
    EXPECT_FALSE(get("/cates_s.php?v=1"));

    const auto log = lines(accessLog_);
    ASSERT_EQ(log.size(), 4u);  // the fault request above is logged too
    EXPECT_EQ(kit::get(log[0], "status"), 503);
    EXPECT_EQ(kit::text(log[0], "fault"), "status:503");
    EXPECT_EQ(kit::text(log[1], "fault"), "empty");
    EXPECT_EQ(kit::text(log[2], "path"), "/_admin/fault");
    // No HTTP answer went out for the reset, so the log has 0 in place of a status.
    EXPECT_EQ(kit::get(log[3], "status"), 0);
    EXPECT_EQ(kit::text(log[3], "fault"), "reset");
}

TEST_F(FaultTest, AdminRefusesUnknownFaultsAndClearsAll) {
    auto refused = post("/_admin/fault?path=/cates_s.php&mode=explode");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    setFault("/cates_s.php", "empty");
    setFault("/hotsearch.php", "empty");
    // Without a path, "clear" drops the faults of all paths; two are set above to show it.
    auto cleared = post("/_admin/fault?mode=clear");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_FALSE(kit::get(getJson("/cates_s.php?v=1"), "cate_info").empty());
    EXPECT_FALSE(kit::get(getJson("/hotsearch.php?v=1"), "hotsearch").empty());
    // Admin requests themselves are never spoiled.
    start({"/_admin/*=reset"});
    // A reset would make the result false. If faults reached these requests, a broad prefix could
    // block the very request that clears it.
    EXPECT_TRUE(post("/_admin/version?version=2.0"));
}

}  // namespace
}  // namespace talvex::demo::testing
