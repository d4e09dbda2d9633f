/*
 * Checks how ImageListContents turns JSON pages into a sectioned picture grid plus a flat photo
 * list, and how both survive paging, replacement and storing. Small builders make daily and
 * category pages, and photos() and counts() flatten the result into plain vectors that compare
 * easily. The tests follow a list's life: a first page, further pages, a replacement by another
 * kind of list, the mapping between grid cells and photo indexes, the scroll offset, and the
 * snapshot round trip. Most are table driven, with SCOPED_TRACE naming the failing row.
 */
#include "ImageListView_time/ImageListContents.h"

#include "ListItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvex {
namespace {

using test::listItems;

// Photos as "id:section:row", headers marked with "H".
std::vector<std::string> photos(const ImageListContents& c) {
    // A day header has row -1, but a category banner takes row 0 of section 0, so the pictures
    // after it start at row 1.
    std::vector<std::string> out;
    for (const auto& photo : c.photos())
        out.push_back((photo.isHeader ? "H" : "") + photo.id + ":" + std::to_string(photo.section) + ":" +
                      std::to_string(photo.row));
    return out;
}

// Keeps "no sections" apart from "one empty section": the first gives {}, the second {0}, and the
// tables below expect both.
std::vector<int> counts(const ImageListContents& c) {
    std::vector<int> out;
    for (int s = 0; s < c.sectionCount(); ++s) out.push_back(c.imageCount(s));
    return out;
}

// The stored form of the contents' entry key.
kit::Value stored(const ImageListContents& c, const char* key) {
    // A default place is enough here, since the keys read through this helper depend on the
    // contents and not on the place.
    return kit::get(c.snapshotValue({}), key);
}

// Builds one day group whose picture ids restart at p1, so the same id occurs in several sections
// and just the section number tells them apart.
kit::Value day(const std::string& d, int pictures, const std::string& id) {
    kit::Value group{{"subject", ""},
                     {"pic_url", id + ".jpg"},
                     {"id", id},
                     {"layer_url", id + "t.png"},
                     {"d_wallpaper", listItems(pictures)}};
    // An empty d leaves the key out altogether, which is how a test makes a group that firstPage
    // skips.
    if (!d.empty()) group["d"] = d;
    return group;
}

// In a daily page "banner" is a plain string, the advertisement; in a category page the same key
// holds an array of objects.
kit::Value dailyPage(kit::Value days, const std::string& advertisement = "ad") {
    return kit::Value{
        {"list_type", "1"}, {"root_site", "R"}, {"banner", advertisement}, {"wallpaper", std::move(days)}};
}

// Without a banner argument the key is absent, so the page says nothing about a banner and a shown
// one can be kept.
kit::Value categoryPage(kit::Value wallpaper, std::optional<std::string> banner = std::nullopt) {
    kit::Value page{{"list_type", "0"}, {"root_site", "R"}, {"wallpaper", std::move(wallpaper)}};
    if (banner)
        page["banner"] = kit::Value::array({kit::Value{
            {"banner_pic", "P" + *banner}, {"banner_id", *banner}, {"banner_txt", "T" + *banner}}});
    return page;
}

// A list of 5, 7 and 1 pictures in three sections.
ImageListContents sections() {
    // With headers counted, the photo list has 16 entries: header 0, pictures 1 to 5, header 6,
    // pictures 7 to 13, header 14, picture 15. The index and scroll tables below rest on these
    // sizes.
    return ImageListContents::firstPage(
        dailyPage(kit::Value::array({day("1", 5, "a"), day("2", 7, "b"), day("3", 1, "c")})), "");
}

TEST(ImageListContentsTest, PagesBecomeSectionsAndPhotosInBrowserOrder) {
    struct Case {
        const char* name;
        ImageListContents contents;
        std::vector<int> counts;
        std::vector<std::string> photos;
    };
    // The middle group has no day, so "b" becomes section 1 rather than 2, and its three pictures
    // appear in neither the grid nor the photo list.
    auto daily = ImageListContents::firstPage(
        dailyPage(kit::Value::array({day("1", 2, "a"), day("", 3, "x"), day("2", 1, "b")})), "tail");
    daily.appendPage(dailyPage(kit::Value::array({day("3", 1, "c")})), ListKind::Daily);
    auto category = ImageListContents::firstPage(categoryPage(listItems(2), "b1"), "tail");
    // This page's pictures start at p3 and go on at row 3: the banner holds row 0 and p1 and p2
    // hold rows 1 and 2.
    category.appendPage(categoryPage(listItems(1, 3)), ListKind::Category);
    const Case cases[] = {
        {"daily pages: a group without a day is skipped, sections numbered on",
         daily,
         {2, 1, 1},
         {"Ha:0:-1", "p1:0:0", "p2:0:1", "Hb:1:-1", "p1:1:0", "Hc:2:-1", "p1:2:0"}},
        {"category pages after the banner", category, {3}, {"Hb1:0:0", "p1:0:1", "p2:0:2", "p3:0:3"}},
        {"a search answer",
         ImageListContents::fromSearch(
             kit::Value{{"root_site", {{"root_site", "P"}}}, {"wallpaper", listItems(2)}}),
         {2},
         {"p1:0:0", "p2:0:1"}},
        {"a page of another form", ImageListContents::fromSearch(kit::Value::array({1})), {0}, {}},
        {"a first page of another list",
         ImageListContents::firstPage(kit::Value{{"list_type", "5"}}, ""),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counts(c.contents), c.counts);
        EXPECT_EQ(photos(c.contents), c.photos);
        // The stored array has one entry per photo with headers included, so its size matches the
        // photo list and not the sum of the grid counts.
        EXPECT_EQ(stored(c.contents, "bigPicurlArray").size(), c.photos.size());
    }
    EXPECT_EQ(daily.daySections(), 3);
    EXPECT_EQ(stored(daily, "firstImageArray").size(), 3u);
    EXPECT_EQ(daily.dayHeader(2)->id, "c");
    EXPECT_EQ(daily.advertisement(), "ad");
    EXPECT_EQ(daily.thumbnailAt(1, 0), "R/t1.jpg");
    // Grid rows leave the banner out: row 2 is the third picture, t3, although its photo row is 3.
    // Row 3 is therefore past the end.
    EXPECT_EQ(category.thumbnailAt(0, 2), "R/t3.jpg");
    EXPECT_EQ(category.thumbnailAt(0, 3), std::nullopt);
    EXPECT_EQ(category.thumbnailAt(1, 0), std::nullopt);
    ASSERT_TRUE(category.banner());
    // The tail passed to firstPage is appended after "?" to both addresses, while the caption
    // keeps the text as the page gave it.
    EXPECT_EQ(category.banner()->imageUrl, "Pb1?tail");
    EXPECT_EQ(category.banner()->captionUrl, "Tb1?tail");
    EXPECT_EQ(category.banner()->caption, "Tb1");
}

TEST(ImageListContentsTest, AFirstPageReplacesWhatItsListShowsAndAFurtherPageOnlyItsOwnList) {
    // Shown before: a daily list with its headers and advertisement, and a category's banner.
    auto shown = [] {
        // The order matters. The category page brings the banner "old" and leaves the day headers,
        // then the second daily page puts the daily grid and photos back without dropping that
        // banner.
        auto c = sections();
        c.replaceWith(ImageListContents::firstPage(categoryPage(listItems(1), "old"), ""),
                      ListKind::Category);
        c.replaceWith(sections(), ListKind::Daily);
        return c;
    };
    struct Case {
        const char* name;
        ImageListContents page;
        ListKind kind;
        std::vector<int> counts;
        int daySections;
        std::optional<std::string> advertisement;
        std::string banner;
    };
    const Case cases[] = {
        {"a daily page takes everything but the banner",
         ImageListContents::firstPage(dailyPage(kit::Value::array({day("9", 2, "z")}), "ad2"), ""),
         ListKind::Daily,
         {2},
         1,
         "ad2",
         "old"},
        {"a category page with a banner keeps the day headers",
         ImageListContents::firstPage(categoryPage(listItems(4), "new"), ""),
         ListKind::Category,
         {4},
         3,
         "ad",
         "new"},
        {"a category page without one keeps the banner too",
         ImageListContents::firstPage(categoryPage(listItems(4)), ""),
         ListKind::Category,
         {4},
         3,
         "ad",
         "old"},
        {"a search result",
         ImageListContents::fromSearch(kit::Value{{"wallpaper", listItems(2)}}),
         ListKind::Search,
         {2},
         3,
         "ad",
         "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh starting state per case, because replaceWith changes the contents and would
        // otherwise carry one case's banner or headers into the next.
        auto contents = shown();
        contents.replaceWith(c.page, c.kind);
        EXPECT_EQ(counts(contents), c.counts);
        // The photo list is taken over whole from the new page, even where day headers,
        // advertisement or banner stay from before.
        EXPECT_EQ(photos(contents), photos(c.page));
        EXPECT_EQ(contents.daySections(), c.daySections);
        EXPECT_EQ(contents.advertisement(), c.advertisement);
        ASSERT_TRUE(contents.banner());
        EXPECT_EQ(contents.banner()->id, c.banner);
    }

    // A further page adds only to a list of its own kind.
    auto category = ImageListContents::firstPage(categoryPage(listItems(2), "b"), "");
    // Page form and requested kind must agree. Here a daily page comes for a category list, and
    // next a category page comes for a daily one; both leave the count at 2.
    category.appendPage(dailyPage(kit::Value::array({day("9", 2, "z")})), ListKind::Category);
    category.appendPage(categoryPage(listItems(2, 3)), ListKind::Daily);
    EXPECT_EQ(counts(category), std::vector<int>{2});
    category.appendPage(categoryPage(listItems(2, 3)), ListKind::Category);
    EXPECT_EQ(photos(category).back(), "p4:0:4");

    // The grid can go while the photos stay; the banner goes on its own.
    category.clearGrid();
    // Emptiness is judged by the grid, not by the photos: the banner and four pictures are still
    // held, hence 5.
    EXPECT_TRUE(category.isEmpty());
    EXPECT_EQ(category.photos().size(), 5u);
    // Until a first page comes, a further page has none to follow.
    category.appendPage(categoryPage(listItems(2, 3)), ListKind::Category);
    EXPECT_TRUE(category.isEmpty());
    EXPECT_EQ(category.photos().size(), 5u);
    category.clearBanner();
    EXPECT_FALSE(category.banner());
}

// The contents are the same for all cases; the kind passed in picks the mapping. Category adds 1
// for the banner, so row 4 gives 5, search gives 4, and daily adds the earlier pictures plus one
// header per section up to its own.
TEST(ImageListContentsTest, CellsAndHeadersMapToBrowserIndexes) {
    struct Case {
        ListKind kind;
        int section, row;  // row -1: the day header
        // Empty for a position outside the list, such as section 3 of three, row 7 of seven, or
        // section -1.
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

TEST(ImageListContentsTest, TheScrollBackFindsTheGridLine) {
    struct Case {
        ListKind kind;
        int row, section;
        bool system7;
        float offset;
    };
    // Three pictures share a line of 163, so category row 3 expects 163 - 72 = 91 and rows 0 to 2
    // expect -72. Daily cells subtract A twice, and 28 more below system 7: 183 against 155 for
    // the first cell.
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
        // The expected offsets are whole numbers that a float holds exactly, so an exact
        // comparison works without a tolerance.
        EXPECT_EQ(c.scrollBackOffset(t.kind, t.row, t.section, A, t.system7), t.offset);
    }
}

TEST(ImageListContentsTest, APageSaysWhetherMoreFollowAndHowMany) {
    // A failure outranks "end": "0", and a page with no "end" counts as the last, so paging stops
    // when the answer doesn't say that more follows.
    const std::vector<std::pair<kit::Value, PageEnd>> cases = {
        {kit::Value{{"end", "0"}}, PageEnd::More}, {kit::Value{{"end", "1"}}, PageEnd::Last},
        {kit::Value::object(), PageEnd::Last},     {kit::Value{{"end", "0"}, {"fail", "1"}}, PageEnd::Failed},
        {kit::Value::array(), PageEnd::Last},
    };
    for (const auto& [page, end] : cases) EXPECT_EQ(ImageListContents::pageEnd(page), end) << page.dump();

    // The count may come as text or as a number. Text that isn't a number gives 0, whereas a
    // missing key gives no count at all.
    const std::vector<std::pair<kit::Value, std::optional<std::int64_t>>> counts = {
        {kit::Value{{"count", "500"}}, 500},  {kit::Value{{"count", 7}}, 7},
        {kit::Value{{"count", "x"}}, 0},      {kit::Value{{"count", ""}}, std::nullopt},
        {kit::Value::object(), std::nullopt},
    };
    for (const auto& [page, count] : counts)
        EXPECT_EQ(ImageListContents::pageCount(page), count) << page.dump();
}

TEST(ImageListContentsTest, ASnapshotReadsBackWhatWasStoredAndRefusesWhatCannotStandForAList) {
    const ImageListContents c = sections();
    ImageListContents::Place place;
    place.pageIndex = 3;
    place.kind = ListKind::Daily;
    place.name = "每日";
    place.id = "200";
    // Negative zero would print with a minus sign under plain "%f" formatting; the stored text
    // must be "0.000000".
    place.offset = -0.0f;
    place.ended = true;
    const kit::Value value = c.snapshotValue(place);
    EXPECT_EQ(kit::text(value, "scrollviewPosition"), "0.000000");
    EXPECT_EQ(kit::text(value, "myListType"), "1");
    EXPECT_EQ(kit::text(value, "isEndPage"), "1");

    auto back = ImageListContents::fromSnapshot(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first.pageIndex, 3);
    EXPECT_EQ(back->first.kind, ListKind::Daily);
    EXPECT_EQ(back->first.name, "每日");
    EXPECT_EQ(back->second.advertisement(), "ad");
    EXPECT_TRUE(back->first.ended);
    EXPECT_EQ(photos(back->second), photos(c));
    EXPECT_EQ(counts(back->second), counts(c));
    EXPECT_EQ(back->second.daySections(), 3);
    EXPECT_EQ(stored(back->second, "firstImageArray"), stored(c, "firstImageArray"));
    // Storing the restored contents with the same place must give an equal value, which also
    // covers the keys not compared one by one above.
    EXPECT_EQ(back->second.snapshotValue(place), value);

    const std::vector<std::pair<const char*, kit::Value>> refused = {
        {"a search", kit::Value{{"myListType", "0"}, {"listPageindex", "1"}}},
        {"no page", kit::Value{{"myListType", "2"}, {"listPageindex", "0"}}},
        {"a page too far", kit::Value{{"myListType", "2"}, {"listPageindex", "10001"}}},
        {"not an object", kit::Value::array({1})},
    };
    for (const auto& [name, v] : refused) EXPECT_FALSE(ImageListContents::fromSnapshot(v)) << name;
    // The largest page index accepted: 10000 passes, while 0 and 10001 are refused above.
    EXPECT_TRUE(ImageListContents::fromSnapshot(kit::Value{{"myListType", "2"}, {"listPageindex", "10000"}}));
}

}  // namespace
}  // namespace talvex
