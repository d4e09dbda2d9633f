#pragma once

#include "kit/base/Color.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ItemScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// A vertical list of rows in sections. The data source's counts and the delegate's heights are read
// once per reload, when first needed; cells are asked for at the layout pass, only for the rows on
// screen, and go back to a reuse pool by identifier when they leave it. A tap selects the row under
// it (one selected row at most).
class TableView : public ItemScrollView {
  public:
    TableView(Rect frame, TableViewStyle style);
    void init() override;

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float height);
    float sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(float height);
    float sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(float height);

    // Lines between rows, for the painter: drawn under each visible cell, inset from its sides.
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color) { separatorColor_ = color; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset) { separatorInset_ = inset; }

    // Behind the rows, filling the table's visible area.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Under the last section, as wide as the table, with its own height.
    const std::shared_ptr<View>& tableFooterView() const { return footerView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Forgets the rows; the data source is asked again when they are next needed, the cells at the next
    // layout pass. The selection is cleared.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    // The rows per section as read from the data source since the last reload (for the view dump);
    // none until they are read.
    std::optional<std::vector<int>> countsAtLastReload() const;

    // A cell that left the screen under identifier, ready to be filled again; none when there is none.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell showing the row; none when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selection by code: without delegate calls and without scrolling. A row that does not exist
    // selects nothing.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;

  protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }
    std::optional<IndexPath> itemAtPoint(Point point) override;
    void setItemHighlighted(const IndexPath& indexPath, bool highlighted) override;
    void itemTapped(const IndexPath& indexPath) override;

  private:
    struct Section {
        float top = 0;
        float headerHeight = 0;
        // Row r spans rowTops[r] to rowTops[r + 1].
        std::vector<float> rowTops;
        float bottom = 0;
    };

    void ensureRows();
    bool contains(const IndexPath& indexPath);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void setCellSelected(const std::optional<IndexPath>& indexPath, bool selected, bool animated);
    std::optional<IndexPath> rowAtPoint(Point point);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    float rowHeight_ = 44;
    float sectionHeaderHeight_;
    float sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::fromRGB(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> footerView_;

    std::vector<Section> sections_;
    float footerTop_ = 0;
    bool rowsValid_ = false;
    bool cellsStale_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>, std::less<>> reusable_;
    std::optional<IndexPath> selected_;
    InitCheck initCheck_{this};
};

}  // namespace kit
