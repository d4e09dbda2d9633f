#pragma once

#include "kit/base/Make.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ItemScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class CollectionReusableView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;
class CollectionViewFlowLayout;

// A grid of items in sections, placed by a flow layout. Cells and supplementary views are made from
// classes registered by reuse identifier and reused: only those that meet the visible area exist, and
// the others go back to their pools as the grid scrolls. The data source's counts are read once per
// reload, at the next layout pass, and the grid asks only for indexes within them. The grid takes other
// subviews too (they lie above the cells).
class CollectionView : public ItemScrollView {
  public:
    static constexpr std::string_view ElementKindSectionHeader = "UICollectionElementKindSectionHeader";
    static constexpr std::string_view ElementKindSectionFooter = "UICollectionElementKindSectionFooter";

    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(Rect frame)>;
    using SupplementaryViewFactory = std::function<std::shared_ptr<CollectionReusableView>(Rect frame)>;

    CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    void init() override;

    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    void registerClassForCellWithReuseIdentifier(CellFactory factory, std::string identifier);
    template <class T>
    void registerClassForCellWithReuseIdentifier(std::string identifier) {
        registerClassForCellWithReuseIdentifier([](Rect frame) { return kit::make<T>(frame); },
                                                std::move(identifier));
    }
    void registerClassForSupplementaryViewOfKind(SupplementaryViewFactory factory, std::string_view kind,
                                                 std::string identifier);
    template <class T>
    void registerClassForSupplementaryViewOfKind(std::string_view kind, std::string identifier) {
        registerClassForSupplementaryViewOfKind([](Rect frame) { return kit::make<T>(frame); }, kind,
                                                std::move(identifier));
    }
    // A cell of the class registered under identifier: one from the pool, or a new one framed for
    // indexPath. None (and an error line) when nothing is registered under identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(
        std::string_view kind, const std::string& identifier, const IndexPath& indexPath);

    // Forgets the items; the data source is asked again at the next layout pass. The selection is cleared.
    void reloadData();
    // The cell showing the item; none when it is not in or near the visible area.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }
    // The items per section as read from the data source since the last reload (for the view dump);
    // none until they are read.
    std::optional<std::vector<int>> countsAtLastReload() const {
        return countsValid_ ? std::optional(itemCounts_) : std::nullopt;
    }

    void layoutSubviews() override;

  protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }
    std::optional<IndexPath> itemAtPoint(Point point) override;
    void setItemHighlighted(const IndexPath& indexPath, bool highlighted) override;
    void itemTapped(const IndexPath& indexPath) override;

  private:
    friend class CollectionViewFlowLayout;
    using SupplementaryKey = std::pair<std::string, int>;  // kind, section

    // Reads the counts (once per reload) and computes the layout when the data, the layout's settings
    // or the width changed since the last time; the next layout pass then moves the cells.
    void prepareLayoutIfNeeded();
    void prepareLayout();
    void recycleCell(const std::shared_ptr<CollectionViewCell>& cell);
    void recycleSupplementaryView(const std::string& kind,
                                  const std::shared_ptr<CollectionReusableView>& view);
    void addSupplementaryViews(const Rect& area);
    void addCells(const Rect& area);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::map<std::string, CellFactory, std::less<>> cellClasses_;
    std::map<std::pair<std::string, std::string>, SupplementaryViewFactory, std::less<>>
        supplementaryClasses_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>, std::less<>> cellPool_;
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>,
             std::less<>>
        supplementaryPool_;

    std::vector<int> itemCounts_;
    bool countsValid_ = false;
    bool cellsStale_ = false;
    float preparedWidth_ = -1;
    bool preparing_ = false;
    bool framesChanged_ = false;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementaryViews_;
    std::optional<IndexPath> selected_;
    InitCheck initCheck_{this};
};

}  // namespace kit
