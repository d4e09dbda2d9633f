/*
 * Shows the items of a data source as cells, keeping views only for those that meet the tiling
 * area. Reloads, scrolling and layout changes just set flags and request a layout pass;
 * layoutSubviews() does the work. It brings the flow layout up to date, returns stale or departed
 * views to their pools, then asks the data source for the views that are missing. The data source
 * normally calls back into the dequeue methods, so recycling has to come before adding. The
 * selection is kept as an index path, apart from the cells, and so outlives their reuse.
 */
#include "kit/ui/CollectionView.h"

#include "kit/base/Log.h"
#include "kit/ui/CollectionReusableView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewDelegateFlowLayout.h"
#include "kit/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <utility>

namespace kit {

// A null layout is replaced by a default one, so the other methods use layout_ without a test.
CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ItemScrollView(frame),
      layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

void CollectionView::init() {
    ItemScrollView::init();
    // The grid owns the layout and the layout refers back weakly, so the two do not keep each
    // other alive.
    layout_->collectionView_ = self<CollectionView>();
    initCheck_.done();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    // The base class gets its copy first, since the next line moves the pointer away. The layout
    // is invalidated because header heights may come from the new delegate.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
    layout_->invalidate();
}

// Classes and pools.

void CollectionView::registerClassForCellWithReuseIdentifier(CellFactory factory, std::string identifier) {
    cellClasses_[std::move(identifier)] = std::move(factory);
}

void CollectionView::registerClassForSupplementaryViewOfKind(SupplementaryViewFactory factory,
                                                             std::string_view kind, std::string identifier) {
    supplementaryClasses_[{std::string(kind), std::move(identifier)}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    // A pooled cell keeps its old frame here; addCells() sets frame and selection after the data
    // source has returned it.
    if (auto pool = cellPool_.find(identifier); pool != cellPool_.end() && !pool->second.empty()) {
        auto cell = std::move(pool->second.back());
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellClasses_.find(identifier);
    if (factory == cellClasses_.end()) {
        logError("CollectionView: no cell class registered as \"" + identifier + "\"");
        return nullptr;
    }
    Rect frame = layout_->itemFrame(indexPath);
    // The layout gives an empty frame for an index it does not have, so the new cell then starts
    // at the origin with the standard item size.
    if (frame.isEmpty()) frame = {{0, 0}, layout_->itemSize()};
    auto cell = factory->second(frame);
    // recycleCell() finds the pool by this identifier; a cell without one is dropped instead of
    // pooled.
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    std::string_view kind, const std::string& identifier, const IndexPath& indexPath) {
    // Pools and classes are keyed by kind and identifier together, so a header and a footer may
    // share an identifier without mixing.
    std::pair<std::string, std::string> key{std::string(kind), identifier};
    if (auto pool = supplementaryPool_.find(key); pool != supplementaryPool_.end() && !pool->second.empty()) {
        auto view = std::move(pool->second.back());
        pool->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = supplementaryClasses_.find(key);
    if (factory == supplementaryClasses_.end()) {
        logError("CollectionView: no " + key.first + " class registered as \"" + identifier + "\"");
        return nullptr;
    }
    auto view = factory->second(layout_->supplementaryFrame(kind, indexPath.section));
    if (view) view->reuseIdentifier_ = identifier;
    return view;
}

void CollectionView::recycleCell(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // The highlight is cleared here because addCells() sets only the selection again when the cell
    // comes back.
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::recycleSupplementaryView(const std::string& kind,
                                              const std::shared_ptr<CollectionReusableView>& view) {
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) supplementaryPool_[{kind, view->reuseIdentifier()}].push_back(view);
}

// Items.

void CollectionView::reloadData() {
    countsValid_ = false;
    cellsStale_ = true;
    selected_.reset();
    forgetPress();
    setNeedsLayout();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    cells.reserve(visibleCells_.size());
    for (const auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

void CollectionView::prepareLayoutIfNeeded() {
    // Height is not compared, as the layout depends on the width alone.
    if (preparing_ || (countsValid_ && layout_->valid_ && bounds().width() == preparedWidth_)) return;
    // The delegate's header sizes may ask the layout about itself meanwhile: it answers as it stands.
    preparing_ = true;
    prepareLayout();
    preparing_ = false;
    // Kept until layoutSubviews() takes it, because a question to the layout can bring the
    // preparation about outside a layout pass.
    framesChanged_ = true;
}

void CollectionView::prepareLayout() {
    auto source = dataSource();
    if (!countsValid_) {
        // Set before the data source is asked, so that a reloadData() made during its answers
        // clears the flag again and the counts are read anew.
        countsValid_ = true;
        itemCounts_.clear();
        // Without a data source, or with a negative answer, the grid has no sections.
        int sections = source ? std::max(0, source->numberOfSectionsInCollectionView(*this)) : 0;
        for (int s = 0; s < sections; ++s) itemCounts_.push_back(source->numberOfItemsInSection(*this, s));
    }
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(delegate());
    layout_->prepare(bounds().width(), itemCounts_, [&](int section) {
        // Only a missing answer falls back to the layout's own size; a zero size from the delegate
        // is an answer and gives that section a header of no height.
        if (flowDelegate)
            if (auto size = flowDelegate->referenceSizeForHeaderInSection(*this, *layout_, section))
                return *size;
        return layout_->headerReferenceSize();
    });
    preparedWidth_ = bounds().width();
    setContentSize(layout_->contentSize_);
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Holds the grid alive through the pass, since the data source and delegate run their own code
    // during it and could release the last other reference.
    auto keep = shared_from_this();
    prepareLayoutIfNeeded();
    bool relaid = std::exchange(framesChanged_, false);
    if (cellsStale_) {
        cellsStale_ = false;
        // The map is emptied before its cells are recycled, and clear() is needed because a
        // moved-from map has no guaranteed content. The pooled cells can be dequeued again by
        // addCells() in this same pass.
        auto cells = std::move(visibleCells_);
        visibleCells_.clear();
        for (const auto& [indexPath, cell] : cells) recycleCell(cell);
        auto views = std::move(visibleSupplementaryViews_);
        visibleSupplementaryViews_.clear();
        for (const auto& [key, view] : views) recycleSupplementaryView(key.first, view);
    }

    Rect area = tilingRect();
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        Rect frame = layout_->itemFrame(it->first);
        if (frame.intersects(area)) {
            // Scrolling does not change frames within the content, so cells that stay are moved
            // only after a new layout was computed.
            if (relaid) it->second->setFrame(frame);
            ++it;
        } else {
            // Recycling comes before the erase, as the cell is passed by reference to the map's
            // own entry.
            recycleCell(it->second);
            it = visibleCells_.erase(it);
        }
    }
    for (auto it = visibleSupplementaryViews_.begin(); it != visibleSupplementaryViews_.end();) {
        Rect frame = layout_->supplementaryFrame(it->first.first, it->first.second);
        if (frame.intersects(area)) {
            if (relaid) it->second->setFrame(frame);
            ++it;
        } else {
            recycleSupplementaryView(it->first.first, it->second);
            it = visibleSupplementaryViews_.erase(it);
        }
    }
    addSupplementaryViews(area);
    addCells(area);
}

void CollectionView::addSupplementaryViews(const Rect& area) {
    auto source = dataSource();
    if (!source) return;
    layout_->forEachSupplementaryViewInRect(area, [&](std::string_view kind, int section, const Rect& frame) {
        SupplementaryKey key{std::string(kind), section};
        if (visibleSupplementaryViews_.count(key)) return;
        auto view = source->viewForSupplementaryElementOfKind(*this, kind, IndexPath::forItem(0, section));
        // A missing view is not recorded, so the data source is asked again at each later pass in
        // which the section's header or footer meets the area.
        if (!view) return;
        view->setFrame(frame);
        // Index 0 places the view beneath the subviews already present, which keeps views added by
        // others on top.
        insertSubviewAtIndex(view, 0);
        visibleSupplementaryViews_[std::move(key)] = std::move(view);
    });
}

void CollectionView::addCells(const Rect& area) {
    auto source = dataSource();
    if (!source) return;
    layout_->forEachItemInRect(area, [&](const IndexPath& indexPath, const Rect& frame) {
        if (visibleCells_.count(indexPath)) return;
        auto cell = source->cellForItemAtIndexPath(*this, indexPath);
        if (!cell) return;
        cell->setFrame(frame);
        // Set for false as well as true: a cell from the pool may still carry the selection of the
        // item it showed before.
        cell->setSelected(selected_ == indexPath);
        insertSubviewAtIndex(cell, 0);
        visibleCells_[indexPath] = std::move(cell);
    });
}

std::optional<IndexPath> CollectionView::itemAtPoint(Point point) {
    // Searches the existing cells only, so an item whose data source gave no cell cannot be hit.
    for (const auto& [indexPath, cell] : visibleCells_)
        if (cell->frame().contains(point)) return indexPath;
    return std::nullopt;
}

void CollectionView::setItemHighlighted(const IndexPath& indexPath, bool highlighted) {
    if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setHighlighted(highlighted);
}

// Selection moves from the old item to the new one before the delegate is called, so the delegate
// sees the new state. Tapping the selected item again deselects and reselects its cell and still
// tells the delegate. An item whose cell is gone needs no update, as addCells() applies selected_
// when it returns.
void CollectionView::itemTapped(const IndexPath& indexPath) {
    if (selected_)
        if (auto cell = cellForItemAtIndexPath(*selected_)) cell->setSelected(false);
    selected_ = indexPath;
    if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
    if (auto d = delegate()) d->didSelectItemAtIndexPath(*this, indexPath);
}

}  // namespace kit
