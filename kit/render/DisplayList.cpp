#include "kit/render/DisplayList.h"

#include "kit/graphics/Image.h"
#include "kit/render/ImageLayout.h"

#include <algorithm>

namespace kit {
namespace {

bool isPush(DisplayItem::Kind kind) {
    return kind == DisplayItem::Kind::PushClip || kind == DisplayItem::Kind::PushGroup;
}

}  // namespace

Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    float left = std::min(a.minX(), b.minX()), top = std::min(a.minY(), b.minY());
    float right = std::max(a.maxX(), b.maxX()), bottom = std::max(a.maxY(), b.maxY());
    return {left, top, right - left, bottom - top};
}

DisplayList::DisplayList(std::vector<DisplayItem> items, std::optional<double> nextChange)
    : items_(std::move(items)), nextChange_(nextChange) {}

// The items both lists start and end with draw the same; what lies between them in either list is
// what changed. Pushes carry the extent of everything inside them, so a changed clip or opacity
// damages all it holds.
std::optional<Rect> DisplayList::damageSince(const DisplayList& before) const {
    const auto& now = items_;
    const auto& old = before.items_;
    std::size_t prefix = 0;
    while (prefix < now.size() && prefix < old.size() && now[prefix] == old[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < now.size() - prefix && suffix < old.size() - prefix &&
           now[now.size() - 1 - suffix] == old[old.size() - 1 - suffix])
        ++suffix;
    Rect damage;
    for (std::size_t i = prefix; i < now.size() - suffix; ++i) damage = unite(damage, now[i].bounds);
    for (std::size_t i = prefix; i < old.size() - suffix; ++i) damage = unite(damage, old[i].bounds);
    if (damage.isEmpty()) return std::nullopt;
    return damage;
}

// Whether the item at index hides all of area: an opaque fill over all of it, or a picture over all of it
// that is opaque in its middle.
bool DisplayList::covers(std::size_t index, const Rect& area) const {
    const DisplayItem& item = items_[index];
    const Rect& b = item.bounds;
    if (area.minX() < b.minX() || area.minY() < b.minY() || area.maxX() > b.maxX() || area.maxY() > b.maxY())
        return false;
    switch (item.kind) {
        case DisplayItem::Kind::Fill:
            return item.color.a >= 1;
        case DisplayItem::Kind::Image: {
            if (item.opacity < 1 || !item.image) return false;
            auto pixel = imagePixelAt(*item.image, item.rect, item.mode, area.center());
            return pixel && (item.image->pixelAt(pixel->first, pixel->second) >> 24) == 0xFF;
        }
        default:
            return false;
    }
}

// Whether later items hide all of the item at index. Only groups opened after it can make a later item
// see-through over it.
bool DisplayList::isCovered(std::size_t index) const {
    const Rect& area = items_[index].bounds;
    std::vector<float> opacities;
    for (std::size_t j = index + 1; j < items_.size(); ++j) {
        const DisplayItem& item = items_[j];
        if (isPush(item.kind)) {
            opacities.push_back(item.kind == DisplayItem::Kind::PushGroup ? item.opacity : 1.0f);
        } else if (item.kind == DisplayItem::Kind::Pop) {
            if (!opacities.empty()) opacities.pop_back();
        } else if (std::all_of(opacities.begin(), opacities.end(), [](float o) { return o >= 1; }) &&
                   covers(j, area)) {
            return true;
        }
    }
    return false;
}

std::vector<DisplayList::ShownText> DisplayList::shownTexts() const {
    std::vector<ShownText> shown;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DisplayItem& text = items_[i];
        if (text.kind != DisplayItem::Kind::Text || text.bounds.isEmpty() || isCovered(i)) continue;
        shown.push_back({text.text, text.bounds});
    }
    return shown;
}

std::vector<DisplayList::ShownImage> DisplayList::shownImages() const {
    std::vector<ShownImage> shown;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DisplayItem& picture = items_[i];
        if (picture.kind != DisplayItem::Kind::Image || !picture.image || picture.bounds.isEmpty() ||
            picture.opacity <= 0 || isCovered(i))
            continue;
        shown.push_back({picture.image, picture.bounds});
    }
    return shown;
}

}  // namespace kit
