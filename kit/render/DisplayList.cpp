#include "kit/render/DisplayList.h"

#include "kit/graphics/Image.h"
#include "kit/render/ImageLayout.h"

#include <algorithm>

namespace kit {
namespace {

bool isPush(DisplayItem::Kind kind) {
    return kind == DisplayItem::Kind::PushClip || kind == DisplayItem::Kind::PushGroup;
}

bool contains(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// Whether what is drawn inside an open push shows over area as it would without the push.
bool isPlainOver(const DisplayItem& push, const Rect& area) {
    if (push.kind == DisplayItem::Kind::PushGroup) return push.opacity >= 1;
    return push.radius <= 0 && contains(push.rect, area);
}

// Whether item alone paints every pixel of area opaquely.
bool hidesAll(const DisplayItem& item, const Rect& area) {
    switch (item.kind) {
        case DisplayItem::Kind::Fill:
            return item.color.a >= 1 && item.radius <= 0 && contains(item.rect, area);
        case DisplayItem::Kind::Image:
            return item.opacity >= 1 && item.image && item.mode == ContentMode::ScaleToFill &&
                   contains(item.rect, area) && item.image->isOpaque();
        default:
            return false;
    }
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

DisplayList DisplayList::visibleIn(const Rect& area) const {
    std::optional<std::size_t> cover;
    std::vector<bool> plain;  // of the open pushes
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DisplayItem& item = items_[i];
        if (isPush(item.kind)) {
            plain.push_back(isPlainOver(item, area));
        } else if (item.kind == DisplayItem::Kind::Pop) {
            if (!plain.empty()) plain.pop_back();
        } else if (std::all_of(plain.begin(), plain.end(), [](bool p) { return p; }) &&
                   hidesAll(item, area)) {
            cover = i;
        }
    }
    if (!cover || *cover == 0) return *this;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < *cover; ++i) {
        if (isPush(items_[i].kind))
            open.push_back(i);
        else if (items_[i].kind == DisplayItem::Kind::Pop && !open.empty())
            open.pop_back();
    }
    std::vector<DisplayItem> kept;
    kept.reserve(open.size() + items_.size() - *cover);
    for (std::size_t i : open) kept.push_back(items_[i]);
    kept.insert(kept.end(), items_.begin() + std::ptrdiff_t(*cover), items_.end());
    return DisplayList(std::move(kept), nextChange_);
}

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
