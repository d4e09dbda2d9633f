/*
 * Shows rows in a scroll view while holding cells only for those that meet the tiling rect.
 * Setters that affect row positions call reloadData(), which just marks the old state as stale.
 * ensureRows() then reads counts and heights into sections_, on which the geometry queries and
 * layoutSubviews() rely. The layout pass recycles cells that left the area before it asks the data
 * source for missing ones, and a change of the content offset requests such a pass. The selection
 * is kept as an index path, apart from the cells, so it outlives their recycling.
 */
#include "kit/ui/TableView.h"

#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"

#include <algorithm>

namespace kit {
namespace {

constexpr float kGroupedSectionSpacing = 10;
constexpr Color kGroupedBackground = Color::fromRGB(239, 239, 244);

}  // namespace

TableView::TableView(Rect frame, TableViewStyle style)
    : ItemScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Grouped ? kGroupedSectionSpacing : 0),
      sectionFooterHeight_(style == TableViewStyle::Grouped ? kGroupedSectionSpacing : 0) {}

void TableView::init() {
    ItemScrollView::init();
    setBackgroundColor(style_ == TableViewStyle::Grouped ? kGroupedBackground : Color::white());
    initCheck_.done();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // The base class gets its own pointer for the scroll callbacks; it has to be passed on before
    // the move below empties the parameter.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    reloadData();
}

void TableView::setRowHeight(float height) {
    rowHeight_ = height;
    reloadData();
}

void TableView::setSectionHeaderHeight(float height) {
    sectionHeaderHeight_ = height;
    reloadData();
}

void TableView::setSectionFooterHeight(float height) {
    sectionFooterHeight_ = height;
    reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps it behind the cells; layoutSubviews() counts on that place when it inserts
    // cells at index 1.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = std::move(view);
    if (footerView_) addSubview(footerView_);
    reloadData();
}

// Rows.

void TableView::reloadData() {
    // Only flags change here, so several setters in a row cost one reading. The old cells stay in
    // visible_ until the next layout pass.
    rowsValid_ = false;
    cellsStale_ = true;
    selected_.reset();
    forgetPress();
    setNeedsLayout();
}

void TableView::ensureRows() {
    if (rowsValid_) return;
    // Set before the callbacks, so that a data source or delegate which asks the table for its
    // counts meanwhile does not start a second reading inside this one.
    rowsValid_ = true;
    // Keeps the table alive should a callback drop the last other reference to it.
    auto keep = shared_from_this();
    sections_.clear();
    auto source = dataSource();
    auto d = delegate();
    int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    float y = 0;
    for (int s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        // A delegate that gives no height leaves the table's own in force. Negative heights count
        // as zero, which keeps the tops in ascending order for the binary searches.
        section.headerHeight =
            std::max(0.0f, d ? d->heightForHeaderInSection(*this, s).value_or(sectionHeaderHeight_)
                             : sectionHeaderHeight_);
        y += section.headerHeight;
        int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        // One entry more than rows, the last being the end of the last row, so an empty section
        // still has one. A first grouped section of two rows with default heights has rowTops 10,
        // 54, 98 and bottom 108.
        section.rowTops.reserve(std::size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            float height = d ? d->heightForRowAtIndexPath(*this, IndexPath::forRow(r, s)).value_or(rowHeight_)
                             : rowHeight_;
            y += std::max(0.0f, height);
        }
        section.rowTops.push_back(y);
        y += std::max(0.0f, d ? d->heightForFooterInSection(*this, s).value_or(sectionFooterHeight_)
                              : sectionFooterHeight_);
        section.bottom = y;
        sections_.push_back(std::move(section));
    }
    footerTop_ = y;
    // The footer's height enters the content size only here, so a later change of it needs a
    // reload.
    if (footerView_) y += footerView_->frame().height();
    setContentSize({bounds().width(), y});
}

int TableView::numberOfSections() {
    ensureRows();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureRows();
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[std::size_t(section)].rowTops.size()) - 1;
}

std::optional<std::vector<int>> TableView::countsAtLastReload() const {
    if (!rowsValid_) return std::nullopt;
    std::vector<int> counts;
    for (const auto& section : sections_) counts.push_back(int(section.rowTops.size()) - 1);
    return counts;
}

bool TableView::contains(const IndexPath& indexPath) {
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    // contains() also brings sections_ up to date, so the indexing below is valid.
    if (!contains(indexPath)) return {};
    const auto& tops = sections_[std::size_t(indexPath.section)].rowTops;
    float top = tops[std::size_t(indexPath.row)];
    return {0, top, bounds().width(), tops[std::size_t(indexPath.row) + 1] - top};
}

