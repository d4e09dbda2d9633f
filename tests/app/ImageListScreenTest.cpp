/*
 * Checks the list as the user meets it: taps, drags, keys, the sliding top bar, the end view,
 * search answers, restored snapshots, pushes and the advertisement. Some tests send real input
 * through the simulated finger and desktop, while others call the grid's delegate methods directly
 * to reach positions a tap can't. Replies follow the same order as in use, the update check first
 * and then the page addressed with its date; a search has no check. Saving and notifications
 * finish in queued work, so the queue is drained before files or the resulting state are read.
 */
#include "ImageListFixture.h"

#include "BannerView/BannerViewController.h"
#include "ImageListView_time/HeaderView.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "KWPullToRefresh/KWInfiniteScrolling.h"
#include "KWPullToRefresh/KWInfiniteScrollingView.h"
#include "VELKAppDelegate.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Settings.h"
#include "kit/components/SidePanelController.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/NavigationController.h"

#include <functional>

namespace talvex::test {
namespace {

// Adds helpers that bring a daily list or a search to its shown state, and one that selects a cell
// and reads back what the photo browser was given.
class ImageListScreenTest : public ImageListFixture {
  protected:
    // Makes one day for each number, holding that many pictures. The days are 86400 seconds apart,
    // so they get different dates, and their ids are D0, D1 and so on, matching the section
    // numbers.
    void showDaily(const std::vector<int>& pictures) {
        auto days = kit::Value::array();
        for (std::size_t i = 0; i < pictures.size(); ++i)
            days.push_back(
                day(std::to_string(1700000000 + 86400 * int(i)), pictures[i], "D" + std::to_string(i)));
        open(ListKind::Daily, "200");
        reply(checkUrl("200"), R"({"date":"9"})");
        reply(pageUrl("200", 1, "9"), dailyPage(days));
    }
    // A search is answered in one step. The request is found by the start of its address, so the
    // helper doesn't depend on how the word is encoded.
    void search(const std::string& body) {
        list->showList({ListKind::Search, "", "猫"});
        drain();
        answer(lastTo("http://search.test/").value(), body);
    }
    // Calls the delegate directly, so a section or item that doesn't exist can be selected too.
    // The result is empty when the selection opened no photo.
    std::optional<int> select(int section, int item) {
        list->didSelectItemAtIndexPath(*list->collectionView(), kit::IndexPath::forItem(item, section));
        return list->browserHandOff()->openedPhotoIndex();
    }
};

// The browser shows one flat row of photos that includes the day pictures and the banner, so a
// section and item have to be converted to an index in it.
TEST_F(ImageListScreenTest, SelectionGivesTheBrowserIndex) {
    showDaily({4, 5});
    // Section 0 fills indexes 0 to 4 with its day picture and 4 pictures. Section 1 has its day
    // picture at 5, so its item 1 is at 7.
    EXPECT_EQ(select(1, 1), 7);  // two day pictures before it
    EXPECT_EQ(select(0, 0), 1);
    EXPECT_EQ(select(1, 5), std::nullopt);  // past the section
    EXPECT_EQ(select(2, 0), std::nullopt);
    list->headViewOnClicked(1, "D1");
    // A day header opens its own picture: 5 is the first index after the five photos of the day
    // before.
    EXPECT_EQ(list->browserHandOff()->openedPhotoIndex(), 5);
    EXPECT_EQ(pings().back(), "dailyquality.gif?t=first&wp_id=D1&");
    list->headViewOnClicked(7, "D7");
    // There is no section 7. The index has to be cleared, not left at the 5 of the previous click.
    EXPECT_EQ(list->browserHandOff()->openedPhotoIndex(), std::nullopt);

    showCategory(3);
    EXPECT_EQ(select(0, 0), 1);  // the banner's photo is first
    list->BannerViewControllerOnClick();
    EXPECT_EQ(list->browserHandOff()->openedPhotoIndex(), 0);

    search(R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"}],"root_site":{"root_site":"P"}})");
    // Search results have no header photo, so the index equals the item number.
    EXPECT_EQ(select(0, 1), 1);
}

TEST_F(ImageListScreenTest, TappingACellOfTheGrid) {
    showCategory(6);
    // The second cell of the first line lies at x 107..213, under the banner's 255 points.
    finger.tapAt({160, 255 + 1 + 80});
    // x 160 falls into the second cell, which is item 1. The browser gets 2, because the banner's
    // photo comes before the pictures.
    EXPECT_EQ(list->selectedIndexPath(), kit::IndexPath::forItem(1, 0));
    EXPECT_EQ(list->browserHandOff()->openedPhotoIndex(), 2);
}

// Uses a real drag instead of calling refresh() or showNextPageData(), so the whole way from
// finger to request is covered, in both directions.
TEST_F(ImageListScreenTest, PullingDownAndScrollingToTheEndAskTheServer) {
    // A finger that stays down on the grid, moved a frame at a time; the header's timers and the
    // list's delayed calls go on firing meanwhile.
    auto drag = [this](float dy) {
        // Twenty steps in 20/60 seconds is one step per frame. The frame after it lets the release
        // take effect.
        finger.drag({160, 300}, {160, 300 + dy}, 20.0 / 60, 20);
        advance(1.0 / 60);
    };
    showCategory(6);
    drag(300);
    EXPECT_EQ(pings().back(), "slideupdate.gif?cate_id=7&");
    EXPECT_EQ(countOf(checkUrl("7")), 2u);
    // The check must be answered before the upward drag, because the load-more is refused while
    // another request of the list runs.
    reply(checkUrl("7"), R"({"date":"150"})");
    advance(2);

    drag(-100);
    EXPECT_TRUE(pending(pageUrl("7", 2, "150")));
}

// A pull-up at the end of the daily list, by a finger or by the keys and the wheel in its place. The
// next page comes at the first frame after the release, while the content bounces back, or once it is
// back; the list then ends where a finger's does: where the page found it, at the old end or beyond, or
// further on when it still flew on. It never slides back.
TEST_F(ImageListScreenTest, PullUpByAFingerKeyOrWheelHoldsWhereTheNextPageFindsIt) {
    using Key = kit::DesktopInput::Key;
    // Each pull is run once for every arrival time below, 12 combinations in total, so the
    // functions must not depend on earlier rounds.
    const std::pair<const char*, std::function<void()>> pulls[] = {
        {"finger",
         [&] {
             finger.drag({160, 400}, {160, 300}, 20.0 / 60, 20);
         }},
        {"page down", [&] { desktop.press(Key::PageDown); }},
        {"end", [&] { desktop.press(Key::End); }},
        {"wheel",
         [&] {
             desktop.wheel({160, 400}, {0, -1});
         }},
    };
    // The number is the time in seconds between the pull and the reply. The three values put the
    // reply at the start of the bounce, in the middle of it and after it.
    const std::pair<const char*, double> arrivals[] = {
        {"at the first frame", 1.0 / 60}, {"while it bounces back", 0.1}, {"once it is back", 1}};
    // Three days of 12 pictures are enough to add real height below the old end, so there is room
    // for the content to stay where it was caught.
    auto nextDays = kit::Value::array();
    for (int i = 0; i < 3; ++i)
        nextDays.push_back(day(std::to_string(1690000000 - 86400 * i), 12, "N" + std::to_string(i)));
    for (const auto& [pullName, pull] : pulls) {
        for (const auto& [arrivalName, arrival] : arrivals) {
            SCOPED_TRACE(std::string(pullName) + ", the page " + arrivalName);
            // Clears the stored time, so the date 9 counts as new in each round and the first page
            // is requested again.
            defaults().removeObjectForKey("WallPaperUpdateTimeByCate");
            showDaily({12, 12, 12});
            advance(2);
            auto grid = list->collectionView();
            // The pull has to start exactly at the end. That offset is also the lower bound for
            // where the page may find the list.
            grid->setContentOffset(grid->maximumOffset());
            const float end = grid->contentOffset().y;
            pull();
            advance(arrival);
            ASSERT_TRUE(pending(pageUrl("200", 2, "9")));
            reply(pageUrl("200", 2, "9"), dailyPage(nextDays));
            ASSERT_EQ(list->session()->contents().daySections(), 6);
            // Read directly after the reply, before another frame runs. The two checks below then
            // separate a jump caused by inserting the page from a slide back during the next two
            // seconds.
            const float caught = grid->contentOffset().y;
            advance(2);
            EXPECT_GE(caught, end);
            EXPECT_GE(grid->contentOffset().y, caught);
        }
    }
}

// Asks the list for its data as the grid would, for a daily list and then for a category.
TEST_F(ImageListScreenTest, GridFeedsCellsAndDayHeaders) {
    showDaily({2, 1});
    auto& grid = *list->collectionView();
    EXPECT_EQ(list->numberOfSectionsInCollectionView(grid), 2);
    EXPECT_EQ(list->numberOfItemsInSection(grid, 0), 2);
    // A section that doesn't exist has no items; asking for it must not fail.
    EXPECT_EQ(list->numberOfItemsInSection(grid, 5), 0);
    auto header = std::dynamic_pointer_cast<HeaderView>(list->viewForSupplementaryElementOfKind(
        grid, kit::CollectionView::ElementKindSectionHeader, kit::IndexPath::forItem(0, 1)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->pID(), "D1");
    EXPECT_EQ(header->sectionNum(), 1);
    // Building the header is what requests the day's picture.
    EXPECT_TRUE(requested("http://img.test/D1.jpg"));
    EXPECT_EQ(list->referenceSizeForHeaderInSection(grid, *grid.collectionViewLayout(), 0),
              (kit::Size{320, 255}));

    showCategory(3);
    // The same grid is used for both kinds. A category's header has no height, because its banner
    // takes the 255 points of the top inset instead.
    EXPECT_EQ(list->referenceSizeForHeaderInSection(grid, *grid.collectionViewLayout(), 0),
              (kit::Size{320, 0}));
    EXPECT_TRUE(requested("http://img.test/t1.jpg?" + hrv()));
}

// Checks the bar's slide in the middle of its movement, where a second slide has to take over
// without a jump, and then the reports of its two buttons.
TEST_F(ImageListScreenTest, TopBarSlidesAndButtons) {
    showCategory(3);
    auto bar = list->topNavigationVC()->view();
    const float h = bar->frame().height();
    // 72 for the bar itself and 35 for the part below it make 107 points.
    EXPECT_EQ(h, 72 + 35);
    list->hideTopNavigationBar();
    advance(0.5);
    // The presentation frame gives the position during the slide. Half a second brings the bar to
    // about -53.5, half its height.
    const float halfway = bar->presentationFrame().y();
    EXPECT_NEAR(halfway, -h / 2, 1);
    list->showTopNavigationBar();  // takes over from where the bar is
    EXPECT_EQ(list->toolbarmoveDirection(), 2);
    // After only a hundredth of a second the bar must still be near the halfway point. A show that
    // began from the fully hidden position would be near -107.
    advance(0.01);
    EXPECT_NEAR(bar->presentationFrame().y(), halfway, 1);
    list->showTopNavigationBar();  // a show during a show is ignored
    advance(1.1);
    EXPECT_EQ(bar->frame().y(), 0);
    EXPECT_EQ(list->toolbarmoveDirection(), 0);

    list->toSearchBtnOnClick();
    list->toCatalogBtnOnClick();
    auto reports = pings();
    // The two buttons report in the order they were pressed, so the last two reports are compared
    // from the back.
    EXPECT_EQ(reports[reports.size() - 2], "tosearch.gif?");
    EXPECT_EQ(reports.back(), "tolist.gif?");
}

// Seven pictures leave the last line partly filled, so the end view's position depends on whole
// lines and not on the number of pictures.
TEST_F(ImageListScreenTest, EndViewLiesUnderTheLastRow) {
    showCategory(7, "1");
    ASSERT_TRUE(list->endview());
    const float contentHeight =
        list->collectionView()->collectionViewLayout()->collectionViewContentSize().height;
    EXPECT_EQ(list->endview()->view()->frame().y(), contentHeight);
    // The end view needs 80 points below the content, instead of the 50 kept free for the
    // load-more footer.
    EXPECT_EQ(list->collectionView()->contentInset().bottom, 80);
    EXPECT_TRUE(endViewShows());
    // A restart drops it.
    open(ListKind::Category, "7");
    EXPECT_FALSE(list->endview());
    EXPECT_FALSE(list->session()->endPage());
}

// The address of a result is the nested root_site text followed by "ae". An entry without "ae" is
// kept and gets the prefix alone, here "P". A root_site that is plain text instead of an object
// gives no prefix at all.
TEST_F(ImageListScreenTest, SearchResults) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> images;
    };
    const Case cases[] = {
        {"with prefix",
         R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"aa":"s2"},{"ae":"/c"}],"root_site":{"root_site":"P"}})",
         {"P/a", "P", "P/c"}},
        {"without prefix",
         R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"},{"ae":"/c"}]})",
         {"/a", "/b", "/c"}},
        {"prefix of another form",
         R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"},{"ae":"/c"}],"root_site":"P"})",
         {"/a", "/b", "/c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search(c.answer);
        EXPECT_EQ(images(), c.images);
        // The entry without "aa" gets an empty id but keeps its place, so the rows stay 0, 1 and
        // 2.
        EXPECT_EQ(photos(), (std::vector<std::string>{"s1:0:0", "s2:0:1", ":0:2"}));
        EXPECT_EQ(list->session()->kind(), ListKind::Search);
        EXPECT_EQ(list->collectionView()->contentOffset().y, -72);
        // A search answer is the whole list, so it ends at once and the load-more footer is both
        // disabled and hidden.
        EXPECT_TRUE(list->session()->endPage());
        auto footer = infiniteScrollingView(*list->collectionView());
        EXPECT_FALSE(footer->enabled());
        EXPECT_TRUE(footer->isHidden());
        EXPECT_FALSE(loadingShows());
    }
    // Not kept: a word may equal a category's id.
    kit::NotificationCenter::defaultCenter().post(VELKAppDelegate::DidEnterBackgroundNotification);
    drain();
    // Not even the folder exists, so neither the answer nor going to the background wrote a
    // snapshot.
    EXPECT_FALSE(kit::AppHome::exists(documents() / "imageListData"));
}

