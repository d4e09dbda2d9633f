// The content server's answers, key by key, as the program reads them.
#include "DemoServerTest.h"
#include "DemoSettings.h"
#include "kit/base/Gb18030.h"
#include "kit/graphics/ImageCodec.h"
#include "kit/storage/AppHome.h"

#include <gmock/gmock.h>

#include <set>

namespace talvex::demo::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The query tail put behind the requests. It has no leading "&", so each target supplies the "?"
// or "&" in front of it.
const std::string kTail =
    "v=2.3.0&dv=7.0.4&dn=iPhone5_2&width=640&height=1136&dr=640*1136&h="
    "0123456789abcdef0123456789abcdef01234567"
    "&r=0005-0005";

// The category id is inserted as it stands, so it must not need escaping. The page is a number,
// which allows 0 and -1 but not a malformed page; that target is written out by hand.
std::string pageTarget(const std::string& cateId, int page) {
    return "/wallpapers.php?cate_id=" + cateId + "&p=" + std::to_string(page) + "&t=0&" + kTail;
}

// A missing value and an empty one both count as failures, and so does a sign or a decimal point:
// "-1" is not accepted.
bool isDigits(const std::optional<std::string>& text) {
    return text && !text->empty() && text->find_first_not_of("0123456789") == std::string::npos;
}

using ContentAnswerTest = DemoServerTest;

// Goes through the answers looking for a value that is not text, such as a bare JSON number. An
// empty result means none was found. Categories 3 and 200 are both asked for because their pages
// are built differently.
TEST_F(ContentAnswerTest, EveryValueOfEveryAnswerIsText) {
    for (const std::string& target :
         {"/cate_date_s.php?" + kTail, "/cates_s.php?" + kTail, "/date.php?cate_id=3&" + kTail,
          pageTarget("3", 1), pageTarget("200", 1), "/hotsearch_date.php?" + kTail, "/hotsearch.php?" + kTail,
          "/get_detail_iphone.php?id=10001&detid=&detid1=&" + kTail, "/welcome.php?" + kTail,
          "/ini/version.php?" + kTail, "/iosquery?word=" + escaped("星空") + "&" + kTail}) {
        EXPECT_EQ(firstNonText(getJson(target)), std::nullopt) << target;
    }
}

TEST_F(ContentAnswerTest, CategoryListHoldsTheDailyListAndChineseNamesSomeEscaped) {
    const kit::Value answer = getJson("/cates_s.php?" + kTail);
    const kit::Value& info = kit::get(answer, "cate_info");
    ASSERT_TRUE(info.is_array());
    EXPECT_GE(info.size(), 10u);
    std::set<std::string> ids;
    int escapedNames = 0;
    for (const auto& entry : info) {
        const auto id = kit::text(entry, "cate_id");
        const auto name = kit::text(entry, "cate_name");
        // Stops the test here if either field is missing, since both are dereferenced below.
        ASSERT_TRUE(isDigits(id) && name);
        ids.insert(*id);
        // A name without escapes comes back unchanged, so a difference from the original marks an
        // escaped one. A "%" that is left over would mean that an escape was not decoded.
        const auto readable = kit::Gb18030::unescape(*name);
        ASSERT_TRUE(readable) << *name;
        if (*readable != *name) ++escapedNames;
        EXPECT_EQ(readable->find('%'), std::string::npos);
    }
    // The set drops repeated ids, so equal sizes prove that each category has its own.
    EXPECT_EQ(ids.size(), info.size());
    EXPECT_THAT(ids, Contains("200"));
    EXPECT_GE(escapedNames, 1);
    // The default category is the daily list, 200.
    EXPECT_EQ(kit::text(kit::get(answer, "default"), "default"), "200");
}

// The program shows the preset list until the server's arrives; both must name the same categories,
// or a category picked from the preset would ask the server for a list it does not have.
TEST_F(ContentAnswerTest, PresetCategoryListIsTheServersList) {
    const auto preset = kit::parseJson(
        kit::AppHome::readFile(std::filesystem::path(TALVEX_SOURCE_DIR) / "resources/Catalog.dat")
            .value_or(""));
    // A file that cannot be read becomes empty text above, which is not valid JSON, so a missing
    // preset also stops the test here.
    ASSERT_TRUE(preset);
    const kit::Value served = getJson("/cates_s.php?" + kTail);
    // The lists are compared whole: the order of the categories and the way names are escaped must
    // agree too, not just the ids.
    EXPECT_EQ(kit::get(*preset, "cate_info"), kit::get(served, "cate_info"));
    EXPECT_EQ(kit::get(*preset, "default"), kit::get(served, "default"));
}

