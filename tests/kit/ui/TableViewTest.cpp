/*
 * Checks how a table view makes, places, reuses and selects its cells, with a small menu acting as
 * both data source and delegate. The menu counts the cells it is asked for and makes, and records
 * the selection calls, while its cells record how the table selects them. Cells come into being at
 * a layout pass, so tests drain before they look at cells or touch rows. The last test takes a
 * single cell without table or window and lays it out by hand.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

// Used both for asking the table for a spare cell and for making a new one. The two must agree, or
// no cell would be found again and cellsMade would grow with every row.
constexpr const char* kCell = "MenuItemCell";

// A cell that records how the table selects it, as the menu's row cell overrides the step.
struct RecordingCell : TableViewCell {
    using TableViewCell::TableViewCell;
    std::vector<std::pair<bool, bool>> selections;  // selected, animated
    // Calls the base first, so the cell's own state has changed by the time the step is recorded.
    void setSelected(bool selected, bool animated) override {
        TableViewCell::setSelected(selected, animated);
        selections.emplace_back(selected, animated);
    }
};

struct Menu : TableViewDataSource, TableViewDelegate {
    int rows = 20;
    // With no value the menu gives no height, and the table falls back on its own row height.
    std::optional<float> rowHeight = 75.0f;
    int cellsMade = 0;
    int cellsAsked = 0;
    std::vector<std::string> calls;

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        ++cellsAsked;
        auto cell = table.dequeueReusableCellWithIdentifier(kCell);
        if (!cell) {
            ++cellsMade;
            cell = make<RecordingCell>(TableViewCellStyle::Subtitle, kCell);
        }
        // Set on new and reused cells alike; a reused one still carries the text of the row it
        // showed before.
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
    std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return rowHeight; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        calls.push_back("select " + std::to_string(ip.row));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        calls.push_back("deselect " + std::to_string(ip.row));
    }
};

class TableViewTest : public testing::ScreenEnvironment {
  protected:
    // Leaves the layout pass to the tests, so that the first of them can see that no cell has been
    // asked for yet.
    TableViewTest() {
        table = make<TableView>(Rect{0, 0, 320, 480}, TableViewStyle::Plain);
        menu = std::make_shared<Menu>();
        table->setDataSource(menu);
        table->setDelegate(menu);
        window->addSubview(table);
    }

    std::shared_ptr<TableView> table;
    std::shared_ptr<Menu> menu;
};

TEST_F(TableViewTest, CellsExistOnlyForRowsOnScreenAndAreReused) {
    EXPECT_EQ(menu->cellsAsked, 0);  // cells come at the layout pass
    drain();
    // 480 / 75: six full rows and part of a seventh.
    EXPECT_EQ(table->visibleCells().size(), 7u);
    EXPECT_EQ(table->contentSize(), (Size{320, 20 * 75}));
    // Row 6 starts at 6 x 75 = 450 and shows its first 30 points. Row 7 would start at 525, below
    // the table, so it has no cell and the lookup gives null.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(6, 0))->frame(), (Rect{0, 450, 320, 75}));
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(7, 0)), nullptr);

    // Scrolls row by row with a layout pass at each stop. The last stop is 975, where the table
    // shows the points up to 1455 and so rows 13 to 19.
    for (float y = 0; y <= 1500 - 480; y += 75) {
        table->setContentOffset({0, y});
        drain();
    }
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(19, 0))->textLabel()->text(), "row 19");
    // Seven cells fill the screen at each stop, and one more may be needed while a row comes in
    // before another has gone out; 20 would mean that nothing was reused.
    EXPECT_LE(menu->cellsMade, 8);
}

TEST_F(TableViewTest, HeightsFooterViewAndBackgroundView) {
    struct Sections : Menu {
        int numberOfSectionsInTableView(TableView&) override { return 2; }
        std::optional<float> heightForHeaderInSection(TableView&, int section) override {
            return section == 0 ? 1.0f : 10.0f;
        }
        std::optional<float> heightForFooterInSection(TableView&, int) override { return 1.0f; }
    };
    auto sections = std::make_shared<Sections>();
    sections->rows = 2;
    sections->rowHeight = std::nullopt;
    table->setDataSource(sections);
    table->setDelegate(sections);
    table->setRowHeight(45);
    // The view has no width of its own; the table is expected to stretch it to 320 and keep its
    // height of 30.
    table->setTableFooterView(make<View>(Rect{0, 0, 0, 30}));
    table->setBackgroundView(make<View>());
    table->setContentOffset({0, 20});
    drain();

    // Section 0: 1 + 2 x 45 + 1; section 1: 10 + 2 x 45 + 1; then the footer view.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 1)), (Rect{0, 102, 320, 45}));
    EXPECT_EQ(table->tableFooterView()->frame(), (Rect{0, 193, 320, 30}));
    EXPECT_EQ(table->contentSize().height, 223);
    // The background view stays on the visible area, behind the rows.
    EXPECT_EQ(table->backgroundView()->frame(), (Rect{0, 20, 320, 480}));
    EXPECT_EQ(table->subviews().front(), table->backgroundView());
}

TEST_F(TableViewTest, TapSelectsAndDeselectsTheOldRowFirst) {
    drain();
    finger.tapAt({160, 160});  // row 2
    finger.tapAt({160, 400});  // row 5
    finger.tapAt({160, 400});  // row 5 again: selected again, nothing deselected
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"select 2", "deselect 2", "select 5", "select 5"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath::forRow(5, 0));
    // The cast holds because the menu makes no other kind of cell.
    auto cell =
        std::static_pointer_cast<RecordingCell>(table->cellForRowAtIndexPath(IndexPath::forRow(5, 0)));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->isSelected());
}

TEST_F(TableViewTest, SelectionByCodeTellsNoDelegateAndReloadClearsIt) {
    drain();
    table->selectRowAtIndexPath(IndexPath::forRow(3, 0), false);
    auto cell =
        std::static_pointer_cast<RecordingCell>(table->cellForRowAtIndexPath(IndexPath::forRow(3, 0)));
    // The animated flag has to arrive at the cell as it was given, here false and for the
    // deselection below true.
    EXPECT_EQ(cell->selections.back(), std::make_pair(true, false));
    table->deselectRowAtIndexPath(IndexPath::forRow(3, 0), true);
    EXPECT_EQ(cell->selections.back(), std::make_pair(false, true));
    EXPECT_TRUE(menu->calls.empty());

    // A row that does not exist selects nothing.
    table->selectRowAtIndexPath(IndexPath::forRow(20, 0), false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // The menu's way: reload, then select the row; the cell made at the layout pass shows it.
    table->selectRowAtIndexPath(IndexPath::forRow(1, 0), false);
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    table->selectRowAtIndexPath(IndexPath::forRow(4, 0), false);
    drain();
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath::forRow(4, 0))->isSelected());
    // Row 1 was selected before the reload, and neither the row nor a cell taken up again may
    // bring that state along.
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0))->isSelected());
}

TEST_F(TableViewTest, DragDoesNotSelect) {
    drain();
    finger.drag({160, 400}, {160, 100}, 0.2);
    // Gives the deceleration time to end, so that a late selection or a highlight left behind
    // would be seen.
    advance(3);
    EXPECT_TRUE(menu->calls.empty());
    EXPECT_GT(table->contentOffset().y, 100);
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableViewTest, OnlyAFingerThatStaysPutSelects) {
    drain();
    // Row 2 covers 150 to 225, so all the end points still lie on it and the distance decides. The
    // wobble moves 5 points, 4 across and 3 down, and selects; the shortest slide, 12 points down,
    // no longer does.
    const struct {
        const char* what;
        Point to;  // from the middle of row 2, (160, 187)
        bool selects;
    } cases[] = {
        {"a tap with a wobble", {164, 190}, true},
        {"a short slide sideways, ending on the row", {174, 187}, false},
        {"a swipe right across the row", {300, 187}, false},
        {"a swipe left across the row", {20, 187}, false},
        {"a short slide down, ending on the row", {160, 199}, false},
        {"a slant, ending on the row", {170, 197}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu->calls.clear();
        finger.drag({160, 187}, c.to, 0.2);
        advance(1);
        EXPECT_EQ(menu->calls, c.selects ? std::vector<std::string>{"select 2"} : std::vector<std::string>{});
        for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());
        // A drag may have scrolled the table; going back to the top puts row 2 under the starting
        // point again for the next case.
        table->setContentOffset({0, 0});
    }
}

using TableViewCellTest = testing::Environment;

TEST_F(TableViewCellTest, AccessoryNarrowsTheContentViewAndIndentationMovesTheText) {
    auto cell = make<TableViewCell>(TableViewCellStyle::Default, "cell");
    cell->setFrame({0, 0, 320, 45});
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setIndentationLevel(2);
    cell->setIndentationWidth(5);
    cell->setBackgroundView(make<View>());
    // The cell is in no window here, so its layout has to be asked for before the frames can be
    // read.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320 - TableViewCell::AccessoryWidth, 45}));
    // Two levels of 5 points each make 10, added to the 15 points at which the text starts without
    // indentation.
    EXPECT_EQ(cell->textLabel()->frame().x(), 25);
    // Unlike the content view, the background keeps the full width and lies under the accessory as
    // well.
    EXPECT_EQ(cell->backgroundView()->frame(), (Rect{0, 0, 320, 45}));
    EXPECT_EQ(cell->subviews().front(), cell->backgroundView());
}

}  // namespace
}  // namespace kit