// An empty result and an answer without a "wallpaper" field are both shown and reported as no
// result. A failed request instead brings up the error panel.
TEST_F(ImageListScreenTest, SearchWithoutResultOrWithError) {
    search(R"({"wallpaper":[]})");
    EXPECT_TRUE(list->noSearchDateTip()->superview());
    EXPECT_EQ(list->noSearchDateTip()->frame().y(), 100);
    EXPECT_FALSE(loadingShows());
    const auto returnNull = pings().back();
    // The report ends with the searched word, so only its start is compared. The full text is kept
    // to recognise the same report after the second search.
    EXPECT_EQ(returnNull.rfind("search.gif?t=returnnull&key=", 0), 0u) << returnNull;
    search(R"({})");
    const auto reports = pings();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), returnNull), 2);

    // The search helper can't be used here, because it would answer the request that has to fail.
    list->showList({ListKind::Search, "", "猫"});
    drain();
    fail(lastTo("http://search.test/").value());
    EXPECT_TRUE(errorPanelShows());
    EXPECT_FALSE(loadingShows());
    EXPECT_FALSE(list->loadingActivityIndicatior()->isAnimating());
    EXPECT_FALSE(hudVisible());
    // Its refresh asks the search again.
    list->SearchDataErrorViewRefreshBtnOnClick();
    // Two answered searches, the failed one and the panel's retry make 4 requests.
    EXPECT_EQ(countOf("http://search.test/"), 4u);
    answer(lastTo("http://search.test/").value(), R"({"wallpaper":[{"ae":"/a","aa":"s1"}]})");
    EXPECT_FALSE(errorPanelShows());
    // The grid fades in after the answer, so its alpha is read only once that has had time to
    // finish.
    advance(0.3);
    EXPECT_EQ(list->collectionView()->alpha(), 1);
}

