#include "ImageListView_time/ImageListContents.h"

#include "PhotoBrowser/VelkZBphoto.h"

#include "kit/base/Date.h"
#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"

#include <algorithm>
#include <cmath>

namespace talvex {
namespace {

constexpr int kMaxRestoredPage = 10000;
constexpr float kLine = 163;       // a cell and the gap under it
constexpr float kDayHeader = 255;  // a day header's height

std::string textOf(const kit::Value& v, std::string_view key) {
    return kit::text(v, key).value_or("");
}

const kit::Value& arrayAt(const kit::Value& v, std::string_view key) {
    static const kit::Value none = kit::Value::array();
    const kit::Value& a = kit::get(v, key);
    return a.is_array() ? a : none;
}

// The "images" of section s; an empty array for a section that is missing or of another form.
const kit::Value& imagesOf(const kit::Value& initdata, int s) {
    static const kit::Value none = kit::Value::array();
    if (s < 0) return none;
    const kit::Value& images = kit::get(kit::get(initdata, std::size_t(s)), "images");
    return images.is_array() ? images : none;
}

std::shared_ptr<VelkZBphoto> makePhoto(const std::string& id, bool header, int section, int row) {
    auto photo = std::make_shared<VelkZBphoto>(id);
    photo->setIsHeader(header);
    photo->setPhotoSection(section);
    photo->setPhotoRow(row);
    return photo;
}

void addPhoto(ImageListContents& c, const std::string& id, bool header, int section, int row) {
    c.photos.push_back(makePhoto(id, header, section, row));
    c.bigPhotoSource.push_back(
        kit::Value{{"pID", id}, {"isHeader", header}, {"photoSection", section}, {"photoRow", row}});
}

// Pictures before section s.
int imagesBefore(const ImageListContents& c, int s) {
    int sum = 0;
    for (int i = 0; i < s; ++i) sum += c.imageCount(i);
    return sum;
}

}  // namespace

void ImageListContents::appendDays(const kit::Value& page) {
    const std::string rootSite = textOf(page, "root_site");
    for (const auto& group : itemsOf(page)) {
        const std::string day = textOf(group, "d");
        if (day.empty()) continue;
        const std::string subject = textOf(group, "subject");
        const std::string label = kit::Date::formatDay(double(kit::intOfText(day))) + "|" +
                                  kit::Gb18030::unescape(subject).value_or(subject);
        const int section = biggestSection;
        firstImageArray.push_back(
            kit::Value{{"pid", textOf(group, "id")}, {"purl", textOf(group, "pic_url")}});
        firstImageTxtArray.push_back(textOf(group, "layer_url"));
        addPhoto(*this, textOf(group, "id"), true, section, -1);
        auto images = kit::Value::array();
        int row = 0;
        for (const auto& item : arrayAt(group, "d_wallpaper")) {
            images.push_back(rootSite + textOf(item, "ae"));
            addPhoto(*this, textOf(item, "aa"), false, section, row++);
        }
        initdata.push_back(kit::Value{{"time", label}, {"images", std::move(images)}});
        biggestSection = section + 1;
    }
}

void ImageListContents::appendItems(const kit::Value& page, int firstRow) {
    const std::string rootSite = textOf(page, "root_site");
    if (initdata.empty()) initdata.push_back(kit::Value{{"time", "1983"}, {"images", kit::Value::array()}});
    auto& images = initdata[0]["images"];
    int row = firstRow;
    for (const auto& item : itemsOf(page)) {
        images.push_back(rootSite + textOf(item, "ae"));
        addPhoto(*this, textOf(item, "aa"), false, 0, row++);
    }
}

void ImageListContents::addBannerPhoto(const std::string& bannerID) {
    addPhoto(*this, bannerID, true, 0, 0);
}

ImageListContents ImageListContents::fromSearch(const kit::Value& answer) {
    ImageListContents c;
    const std::string prefix = textOf(kit::get(answer, "root_site"), "root_site");
    auto images = kit::Value::array();
    int row = 0;
    for (const auto& item : itemsOf(answer)) {
        images.push_back(prefix + textOf(item, "ae"));
        addPhoto(c, textOf(item, "aa"), false, 0, row++);
    }
    c.initdata.push_back(kit::Value{{"time", "1983"}, {"images", std::move(images)}});
    return c;
}

int ImageListContents::imageCount(int section) const {
    return int(imagesOf(initdata, section).size());
}

std::optional<std::string> ImageListContents::thumbnailAt(int section, int row) const {
    if (row < 0) return std::nullopt;
    const kit::Value& address = kit::get(imagesOf(initdata, section), std::size_t(row));
    if (!address.is_string()) return std::nullopt;
    return address.get<std::string>();
}

std::optional<int> ImageListContents::browserIndexOfCell(ListKind kind, int section, int row) const {
    if (section < 0 || section >= int(initdata.size()) || row < 0 || row >= imageCount(section))
        return std::nullopt;
    int index = imagesBefore(*this, section) + row;
    if (kind == ListKind::Category) index += 1;
    if (kind == ListKind::Daily) index += section + 1;
    return index;
}

std::optional<int> ImageListContents::browserIndexOfHeader(ListKind kind, int section) const {
    if (section < 0 || section >= int(initdata.size())) return std::nullopt;
    int index = imagesBefore(*this, section);
    if (kind == ListKind::Daily) index += section;
    return index;
}

float ImageListContents::scrollBackOffset(ListKind kind, int r, int s, float topArea, bool system7) const {
    const float A = topArea;
    if (kind == ListKind::Category) {
        const int k = r + 1;
        int n = int(std::floor(k / 3.0));
        if (k % 3 == 0) n -= 1;
        return kLine * float(n) - A;
    }
    if (kind == ListKind::Search) return kLine * float(std::floor(r / 3.0)) - A;
    // Only the sections the list holds count.
    const int sections = std::clamp(s, 0, int(initdata.size()));
    float y = 0;
    for (int i = 0; i < sections; ++i) y += kDayHeader + 1 + kLine * float(std::ceil(imageCount(i) / 3.0));
    y += kLine * float(std::ceil((r + 1) / 3.0));
    if (r != -1) {
        y += kLine + 1 - A;
        if (!system7) y -= 28;
    }
    return y - A;
}

const kit::Value& ImageListContents::itemsOf(const kit::Value& page) {
    return arrayAt(page, "wallpaper");
}

int ImageListContents::pageType(const kit::Value& page) {
    return kit::intOfText(textOf(page, "list_type"));
}

PageEnd ImageListContents::pageEnd(const kit::Value& page) {
    if (textOf(page, "fail") == "1") return PageEnd::Failed;
    if (kit::text(page, "end") == "0") return PageEnd::More;
    return PageEnd::Last;
}

std::string ImageListContents::positionText(float offset) {
    return kit::format("%f", offset == 0 ? 0.0 : double(offset));
}

kit::Value ImageListContents::snapshotValue(const Snapshot& s) const {
    return kit::Value{{"listPageindex", kit::format("%i", s.pageIndex)},
                      {"myListType", kit::format("%d", int(s.kind))},
                      {"listShowName", s.name.value_or("")},
                      {"listCateID", s.id},
                      {"smallPicurlArray", initdata},
                      {"bigPicurlArray", bigPhotoSource},
                      {"scrollviewPosition", positionText(s.offset)},
                      {"pravik", s.pravik.value_or("")},
                      {"isEndPage", kit::format("%i", s.endPage ? 1 : 0)},
                      {"bannerImageTxtUrl", s.bannerImageTxtUrl},
                      {"bannerImageUrl", s.bannerImageUrl},
                      {"bannerID", s.bannerID},
                      {"firstImageArray", firstImageArray},
                      {"firstImageTxtArray", firstImageTxtArray}};
}

std::optional<std::pair<ImageListContents::Snapshot, ImageListContents>> ImageListContents::fromSnapshot(
    const kit::Value& stored) {
    const int type = kit::intValue(kit::get(stored, "myListType"));
    const int page = kit::intValue(kit::get(stored, "listPageindex"));
    if ((type != 1 && type != 2) || page < 1 || page > kMaxRestoredPage) return std::nullopt;

    Snapshot s;
    s.pageIndex = page;
    s.kind = ListKind(type);
    s.name = kit::text(stored, "listShowName");
    s.id = textOf(stored, "listCateID");
    s.offset = float(kit::doubleValue(kit::get(stored, "scrollviewPosition")));
    s.pravik = kit::text(stored, "pravik");
    s.endPage = kit::intValue(kit::get(stored, "isEndPage")) != 0;
    s.bannerImageTxtUrl = textOf(stored, "bannerImageTxtUrl");
    s.bannerImageUrl = textOf(stored, "bannerImageUrl");
    s.bannerID = textOf(stored, "bannerID");

    ImageListContents c;
    c.initdata = arrayAt(stored, "smallPicurlArray");
    c.biggestSection = int(c.initdata.size());
    c.bigPhotoSource = arrayAt(stored, "bigPicurlArray");
    c.firstImageArray = arrayAt(stored, "firstImageArray");
    c.firstImageTxtArray = arrayAt(stored, "firstImageTxtArray");
    for (const auto& record : c.bigPhotoSource)
        c.photos.push_back(makePhoto(
            kit::stringValue(kit::get(record, "pID")), kit::boolValue(kit::get(record, "isHeader")),
            kit::intValue(kit::get(record, "photoSection")), kit::intValue(kit::get(record, "photoRow"))));
    return std::make_pair(std::move(s), std::move(c));
}

}  // namespace talvex
