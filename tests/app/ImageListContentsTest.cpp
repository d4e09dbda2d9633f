#include "ImageListView_time/ImageListContents.h"
#include "PhotoBrowser/VelkZBphoto.h"

#include "kit/base/Format.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvex {
namespace {

// Photos as "id:section:row", headers marked with "H".
std::vector<std::string> photos(const ImageListContents& c) {
    std::vector<std::string> out;
    for (const auto& photo : c.photos)
        out.push_back((photo->isHeader() ? "H" : "") + photo->pID() + ":" +
                      std::to_string(photo->photoSection()) + ":" + std::to_string(photo->photoRow()));
    return out;
}

std::vector<int> counts(const ImageListContents& c) {
    std::vector<int> out;
    for (int s = 0; s < int(c.initdata.size()); ++s) out.push_back(c.imageCount(s));
    return out;
}

kit::Value items(int count, int first = 1) {
    auto out = kit::Value::array();
    for (int i = first; i < first + count; ++i)
        out.push_back(kit::Value{{"ae", kit::format("/t%i.jpg", i)}, {"aa", kit::format("p%i", i)}});
    return out;
}

kit::Value day(const std::string& d, int pictures, const std::string& id) {
    kit::Value group{{"subject", ""},
                     {"pic_url", id + ".jpg"},
                     {"id", id},
                     {"layer_url", id + "t.png"},
                     {"d_wallpaper", items(pictures)}};
    if (!d.empty()) group["d"] = d;
    return group;
}

// A list of 5, 7 and 1 pictures in three sections.
ImageListContents sections() {
    ImageListContents c;
    c.appendDays(
        kit::Value{{"root_site", "R"},
                   {"wallpaper", kit::Value::array({day("1", 5, "a"), day("2", 7, "b"), day("3", 1, "c")})}});
    return c;
}

class ImageListContentsTest : public kit::testing::Environment {};

TEST_F(ImageListContentsTest, PagesBecomeSectionsAndPhotosInBrowserOrder) {
    struct Case {
        const char* name;
        ImageListContents contents;
        std::vector<int> counts;
        std::vector<std::string> photos;
    };
    ImageListContents daily;
    daily.appendDays(
        kit::Value{{"root_site", "R"},
                   {"wallpaper", kit::Value::array({day("1", 2, "a"), day("", 3, "x"), day("2", 1, "b")})}});
    daily.appendDays(kit::Value{{"root_site", "R"}, {"wallpaper", kit::Value::array({day("3", 1, "c")})}});
    ImageListContents category;
    category.addBannerPhoto("b1");
    category.appendItems(kit::Value{{"root_site", "R"}, {"wallpaper", items(2)}}, 1);
    category.appendItems(kit::Value{{"root_site", "R"}, {"wallpaper", items(1, 3)}}, 3);
    const Case cases[] = {
        {"daily pages: a group without a day is skipped, sections numbered on",
         daily,
         {2, 1, 1},
         {"Ha:0:-1", "p1:0:0", "p2:0:1", "Hb:1:-1", "p1:1:0", "Hc:2:-1", "p1:2:0"}},
        {"category pages after the banner", category, {3}, {"Hb1:0:0", "p1:0:1", "p2:0:2", "p3:0:3"}},
        {"a search answer",
         ImageListContents::fromSearch(
             kit::Value{{"root_site", {{"root_site", "P"}}}, {"wallpaper", items(2)}}),
         {2},
         {"p1:0:0", "p2:0:1"}},
        {"a page of another form", ImageListContents::fromSearch(kit::Value::array({1})), {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counts(c.contents), c.counts);
        EXPECT_EQ(photos(c.contents), c.photos);
        EXPECT_EQ(c.contents.bigPhotoSource.size(), c.photos.size());
    }
    EXPECT_EQ(daily.biggestSection, 3);
    EXPECT_EQ(daily.firstImageArray.size(), 3u);
    EXPECT_EQ(daily.thumbnailAt(1, 0), "R/t1.jpg");
    EXPECT_EQ(category.thumbnailAt(0, 2), "R/t3.jpg");
    EXPECT_EQ(category.thumbnailAt(0, 3), std::nullopt);
    EXPECT_EQ(category.thumbnailAt(1, 0), std::nullopt);
}

TEST_F(ImageListContentsTest, CellsAndHeadersMapToBrowserIndexes) {
    struct Case {
        ListKind kind;
        int section, row;  // row -1: the day header
        std::optional<int> index;
    };
    const Case cases[] = {
        {ListKind::Daily, 0, 0, 1},
        {ListKind::Daily, 1, 2, 5 + 2 + 2},
        {ListKind::Daily, 2, -1, 5 + 7 + 2},
        {ListKind::Daily, 0, -1, 0},
        {ListKind::Daily, 3, 0, std::nullopt},
        {ListKind::Daily, 1, 7, std::nullopt},
        {ListKind::Category, 0, 0, 1},
        {ListKind::Category, 0, 4, 5},
        {ListKind::Search, 0, 4, 4},
        {ListKind::Search, -1, 0, std::nullopt},
    };
    const ImageListContents c = sections();
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(int(t.kind)) + " " + std::to_string(t.section) + ":" +
                     std::to_string(t.row));
        EXPECT_EQ(t.row < 0 ? c.browserIndexOfHeader(t.kind, t.section)
                            : c.browserIndexOfCell(t.kind, t.section, t.row),
                  t.index);
    }
}

