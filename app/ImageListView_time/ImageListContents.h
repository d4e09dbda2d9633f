#pragma once

#include "ListKind.h"
#include "kit/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvex {

// How a list page ends the list: more pages follow, it was the last, or the server said it failed.
enum class PageEnd { More, Last, Failed };

// What the wallpaper list shows, as a value: the grid's sections of thumbnails, the browser's photos
// in browser order, the daily list's day headers and advertisement, and a category's banner. Made from
// the server's pages, a search answer and snapshots by the functions below, which are the list's only
// readers of a page's entries and touch nothing else (the model has already left out entries that are
// no objects or lie beyond a page's bounds). Photos are records; the browser makes its own objects of
// them.
//
//     auto page = ImageListContents::firstPage(answer, tail);  // any thread
//     contents.replaceWith(std::move(page), ListKind::Category);
//     contents.appendPage(nextAnswer, ListKind::Category);     // a category page adds its items
class ImageListContents {
  public:
    // The most pages a list counts; a stored list counting more is not read back.
    static constexpr int kMaxPages = 10000;

    // One picture of the browser: its id, whether it is a day's or the banner's own picture, and its
    // place in the grid (row -1: a day's header; a category's photo row is its grid row plus one, the
    // banner's photo being row 0).
    struct Photo {
        std::string id;
        bool isHeader = false;
        int section = -1;
        int row = -1;
    };
    // A category page's banner: its picture address and caption address with the client query tail
    // (as stored), its id, and the caption address as sent (as a first page shows it).
    struct Banner {
        std::string imageUrl;
        std::string id;
        std::string captionUrl;
        std::string caption;
    };
    // A day section's header: the day's picture, its id and the picture of its caption.
    struct DayHeader {
        std::string pictureUrl;
        std::string id;
        std::string captionUrl;
    };
    // What a stored list keeps beside its contents.
    struct Place {
        int pageIndex = 0;
        ListKind kind = ListKind::Category;
        // Read back only when stored.
        std::optional<std::string> name;
        std::string id;
        float offset = 0;
        bool ended = false;
    };

    // A page's own entries. The list a page is of (its "list_type": 0 a category, 1 the daily list;
    // none for any other).
    static std::optional<ListKind> pageKind(const kit::Value& page);
    // Its "count": none when it has none or an empty one, else the leading integer of its text.
    static std::optional<std::int64_t> pageCount(const kit::Value& page);
    // Whether it says more pages follow, that it was the last, or that it failed.
    static PageEnd pageEnd(const kit::Value& page);
    // Whether its "wallpaper" (day groups or items) holds anything.
    static bool hasEntries(const kit::Value& page);

    // A first page, read whole: a daily page's day groups (a group without a day is skipped whole)
    // and advertisement, or a category page's banner, the banner's photo (row 0, a header) and its
    // items; nothing of a page of another list. tail is the client query tail of the banner's
    // addresses. Reads nothing else, so it may run on any thread.
    static ImageListContents firstPage(const kit::Value& page, std::string_view tail);
    // A search answer's results as the one section.
    static ImageListContents fromSearch(const kit::Value& answer);
    // A first page of kind (or a search result) in place of what was shown: a daily page takes the
    // place of everything but the banner; any other takes the grid and the photos, and the banner when
    // it brings one, and leaves the day headers and the advertisement as they were (a category list
    // never reads them, and its snapshot keeps them).
    void replaceWith(ImageListContents page, ListKind kind);
    // A further page appended when it is of listKind: a daily page's days as sections numbered on, a
    // category page's items after the photos held. A page of another list adds nothing, nor does one
    // that comes while no first page follows the grid's going: it would have no page to follow.
    void appendPage(const kit::Value& page, ListKind listKind);
    // The grid's sections go, until a first page, a search result or a stored list brings the grid
    // again; the photos stay for a browser that may still show them.
    void clearGrid() { sections_ = nullptr; }
    void clearBanner() { banner_.reset(); }

    bool isEmpty() const { return sections_.empty(); }
    int sectionCount() const { return int(sections_.size()); }
    // The pictures of section s; 0 for a section that is missing or of another form.
    int imageCount(int section) const;
    // The thumbnail address at a grid cell, when there is one.
    std::optional<std::string> thumbnailAt(int section, int row) const;
    // The header of a day section, when the day headers hold one for it.
    std::optional<DayHeader> dayHeader(int section) const;
    // The day sections read from pages so far, from which a next daily page numbers its own.
    int daySections() const { return daySections_; }
    const std::vector<Photo>& photos() const { return photos_; }
    const std::optional<Banner>& banner() const { return banner_; }
    // The daily list's advertisement picture.
    const std::optional<std::string>& advertisement() const { return advertisement_; }

    // The browser index of a grid cell or of a day header; none outside the sections held.
    std::optional<int> browserIndexOfCell(ListKind kind, int section, int row) const;
    std::optional<int> browserIndexOfHeader(ListKind kind, int section) const;
    // The offset that shows the picture again after the browser closed on grid row r of section s
    // (for a category, the grid row, one less than the photo row), with a top bar topArea high, from
    // 7.0 on (system7) or below; before it is kept inside the content.
    float scrollBackOffset(ListKind kind, int row, int section, float topArea, bool system7) const;

    // The stored form of these contents at place.
    kit::Value snapshotValue(const Place& place) const;
    // A stored list that can stand for a daily or category list, with its contents; none for anything
    // else.
    static std::optional<std::pair<Place, ImageListContents>> fromSnapshot(const kit::Value& stored);
    // A scroll position as stored: a grid at rest may report a negative zero, which is written as zero.
    static std::string positionText(float offset);

  private:
    void appendDays(const kit::Value& page);
    void appendItems(const kit::Value& page, int firstRow);
    void addPhoto(std::string id, bool header, int section, int row);

    // The grid's sections as stored: {"time": the day's title or "1983", "images": thumbnail addresses};
    // null once the grid went, until a first page.
    kit::Value sections_ = kit::Value::array();
    std::vector<Photo> photos_;
    // Day headers as stored: {"pid", "purl"} and the caption addresses, one each per day section.
    kit::Value days_ = kit::Value::array();
    kit::Value dayCaptions_ = kit::Value::array();
    int daySections_ = 0;
    std::optional<Banner> banner_;
    std::optional<std::string> advertisement_;
};

}  // namespace talvex
