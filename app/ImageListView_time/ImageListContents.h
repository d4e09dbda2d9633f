#pragma once

#include "kit/base/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvex {

class VelkZBphoto;

// Which list the wallpaper list shows; the values are those its snapshot stores.
enum class ListKind { Search = 0, Daily = 1, Category = 2 };

// How a list page ends the list: more pages follow, it was the last, or the server said it failed.
enum class PageEnd { More, Last, Failed };

// What the wallpaper list shows, as a value: the grid's sections {"time", "images"}, the browser's
// photos in browser order with their storable twins, and the daily list's day headers. Built from the
// server's pages and from snapshots by the functions below, which touch nothing else.
struct ImageListContents {
    kit::Value initdata = kit::Value::array();
    std::vector<std::shared_ptr<VelkZBphoto>> photos;
    kit::Value bigPhotoSource = kit::Value::array();
    kit::Value firstImageArray = kit::Value::array();
    kit::Value firstImageTxtArray = kit::Value::array();
    int biggestSection = 0;

    // The day groups of a daily page appended as sections numbered on from biggestSection; a group
    // without a day is skipped whole.
    void appendDays(const kit::Value& page);
    // The items of a category page appended to the one section, their photo rows from firstRow on.
    void appendItems(const kit::Value& page, int firstRow);
    // The banner's photo (row 0, a header) ahead of a category's first page.
    void addBannerPhoto(const std::string& bannerID);
    // A search answer's results as the one section.
    static ImageListContents fromSearch(const kit::Value& answer);

    // The pictures of section s; 0 for a section that is missing or of another form.
    int imageCount(int section) const;
    // The thumbnail address at a grid cell, when there is one.
    std::optional<std::string> thumbnailAt(int section, int row) const;
    // The browser index of a grid cell or of a day header; none outside the sections held.
    std::optional<int> browserIndexOfCell(ListKind kind, int section, int row) const;
    std::optional<int> browserIndexOfHeader(ListKind kind, int section) const;
    // The offset that shows the picture again after the browser closed on grid row r of section s
    // (for a category, the grid row, one less than the photo row), with a top bar topArea high, from
    // 7.0 on (system7) or below; before it is kept inside the content.
    float scrollBackOffset(ListKind kind, int row, int section, float topArea, bool system7) const;

    // A page's "wallpaper" array: a daily page's groups, a category page's or search answer's items
    // (an empty array when missing or of another form).
    static const kit::Value& itemsOf(const kit::Value& page);
    // The type of a list page (its "list_type": 0 a category page, 1 a daily page).
    static int pageType(const kit::Value& page);
    // Whether a page says more pages follow, that it was the last, or that it failed.
    static PageEnd pageEnd(const kit::Value& page);
    // A scroll position as stored: a grid at rest may report a negative zero, which is written as zero.
    static std::string positionText(float offset);

    // What a stored list keeps beside its contents.
    struct Snapshot {
        int pageIndex = 0;
        ListKind kind = ListKind::Category;
        // Read back only when stored.
        std::optional<std::string> name;
        std::string id;
        float offset = 0;
        std::optional<std::string> pravik;
        bool endPage = false;
        std::string bannerImageTxtUrl, bannerImageUrl, bannerID;
    };
    // The stored form of these contents with s.
    kit::Value snapshotValue(const Snapshot& s) const;
    // A stored list that can stand for a daily or category list, with its contents (photos rebuilt);
    // none for anything else.
    static std::optional<std::pair<Snapshot, ImageListContents>> fromSnapshot(const kit::Value& stored);
};

}  // namespace talvex