TEST_F(ContentAnswerTest, ChangeTimesAreDecimalText) {
    EXPECT_TRUE(isDigits(kit::text(getJson("/cate_date_s.php?" + kTail), "date")));
    EXPECT_TRUE(isDigits(kit::text(getJson("/hotsearch_date.php?" + kTail), "date")));
    // Kept in a variable so that the answer lives as long as the loop that walks over a part of
    // it.
    const kit::Value list = getJson("/cates_s.php?" + kTail);
    for (const auto& entry : kit::get(list, "cate_info")) {
        const auto id = kit::text(entry, "cate_id").value();
        EXPECT_TRUE(isDigits(kit::text(getJson("/date.php?cate_id=" + id + "&" + kTail), "date"))) << id;
    }
}

// Walks the pages from 1 until one no longer says "0" for its end. Ids are gathered over all
// pages, so repeats between pages are found as well as repeats within one.
TEST_F(ContentAnswerTest, CategoryPagesOfThirtySayEndZeroUntilTheLastPage) {
    std::set<std::string> ids;
    std::string count;
    int page = 1;
    for (;; ++page) {
        const kit::Value answer = getJson(pageTarget("3", page));
        EXPECT_EQ(kit::text(answer, "list_type"), "0");
        EXPECT_EQ(kit::text(answer, "root_site"), server_->address());
        const kit::Value& banner = kit::get(kit::get(answer, "banner"), 0);
        EXPECT_TRUE(isDigits(kit::text(banner, "banner_id")));
        EXPECT_THAT(kit::text(banner, "banner_pic").value_or(""), HasSubstr(server_->address()));
        EXPECT_THAT(kit::text(banner, "banner_txt").value_or(""), HasSubstr(server_->address()));
        // Overwritten on each page; the value from the last page is compared with the number of
        // ids after the loop.
        count = kit::text(answer, "count").value_or("");
        const kit::Value& items = kit::get(answer, "wallpaper");
        for (const auto& item : items) {
            const auto id = kit::text(item, "aa");
            ASSERT_TRUE(isDigits(id));
            // Item 10001, for example, must name "thumb/10001.jpg", a path without the server's
            // address.
            EXPECT_EQ(kit::text(item, "ae"), "thumb/" + *id + ".jpg");
            EXPECT_TRUE(ids.insert(*id).second) << "repeated " << *id;
        }
        // A missing end field also leads in here, and the check for "1" then reports it.
        if (kit::text(answer, "end") != "0") {
            EXPECT_EQ(kit::text(answer, "end"), "1");
            EXPECT_LE(items.size(), 30u);
            break;
        }
        EXPECT_EQ(items.size(), 30u) << "page " << page;
        // Stops the walk if the server never announces an end.
        ASSERT_LT(page, 20);
    }
    // At least one page must have said "0", or the step to a following page was never tried.
    EXPECT_GE(page, 2);
    EXPECT_EQ(std::to_string(ids.size()), count);

    // A page past the end is a normal, empty answer that says "1" again, not a failed one.
    const kit::Value beyond = getJson(pageTarget("3", page + 1));
    EXPECT_EQ(kit::get(beyond, "wallpaper").size(), 0u);
    EXPECT_EQ(kit::text(beyond, "end"), "1");
}

