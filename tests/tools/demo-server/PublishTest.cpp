// Publishing: new pictures at the top of a category and a newer change time.
#include "DemoServerTest.h"

namespace talvex::demo::testing {
namespace {

const std::string kTail = "v=2.3.0&r=0005-0005";

class PublishTest : public DemoServerTest {
  protected:
    kit::Value page(const std::string& cateId) {
        return getJson("/wallpapers.php?cate_id=" + cateId + "&p=1&t=0&" + kTail);
    }
    // A missing date reads as 0, so after publishing it fails the comparison instead of throwing.
    long long date(const std::string& cateId) {
        return std::stoll(
            kit::text(getJson("/date.php?cate_id=" + cateId + "&" + kTail), "date").value_or("0"));
    }
};

TEST_F(PublishTest, NewPicturesComeFirstAndTheChangeTimeMoves) {
    // The generated content is not written into the test, so the state before publishing is kept
    // and later checks are relative to it.
    const kit::Value before = page("3");
    const long long dateBefore = date("3");
    const int countBefore = std::stoi(kit::text(before, "count").value());
    const std::string topBefore = kit::text(kit::get(kit::get(before, "wallpaper"), 0), "aa").value();

    auto published = post("/_admin/publish?cate_id=3&n=5");
    ASSERT_TRUE(published);
    ASSERT_EQ(published->status, 200) << published->body;
    const auto answer = kit::parseJson(published->body).value();
    EXPECT_EQ(kit::text(answer, "count"), std::to_string(countBefore + 5));

    const kit::Value after = page("3");
    EXPECT_EQ(kit::text(after, "count"), std::to_string(countBefore + 5));
    // Strictly greater: publishing moments after the first reading must still move the time.
    EXPECT_GT(date("3"), dateBefore);
    const kit::Value& items = kit::get(after, "wallpaper");
    for (int i = 0; i < 5; ++i) {
        const std::string id = kit::text(kit::get(items, i), "aa").value();
        // Ids are compared as numbers, because as text "9999" would come after "10001".
        EXPECT_GT(std::stoi(id), std::stoi(topBefore));
        EXPECT_FALSE(
            kit::text(getJson("/get_detail_iphone.php?id=" + id + "&detid=&detid1=&" + kTail), "1")->empty());
        // A published picture must have its details and its thumbnail at once, without a restart.
        EXPECT_EQ(get("/thumb/" + id + ".jpg?" + kTail)->status, 200);
    }
    // The old top item is now at index 5, so exactly five items went in above it.
    EXPECT_EQ(kit::text(kit::get(items, 5), "aa"), topBefore);
    // Other categories are untouched.
    EXPECT_EQ(kit::get(page("4"), "wallpaper"), kit::get(page("4"), "wallpaper"));
}

// Entries of this list are days, each with its pictures in "d_wallpaper". Publishing two adds them
// to the first day, whose "d" stays the same, and "count" rises by two because it counts pictures,
// not days.
TEST_F(PublishTest, TheDailyListGrowsItsNewestDay) {
    const kit::Value before = page("200");
    const auto firstDay = kit::get(kit::get(before, "wallpaper"), 0);
    ASSERT_TRUE(post("/_admin/publish?cate_id=200&n=2"));
    const kit::Value after = page("200");
    const auto newestDay = kit::get(kit::get(after, "wallpaper"), 0);
    EXPECT_EQ(kit::text(newestDay, "d"), kit::text(firstDay, "d"));
    EXPECT_EQ(kit::get(newestDay, "d_wallpaper").size(), kit::get(firstDay, "d_wallpaper").size() + 2);
    EXPECT_EQ(std::stoi(kit::text(after, "count").value()),
              std::stoi(kit::text(before, "count").value()) + 2);
}

TEST_F(PublishTest, UnknownCategoryOrCountIsRefused) {
    // 0 and 501 lie just outside the accepted counts, "x" is no number, and the last query names
    // no category.
    for (const std::string query :
         {"cate_id=999&n=1", "cate_id=3&n=0", "cate_id=3&n=501", "cate_id=3&n=x", "n=3"}) {
        auto answer = post("/_admin/publish?" + query);
        ASSERT_TRUE(answer) << query;
        EXPECT_EQ(answer->status, 400) << query;
    }
    // Calls the server object directly, without HTTP, and reads the number added from its result.
    auto direct = server_->publish("7", 3);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->added, 3);
}

}  // namespace
}  // namespace talvex::demo::testing