TEST_F(ImageListContentsTest, TheScrollBackFindsTheGridLine) {
    struct Case {
        ListKind kind;
        int row, section;
        bool system7;
        float offset;
    };
    const float A = 72;
    const Case cases[] = {
        {ListKind::Category, 0, 0, true, -A},
        {ListKind::Category, 2, 0, true, -A},
        {ListKind::Category, 3, 0, true, 163 - A},
        {ListKind::Category, 5, 0, false, 163 - A},
        {ListKind::Category, 6, 0, false, 326 - A},
        {ListKind::Search, 2, 0, true, -A},
        {ListKind::Search, 3, 0, true, 163 - A},
        {ListKind::Daily, -1, 0, true, -A},
        {ListKind::Daily, 0, 0, true, 163 + 164 - A - A},
        {ListKind::Daily, 0, 0, false, 163 + 164 - A - 28 - A},
        // Sections of 5 and 7 pictures: 2 and 3 lines under their headers.
        {ListKind::Daily, -1, 2, true, (256 + 326) + (256 + 489) - A},
        {ListKind::Daily, 3, 1, true, (256 + 326) + 326 + 164 - A - A},
        // Only the sections held count.
        {ListKind::Daily, -1, 9, true, (256 + 326) + (256 + 489) + (256 + 163) - A},
    };
    const ImageListContents c = sections();
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(int(t.kind)) + " row " + std::to_string(t.row) + " section " +
                     std::to_string(t.section) + (t.system7 ? " on 7" : " below 7"));
        EXPECT_EQ(c.scrollBackOffset(t.kind, t.row, t.section, A, t.system7), t.offset);
    }
}

TEST_F(ImageListContentsTest, APageSaysWhetherMoreFollow) {
    const std::vector<std::pair<kit::Value, PageEnd>> cases = {
        {kit::Value{{"end", "0"}}, PageEnd::More}, {kit::Value{{"end", "1"}}, PageEnd::Last},
        {kit::Value::object(), PageEnd::Last},     {kit::Value{{"end", "0"}, {"fail", "1"}}, PageEnd::Failed},
        {kit::Value::array(), PageEnd::Last},
    };
    for (const auto& [page, end] : cases) EXPECT_EQ(ImageListContents::pageEnd(page), end) << page.dump();
}

TEST_F(ImageListContentsTest, ASnapshotReadsBackWhatWasStoredAndRefusesWhatCannotStandForAList) {
    const ImageListContents c = sections();
    ImageListContents::Snapshot s;
    s.pageIndex = 3;
    s.kind = ListKind::Daily;
    s.name = "每日";
    s.id = "200";
    s.offset = -0.0f;
    s.pravik = "ad";
    s.endPage = true;
    const kit::Value stored = c.snapshotValue(s);
    EXPECT_EQ(kit::text(stored, "scrollviewPosition"), "0.000000");
    EXPECT_EQ(kit::text(stored, "myListType"), "1");
    EXPECT_EQ(kit::text(stored, "isEndPage"), "1");

    auto back = ImageListContents::fromSnapshot(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first.pageIndex, 3);
    EXPECT_EQ(back->first.kind, ListKind::Daily);
    EXPECT_EQ(back->first.name, "每日");
    EXPECT_EQ(back->first.pravik, "ad");
    EXPECT_TRUE(back->first.endPage);
    EXPECT_EQ(photos(back->second), photos(c));
    EXPECT_EQ(counts(back->second), counts(c));
    EXPECT_EQ(back->second.biggestSection, 3);
    EXPECT_EQ(back->second.firstImageArray, c.firstImageArray);

    const std::vector<std::pair<const char*, kit::Value>> refused = {
        {"a search", kit::Value{{"myListType", "0"}, {"listPageindex", "1"}}},
        {"no page", kit::Value{{"myListType", "2"}, {"listPageindex", "0"}}},
        {"a page too far", kit::Value{{"myListType", "2"}, {"listPageindex", "10001"}}},
        {"not an object", kit::Value::array({1})},
    };
    for (const auto& [name, value] : refused) EXPECT_FALSE(ImageListContents::fromSnapshot(value)) << name;
    EXPECT_TRUE(ImageListContents::fromSnapshot(kit::Value{{"myListType", "2"}, {"listPageindex", "10000"}}));
}

}  // namespace
}  // namespace talvex
