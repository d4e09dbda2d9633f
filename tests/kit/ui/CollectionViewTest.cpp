/*
 * Checks a grid view together with its flow layout, its data source and its delegate. A test sets
 * the item counts, calls drain() so that the layout pass runs, and then compares frames, live
 * cells and the requests the source received. The source remembers the counts it last reported and
 * checks later requests against them, so a grid that asks beyond what it was told fails in
 * whichever test it happens. Further tests cover cell reuse while scrolling, reading the layout
 * straight after a reload, and which touches select an item.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/CollectionReusableView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewDelegateFlowLayout.h"
#include "kit/ui/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

constexpr const char* kCell = "TestCell";
constexpr const char* kHeader = "Test Header View";

// A grid's data source and delegate that checks every index it is asked for against the counts it
// last told the grid.
struct Grid : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
    std::vector<int> counts;      // what the data holds now
    std::vector<int> toldCounts;  // what the grid was told at its last count
    // Left empty, it makes the delegate give no size, and section 0 then takes the layout's own
    // 255-point header.
    std::optional<Size> sectionZeroHeader;
    int cellsAsked = 0;
    int headersAsked = 0;
    // The highest item index asked for since the source was made. Nothing lowers it, so a check
    // after a reload with fewer items cannot rely on it.
    int maxItemAsked = -1;
    std::vector<IndexPath> selected;

    int numberOfSectionsInCollectionView(CollectionView&) override {
        // A new count starts here: the list takes the new number of sections, each at zero until
        // the grid asks for its items. The sections must therefore be counted before the items.
        toldCounts.assign(counts.size(), 0);
        return int(counts.size());
    }
    int numberOfItemsInSection(CollectionView&, int section) override {
        EXPECT_LT(section, int(toldCounts.size()));
        toldCounts[std::size_t(section)] = counts[std::size_t(section)];
        return counts[std::size_t(section)];
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid,
                                                               const IndexPath& ip) override {
        EXPECT_LT(ip.section, int(toldCounts.size()));
        // EXPECT_LT reports a failure but lets the code run on, so this test keeps a bad section
        // from indexing past the list.
        if (ip.section < int(toldCounts.size())) {
            EXPECT_LT(ip.item(), toldCounts[std::size_t(ip.section)]);
        }
        ++cellsAsked;
        maxItemAsked = std::max(maxItemAsked, ip.item());
        return grid.dequeueReusableCellWithReuseIdentifier(kCell, ip);
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& grid,
                                                                              std::string_view kind,
                                                                              const IndexPath& ip) override {
        EXPECT_EQ(kind, CollectionView::ElementKindSectionHeader);
        EXPECT_LT(ip.section, int(toldCounts.size()));
        ++headersAsked;
        return grid.dequeueReusableSupplementaryViewOfKind(kind, kHeader, ip);
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&,
                                                        int section) override {
        EXPECT_LT(section, int(toldCounts.size()));
        if (section == 0) return sectionZeroHeader;
        return std::nullopt;
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
};

// The wallpaper grid's layout: three 106 x 162 columns with 1-point gaps and 255-point day headers.
std::shared_ptr<CollectionViewFlowLayout> wallpaperLayout() {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    // Three items and two gaps fill a 320-point line exactly: 3 * 106 + 2 * 1. A wider item or gap
    // would leave room for two columns.
    layout->setItemSize({106, 162});
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(1);
    layout->setSectionInset({1, 0, 1, 0});
    layout->setHeaderReferenceSize({320, 255});
    // The zero height keeps footers from adding to the content height, which the expected sizes
    // below rely on.
    layout->setFooterReferenceSize({320, 0});
    return layout;
}

class CollectionViewTest : public testing::ScreenEnvironment {
  protected:
    CollectionViewTest() {
        grid = make<CollectionView>(Rect{0, 0, 320, 568}, wallpaperLayout());
        grid->registerClassForCellWithReuseIdentifier(
            [this](Rect frame) {
                // Counts the cells really built. Compared with the source's cellsAsked, it shows
                // how many requests were met by reuse.
                ++cellsMade;
                return make<CollectionViewCell>(frame);
            },
            kCell);
        grid->registerClassForSupplementaryViewOfKind<CollectionReusableView>(
            CollectionView::ElementKindSectionHeader, kHeader);
        source = std::make_shared<Grid>();
        grid->setDataSource(source);
        grid->setDelegate(source);
        window->addSubview(grid);
    }

    int cellSubviews() const {
        // Picked out by type, because the grid's subviews also include headers and whatever views
        // a test adds.
        return int(std::count_if(grid->subviews().begin(), grid->subviews().end(), [](const auto& v) {
            return std::dynamic_pointer_cast<CollectionViewCell>(v) != nullptr;
        }));
    }

    std::shared_ptr<CollectionView> grid;
    std::shared_ptr<Grid> source;
    int cellsMade = 0;
};

TEST_F(CollectionViewTest, FlowLayoutPlacesThreeColumnsUnderEachHeader) {
    source->counts = {5, 7};
    drain();
    const auto& layout = *grid->collectionViewLayout();

    // Three 106-point items with 1-point gaps fill the 320-point line.
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(0, 0)), (Rect{0, 256, 106, 162}));
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(1, 0)), (Rect{107, 256, 106, 162}));
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(2, 0)), (Rect{214, 256, 106, 162}));
    // Item 3 wraps to the second line: 256 + 162 + 1 = 419.
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(3, 0)), (Rect{0, 419, 106, 162}));
    // Section 0: header 255, inset 1, two lines of 163 less the last gap, inset 1: 582.
    EXPECT_EQ(layout.frameForSupplementaryViewOfKind(CollectionView::ElementKindSectionHeader, 1),
              (Rect{0, 582, 320, 255}));
    // Item 6 is the first on its section's third line, so its top is 582 + 255 + 1 + 326 = 1164.
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(6, 1)),
              (Rect{0, 582 + 255 + 1 + 2 * 163, 106, 162}));
    // Per section: header + 1 + 163 per line.
    EXPECT_EQ(layout.collectionViewContentSize(), (Size{320, (255 + 1 + 163 * 2) + (255 + 1 + 163 * 3)}));
    // The two sections add up to 582 + 745 = 1327 points.
    EXPECT_EQ(grid->contentSize(), layout.collectionViewContentSize());
    // Nothing is held for items the grid was not told of.
    EXPECT_TRUE(layout.frameForItemAtIndexPath(IndexPath::forItem(7, 1)).isEmpty());
    // An unknown section gives an empty frame, just as an unknown item does.
    EXPECT_TRUE(layout.frameForItemAtIndexPath(IndexPath::forItem(0, 2)).isEmpty());
}

TEST_F(CollectionViewTest, DelegateGivesEachSectionItsHeaderSize) {
    source->counts = {3, 3};
    source->sectionZeroHeader = Size{320, 0};
    drain();
    const auto& layout = *grid->collectionViewLayout();
    // With no header height, just the top inset lies above the first line. The section ends at 1 +
    // 162 + 1 = 164, where the next header starts.
    EXPECT_EQ(layout.frameForItemAtIndexPath(IndexPath::forItem(0, 0)), (Rect{0, 1, 106, 162}));
    EXPECT_EQ(layout.frameForSupplementaryViewOfKind(CollectionView::ElementKindSectionHeader, 1),
              (Rect{0, 164, 320, 255}));
    // Only the header with a size is asked for.
    EXPECT_EQ(source->headersAsked, 1);
}

TEST_F(CollectionViewTest, ReloadIsLazyAndCountsHoldUntilTheNextReload) {
    source->counts = {30};
    grid->reloadData();
    // Reloading asks for no cells by itself. They come with the layout pass that drain() runs.
    EXPECT_EQ(source->cellsAsked, 0);
    drain();
    EXPECT_GT(source->cellsAsked, 0);

    // More data without a reload: the grid keeps to what it was told.
    source->counts = {300};
    // Scrolls to the very end, where a grid that looked at the new count of 300 would go on past
    // item 29.
    grid->setContentOffset({0, grid->contentSize().height - 568});
    drain();
    EXPECT_EQ(source->maxItemAsked, 29);

    // Less data with a reload: nothing past the new count is asked.
    source->counts = {4};
    grid->reloadData();
    grid->setContentOffset({0, 0});
    drain();
    // Four items make two lines, at 256 and 419, and both fit in the 568 visible points.
    EXPECT_EQ(grid->visibleCells().size(), 4u);
}

TEST_F(CollectionViewTest, OnlyCellsNearTheVisibleAreaExistAndAreReusedWhileScrolling) {
    source->counts = {3000};
    drain();
    std::size_t onScreen = grid->visibleCells().size();
    // Under the 255-point header, lines start at 256 and 419; the third would start at 582.
    EXPECT_EQ(onScreen, 6u);

    float contentHeight = grid->contentSize().height;
    for (float y = 0; y + 568 < contentHeight; y += 200) {
        grid->setContentOffset({0, y});
        drain();
        // No cell may stay attached after it scrolls out: the cells in the view tree and the
        // visible ones must agree in number.
        EXPECT_EQ(int(grid->visibleCells().size()), cellSubviews());
        // Lines are 163 points apart and 162 high, so a 568-point window touches at most five of
        // them, or 15 cells.
        EXPECT_LE(grid->visibleCells().size(), 15u);
    }
    // Scrolled to the end: cells were made for one screen and a step, then reused.
    EXPECT_LE(cellsMade, 30);
    EXPECT_GT(source->cellsAsked, 2900);
    // The last step stops at offset 162600 and shows content down to 163168. The last line starts
    // at 256 + 999 * 163 = 163093, so item 2999 is on screen.
    EXPECT_NE(grid->cellForItemAtIndexPath(IndexPath::forItem(2999, 0)), nullptr);
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(0, 0)), nullptr);
    for (const auto& cell : grid->visibleCells()) EXPECT_EQ(cell->reuseIdentifier(), kCell);
}

TEST_F(CollectionViewTest, OtherSubviewsStayWhileCellsComeAndGo) {
    source->counts = {60};
    grid->setContentInset({255, 0, 0, 0});
    auto banner = make<View>(Rect{0, -255, 320, 255});
    auto endView = make<View>(Rect{0, 0, 320, 80});
    grid->addSubview(banner);
    grid->addSubview(endView);
    drain();
    endView->setFrame({0, grid->collectionViewLayout()->collectionViewContentSize().height, 320, 80});
    // At this offset both added views are out of sight: the banner ends at 0 and the end view
    // starts at 256 + 20 * 163 = 3516. Clearing away subviews by position would remove them.
    grid->setContentOffset({0, 2000});
    drain();
    grid->reloadData();
    grid->setContentOffset({0, -255});
    drain();
    EXPECT_EQ(banner->superview(), grid);
    EXPECT_EQ(endView->superview(), grid);
    // Cells lie under the other subviews.
    EXPECT_EQ(grid->subviews().back(), endView);
}

TEST_F(CollectionViewTest, TheLayoutAnswersForNewDataRightAfterAReload) {
    source->counts = {3};
    source->sectionZeroHeader = Size{320, 0};
    drain();
    // The list's way at the end of a page: reload, then lay the end view at the layout's content height
    // in the same turn, before any layout pass.
    source->counts = {9};
    grid->reloadData();
    auto endView = make<View>(Rect{0, 0, 320, 80});
    endView->setFrame({0, grid->collectionViewLayout()->collectionViewContentSize().height, 320, 80});
    grid->addSubview(endView);
    // Three lines with no header take 1 + 3 * 162 + 2 * 1 + 1 = 490 points. The old count of 3
    // would give 164.
    EXPECT_EQ(endView->frame().y(), 1 + 3 * 163);
    EXPECT_EQ(grid->contentSize().height, 1 + 3 * 163);
    EXPECT_EQ(source->cellsAsked, 3);  // cells still come at the layout pass

    drain();
    auto last = grid->cellForItemAtIndexPath(IndexPath::forItem(8, 0));
    ASSERT_NE(last, nullptr);
    // Item 8 ends at 489, and the bottom inset of 1 separates it from the end view.
    EXPECT_EQ(last->frame().maxY() + 1, endView->frame().y());
    // A change of the layout's settings counts at once too, and moves the cells on screen.
    grid->collectionViewLayout()->setMinimumLineSpacing(11);
    EXPECT_EQ(grid->collectionViewLayout()->collectionViewContentSize().height, 1 + 3 * 162 + 2 * 11 + 1);
    drain();
    // Line tops are now 162 + 11 = 173 apart. The check goes through the pointer fetched earlier,
    // so the cell already on screen has to move.
    EXPECT_EQ(last->frame().y(), 1 + 2 * 173);
}

TEST_F(CollectionViewTest, ADelegateAskingTheLayoutWhileItIsComputedGetsAnAnswer) {
    struct Asking : Grid {
        std::optional<Size> referenceSizeForHeaderInSection(CollectionView& grid,
                                                            CollectionViewFlowLayout& layout,
                                                            int section) override {
            // Asks for the content size while that size is being worked out. The layout has to
            // answer without starting over, or this call would come back here again and again.
            asked.push_back(layout.collectionViewContentSize().height);
            return Grid::referenceSizeForHeaderInSection(grid, layout, section);
        }
        std::vector<float> asked;
    };
    auto asking = std::make_shared<Asking>();
    asking->counts = {3, 3};
    // The swap comes before the first drain(), so the first layout pass already uses the asking
    // source.
    grid->setDataSource(asking);
    grid->setDelegate(asking);
    drain();
    // One question per section shows that the nested requests did not start another computation.
    EXPECT_EQ(asking->asked.size(), 2u);
    // Each section takes 255 + 1 + 162 + 1 = 419 points, so the interrupted computation still ends
    // with the right total of 838.
    EXPECT_EQ(grid->contentSize().height, 2 * (255 + 1 + 163));
}

TEST_F(CollectionViewTest, TapSelectsTheItemAndShowsItsSelectedBackground) {
    source->counts = {9};
    source->sectionZeroHeader = Size{320, 0};
    drain();
    for (const auto& cell : grid->visibleCells()) cell->setSelectedBackgroundView(make<View>());

    // Without a header the second line covers y from 164 to 326 and the middle column x from 107
    // to 213, which makes this row 1, column 1: 1 * 3 + 1 = 4.
    finger.tapAt({160, 200});  // item 4: the middle of the second line
    ASSERT_EQ(source->selected, (std::vector<IndexPath>{IndexPath::forItem(4, 0)}));
    auto cell = grid->cellForItemAtIndexPath(IndexPath::forItem(4, 0));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(cell->selectedBackgroundView()->isHidden());
    EXPECT_TRUE(grid->cellForItemAtIndexPath(IndexPath::forItem(0, 0))->selectedBackgroundView()->isHidden());

    finger.tapAt({50, 50});  // item 0 takes the selection over
    // The pointer kept from the first tap shows that the old cell itself loses its selection, not
    // just that the grid's index changes.
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(grid->indexPathForSelectedItem(), IndexPath::forItem(0, 0));

    grid->reloadData();
    // A reload forgets the selection, since an index path may mean another item in the new data.
    EXPECT_EQ(grid->indexPathForSelectedItem(), std::nullopt);
}

TEST_F(CollectionViewTest, OnlyAFingerThatStaysPutSelects) {
    source->counts = {9};
    source->sectionZeroHeader = Size{320, 0};
    drain();
    const struct {
        const char* what;
        // The wobble moves 3 and 4 points, a distance of 5, and still selects. The short slides of
        // 15 and 12 points end inside item 4 and do not, so it is the movement that counts and not
        // where the finger lifts.
        Point to;  // from the middle of item 4, (160, 200)
        bool selects;
    } cases[] = {
        {"a tap with a wobble", {163, 204}, true},
        {"a short slide sideways, ending on the item", {175, 200}, false},
        {"a swipe across the items", {300, 200}, false},
        {"a short slide up, ending on the item", {160, 188}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source->selected.clear();
        finger.drag({160, 200}, c.to, 0.2);
        advance(1);
        EXPECT_EQ(source->selected.size(), c.selects ? 1u : 0u);
        // A touch that turns into a slide must also take back any highlight it gave, whether or
        // not an item was selected.
        for (const auto& cell : grid->visibleCells()) EXPECT_FALSE(cell->isHighlighted());
        // A slide may have scrolled the grid, and the next case needs item 4 under (160, 200)
        // again.
        grid->setContentOffset({0, 0});
    }
}

TEST_F(CollectionViewTest, NeitherADragNorTheTapThatStopsTheGridSelects) {
    // Ninety items make 256 + 30 * 163 = 5146 points of content, enough for the grid to go on
    // moving after the finger lifts.
    source->counts = {90};
    drain();
    finger.drag({160, 500}, {160, 300}, 0.2);
    ASSERT_TRUE(grid->isDecelerating());
    // This touch lands on a moving grid, so it is used up by stopping it.
    finger.tapAt({160, 300});
    EXPECT_FALSE(grid->isDecelerating());
    EXPECT_TRUE(source->selected.empty());
    // Shows that the drag really scrolled, so the empty selection does not come from a gesture
    // that did nothing.
    EXPECT_GT(grid->contentOffset().y, 100);

    finger.tapAt({160, 300});  // the grid rests: a tap selects
    EXPECT_EQ(source->selected.size(), 1u);
}

}  // namespace
}  // namespace kit
