/*
 * Turns server pages, search answers and stored snapshots into one value that holds the grid's
 * sections and a flat run of photos, and writes that value back as a snapshot. appendDays and
 * appendItems grow both in the same pass, because browserIndexOfCell and browserIndexOfHeader work
 * out a photo's index from the section sizes alone. A list starts from firstPage, fromSearch or
 * fromSnapshot; replaceWith puts it in place of a held one, and appendPage then adds pages of the
 * same kind. A missing or misshapen array reads as an empty one.
 */
#include "ImageListView_time/ImageListContents.h"

#include "kit/base/Date.h"
#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"

#include <algorithm>
#include <cmath>

namespace talvex {
namespace {

constexpr float kLine = 163;       // a cell and the gap under it
constexpr float kDayHeader = 255;  // a day header's height

// The fallback is a static, so the reference outlives the call either way; a found array lives in
// v and is good only as long as v.
const kit::Value& arrayAt(const kit::Value& v, std::string_view key) {
    static const kit::Value none = kit::Value::array();
    const kit::Value& a = kit::get(v, key);
    return a.is_array() ? a : none;
}

// A page's "wallpaper" array: a daily page's groups, a category page's or search answer's items (an
// empty array when missing or of another form).
const kit::Value& itemsOf(const kit::Value& page) {
    return arrayAt(page, "wallpaper");
}

// The "images" of section s; an empty array for a section that is missing or of another form.
const kit::Value& imagesOf(const kit::Value& sections, int s) {
    static const kit::Value none = kit::Value::array();
    // Checked before the cast, which would turn -1 into a huge index.
    if (s < 0) return none;
    const kit::Value& images = kit::get(kit::get(sections, std::size_t(s)), "images");
    return images.is_array() ? images : none;
}

kit::Value section(std::string title, kit::Value images) {
    return kit::Value{{"time", std::move(title)}, {"images", std::move(images)}};
}

// photoOf reads these same keys back, so the two change together; lists already stored keep the
// keys they were written with.
kit::Value recordOf(const ImageListContents::Photo& photo) {
    return kit::Value{{"pID", photo.id},
                      {"isHeader", photo.isHeader},
                      {"photoSection", photo.section},
                      {"photoRow", photo.row}};
}

// Fills Photo by position, so the order here has to follow its fields: id, isHeader, section, row.
ImageListContents::Photo photoOf(const kit::Value& record) {
    return {kit::stringValue(kit::get(record, "pID")), kit::boolValue(kit::get(record, "isHeader")),
            kit::intValue(kit::get(record, "photoSection")), kit::intValue(kit::get(record, "photoRow"))};
}

}  // namespace

std::optional<ListKind> ImageListContents::pageKind(const kit::Value& page) {
    switch (kit::intOfText(kit::textOf(page, "list_type"))) {
        case 0:
            return ListKind::Category;
        case 1:
            return ListKind::Daily;
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> ImageListContents::pageCount(const kit::Value& page) {
    const std::string count = kit::textOf(page, "count");
    if (count.empty()) return std::nullopt;
    return kit::intOfText(count);
}

// Failure is looked at first and wins over "end". Only an "end" of "0" promises more, so a page
// without that field counts as the last.
PageEnd ImageListContents::pageEnd(const kit::Value& page) {
    if (kit::textOf(page, "fail") == "1") return PageEnd::Failed;
    if (kit::text(page, "end") == "0") return PageEnd::More;
    return PageEnd::Last;
}

bool ImageListContents::hasEntries(const kit::Value& page) {
    return !itemsOf(page).empty();
}

// The page's own kind picks the branch, not what the caller asked for; a page of an unknown kind
// gives empty contents.
ImageListContents ImageListContents::firstPage(const kit::Value& page, std::string_view tail) {
    ImageListContents c;
    const auto kind = pageKind(page);
    if (kind == ListKind::Daily) {
        c.appendDays(page);
        c.advertisement_ = kit::text(page, "banner");
    } else if (kind == ListKind::Category) {
        const kit::Value& banner = kit::get(page, "banner");
        if (banner.is_array() && !banner.empty()) {
            const kit::Value& entry = banner[0];
            Banner b;
            b.imageUrl = kit::textOf(entry, "banner_pic") + "?" + std::string(tail);
            b.id = kit::textOf(entry, "banner_id");
            b.caption = kit::textOf(entry, "banner_txt");
            b.captionUrl = b.caption + "?" + std::string(tail);
            c.banner_ = std::move(b);
        }
        // Added even when the page brings no banner, then with an empty id: browserIndexOfCell
        // counts one photo ahead of a category's cells, and without this one each index would be
        // one too high.
        c.addPhoto(c.banner_ ? c.banner_->id : "", true, 0, 0);
        c.appendItems(page, 1);
    }
    return c;
}

// No header photo is added here, so a result's browser index equals its grid row: row 4 is photo
// 4.
ImageListContents ImageListContents::fromSearch(const kit::Value& answer) {
    ImageListContents c;
    // The prefix sits one level deeper than in a list page: a "root_site" object that itself holds
    // a "root_site" text.
    const std::string prefix = kit::textOf(kit::get(answer, "root_site"), "root_site");
    auto images = kit::Value::array();
    int row = 0;
    for (const auto& item : itemsOf(answer)) {
        images.push_back(prefix + kit::textOf(item, "ae"));
        c.addPhoto(kit::textOf(item, "aa"), false, 0, row++);
    }
    c.sections_.push_back(section("1983", std::move(images)));
    return c;
}

void ImageListContents::replaceWith(ImageListContents page, ListKind kind) {
    if (kind == ListKind::Daily) {
        // Taken out first because the assignment overwrites every field. The assignment also
        // brings the page's daySections_, from which the next daily page numbers on.
        auto banner = std::move(banner_);
        *this = std::move(page);
        banner_ = std::move(banner);
        return;
    }
    sections_ = std::move(page.sections_);
    photos_ = std::move(page.photos_);
    if (page.banner_) banner_ = std::move(page.banner_);
}

void ImageListContents::appendPage(const kit::Value& page, ListKind listKind) {
    const auto kind = pageKind(page);
    // A null grid means clearGrid ran and nothing has filled it since; an empty array is a
    // different state and does accept pages.
    if (kind != listKind || sections_.is_null()) return;
    if (kind == ListKind::Daily)
        appendDays(page);
    else
        appendItems(page, int(photos_.size()));
}

// Each group that has a day adds one entry to sections_, days_ and dayCaptions_, and one header
// photo ahead of its pictures. This lockstep lets dayHeader use the section number as an index
// into the two header arrays.
void ImageListContents::appendDays(const kit::Value& page) {
    const std::string rootSite = kit::textOf(page, "root_site");
    for (const auto& group : itemsOf(page)) {
        const std::string day = kit::textOf(group, "d");
        // Skipped before anything is added, so section numbers have no gaps: if the second of
        // three groups on a first page has no day, the other two become sections 0 and 1.
        if (day.empty()) continue;
        const std::string subject = kit::textOf(group, "subject");
        // The day and the subject joined by a bar; a subject that cannot be unescaped is kept as
        // it came.
        const std::string label = kit::Date::formatDay(double(kit::intOfText(day))) + "|" +
                                  kit::Gb18030::unescape(subject).value_or(subject);
        const int s = daySections_;
        days_.push_back(
            kit::Value{{"pid", kit::textOf(group, "id")}, {"purl", kit::textOf(group, "pic_url")}});
        dayCaptions_.push_back(kit::textOf(group, "layer_url"));
        addPhoto(kit::textOf(group, "id"), true, s, -1);
        auto images = kit::Value::array();
        int row = 0;
        for (const auto& item : arrayAt(group, "d_wallpaper")) {
            images.push_back(rootSite + kit::textOf(item, "ae"));
            addPhoto(kit::textOf(item, "aa"), false, s, row++);
        }
        sections_.push_back(section(label, std::move(images)));
        daySections_ = s + 1;
    }
}

// firstRow numbers the photos, not the cells. A first page passes 1, after the banner's photo;
// with that photo and 30 items held, a further page starts at 31, so the rows run on.
void ImageListContents::appendItems(const kit::Value& page, int firstRow) {
    const std::string rootSite = kit::textOf(page, "root_site");
    // A category's pictures share section 0, made by the first page and reused by those after it.
    if (sections_.empty()) sections_.push_back(section("1983", kit::Value::array()));
    auto& images = sections_[0]["images"];
    int row = firstRow;
    for (const auto& item : itemsOf(page)) {
        images.push_back(rootSite + kit::textOf(item, "ae"));
        addPhoto(kit::textOf(item, "aa"), false, 0, row++);
    }
}

// The position in photos_ is the browser index, so calls must come in browser order, a header
// before its own pictures.
void ImageListContents::addPhoto(std::string id, bool header, int section, int row) {
    photos_.push_back({std::move(id), header, section, row});
}

int ImageListContents::imageCount(int section) const {
    return int(imagesOf(sections_, section).size());
}

std::optional<std::string> ImageListContents::thumbnailAt(int section, int row) const {
    if (row < 0) return std::nullopt;
    const kit::Value& address = kit::get(imagesOf(sections_, section), std::size_t(row));
    if (!address.is_string()) return std::nullopt;
    return address.get<std::string>();
}

// A negative section is read as section 0. Both arrays are checked because a stored list reads
// them back separately and their lengths may differ.
std::optional<ImageListContents::DayHeader> ImageListContents::dayHeader(int section) const {
    const auto s = std::size_t(std::max(section, 0));
    if (s >= days_.size() || s >= dayCaptions_.size()) return std::nullopt;
    const kit::Value& day = days_[s];
    return DayHeader{kit::textOf(day, "purl"), kit::textOf(day, "pid"),
                     kit::asText(dayCaptions_[s]).value_or("")};
}

namespace {

// Pictures before section s.
int imagesBefore(const ImageListContents& c, int s) {
    int sum = 0;
    for (int i = 0; i < s; ++i) sum += c.imageCount(i);
    return sum;
}

}  // namespace

// A day's header photo comes before its pictures, so a daily index also counts the headers up to
// and including its own. With 4 pictures in section 0, row 2 of section 1 gives 4 + 2 + 1 + 1 = 8.
// A category adds 1 for the banner's photo, a search nothing.
std::optional<int> ImageListContents::browserIndexOfCell(ListKind kind, int section, int row) const {
    if (section < 0 || section >= sectionCount() || row < 0 || row >= imageCount(section))
        return std::nullopt;
    int index = imagesBefore(*this, section) + row;
    if (kind == ListKind::Category) index += 1;
    if (kind == ListKind::Daily) index += section + 1;
    return index;
}

// Section s follows s earlier headers and their pictures: with 4 pictures in section 0, section 1
// gives 4 + 1 = 5. A category's section 0 gives 0, the banner's photo.
std::optional<int> ImageListContents::browserIndexOfHeader(ListKind kind, int section) const {
    if (section < 0 || section >= sectionCount()) return std::nullopt;
    int index = imagesBefore(*this, section);
    if (kind == ListKind::Daily) index += section;
    return index;
}

float ImageListContents::scrollBackOffset(ListKind kind, int r, int s, float topArea, bool system7) const {
    const float A = topArea;
    if (kind == ListKind::Category) {
        // Counts the lines of three above the cell: r = 5 gives k = 6 and n = 2, less 1 because
        // the sixth cell still belongs to the second line, so 163 - topArea. The banner's r of -1
        // gives n = -1, one line above the first.
        const int k = r + 1;
        int n = int(std::floor(k / 3.0));
        if (k % 3 == 0) n -= 1;
        return kLine * float(n) - A;
    }
    if (kind == ListKind::Search) return kLine * float(std::floor(r / 3.0)) - A;
    // Only the sections the list holds count.
    const int sections = std::clamp(s, 0, sectionCount());
    float y = 0;
    // A section takes its header, one unit more and its lines, a part-filled one counting whole: 4
    // pictures take 255 + 1 + 2 * 163 = 582.
    for (int i = 0; i < sections; ++i) y += kDayHeader + 1 + kLine * float(std::ceil(imageCount(i) / 3.0));
    y += kLine * float(std::ceil((r + 1) / 3.0));
    // Row -1 is the day header itself, so the offset stays at the start of its section: section 1
    // after those 4 pictures gives 582 - topArea.
    if (r != -1) {
        y += kLine + 1 - A;
        if (!system7) y -= 28;
    }
    return y - A;
}

std::string ImageListContents::positionText(float offset) {
    return kit::format("%f", offset == 0 ? 0.0 : double(offset));
}

// Page number, kind, offset and end flag are written as text, and a missing name, advertisement or
// banner as empty text. The banner's caption as sent is not stored.
kit::Value ImageListContents::snapshotValue(const Place& place) const {
    auto records = kit::Value::array();
    for (const auto& photo : photos_) records.push_back(recordOf(photo));
    const Banner banner = banner_.value_or(Banner{});
    return kit::Value{{"listPageindex", kit::format("%i", place.pageIndex)},
                      {"myListType", kit::format("%d", int(place.kind))},
                      {"listShowName", place.name.value_or("")},
                      {"listCateID", place.id},
                      {"smallPicurlArray", sections_},
                      {"bigPicurlArray", std::move(records)},
                      {"scrollviewPosition", positionText(place.offset)},
                      {"pravik", advertisement_.value_or("")},
                      {"isEndPage", kit::format("%i", place.ended ? 1 : 0)},
                      {"bannerImageTxtUrl", banner.captionUrl},
                      {"bannerImageUrl", banner.imageUrl},
                      {"bannerID", banner.id},
                      {"firstImageArray", days_},
                      {"firstImageTxtArray", dayCaptions_}};
}

// Fields past the kind and page check are read leniently, a missing array as an empty one. The
// banner comes back as a value even when the list had none, its texts then empty.
std::optional<std::pair<ImageListContents::Place, ImageListContents>> ImageListContents::fromSnapshot(
    const kit::Value& stored) {
    const int type = kit::intValue(kit::get(stored, "myListType"));
    const int page = kit::intValue(kit::get(stored, "listPageindex"));
    if ((type != int(ListKind::Daily) && type != int(ListKind::Category)) || page < 1 || page > kMaxPages)
        return std::nullopt;

    Place place;
    place.pageIndex = page;
    place.kind = ListKind(type);
    place.name = kit::text(stored, "listShowName");
    place.id = kit::textOf(stored, "listCateID");
    place.offset = float(kit::doubleValue(kit::get(stored, "scrollviewPosition")));
    place.ended = kit::intValue(kit::get(stored, "isEndPage")) != 0;

    ImageListContents c;
    c.sections_ = arrayAt(stored, "smallPicurlArray");
    // Has to follow sections_, whose size it takes: a restored list of 5 days numbers its next day
    // 5.
    c.daySections_ = c.sectionCount();
    for (const auto& record : arrayAt(stored, "bigPicurlArray")) c.photos_.push_back(photoOf(record));
    c.days_ = arrayAt(stored, "firstImageArray");
    c.dayCaptions_ = arrayAt(stored, "firstImageTxtArray");
    c.banner_ = Banner{kit::textOf(stored, "bannerImageUrl"), kit::textOf(stored, "bannerID"),
                       kit::textOf(stored, "bannerImageTxtUrl"), ""};
    c.advertisement_ = kit::text(stored, "pravik");
    return std::make_pair(std::move(place), std::move(c));
}

}  // namespace talvex