std::optional<IndexPath> TableView::rowAtPoint(Point point) {
    ensureRows();
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    // Finds the first section that starts below the point; the one before it is the candidate.
    auto section = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                                    [](float y, const Section& s) { return y < s.top; });
    if (section == sections_.begin()) return std::nullopt;
    --section;
    const auto& tops = section->rowTops;
    // With tops 10, 54, 98 a y of 60 stops at 98, which gives row 1. A y of 5 stops at the first
    // entry (header) and 98 or more at the end (footer), so neither is a row.
    auto row = std::upper_bound(tops.begin(), tops.end(), point.y);
    if (row == tops.begin() || row == tops.end()) return std::nullopt;
    return IndexPath::forRow(int(row - tops.begin()) - 1, int(section - sections_.begin()));
}

// Cells.

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    cells.reserve(visible_.size());
    for (const auto& [indexPath, cell] : visible_) cells.push_back(cell);
    return cells;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    // A cell without an identifier could not be asked for again, so it is not pooled.
    if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    auto keep = shared_from_this();
    ensureRows();
    float width = bounds().width();
    // Row tops do not depend on the width, so a resized table needs no new reading.
    if (contentSize().width != width) setContentSize({width, contentSize().height});
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (footerView_) footerView_->setFrame({0, footerTop_, width, footerView_->frame().height()});

    if (cellsStale_) {
        cellsStale_ = false;
        // Taken out of visible_ first, then recycled before any cell is requested, so the data
        // source can dequeue these very cells in this pass.
        auto cells = std::move(visible_);
        visible_.clear();
        for (const auto& [indexPath, cell] : cells) recycle(cell);
    }
    Rect area = tilingRect();
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Cells that stay get their frame again, as the width may have changed.
        Rect rect = rectForRowAtIndexPath(it->first);
        if (rect.intersects(area)) {
            it->second->setFrame(rect);
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    auto source = dataSource();
    if (!source) return;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (section.bottom <= area.minY() || section.top >= area.maxY()) continue;
        const auto& tops = section.rowTops;
        // Starts at the row that holds the area's upper edge: with tops 0, 44, 88 and an edge at
        // 50 the search stops at 88, index 2, and r is 1. An edge above the first row gives 0.
        auto first = std::upper_bound(tops.begin(), tops.end(), area.minY());
        std::size_t r = first == tops.begin() ? 0 : std::size_t(first - tops.begin()) - 1;
        for (; r + 1 < tops.size() && tops[r] < area.maxY(); ++r) {
            IndexPath indexPath = IndexPath::forRow(int(r), int(s));
            Rect rect{0, tops[r], width, tops[r + 1] - tops[r]};
            if (visible_.count(indexPath) || !rect.intersects(area)) continue;
            auto cell = source->cellForRowAtIndexPath(*this, indexPath);
            // A row without a cell is not entered in visible_, so the next layout pass asks for it
            // again.
            if (!cell) continue;
            cell->setFrame(rect);
            // recycle() does not reset the selected state, so a reused cell may still carry that
            // of its former row.
            cell->setSelected(selected_ == indexPath, false);
            insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
            visible_[indexPath] = cell;
        }
    }
}

// Selection.

void TableView::setCellSelected(const std::optional<IndexPath>& indexPath, bool selected, bool animated) {
    if (!indexPath) return;
    // A row without a cell needs nothing now; layoutSubviews() applies the selection when it gets
    // one.
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(selected, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated) {
    // No index path passes this check and clears the selection, while a row that does not exist
    // leaves it as it was.
    if (indexPath && !contains(*indexPath)) return;
    if (selected_ == indexPath) return;
    setCellSelected(selected_, false, animated);
    selected_ = indexPath;
    setCellSelected(selected_, true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (selected_ != indexPath) return;
    selected_.reset();
    setCellSelected(indexPath, false, animated);
}

std::optional<IndexPath> TableView::itemAtPoint(Point point) {
    return rowAtPoint(point);
}

void TableView::setItemHighlighted(const IndexPath& indexPath, bool highlighted) {
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setHighlighted(highlighted);
}

void TableView::itemTapped(const IndexPath& indexPath) {
    auto d = delegate();
    // A tap on the selected row changes nothing but is still reported to the delegate below.
    if (selected_ != indexPath) {
        auto old = selected_;
        // Cleared before the delegate hears of the deselection, so during that call the table has
        // no selected row; by didSelectRowAtIndexPath the new one is set.
        selected_.reset();
        setCellSelected(old, false, false);
        if (old && d) d->didDeselectRowAtIndexPath(*this, *old);
        selected_ = indexPath;
        setCellSelected(selected_, true, false);
    }
    if (d) d->didSelectRowAtIndexPath(*this, indexPath);
}

}  // namespace kit
