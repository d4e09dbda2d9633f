/*
 * Tests the frame that holds the search panel, the picture list and the category menu, and how a
 * choice in one reaches the others. The frame starts with the search panel alone and is completed
 * with an id, a name and the categories. A tap in the menu then marks its row and sends a ping at
 * once, while the list follows after a delay. Two states have to be kept apart throughout: what
 * the menu marks as shown, and what the list's session really holds in the meantime. The tests
 * move the clock in small steps to look between them.
 */
#include "BarColours.h"
#include "BaseView/BaseViewController.h"
#include "CatalogView/CatalogTableViewCell.h"
#include "CatalogView/CatalogViewController.h"
#include "FrameFixture.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "SearchView/SearchViewController.h"
#include "SettingView/SettingViewController.h"

#include "kit/components/SidePanelController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;

class FrameTest : public FrameFixture {
  protected:
    // The frame is shown but not yet completed, so a test can also look at the time before the
    // categories arrive.
    FrameTest() {
        frame = kit::make<BaseViewController>();
        show(frame);
    }

    // The frame completed as the launch completes it.
    void complete(const std::string& id = "7", const std::string& name = "", kit::Value array = catalog()) {
        // Takes id, name, array, while setDefaultID takes the array second. Calling this again on
        // the same frame replaces the list and the menu, which several loops below rely on to
        // start afresh.
        frame->setDefaultID(id, array, name);
        drain();
    }
    std::shared_ptr<ImageListViewController> list() const { return frame->velkImageListVC(); }
    std::shared_ptr<CatalogViewController> menu() const { return frame->velkCatalogVC(); }
    std::shared_ptr<kit::TableView> table() const { return menu()->catalogListTableview(); }
    std::shared_ptr<CatalogTableViewCell> row(int r) const {
        return std::dynamic_pointer_cast<CatalogTableViewCell>(table()->cellForRowAtIndexPath({0, r}));
    }
    // Turns the table's index path into a plain row, or nothing when no row is selected, so that a
    // comparison prints and reads simply.
    std::optional<int> selectedRow() const {
        auto selected = table()->indexPathForSelectedRow();
        return selected ? std::optional<int>(selected->row) : std::nullopt;
    }
    void openMenu() {
        // Opens the menu as the list's button does, without a swipe, and so without a ping that
        // would disturb the tests' counts.
        frame->showRightPanelAnimated(true);
        advance(1);
    }
    void tapRow(int r) { ASSERT_TRUE(finger.tap(*row(r))) << "row " << r; }
    // The bar of row r: full width or the 10-point strip at the right edge.
    std::string bar(int r) const {
        // A selected row has its bar across the full width and the others keep the strip. Anything
        // else, such as a bar caught halfway, comes back with its position and width, so that a
        // failure shows what was there.
        auto cell = row(r);
        auto f = cell->bgview()->frame();
        if (f == kit::Rect{0, 0, cell->frame().width(), 75}) return "full";
        if (f == kit::Rect{cell->frame().width() - 10, 0, 10, 75}) return "strip";
        return "other " + std::to_string(f.x()) + "," + std::to_string(f.width()) + " in " +
               std::to_string(cell->frame().width());
    }
    // Null as long as no position has been saved, which tests use as proof that the list was not
    // switched.
    kit::Value positions() { return defaults().objectForKey("imagelistPositionByCate"); }

    std::shared_ptr<BaseViewController> frame;
};

TEST_F(FrameTest, TheViewHoldsTheSearchPanelAloneUntilTheCategoriesArrive) {
    EXPECT_EQ(frame->leftPanel(), frame->velkSearchVC());
    EXPECT_EQ(frame->velkSearchVC()->delegate(), frame);
    EXPECT_EQ(frame->centerPanel(), nullptr);
    EXPECT_EQ(frame->rightPanel(), nullptr);
    EXPECT_EQ(frame->leftFixedWidth(), 270);
    EXPECT_EQ(frame->rightFixedWidth(), 270);
    EXPECT_EQ(frame->bounceDuration(), 0.1);
    EXPECT_EQ(frame->maximumAnimationDuration(), 0.25);
    EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());

    // A search or a pushed category before the menu exists reaches nothing.
    frame->SearchViewControllerDoSomeSearch();
    frame->CatalogViewChangeSelectedItem("5");
    EXPECT_EQ(frame->velkCatalogVC(), nullptr);
}