// Stores a category with its scroll position, shows another list in between, and brings the
// category back from storage.
TEST_F(ImageListScreenTest, SnapshotRoundTripWithPositionAndCounts) {
    showCategory(30);
    list->collectionView()->setContentOffset({0, 812.5f});
    list->ThisCateSaveScrollPosition();
    // Positions are stored as text with six decimals. 812.5 has an exact float value, so it comes
    // back unchanged and can be compared for equality below.
    EXPECT_EQ(kit::text(defaults().objectForKey("imagelistPositionByCate"), "7"), "812.500000");
    list->session()->save();
    drain();

    // Replaces the shown content, so that what appears for id 7 afterwards has to come from the
    // snapshot.
    showDaily({2});
    open(ListKind::Category, "7", "ignored");
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_EQ(images().size(), 30u);
    EXPECT_EQ(photos().size(), 31u);
    // The restored name is used, not the "ignored" passed when opening.
    EXPECT_EQ(list->session()->name(), "name");
    EXPECT_EQ(list->session()->kind(), ListKind::Category);
    EXPECT_EQ(banner().id, "b1");
    EXPECT_EQ(list->session()->pageIndex(), 1);
    EXPECT_EQ(list->collectionView()->contentOffset().y, 812.5f);
    EXPECT_FALSE(list->myBannerVC()->view()->isHidden());
    EXPECT_EQ(ImageListSession::getPicCountByCateID("7"), 500);

    // A pull-down stores the top position; a position at or above the rest goes to the rest.
    list->refresh();
    // A pull-down writes the rest position -255 over the stored 812.5, so the next opening starts
    // at the top.
    EXPECT_EQ(kit::text(defaults().objectForKey("imagelistPositionByCate"), "7"), "-255.000000");
    reply(checkUrl("7"), R"({"date":"150"})");
    open(ListKind::Category, "7");
    reply(checkUrl("7"), R"({"date":"150"})");
    EXPECT_EQ(list->collectionView()->contentOffset().y, -255);
}

