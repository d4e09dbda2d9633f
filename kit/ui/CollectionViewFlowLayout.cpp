/*
 * Computes where the items, headers and footers of a vertically scrolling grid lie. Setters only
 * invalidate; the grid later calls prepare(), which stores a few numbers per section instead of a
 * frame per item. Item frames are worked out from these by arithmetic on request, and the searches
 * by rectangle narrow down to sections, then lines. The public questions first call update() so
 * the grid can prepare, whereas itemFrame() and supplementaryFrame() answer from the sections as
 * they stand.
 */
#include "kit/ui/CollectionViewFlowLayout.h"

#include "kit/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace kit {

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(float spacing) {
    interitemSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setSectionInset(EdgeInsets inset) {
    sectionInset_ = inset;
    invalidate();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::invalidate() {
    valid_ = false;
    // The layout may have no grid yet; the cleared flag is then enough.
    if (auto grid = collectionView_.lock()) grid->setNeedsLayout();
}

void CollectionViewFlowLayout::prepare(float width, const std::vector<int>& itemCounts,
                                       const std::function<Size(int section)>& headerSize) {
    sections_.clear();
    sections_.reserve(itemCounts.size());
    // Negative sizes count as zero, so that lines cannot run backwards.
    float itemWidth = std::max(0.0f, itemSize_.width), itemHeight = std::max(0.0f, itemSize_.height);
    float available = width - sectionInset_.left - sectionInset_.right;
    int columns = 1;
    // A row of n items has n - 1 gaps, hence the spacing added to the available width. With 300
    // available, items 70 wide and spacing 10, floor(310 / 80) gives 3 columns. At least one
    // column remains even when an item is wider than the grid, and the test avoids dividing by
    // zero.
    if (itemWidth + interitemSpacing_ > 0)
        columns =
            std::max(1, int(std::floor((available + interitemSpacing_) / (itemWidth + interitemSpacing_))));
    // The minimum spacing grows until the row fills the width: (300 - 3 * 70) / 2 = 45. With a
    // left inset of 10 the columns start at 10, 125 and 240.
    float spacing = columns > 1 ? (available - float(columns) * itemWidth) / float(columns - 1) : 0;

    float y = 0;
    for (std::size_t s = 0; s < itemCounts.size(); ++s) {
        Section section;
        section.top = y;
        // Only the height of the size is used; headers and footers span the grid's full width.
        section.header = {0, y, width, std::max(0.0f, headerSize(int(s)).height)};
        y += section.header.height();
        y += sectionInset_.top;
        section.itemsTop = y;
        section.items = std::max(0, itemCounts[s]);
        section.columns = columns;
        section.left = sectionInset_.left;
        section.columnStep = itemWidth + spacing;
        section.lineStep = itemHeight + lineSpacing_;
        // Rounds up: 7 items in 3 columns take 3 lines, with 2 line spacings between them. A
        // section without items adds no lines but keeps its header, insets and footer.
        int lines = (section.items + columns - 1) / columns;
        if (lines > 0) y += float(lines) * itemHeight + float(lines - 1) * lineSpacing_;
        y += sectionInset_.bottom;
        section.footer = {0, y, width, std::max(0.0f, footerSize_.height)};
        y += section.footer.height();
        section.bottom = y;
        sections_.push_back(section);
    }
    contentSize_ = {width, y};
    valid_ = true;
}

void CollectionViewFlowLayout::update() const {
    // While the grid is already preparing, this returns at once, so a delegate asking during
    // prepare() gets the sections as stored so far.
    if (auto grid = collectionView_.lock()) grid->prepareLayoutIfNeeded();
}

Size CollectionViewFlowLayout::collectionViewContentSize() const {
    update();
    return contentSize_;
}

Rect CollectionViewFlowLayout::frameForItemAtIndexPath(const IndexPath& indexPath) const {
    update();
    return itemFrame(indexPath);
}

Rect CollectionViewFlowLayout::frameForSupplementaryViewOfKind(std::string_view kind, int section) const {
    update();
    return supplementaryFrame(kind, section);
}

Rect CollectionViewFlowLayout::itemFrame(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || std::size_t(indexPath.section) >= sections_.size()) return {};
    const Section& s = sections_[std::size_t(indexPath.section)];
    // An index outside the prepared counts gives an empty frame, which the grid's dequeue method
    // relies on.
    if (indexPath.item() < 0 || indexPath.item() >= s.items) return {};
    int line = indexPath.item() / s.columns, column = indexPath.item() % s.columns;
    return {s.left + float(column) * s.columnStep, s.itemsTop + float(line) * s.lineStep, itemSize_.width,
            itemSize_.height};
}

Rect CollectionViewFlowLayout::supplementaryFrame(std::string_view kind, int section) const {
    if (section < 0 || std::size_t(section) >= sections_.size()) return {};
    const Section& s = sections_[std::size_t(section)];
    if (kind == CollectionView::ElementKindSectionHeader) return s.header;
    if (kind == CollectionView::ElementKindSectionFooter) return s.footer;
    return {};
}

// Gives a half-open range by binary search, relying on sections stacked downwards. For sections at
// 0-100, 100-250 and 250-400, the range from 120 to 250 gives {1, 2}: only the middle one, as
// merely touching an edge does not count.
std::pair<std::size_t, std::size_t> CollectionViewFlowLayout::sectionsBetween(float minY, float maxY) const {
    auto first = std::upper_bound(sections_.begin(), sections_.end(), minY,
                                  [](float y, const Section& s) { return y < s.bottom; });
    auto last =
        std::lower_bound(first, sections_.end(), maxY, [](const Section& s, float y) { return s.top < y; });
    return {std::size_t(first - sections_.begin()), std::size_t(last - sections_.begin())};
}

void CollectionViewFlowLayout::forEachItemInRect(
    Rect rect, const std::function<void(const IndexPath&, const Rect&)>& visit) const {
    auto [first, last] = sectionsBetween(rect.minY(), rect.maxY());
    for (std::size_t s = first; s < last; ++s) {
        const Section& section = sections_[s];
        // A line step of zero would divide by zero below.
        if (section.items == 0 || section.lineStep <= 0) continue;
        int lines = (section.items + section.columns - 1) / section.columns;
        // Clamped to 0 when the rectangle starts above the items. With itemsTop 50 and a line step
        // of 110, a minY of 300 starts at line floor(250 / 110) = 2.
        int firstLine = std::max(0, int(std::floor((rect.minY() - section.itemsTop) / section.lineStep)));
        int lastLine =
            std::min(lines - 1, int(std::floor((rect.maxY() - section.itemsTop) / section.lineStep)));
        for (int line = firstLine; line <= lastLine; ++line) {
            for (int column = 0; column < section.columns; ++column) {
                int item = line * section.columns + column;
                // The last line may be only partly filled.
                if (item >= section.items) break;
                IndexPath indexPath = IndexPath::forItem(item, int(s));
                Rect frame = itemFrame(indexPath);
                // The line range can include a line of which only the spacing meets the rectangle,
                // and columns were not narrowed at all, so each frame is tested.
                if (frame.intersects(rect)) visit(indexPath, frame);
            }
        }
    }
}

void CollectionViewFlowLayout::forEachSupplementaryViewInRect(
    Rect rect, const std::function<void(std::string_view kind, int section, const Rect&)>& visit) const {
    auto [first, last] = sectionsBetween(rect.minY(), rect.maxY());
    for (std::size_t s = first; s < last; ++s) {
        const Section& section = sections_[s];
        // A section can be in range through its items alone, so header and footer are tested
        // separately.
        if (section.header.intersects(rect))
            visit(CollectionView::ElementKindSectionHeader, int(s), section.header);
        if (section.footer.intersects(rect))
            visit(CollectionView::ElementKindSectionFooter, int(s), section.footer);
    }
}

}  // namespace kit