TEST_F(FrameTest, CompletingBuildsTheListByIdAndName) {
    kit::Value twice = catalog();
    // A second entry with id 7 but another name. The last case expects 风景, the name of the first.
    twice.push_back(kit::Value{{"cate_id", "7"}, {"cate_name", "其他"}});
    struct Case {
        const char* what;
        std::string id, name;
        ListKind kind;
        std::string cateId, cateName, menuShows;
    } cases[] = {
        {"the daily list takes its entry's name", "200", "", ListKind::Daily, "200", "每日精选", "200"},
        {"a category's name stays escaped", "5", "", ListKind::Category, "5", "%B6%AF%C2%FE", "5"},
        {"a search list for a word", "-999", "海边", ListKind::Search, "", "海边", ""},
        {"an id no entry has", "42", "", ListKind::Category, "42", "", "42"},
        {"a given name wins", "7", "推送的名字", ListKind::Category, "7", "推送的名字", "7"},
        {"the first of two entries", "7", "", ListKind::Category, "7", "风景", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A leftover position from an earlier run. Completing the frame has to clear it, whichever
        // list it opens.
        defaults().setObject(kit::Value{{"3", "120.000000"}}, "imagelistPositionByCate");
        complete(c.id, c.name, twice);
        EXPECT_TRUE(positions().is_null());
        // The id decides the kind, not the name: 7 with a given name remains a category, while
        // -999 makes a search list with an empty id.
        EXPECT_EQ(list()->session()->kind(), c.kind);
        EXPECT_EQ(list()->session()->id(), c.cateId);
        EXPECT_EQ(list()->session()->name(), c.cateName);
        auto center = std::dynamic_pointer_cast<kit::NavigationController>(frame->centerPanel());
        ASSERT_TRUE(center);
        EXPECT_EQ(center->topViewController(), list());
        EXPECT_TRUE(center->isNavigationBarHidden());
        auto right = std::dynamic_pointer_cast<kit::NavigationController>(frame->rightPanel());
        ASSERT_TRUE(right);
        EXPECT_EQ(right->topViewController(), menu());
        EXPECT_EQ(menu()->nowShowID(), c.menuShows);
        // A search belongs to no row, so the menu starts out deselected.
        EXPECT_EQ(menu()->deselected(), c.kind == ListKind::Search);
        EXPECT_EQ(menu()->listArray().size(), 4u);
        EXPECT_EQ(menu()->delegate(), frame);
    }
}

TEST_F(FrameTest, SwipesThatOpenASidePanelAreReported) {
    complete();
    finger.swipe(Direction::Left, {220, 300});
    advance(1);
    EXPECT_EQ(frame->state(), kit::SidePanelState::RightVisible);
    finger.swipe(Direction::Right, {40, 300});  // closing sends nothing
    advance(1);
    finger.swipe(Direction::Right, {100, 300});
    advance(1);
    EXPECT_EQ(frame->state(), kit::SidePanelState::LeftVisible);
    frame->showCenterPanelAnimated(false);
    frame->showRightPanelAnimated(true);  // the list's top-bar button
    advance(1);
    // Four panel movements and two pings: the swipe that closes the menu and the opening by button
    // are not reported.
    EXPECT_EQ(pings(), (std::vector<std::string>{"slidetolist.gif?", "slidetosearch.gif?"}));
}

TEST_F(FrameTest, PanelsHaveSquareClippedCorners) {
    complete();
    openMenu();
    // The menu and then the search panel are brought up before the check, so that the views of
    // both have been on show.
    frame->showLeftPanelAnimated(false);
    advance(1);
    for (auto panel : {frame->leftPanel(), frame->centerPanel(), frame->rightPanel()}) {
        EXPECT_EQ(panel->view()->layer().cornerRadius(), 0);
        EXPECT_TRUE(panel->view()->clipsToBounds());
    }
}

TEST_F(FrameTest, MenuRowsShowTheCategoriesInTheirColours) {
    kit::Value ten = kit::Value::array();
    for (int i = 0; i < 10; ++i)
        ten.push_back(kit::Value{{"cate_id", std::to_string(i)}, {"cate_name", "c"}});
    // One escaped name, one that cannot be decoded and one entry without a name; the titles of the
    // last two must be empty, and neither may upset the other rows.
    ten[1]["cate_name"] = "%B6%AF%C2%FE";
    ten[2]["cate_name"] = "%FF%";  // does not decode
    ten[3].erase("cate_name");
    complete("0", "", ten);
    openMenu();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 10);
    EXPECT_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), 75);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(row(r)->bgColor(), kBarColours[std::size_t(r)]) << "row " << r;
    EXPECT_EQ(row(1)->titleLabel()->text(), "动漫");
    EXPECT_EQ(row(2)->titleLabel()->text(), "");
    EXPECT_EQ(row(3)->titleLabel()->text(), "");
    EXPECT_EQ(row(0)->lineView()->alpha(), 1);
    EXPECT_EQ(row(1)->lineView()->alpha(), 0);
    EXPECT_EQ(table()->contentInset().top, 1);
    // Row 8 begins at 8 x 75 = 600 points, so the table is scrolled to bring rows 8 and 9 into
    // view.
    table()->setContentOffset({0, 400});
    drain();
    // The eight colours repeat: row 8 takes colour 8 - 8 = 0 and row 9 takes colour 1.
    EXPECT_EQ(row(8)->bgColor(), kBarColours[0]);
    EXPECT_EQ(row(9)->bgColor(), kBarColours[1]);
    // The list keeps the name as received.
    EXPECT_EQ(kit::text(menu()->listArray()[1], "cate_name"), "%B6%AF%C2%FE");
}