TEST_F(ContentAnswerTest, DailyListComesInDayGroupsOfThreeDaysAPage) {
    int groups = 0, items = 0;
    // Empty until the first day has been read, and declared outside the page loop so that the step
    // between two pages is checked like any other.
    std::optional<std::int64_t> previousDay;
    for (int page = 1;; ++page) {
        const kit::Value answer = getJson(pageTarget("200", page));
        EXPECT_EQ(kit::text(answer, "list_type"), "1");
        EXPECT_EQ(kit::text(answer, "banner"), server_->address() + "ad/pravik.jpg");
        const kit::Value& days = kit::get(answer, "wallpaper");
        for (const auto& day : days) {
            ++groups;
            const auto d = kit::text(day, "d");
            ASSERT_TRUE(isDigits(d));
            if (previousDay) {
                // Newest first and without gaps: each day lies exactly 86400 seconds, 24 hours,
                // before the previous one.
                EXPECT_EQ(*previousDay - std::stoll(*d), 86400);
            }
            previousDay = std::stoll(*d);
            const auto subject = kit::Gb18030::unescape(kit::text(day, "subject").value_or(""));
            ASSERT_TRUE(subject);
            EXPECT_FALSE(subject->empty());
            EXPECT_EQ(subject->find('%'), std::string::npos);
            const auto id = kit::text(day, "id").value_or("");
            // The address is joined without a slash, so it has to end in one itself.
            EXPECT_EQ(kit::text(day, "pic_url"), server_->address() + "day/" + id + ".jpg");
            // The client appends "&" and its query tail to the overlay's address.
            EXPECT_EQ(kit::text(day, "layer_url"), server_->address() + "layer.php?id=" + id);
            const kit::Value& pictures = kit::get(day, "d_wallpaper");
            EXPECT_GE(pictures.size(), 1u);
            items += int(pictures.size());
        }
        // The last page leaves before the size check, because it may hold fewer than three days.
        if (kit::text(answer, "end") != "0") break;
        EXPECT_EQ(days.size(), 3u);
        ASSERT_LT(page, 20);
        // The total must not vary from page to page.
        EXPECT_EQ(kit::text(answer, "count"), kit::text(getJson(pageTarget("200", 1)), "count"));
    }
    EXPECT_GE(groups, 7);
    // The count stands for the pictures in all groups, not for the number of days.
    EXPECT_EQ(kit::text(getJson(pageTarget("200", 1)), "count"), std::to_string(items));
}

// Bad requests still get a JSON answer, with "1" under "fail". An unknown category, page numbers
// below 1 and a page that is not a number are all treated alike.
TEST_F(ContentAnswerTest, UnknownCategoryOrPageNumberIsAFailedPage) {
    for (const std::string& target : {pageTarget("999", 1), pageTarget("3", 0), pageTarget("3", -1),
                                      "/wallpapers.php?cate_id=3&p=x&t=0&" + kTail}) {
        EXPECT_EQ(kit::text(getJson(target), "fail"), "1") << target;
    }
}

TEST_F(ContentAnswerTest, RecommendedWordsFindPictures) {
    const kit::Value answer = getJson("/hotsearch.php?" + kTail);
    EXPECT_GE(kit::get(answer, "hotsearch").size(), 5u);
    EXPECT_EQ(kit::text(answer, "root_site"), server_->address());
    const kit::Value& rows = kit::get(kit::get(answer, "recommend"), "recommend");
    ASSERT_GE(rows.size(), 5u);
    for (const auto& row : rows) {
        const auto name = kit::text(row, "name").value_or("");
        EXPECT_TRUE(isDigits(kit::text(row, "id")));
        // The picture's path is relative, so the slash is added here. The picture itself is
        // fetched, so a row that points to nothing is noticed.
        auto picture = get("/" + kit::text(row, "pic").value_or(""));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200) << name;
        // A recommended name must find at least three pictures; a plain hot word below needs only
        // one.
        const kit::Value found = getJson("/iosquery?word=" + escaped(name) + "&" + kTail);
        EXPECT_GE(kit::get(found, "wallpaper").size(), 3u) << name;
    }
    for (const auto& word : kit::get(answer, "hotsearch")) {
        // These entries are plain texts, not objects with a name, so the entry itself is read.
        const std::string w = kit::asText(word).value_or("");
        EXPECT_GE(kit::get(getJson("/iosquery?word=" + escaped(w) + "&" + kTail), "wallpaper").size(), 1u)
            << w;
    }
}

TEST_F(ContentAnswerTest, DetailGivesTheDescriptionAndADetailId) {
    const kit::Value known = getJson("/get_detail_iphone.php?id=10001&detid=&detid1=&" + kTail);
    EXPECT_THAT(kit::text(known, "1").value_or(""), HasSubstr("「"));
    EXPECT_TRUE(isDigits(kit::text(known, "detid")));
    const kit::Value unknown = getJson("/get_detail_iphone.php?id=5&detid=&detid1=&" + kTail);
    // For an unknown id both fields are present but empty. A missing field would not compare equal
    // to empty text.
    EXPECT_EQ(kit::text(unknown, "1"), "");
    EXPECT_EQ(kit::text(unknown, "detid"), "");
}