// A snapshot is used only if its type fits a list kept by id and its page number is within bounds.
// Otherwise the list behaves as if nothing were stored, which here leads to the error panel.
TEST_F(ImageListScreenTest, SnapshotThatCannotStandForTheCategoryCountsAsMissing) {
    struct Case {
        const char* name;
        std::string type, page;
        bool restored;
    };
    const Case cases[] = {
        {"category", "2", "3", true},
        {"search type", "0", "3", false},
        {"unknown type", "5", "3", false},
        {"page 0", "2", "0", false},
        {"page past the bound", "2", "10001", false},
        {"page too large for 32 bits", "2", "2147483648", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The time is stored apart from the snapshot. A restored list needs it to build the
        // address of its next page.
        list->session()->model()->savePicUpdateTimeByCateID("5", "44");
        // The category id inside deliberately differs from the one it is stored under, to show
        // which of the two the restored list takes.
        kit::Value snapshot{
            {"listPageindex", c.page},
            {"myListType", c.type},
            {"listShowName", "stored"},
            {"listCateID", "other"},
            {"smallPicurlArray", kit::Value::array({kit::Value{{"time", "1983"}, {"images", {"a", "b"}}}})},
            {"bigPicurlArray", kit::Value::array({kit::Value{
                                   {"pID", "x"}, {"isHeader", true}, {"photoSection", 0}, {"photoRow", 0}}})},
            {"isEndPage", "0"}};
        list->session()->model()->wallpaperWriteListData(snapshot, "5");
        drain();
        open(ListKind::Category, "5");
        // A failed check is the short way to a restore: the list then falls back on what is
        // stored, without needing a page from the server.
        failRequest(checkUrl("5"));
        EXPECT_EQ(errorPanelShows(), !c.restored);
        // One it cannot stand for is set aside, so the next good one takes its place.
        const auto file = documents() / "imageListData" / "5.dat";
        EXPECT_EQ(kit::AppHome::exists(file), c.restored);
        EXPECT_EQ(kit::AppHome::exists(file.string() + ".corrupt"), !c.restored);
        // Removed so that the next round's check for the set-aside file isn't met by this one.
        kit::AppHome::removeAll(file.string() + ".corrupt");
        if (!c.restored) continue;
        EXPECT_EQ(list->session()->id(), "5");  // the id it was read under
        EXPECT_EQ(list->session()->updateTime(), "44");
        EXPECT_EQ(list->session()->pageIndex(), 3);
        EXPECT_EQ(photos(), (std::vector<std::string>{"Hx:0:0"}));
        list->showNextPageData();
        // The restored page 3 and time 44 lead to a request for page 4, so paging continues where
        // the stored list stopped.
        EXPECT_TRUE(pending(pageUrl("5", 4, "44")));
    }
}

// Going to the background saves a list that has content, and writes nothing for one that is still
// waiting for its first page.
TEST_F(ImageListScreenTest, BackgroundSaveKeepsTheShownList) {
    // Nothing shown yet: nothing written.
    open(ListKind::Daily, "200");
    kit::NotificationCenter::defaultCenter().post(VELKAppDelegate::DidEnterBackgroundNotification);
    drain();
    EXPECT_FALSE(stored("200"));

    reply(checkUrl("200"), R"({"date":"9"})");
    auto page = kit::parseJson(dailyPage(kit::Value::array({day("1700000000", 2, "A")}))).value();
    // Without a banner the daily page is still accepted, and the snapshot gets an empty
    // advertisement address.
    page.erase("banner");
    reply(pageUrl("200", 1, "9"), page.dump());
    // Showing the first page has already written a snapshot. It is removed, so the one found below
    // must come from the background save.
    kit::AppHome::removeAll(documents() / "imageListData");
    list->collectionView()->setContentOffset({0, 40});
    kit::NotificationCenter::defaultCenter().post(VELKAppDelegate::DidEnterBackgroundNotification);
    drain();
    auto snapshot = stored("200");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(kit::text(*snapshot, "pravik"), "");
    // The position was set after the page was shown, so the save has to read it from the grid at
    // that moment.
    EXPECT_EQ(kit::text(*snapshot, "scrollviewPosition"), "40.000000");
    EXPECT_EQ(kit::text(*snapshot, "myListType"), "1");
    EXPECT_EQ(kit::get(*snapshot, "firstImageArray").size(), 1u);
}

// A push may arrive while a side panel covers the list and the status bar is hidden. It has to
// undo both and then open the list it names.
TEST_F(ImageListScreenTest, PushSwitchesTheListAndShowsTheCentre) {
    auto container = kit::make<kit::SidePanelController>();
    auto navigation = kit::make<kit::NavigationController>(list);
    container->setCenterPanel(navigation);
    container->setRightPanel(kit::make<kit::ViewController>());
    window->addSubview(container->view());
    drain();

    // An empty request means the push must not cause any request.
    struct Case {
        std::string type, id, name;
        ListKind listKind;
        std::string title;
        std::string request;
    };
    // For the type "cate" the id decides the kind: 200 is the daily list, while 12 is a category.
    // The order matters, because "openurl" leaves the list alone and so still shows the "dog"
    // search of the case before it.
    const Case cases[] = {
        {"cate", "200", kit::Gb18030::escapeComponent("每日").value(), ListKind::Daily, "每日",
         checkUrl("200")},
        {"cate", "12", "x", ListKind::Category, "x", checkUrl("12")},
        {"search", "12", "dog", ListKind::Search, "dog", "http://search.test/iosquery?word=dog&"},
        {"openurl", "", "http://a.test/", ListKind::Search, "dog", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.id);
        // Set up again in each round, since the previous push has closed the panel and shown the
        // status bar.
        container->showRightPanelAnimated(false);
        drain();
        kit::Application::shared().setStatusBarHidden(true);
        const auto before = transport->count();
        kit::NotificationCenter::defaultCenter().post(
            VELKAppDelegate::RemoteNotificationOpenedNotification, nullptr,
            kit::Value{{"notiType", c.type}, {"notiID", c.id}, {"notiName", c.name}});
        drain();
        EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
        EXPECT_EQ(container->state(), kit::SidePanelState::CenterVisible);
        EXPECT_EQ(list->session()->kind(), c.listKind);
        EXPECT_EQ(list->session()->title(), c.title);
        if (c.request.empty())
            EXPECT_EQ(transport->count(), before);
        else
            EXPECT_EQ(countOf(c.request), 1u) << c.request;
    }
}

// The strip at the bottom opens the sister application if its scheme is installed, and otherwise
// the store page. Only the store visit is reported.
TEST_F(ImageListScreenTest, AdvertisementOfTheDailyList) {
    auto settings = kit::Settings::current();
    settings.setSisterAppUrl("sister://open");
    settings.setSisterAppStoreUrl("https://store.test/sister");
    kit::Settings::setCurrent(settings);
    showDaily({1});
    ASSERT_TRUE(list->pravikImageView());
    EXPECT_TRUE(requested("http://img.test/ad.png"));
    // The built-in picture stands in until the requested one has been received.
    EXPECT_TRUE(isPicture(list->pravikImageView()->image(), "tuiguang_banner"));

    // Not installed: the store page, reported.
    finger.tapAt({160, 568 - 40});
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "https://store.test/sister");
    EXPECT_EQ(pings().back(), "openpravikappstore.gif?");
    // Installed: the sister application, not reported.
    settings.setInstalledSchemes({"sister"});
    kit::Settings::setCurrent(settings);
    const auto reports = pings().size();
    list->pravikADTaped();
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "sister://open");
    // Compared with the count before the tap, because the store visit above has already left its
    // own report.
    EXPECT_EQ(pings().size(), reports);

    // With the status bar hidden it sits 20 points higher; a category list has none.
    showCategory(3);
    EXPECT_FALSE(list->pravikImageView());
    kit::Application::shared().setStatusBarHidden(true);
    showDaily({1});
    // 568 - 80 - 20 puts the strip's top at 468, against 488 while the status bar shows.
    EXPECT_EQ(list->pravikImageView()->frame().y(), 568 - 80 - 20);
}

// On system 6.1 the bar takes 43.5 points instead of 72, and the inset, the rest offset and the
// bar's height all follow from it.
TEST_F(ImageListScreenTest, OlderSystemsPlaceTheGridByTheirBar) {
    setSystemVersion("6.1");
    // A new controller is made after the version is set, so that its views are built for that
    // version. The helpers use it from here on, because it replaces the fixture's list.
    list = kit::make<ImageListViewController>();
    window->addSubview(list->view());
    drain();
    search(R"({"wallpaper":[{"ae":"/a","aa":"s1"}]})");
    EXPECT_EQ(list->collectionView()->contentInset().top, 43.5f);
    EXPECT_EQ(list->collectionView()->contentOffset().y, -43.5f);
    EXPECT_EQ(list->topNavigationVC()->view()->frame().height(), 43.5f + 35);
}

}  // namespace
}  // namespace talvex::test