// The counterpart of the test above, where the first row shows its line and the table starts one
// point lower.
TEST_F(FrameTest, BelowSystem7NoRowShowsItsLineAndTheTableStartsAtTheTop) {
    setSystemVersion("6.1");
    complete();
    openMenu();
    EXPECT_EQ(row(0)->lineView()->alpha(), 0);
    EXPECT_EQ(table()->contentInset().top, 0);
}

TEST_F(FrameTest, TheSettingsButtonFollowsTheSystemVersion) {
    struct Case {
        std::string version;
        // The negative tops place part of the button above the menu's edge. On 7.0 its centre is
        // at (230 + 50, -33 + 60), or (280, 27).
        kit::Rect frame;
    } cases[] = {{"6.1", {255, -16, 56, 67}}, {"7.0", {230, -33, 100, 120}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        setSystemVersion(c.version);
        auto menu = kit::make<CatalogViewController>();
        menu->view()->setFrame({0, 0, 320, 568});
        menu->initSettingButtonView();
        EXPECT_EQ(menu->settingButton()->frame(), c.frame);
    }
}

TEST_F(FrameTest, FirstShowingSelectsTheDefaultRow) {
    complete("5");
    openMenu();
    // In the fixture's catalogue 200 is row 0, 5 is row 1 and 7 is row 2; the later tests use the
    // same rows.
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(bar(1), "full");
    EXPECT_EQ(bar(0), "strip");
    EXPECT_EQ(row(1)->titleLabel()->textColor(), kit::Color::white());
    EXPECT_EQ(row(0)->titleLabel()->textColor(), kit::Color::fromWhite(54.0f / 255));
}

TEST_F(FrameTest, AnIdNoRowHasSelectsNothingAndIsNotTriedAgain) {
    complete("42");
    openMenu();
    EXPECT_EQ(selectedRow(), std::nullopt);
    // The flag and the id part ways here: no row is marked, but the menu still knows the id of the
    // list on show.
    EXPECT_TRUE(menu()->deselected());
    EXPECT_EQ(menu()->nowShowID(), "42");
    frame->showCenterPanelAnimated(false);
    menu()->setListArray(catalog());  // even when the row would now be there
    advance(1);
    openMenu();
    EXPECT_EQ(selectedRow(), std::nullopt);
}

TEST_F(FrameTest, TappingAnotherRowSwitchesTheList) {
    complete("200");
    openMenu();
    tapRow(1);
    EXPECT_EQ(pings(), std::vector<std::string>{"cate.gif?cate_id=5"});
    EXPECT_EQ(bar(1), "full");
    EXPECT_EQ(bar(0), "strip");
    // Between the tap and the switch the centre panel is already hidden, but the list is still the
    // old one.
    advance(0.2);
    EXPECT_TRUE(frame->isCenterPanelHidden());
    EXPECT_EQ(list()->session()->id(), "200");

    // 0.2 + 0.16 is just past the 0.35 seconds that a switch waits.
    advance(0.16);
    EXPECT_EQ(list()->session()->id(), "5");
    EXPECT_EQ(list()->session()->kind(), ListKind::Category);
    // The session keeps the name as it was received, and only its title is decoded.
    EXPECT_EQ(list()->session()->name(), "%B6%AF%C2%FE");
    EXPECT_EQ(list()->session()->title(), "动漫");
    // The list being left saves its position under its own id, as text with six decimals. It was
    // not scrolled, hence zero.
    EXPECT_EQ(positions(), (kit::Value{{"200", "0.000000"}}));
    EXPECT_EQ(menu()->nowShowID(), "5");
    advance(1);
    EXPECT_FALSE(frame->isCenterPanelHidden());
    EXPECT_EQ(frame->state(), kit::SidePanelState::CenterVisible);

    openMenu();
    tapRow(0);
    advance(1);
    // Going back to 200 has to restore the daily kind as well as the id.
    EXPECT_EQ(list()->session()->id(), "200");
    EXPECT_EQ(list()->session()->kind(), ListKind::Daily);
}

TEST_F(FrameTest, AfterASearchTheMenuDrawsTheCategoryTitleDecoded) {
    complete("200");
    // Switches the list directly, so that the title bar first shows a typed word. The category
    // chosen afterwards must not be shown in its escaped form.
    list()->showList({ListKind::Search, "", "星空"});
    drain();
    EXPECT_EQ(list()->topNavigationVC()->titleField()->text(), "星空");

    openMenu();
    tapRow(1);
    advance(1);
    EXPECT_EQ(list()->session()->kind(), ListKind::Category);
    EXPECT_EQ(list()->topNavigationVC()->titleField()->text(), "动漫");
}

TEST_F(FrameTest, TappingTheShownRowOnlyBringsTheListBack) {
    complete("7");
    openMenu();
    tapRow(2);
    advance(1);
    // The tap is reported even though it leads to no switch.
    EXPECT_EQ(pings(), std::vector<std::string>{"cate.gif?cate_id=7"});
    EXPECT_EQ(frame->state(), kit::SidePanelState::CenterVisible);
    EXPECT_TRUE(positions().is_null());  // nothing saved, the list was not restarted
}

TEST_F(FrameTest, ASecondTapWhileASwitchWaitsEndsOnWhatTheMenuShows) {
    struct Case {
        const char* what;
        int second;                 // row tapped 0.25 s after row 1, once the centre panel has gone
        std::string atFirstSwitch;  // what the list shows 0.35 s after the first tap
        std::string listEnds;
        int selectedRow;
        std::size_t switches;  // each saves the position of the list it leaves
    } cases[] = {
        {"back to the shown row: no switch", 0, "200", "200", 0, 0},
        {"the same row again: one switch at its time", 1, "5", "5", 1, 1},
        {"another row: both switches, in tap order", 2, "5", "7", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved positions are counted at the end of the round, so those of the round before
        // have to go.
        defaults().removeObjectForKey("imagelistPositionByCate");
        complete("200");
        openMenu();
        tapRow(1);
        advance(0.25);
        auto before = pings().size();
        tapRow(c.second);
        EXPECT_EQ(pings().size(), before + 1);
        // 0.25 + 0.1 reaches the time of the first switch. A second switch, tapped at 0.25, is due
        // at 0.6 and has not happened yet.
        advance(0.1);
        EXPECT_EQ(list()->session()->id(), c.atFirstSwitch);
        advance(1);
        EXPECT_EQ(list()->session()->id(), c.listEnds);
        EXPECT_EQ(menu()->nowShowID(), c.listEnds);
        EXPECT_EQ(selectedRow(), c.selectedRow);
        EXPECT_FALSE(frame->isCenterPanelHidden());
        // Positions are stored by the id of the list that was left. Going 200, 5, 7 leaves two
        // entries, and returning to the shown row leaves none.
        EXPECT_EQ(positions().size(), c.switches);
    }
}

TEST_F(FrameTest, ASearchClearsTheSelectionAndCancelsAWaitingSwitch) {
    complete("200");
    openMenu();
    tapRow(1);
    // Comes while the switch to category 5 is still waiting. Had it not been cancelled, the list
    // would show 5 after the next second.
    frame->SearchViewControllerDoSomeSearch();
    advance(1);
    EXPECT_EQ(list()->session()->id(), "200");
    EXPECT_EQ(selectedRow(), std::nullopt);
    EXPECT_EQ(bar(1), "strip");
    EXPECT_TRUE(menu()->deselected());
    EXPECT_EQ(menu()->nowShowID(), "");

    // The category shown before the search switches the list again.
    frame->showRightPanelAnimated(false);
    advance(1);
    EXPECT_EQ(selectedRow(), std::nullopt);
    // The list still holds 200, but the menu's shown id is empty after the search, so this tap
    // counts as a new choice. The saved position below proves that the list really was switched.
    tapRow(0);
    advance(1);
    EXPECT_EQ(menu()->nowShowID(), "200");
    EXPECT_EQ(positions(), (kit::Value{{"200", "0.000000"}}));
    EXPECT_FALSE(menu()->deselected());
}

TEST_F(FrameTest, APushedCategoryClosesSettingsAndWhatTheyShowThenSelectsItsRow) {
    complete("200");
    openMenu();
    ASSERT_TRUE(finger.tap(*menu()->settingButton()));
    advance(1);
    auto settings = menu()->tempSettingNav();
    ASSERT_TRUE(settings);
    EXPECT_EQ(menu()->presentedViewController(), settings);
    settings->presentViewController(kit::make<kit::ViewController>(), false);  // the feedback form
    drain();

    frame->setCenterPanelHidden(true, false, 0);  // the search panel was typing
    frame->CatalogViewChangeSelectedItem("7");
    // Both screens are gone as soon as the call returns, whereas the row is checked only after the
    // queue has been drained.
    EXPECT_EQ(menu()->presentedViewController(), nullptr);
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    drain();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(menu()->nowShowID(), "7");
    EXPECT_EQ(menu()->defaultID(), "7");
    advance(1);
    EXPECT_FALSE(frame->isCenterPanelHidden());
    EXPECT_EQ(list()->session()->id(), "200");  // the list switches itself on the push
    // Just the ping from opening the settings: closing them this way does not send the one that
    // their back button sends.
    EXPECT_EQ(pings(), std::vector<std::string>{"setconfig.gif?"});

    // An id no row has keeps the table's selection and takes the fields.
    frame->CatalogViewChangeSelectedItem("99");
    drain();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(menu()->nowShowID(), "99");
    EXPECT_FALSE(menu()->deselected());
}

TEST_F(FrameTest, ASearchWithSettingsOpenClosesThemAndSelectsNothing) {
    complete("200");
    openMenu();
    menu()->settingBtnClick();
    advance(1);
    // The search has to close the settings first; the row selected for 200 must then be cleared as
    // well.
    frame->SearchViewControllerDoSomeSearch();
    advance(1);
    EXPECT_EQ(menu()->presentedViewController(), nullptr);
    EXPECT_EQ(selectedRow(), std::nullopt);
}

TEST_F(FrameTest, TheSettingsScreenOpensInItsOwnNavigationAndClosesWithItsBackButton) {
    for (std::string version : {"6.0", "7.0"}) {
        SCOPED_TRACE(version);
        setSystemVersion(version);
        complete("200");
        openMenu();
        menu()->settingBtnClick();
        advance(1);
        auto navigation = menu()->tempSettingNav();
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->topViewController(), menu()->settingVC());
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(navigation->isModalInPopover());
        // The menu presents the screen, but the frame around it reports it as presented too.
        EXPECT_EQ(frame->presentedViewController(), navigation);

        ASSERT_TRUE(finger.tap(*menu()->settingVC()->backButton()));
        advance(1);
        EXPECT_EQ(frame->presentedViewController(), nullptr);
    }
    // Each system version adds one opening and one closing, in that order.
    EXPECT_EQ(pings(), (std::vector<std::string>{"setconfig.gif?", "configreturn.gif?", "setconfig.gif?",
                                                 "configreturn.gif?"}));
}

TEST_F(FrameTest, BeforeTheMenuIsShownItsOperationsChangeOnlyItsFields) {
    // A search list leaves the menu deselected, so the calls below can be seen to turn that flag
    // off, on and off again.
    complete("-999", "海边");
    EXPECT_FALSE(menu()->isViewLoaded());
    menu()->TableViewSelectItem("7");
    EXPECT_EQ(menu()->defaultID(), "7");
    EXPECT_FALSE(menu()->deselected());
    menu()->TableViewSelectNoneItem();
    EXPECT_TRUE(menu()->deselected());
    menu()->TableViewSelectItem("5");
    // None of the calls may load the view as a side effect. The last id, 5, is kept and selects
    // its row when the menu opens.
    EXPECT_FALSE(menu()->isViewLoaded());
    openMenu();
    EXPECT_EQ(selectedRow(), 1);
}

// A menu row shows nothing for a name that does not decode, while the session's title falls back
// to the text as received. %B6%AF%C2 breaks off in the middle of its second character. A searched
// word is left as typed, even if it looks like an escaped name.
TEST_F(FrameTest, TheListStandInShowsCategoryNamesDecodedAndWordsAsTyped) {
    auto list = kit::make<ImageListViewController>();
    struct Case {
        ListKind kind;
        std::string name, title;
    } cases[] = {
        {ListKind::Category, "%B6%AF%C2%FE", "动漫"},
        {ListKind::Daily, "每日精选", "每日精选"},
        {ListKind::Category, "%B6%AF%C2", "%B6%AF%C2"},  // a malformed escape shows as received
        {ListKind::Search, "%B6%AF%C2%FE", "%B6%AF%C2%FE"},
    };
    for (const auto& c : cases) {
        list->showList({c.kind, "", c.name});
        EXPECT_EQ(list->session()->title(), c.title);
        EXPECT_EQ(list->session()->name(), c.name);
    }
    list->showList({ListKind::Search, "", "%B6%AF"});
    EXPECT_EQ(list->session()->title(), "%B6%AF");
    // Called on the search list from the line above, so there is no category id to save a position
    // under.
    list->ThisCateSaveScrollPosition();  // a search list keeps no position
    EXPECT_TRUE(positions().is_null());
}

TEST_F(FrameTest, AMenuRowTurnsItsTitleWhiteWhileSelectedAndLeavesItsBarAlone) {
    auto cell = kit::make<CatalogTableViewCell>(kit::TableViewCellStyle::Subtitle, "MenuItemCell");
    // The row is 320 wide, so the 10-point strip starts at 310.
    EXPECT_EQ(cell->bgview()->frame(), (kit::Rect{310, 0, 10, 75}));
    EXPECT_EQ(cell->titleLabel()->frame(), (kit::Rect{128, 22, 100, 30}));
    EXPECT_EQ(cell->lineView()->frame(), (kit::Rect{0, 0, 320, 0.5f}));
    EXPECT_EQ(cell->selectionStyle(), kit::TableViewCellSelectionStyle::None);
    cell->setAnimationBackgroundColor(kit::Color::red());
    // The title's colour has to be the same with and without animation, directly after the call.
    for (bool animated : {false, true}) {
        cell->setSelected(true, animated);
        EXPECT_EQ(cell->titleLabel()->textColor(), kit::Color::white());
        cell->setSelected(false, animated);
        EXPECT_EQ(cell->titleLabel()->textColor(), kit::Color::fromWhite(54.0f / 255));
    }
    // Selecting the cell recolours its title but neither widens nor recolours the bar.
    EXPECT_EQ(cell->bgview()->frame(), (kit::Rect{310, 0, 10, 75}));
    EXPECT_EQ(cell->bgview()->backgroundColor(), kit::Color::red());
}

}  // namespace
}  // namespace talvex::test