TEST_F(ContentAnswerTest, WelcomePictureIsLargeEnoughToBeKeptAndFillsTheScreenItIsFor) {
    // The cover stretches the picture over the whole screen: each screen gets its own height.
    std::string shortTail = kTail;
    // Replaces the 11 characters of "height=1136". The "dr" value keeps its 1136, so the expected
    // 960 can only come from the height parameter.
    shortTail.replace(shortTail.find("height=1136"), 11, "height=960");
    struct Case {
        std::string tail;
        int height;
    };
    for (const Case& c : {Case{kTail, 1136}, Case{shortTail, 960}}) {
        SCOPED_TRACE(c.height);
        const kit::Value answer = getJson("/welcome.php?" + c.tail);
        EXPECT_TRUE(isDigits(kit::text(answer, "date")));
        // The picture's entry lies deep: "wallpaper", then "1", then "wallpaper" again, then the
        // first element.
        const kit::Value& entry =
            kit::get(kit::get(kit::get(kit::get(answer, "wallpaper"), "1"), "wallpaper"), 0);
        const auto pic = kit::text(entry, "pic").value_or("");
        EXPECT_TRUE(isDigits(kit::text(entry, "id")));
        EXPECT_TRUE(pic.ends_with(".jpg"));
        auto picture = get("/" + pic);
        ASSERT_TRUE(picture);
        // 11264 is 11 times 1024; a body of 11263 bytes still counts as 10 whole kilobytes.
        EXPECT_GT(picture->body.size(), 11264u);  // 10 whole kilobytes or less would be thrown away
        // Decoding shows that the body is a real image and gives the size to compare with the
        // screen's.
        auto bitmap = kit::decodeImage(picture->body);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, 640);
        EXPECT_EQ(bitmap->height, c.height);
    }
}

TEST_F(ContentAnswerTest, VersionNoticeCanBeRaised) {
    const kit::Value first = getJson("/ini/version.php?" + kTail);
    EXPECT_EQ(kit::text(first, "version"), "1.0.0");
    EXPECT_EQ(kit::text(first, "url"), demoSettings(0).appStoreUrl());
    // The server keeps the new version for later requests, so the address asked before must now
    // answer differently.
    auto raised = post("/_admin/version?version=9.1.2");
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->status, 200);
    EXPECT_EQ(kit::text(getJson("/ini/version.php?" + kTail), "version"), "9.1.2");
}

TEST_F(ContentAnswerTest, PushTokenUploadIsAcceptedAndLogged) {
    const std::string token(64, 'a');
    auto answer = post("/collect.php?" + kTail, "t=" + token);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(kit::text(*kit::parseJson(answer->body), "status"), "1");
    // Too short and not made of hex digits. The refusal is read from the status in the JSON body.
    auto bad = post("/collect.php?" + kTail, "t=zz");
    ASSERT_TRUE(bad);
    EXPECT_EQ(kit::text(*kit::parseJson(bad->body), "status"), "0");
    // The log is in the order of the requests, so the first line belongs to the accepted upload.
    // The refused one must be logged too, hence at least two lines.
    const auto log = lines(accessLog_);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(kit::text(log[0], "method"), "POST");
    // The log keeps the body's form fields apart from the address's query: the token is found
    // under one and "r" under the other.
    EXPECT_EQ(kit::text(kit::get(log[0], "form"), "t"), token);
    EXPECT_EQ(kit::text(kit::get(log[0], "query"), "r"), "0005-0005");
}

// The second target carries "r" twice, with different values, and must still get its page.
TEST_F(ContentAnswerTest, WebPagesAndStorePagesAnswer) {
    for (const std::string& target : {std::string("/proxy/proxy.php?f=deal&t=ios"),
                                      std::string("/proxy/ipro.php?f=dl&r=iPhone_share&w=sina&r=123"),
                                      std::string("/store/talvex"), std::string("/store/pravik")}) {
        auto page = get(target);
        ASSERT_TRUE(page) << target;
        EXPECT_EQ(page->status, 200) << target;
        EXPECT_THAT(page->body, HasSubstr("<html>")) << target;
    }
    // An unknown path must give 404, which shows that the pages above are not just a reply given
    // to everything.
    auto missing = get("/nothing.php");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace talvex::demo::testing
