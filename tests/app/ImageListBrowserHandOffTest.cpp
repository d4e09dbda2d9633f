/*
 * Checks how a picture list hands its photos to the full-screen browser and takes the user back to
 * the right place afterwards. BrowserHandOffTest drives the hand-off directly over a session
 * filled from a stored snapshot, with a recorder standing in for the screen's load-more.
 * ImageListBrowserHandOffTest runs the whole list: scripted replies fill it, a tap opens the
 * browser, and the hand-off's callbacks then ask for pages or report the picture last shown.
 * Category and daily photos start with a header photo at index 0, so picture n has index n there.
 * Time has to be advanced after opening, closing or a reply before the result is read.
 */
#include "ImageListFixture.h"
#include "ModelFixture.h"

#include "PhotoBrowser/VelkZBPhotoBrowser.h"
#include "VELKAppDelegate.h"
#include "kit/base/DeviceProfile.h"
#include "kit/components/ProgressHUD.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

#include <functional>

namespace talvex::test {
namespace {

// The hand-off alone, over a session on the scripted transport, without the list's screen.
class BrowserHandOffTest : public ModelFixture {
  protected:
    // The screen's load-more: it starts the next page unless it is told to refuse.
    class Screen : public ImageListBrowserHandOffDelegate, public kit::testing::Recorder {
      public:
        std::shared_ptr<ImageListSession> session;
        bool refuses = false;
        // The ask is recorded before the refusal is looked at, so a refused ask still shows in the
        // events. Only an accepted one starts a page on the session, which is how the tests tell
        // "asked" from "waiting".
        void ImageListBrowserHandOffWantsNextPage() override {
            record("wants next page");
            if (!refuses) session->showNextPage();
        }
    };

    // The screen gets the very session the hand-off was built on. A page it starts is therefore
    // one the hand-off can see as being awaited.
    BrowserHandOffTest() {
        screen->session = session;
        handOff->setDelegate(screen);
    }
    // Category "7" stored with pictures p1... on page 1, ended or not, and shown from the store.
    void restore(int pictures, bool ended = false) {
        // The snapshot takes the place of a network reply: a first page is turned into contents,
        // written out with its place and read back by restore(). Whether the list has ended comes
        // from the place, as page() writes "end" as "0" for an ended list too.
        auto contents = ImageListContents::firstPage(page(pictures, 1), "");
        ImageListContents::Place place;
        place.pageIndex = 1;
        place.id = "7";
        place.ended = ended;
        session->setChoice({ListKind::Category, "7", "name"});
        // restart() alone keeps the photos already held, as the "a restart" case shows; it is the
        // restore after it that replaces them.
        session->restart();
        ASSERT_TRUE(session->restore(contents.snapshotValue(place)));
        drain();
    }
    // Numbers run on from first, so page(2, 4) holds p4 and p5 and continues a list filled by
    // page(3, 1) without repeating a picture.
    static kit::Value page(int pictures, int first) {
        auto items = kit::Value::array();
        for (int i = first; i < first + pictures; ++i)
            items.push_back(kit::Value{{"ae", kit::format("/t%i.jpg", i)}, {"aa", kit::format("p%i", i)}});
        return kit::Value{{"list_type", "0"}, {"end", "0"}, {"wallpaper", items}};
    }
    std::shared_ptr<ZBPhotoProtocol> photo(unsigned index) { return handOff->photoAtIndex(*browser, index); }
    // True for anything under the black mask, the failure message included, so it does not by
    // itself prove that a page is awaited. The tests check nextPagePending() beside it.
    static bool maskShows() {
        return kit::ProgressHUD::isVisible() &&
               kit::ProgressHUD::sharedView()->maskType() == kit::ProgressHUDMaskTypeBlack;
    }

    // These members are built in the order they are declared: the hand-off takes the session and
    // the browser takes the hand-off. Moving one above what it uses would pass on an empty
    // pointer.
    std::shared_ptr<ImageListSession> session = kit::make<ImageListSession>();
    std::shared_ptr<ImageListBrowserHandOff> handOff =
        kit::make<ImageListBrowserHandOff>(session, ImageListBrowserHandOff::ListViews{});
    // The hand-off fills both of the browser's delegate arguments. The browser is not presented in
    // these tests; it serves as the argument of the photo callbacks.
    std::shared_ptr<ZBPhotoBrowser> browser = kit::make<ZBPhotoBrowser>(handOff, handOff);
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

TEST_F(BrowserHandOffTest, ThePhotoObjectsStayWhileTheListGrowsAndAreMadeAfreshWhenItsPhotosAreReplaced) {
    // Each change is applied to a freshly restored list of three pictures, which makes four photos
    // with the header. sameObjects says whether indexes 0 to 3 must still give the identical
    // objects, not merely equal ones. The last two cases bring the same pictures p1 to p3 again
    // and still expect new objects.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool sameObjects;
    };
    const Case cases[] = {
        {"asked again", [] {}, true},
        {"a further page", [this] { session->WallpaperModelGetWallpaperListComplete(page(2, 4)); }, true},
        {"a restart", [this] { session->restart(); }, true},
        {"the same list stored again", [this] { restore(3); }, false},
        {"a search result", [this] { session->WallpaperModelGetSearchWordComplete(page(3, 1)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(3);
        // Holding the old photos keeps them alive through the change. Were they freed, a new photo
        // could land at the same address and pass for the old one.
        std::vector<std::shared_ptr<ZBPhotoProtocol>> before;
        for (unsigned i = 0; i < 4; ++i) before.push_back(photo(i));
        c.change();
        // One comparison serves both kinds of case: it fails when an object was replaced that
        // should have stayed, and when one stayed that should have been replaced.
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(photo(i) == before[i], c.sameObjects) << i;
    }
    // Each object carries its record; none lies past the photos.
    restore(3);
    auto first = std::dynamic_pointer_cast<VelkZBphoto>(photo(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pID(), "p1");
    EXPECT_EQ(first->photoRow(), 1);
    EXPECT_FALSE(first->isHeader());
    EXPECT_TRUE(std::dynamic_pointer_cast<VelkZBphoto>(photo(0))->isHeader());
    EXPECT_EQ(photo(4), nullptr);
    EXPECT_EQ(handOff->numberOfPhotosInPhotoBrowser(*browser), 4u);
}

TEST_F(BrowserHandOffTest, TheBrowsersAskForTheNextPageWaitsUnderTheMaskOnlyForAPageOfItsOwn) {
    // ended, refuses and pending set the scene before the ask; asks, mask and message are what
    // must follow it.
    struct Case {
        const char* what;
        bool ended, refuses, pending;
        std::vector<std::string> asks;
        bool mask;
        std::string message;
    };
    const Case cases[] = {
        {"the list goes on", false, false, false, {"wants next page"}, true, ""},
        {"the load-more refuses", false, true, false, {"wants next page"}, false, ""},
        {"a page is awaited already", false, false, true, {}, true, ""},
        {"the list has ended", true, false, false, {}, false, "已是最后一张了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The HUD is shared by the whole application, so a message or mask from the case before
        // would otherwise be read as this one's.
        kit::ProgressHUD::dismiss();
        advance(1);
        restore(3, c.ended);
        // Drops whatever was recorded while the list was filled, so that the events checked below
        // come from this ask alone.
        screen->take();
        screen->refuses = c.refuses;
        // A first ask through the other callback sets up the wait. Its event is discarded, so the
        // empty asks of this case show that the second ask did not reach the screen.
        if (c.pending) {
            handOff->VelkZBPhotoBrowserWantNextPagePictureData();
            screen->take();
        }
        handOff->photoBrowserNextPagePictureData();
        EXPECT_EQ(screen->take(), c.asks);
        EXPECT_EQ(maskShows(), c.mask);
        // The wait and the mask go together here: a refused ask must leave neither, or the browser
        // would stay covered for a page that is not coming.
        EXPECT_EQ(handOff->nextPagePending(), c.mask);
        if (!c.message.empty()) {
            EXPECT_EQ(kit::ProgressHUD::sharedView()->statusLabel()->text(), c.message);
        }
        // The page, or its failure, ends the wait; the error message then takes the mask's place.
        if (c.mask) {
            // Both ways out of a wait are tried in turn. After the failure a new ask must be able
            // to wait again, and the arrival of its page must then take the mask away.
            handOff->pageFailed();
            EXPECT_FALSE(handOff->nextPagePending());
            EXPECT_TRUE(maskShows());
            handOff->VelkZBPhotoBrowserWantNextPagePictureData();
            handOff->pageArrived();
            advance(1);
            EXPECT_FALSE(handOff->nextPagePending());
            EXPECT_FALSE(kit::ProgressHUD::isVisible());
        }
    }
}

class ImageListBrowserHandOffTest : public ImageListFixture {
  protected:
    // The request has to be out before it can be answered, hence the drain between showing the
    // list and looking up the last address asked on the search server.
    void search(const std::string& body) {
        list->showList({ListKind::Search, "", "猫"});
        drain();
        answer(lastTo("http://search.test/").value(), body);
    }
    bool browserShows() const { return list->presentedViewController() != nullptr; }
    static bool maskShows() {
        return kit::ProgressHUD::isVisible() &&
               kit::ProgressHUD::sharedView()->maskType() == kit::ProgressHUDMaskTypeBlack;
    }
    // Calls the hand-off's callback directly with the row and section to scroll back to, rather
    // than closing through the browser. The given version holds only during that callback; 7.0 is
    // back before the presented controller is dismissed. As the callback does not go through the
    // browser, the test has to dismiss the controller itself.
    void close(int row, int section, const std::string& version = "7.0") {
        setSystemVersion(version);
        list->browserHandOff()->VelkZBPhotoBrowserDismissFromRow(row, section);
        setSystemVersion("7.0");
        list->dismissViewControllerAnimated(false);
        advance(0.5);
    }
    float offset() const { return list->collectionView()->contentOffset().y; }
};

TEST_F(ImageListBrowserHandOffTest, TheNextPageAtTheEndWaitsUnderTheMaskThenReloadsTheBrowser) {
    showCategory(6);
    list->BannerViewControllerOnClick();
    advance(1);
    ASSERT_TRUE(browserShows());
    auto browser = list->browserHandOff()->photoBrowser();
    EXPECT_TRUE(list->browserHandOff()->nowShowBigPicture());
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(browser->numberOfPhotos(), 7u);  // the banner's photo and six pictures

    // Both callbacks lead to the same wait, so the two asks together must send a single request
    // for page 2.
    list->browserHandOff()->VelkZBPhotoBrowserWantNextPagePictureData();
    list->browserHandOff()->photoBrowserNextPagePictureData();  // a second ask while waiting starts nothing
    advance(0.2);
    EXPECT_EQ(countOf(pageUrl("7", 2, "150")), 1u);
    EXPECT_TRUE(list->browserHandOff()->nextPagePending());
    EXPECT_TRUE(maskShows());
    EXPECT_EQ(hudText(), "");

    // Six more pictures numbered from 7: the open browser goes from 7 photos to 13 without being
    // opened again.
    reply(pageUrl("7", 2, "150"), categoryPage(6, "0", 7));
    advance(1);
    EXPECT_FALSE(list->browserHandOff()->nextPagePending());
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    EXPECT_EQ(browser->numberOfPhotos(), 13u);

    // A failed page: the error message replaces the mask and the next ask tries again.
    list->browserHandOff()->VelkZBPhotoBrowserWantNextPagePictureData();
    failRequest(pageUrl("7", 3, "150"));
    EXPECT_FALSE(list->browserHandOff()->nextPagePending());
    EXPECT_EQ(hudText(), "加载失败,请检查网络连接");
    advance(2);
    // The second request is for page 3 again, not page 4: a failed page does not move the list on.
    list->browserHandOff()->VelkZBPhotoBrowserWantNextPagePictureData();
    EXPECT_EQ(countOf(pageUrl("7", 3, "150")), 2u);
    EXPECT_TRUE(list->browserHandOff()->nextPagePending());

    // A push closes the browser without telling the list: the mask goes with it.
    kit::NotificationCenter::defaultCenter().post(
        VELKAppDelegate::RemoteNotificationOpenedNotification, nullptr,
        kit::Value{{"notiType", ""}, {"notiName", ""}, {"notiID", ""}});
    // The push arrives while page 3 is still awaited, so this also covers a wait that ends with
    // neither a page nor a failure.
    advance(1);
    EXPECT_FALSE(list->browserHandOff()->nextPagePending());
    EXPECT_FALSE(maskShows());
    EXPECT_FALSE(browserShows());
    EXPECT_EQ(list->browserHandOff()->photoBrowser(), browser);  // kept, and shown again at the next opening
}

// The browser is kept from a day of 7 photos and then has to show a category of 31. Item 20 of the
// grid counts from zero and the banner's photo comes first, so the browser must open at index 21,
// on picture p21. That index does not exist in the old list, so a browser still holding the old
// count could not get there.
TEST_F(ImageListBrowserHandOffTest, ABrowserKeptAfterAPushOpensAtTheTappedPictureOfTheNewList) {
    open(ListKind::Daily, "200");
    reply(checkUrl("200"), R"({"date":"9"})");
    reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 6, "D0")})));
    list->headViewOnClicked(0, "D0");
    advance(1);
    auto browser = list->browserHandOff()->photoBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->numberOfPhotos(), 7u);

    // A push closes the browser without telling the list and switches it to a longer category.
    kit::NotificationCenter::defaultCenter().post(
        VELKAppDelegate::RemoteNotificationOpenedNotification, nullptr,
        kit::Value{{"notiType", "cate"}, {"notiName", "风景"}, {"notiID", "8"}});
    advance(1);
    ASSERT_FALSE(browserShows());
    reply(checkUrl("8"), R"({"date":"150"})");
    reply(pageUrl("8", 1, "150"), categoryPage(30));
    advance(1.5);

    list->didSelectItemAtIndexPath(*list->collectionView(), kit::IndexPath::forRow(20, 0));
    advance(1);
    ASSERT_TRUE(browserShows());
    EXPECT_EQ(list->browserHandOff()->photoBrowser(), browser);
    EXPECT_EQ(browser->currentPageIndex(), 21u);
    ASSERT_TRUE(browser->currentPhoto());
    EXPECT_EQ(browser->currentPhoto()->pID(), "p21");
}

// The page is started by the grid before the browser exists, so the browser has not asked for it
// and must still grow from 7 to 13 photos when it comes. The two cases differ in that page's
// "end": with "0" the next ask requests page 3, with "1" it requests nothing and shows the message
// for the last picture.
TEST_F(ImageListBrowserHandOffTest, APageTheGridAskedForReachesABrowserOpenedMeanwhile) {
    struct Case {
        const char* id;
        const char* end;
        std::size_t thirdPageAsks;
        const char* hud;
    };
    const Case cases[] = {{"7", "0", 1, ""}, {"8", "1", 0, "已是最后一张了"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        open(ListKind::Category, c.id);
        // The date answered by the check becomes part of the page addresses that follow, which is
        // why "150" returns in each pageUrl.
        reply(checkUrl(c.id), R"({"date":"150"})");
        reply(pageUrl(c.id, 1, "150"), categoryPage(6));
        advance(1.5);
        list->showNextPageData();  // the grid's load-more
        // Makes sure that page 2 is still on its way when the browser opens; had it arrived
        // already, the browser would simply start with 13 photos.
        ASSERT_TRUE(pending(pageUrl(c.id, 2, "150")));
        list->BannerViewControllerOnClick();
        advance(1);
        auto browser = list->browserHandOff()->photoBrowser();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->numberOfPhotos(), 7u);

        reply(pageUrl(c.id, 2, "150"), categoryPage(6, c.end, 7));
        advance(1);
        EXPECT_EQ(browser->numberOfPhotos(), 13u);
        EXPECT_FALSE(kit::ProgressHUD::isVisible());

        // At its end the browser asks for the page after, never the one it has.
        list->browserHandOff()->VelkZBPhotoBrowserWantNextPagePictureData();
        EXPECT_EQ(countOf(pageUrl(c.id, 2, "150")), 1u);
        EXPECT_EQ(countOf(pageUrl(c.id, 3, "150")), c.thirdPageAsks);
        EXPECT_EQ(hudText(), c.hud);
        // Ends the wait begun by the last ask, so that the next category does not start with a
        // page still outstanding.
        if (c.thirdPageAsks) reply(pageUrl(c.id, 3, "150"), categoryPage(1, "1", 13));
        browser->dismissMe();
        advance(2);
    }
}

TEST_F(ImageListBrowserHandOffTest, TheBrowserIsPresentedFullScreenWithTheCallOfItsSystem) {
    struct Case {
        const char* version;
        bool modalCall;
    };
    // The change of call lies between 6.0 and 6.1, and both sides of it are in the table.
    const Case cases[] = {{"5.1", true}, {"6.0", true}, {"6.1", false}, {"7.0", false}};
    showCategory(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version must be set before the tap, since the presenting call is chosen while the
        // browser opens. close() puts 7.0 back for the next round.
        setSystemVersion(c.version);
        list->BannerViewControllerOnClick();
        advance(1);
        auto navigation =
            std::dynamic_pointer_cast<kit::NavigationController>(list->presentedViewController());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->topViewController(), list->browserHandOff()->photoBrowser());
        EXPECT_EQ(navigation->presentedByModalCall(), c.modalCall);
        EXPECT_EQ(navigation->modalTransitionStyle(), kit::ModalTransitionStyle::CoverVertical);
        EXPECT_EQ(navigation->modalPresentationStyle(), kit::ModalPresentationStyle::FullScreen);
        EXPECT_TRUE(navigation->isModalInPopover());
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        close(1, 0, c.version);
    }
}

TEST_F(ImageListBrowserHandOffTest, AtTheEndOfTheListTheBrowserHearsItIsTheLastPicture) {
    showCategory(6, "1");
    list->BannerViewControllerOnClick();
    advance(1);
    // At the end of the list the ask is answered on the spot: a message, no wait, and no request
    // for page 2.
    list->browserHandOff()->VelkZBPhotoBrowserWantNextPagePictureData();
    EXPECT_EQ(hudText(), "已是最后一张了");
    EXPECT_FALSE(list->browserHandOff()->nextPagePending());
    EXPECT_EQ(countOf(pageUrl("7", 2, "150")), 0u);
}

TEST_F(ImageListBrowserHandOffTest, ClosingDropsTheBrowserAndScrollsBackByListTypeAndSystem) {
    struct Case {
        const char* version;
        // Offsets expected after closing at the banner, at the first and fourth pictures, in a
        // search and at the first day's header. The fourth picture opens the second grid line, so
        // on 7.0 it is 163 - 72 + 20 = 111. The first day's header is expected at 0 or 20, without
        // the bar's 72 taken off as it is for later days in the next test.
        float banner, firstItem, fourthItem, searchFirstLine, firstDay;
    };
    // The top bar's height is 72 (built on 7.0); below 7.0 the status bar's 20 points are not added.
    const Case cases[] = {{"6.1", -255, -72, 163 - 72, -72, 0}, {"7.0", -235, -52, 163 - 72 + 20, -52, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        showCategory(30);
        const std::vector<std::pair<int, float>> rows = {{0, c.banner}, {1, c.firstItem}, {4, c.fourthItem}};
        for (auto [row, expected] : rows) {
            // The browser is opened anew for each row because closing through the callback drops
            // it, unlike a push, which leaves it in place.
            list->BannerViewControllerOnClick();
            advance(1);
            close(row, 0, c.version);
            EXPECT_EQ(offset(), expected) << row;
            EXPECT_FALSE(list->browserHandOff()->photoBrowser());
            EXPECT_FALSE(list->browserHandOff()->nowShowBigPicture());
            EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
        }

        search(
            R"({"wallpaper":[{"ae":"/a","aa":"s1"},{"ae":"/b","aa":"s2"}],"root_site":{"root_site":"P"}})");
        // A search list is opened by index here, not through the banner. Its photos have no header
        // in front, so row 1 is the second result, still on the first grid line.
        list->browserHandOff()->showPhotoBrowserAtIndex(1);
        advance(1);
        close(1, 0, c.version);
        EXPECT_EQ(offset(), c.searchFirstLine);

        open(ListKind::Daily, "200");
        reply(checkUrl("200"), R"({"date":"9"})");
        reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 4, "D0")})));
        list->headViewOnClicked(0, "D0");
        advance(1);
        // Row -1 stands for the day's header photo, not a picture of the day.
        close(-1, 0, c.version);
        EXPECT_EQ(offset(), c.firstDay);
    }
}

TEST_F(ImageListBrowserHandOffTest, TheScrollBackFindsTheGridLineOfThePictureLastShown) {
    // Lists long enough that no target lies past their content; the top bar's height A is 72.
    struct Case {
        ListKind kind;
        int row, section;
        const char* version;
        // Compared exactly. The sums in the table are left unreduced so that each term can be
        // matched to its rule.
        float offset;
    };
    const Case cases[] = {
        // Category: photo row r is grid item r - 1, on grid line floor(r / 3) less one at a multiple of 3.
        {ListKind::Category, 2, 0, "7.0", -72 + 20},
        {ListKind::Category, 3, 0, "7.0", -72 + 20},
        {ListKind::Category, 4, 0, "7.0", 163 - 72 + 20},
        {ListKind::Category, 6, 0, "6.1", 163 - 72},
        {ListKind::Category, 7, 0, "6.1", 326 - 72},
        // Search: item r on line floor(r / 3).
        {ListKind::Search, 4, 0, "7.0", 163 - 72 + 20},
        {ListKind::Search, 9, 0, "6.1", 489 - 72},
        // Daily (days of 30 pictures, 1886 points a section): the sections above, the lines down to the
        // picture, then for a picture (not a header) one more line less the bar, and 28 less below 7.0.
        {ListKind::Daily, 4, 1, "7.0", 1886 + 326 + 164 - 72 - 72 + 20},
        {ListKind::Daily, 4, 1, "6.1", 1886 + 326 + 164 - 72 - 28 - 72},
        {ListKind::Daily, 0, 0, "7.0", 163 + 164 - 72 - 72 + 20},
        {ListKind::Daily, -1, 2, "7.0", 2 * 1886 - 72 + 20},
        {ListKind::Daily, -1, 1, "6.1", 1886 - 72},
    };
    // Three stamps 86400 seconds apart make three separate days, so sections 0 to 2 all exist and
    // sections 1 and 2 have full ones above them.
    const kit::Value days = kit::Value::array(
        {day("1700000000", 30, "D0"), day("1700086400", 30, "D1"), day("1700172800", 30, "D2")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " row " + std::to_string(c.row) + " section " +
                     std::to_string(c.section) + " on " + c.version);
        if (c.kind == ListKind::Category) {
            showCategory(60);
        } else if (c.kind == ListKind::Search) {
            auto items = kit::Value::array();
            for (int i = 0; i < 60; ++i)
                items.push_back(kit::Value{{"ae", "/s.jpg"}, {"aa", kit::format("s%i", i)}});
            search(kit::Value{{"wallpaper", items}, {"root_site", {{"root_site", "P"}}}}.dump());
        } else {
            open(ListKind::Daily, "200");
            reply(checkUrl("200"), R"({"date":"9"})");
            reply(pageUrl("200", 1, "9"), dailyPage(days));
            advance(1.5);
        }
        // The browser opens at index 1 in every case; the row and section given to close() decide
        // where the list ends up, not the photo it was opened at.
        list->browserHandOff()->showPhotoBrowserAtIndex(1);
        advance(1);
        ASSERT_TRUE(browserShows());
        close(c.row, c.section, c.version);
        EXPECT_EQ(offset(), c.offset);
    }
}

TEST_F(ImageListBrowserHandOffTest, AScrollBackPastTheContentShowsTheLastScreenAndSectionsAreThoseHeld) {
    showCategory(6);  // two grid lines: every target lies past the content
    const float viewHeight = list->view()->frame().height();
    list->BannerViewControllerOnClick();
    advance(1);
    // Called directly, without close(), so that the content size and offset can be read while the
    // browser is still presented. Row 6 would aim at 163 - 72 + 20 = 111, but content just as high
    // as the view leaves nothing to scroll, so only the 20 of the status bar remains.
    list->browserHandOff()->VelkZBPhotoBrowserDismissFromRow(6, 0);
    EXPECT_EQ(list->collectionView()->contentSize().height, viewHeight);  // raised to the view's height
    EXPECT_EQ(offset(), 20);
    list->dismissViewControllerAnimated(false);
    advance(0.5);

    // A daily section the list does not hold counts only the sections it holds.
    open(ListKind::Daily, "200");
    reply(checkUrl("200"), R"({"date":"9"})");
    reply(pageUrl("200", 1, "9"), dailyPage(kit::Value::array({day("1700000000", 4, "D0")}), "1"));
    advance(1);
    list->headViewOnClicked(0, "D0");
    advance(1);
    // The list holds one day, section 0, so 99 must not be multiplied into the offset as it
    // stands. The result is the last screen of what is there, or 0 when the content is shorter
    // than the view, plus 80.
    list->browserHandOff()->VelkZBPhotoBrowserDismissFromRow(2, 99);
    const float daily = list->collectionView()->contentSize().height;
    EXPECT_EQ(offset(), std::max(daily, viewHeight) - viewHeight + 80);  // the list has ended
    list->dismissViewControllerAnimated(false);
    advance(0.5);
}

TEST_F(ImageListBrowserHandOffTest, AfterClosingTheVisibleThumbnailsLoadAgain) {
    showCategory(6);
    const std::string thumbnail = "http://img.test/t1.jpg";
    const std::size_t before = countOf(thumbnail);
    // Without an earlier load, the single extra request expected at the end could be the
    // thumbnail's first one and would prove nothing about loading again.
    ASSERT_GE(before, 1u);
    list->BannerViewControllerOnClick();
    advance(1);
    // The browser's closing cancels every picture transfer, the grid's as well.
    list->browserHandOff()->photoBrowser()->dismissMe();
    advance(1);
    EXPECT_FALSE(browserShows());
    // Exactly one request more: the cancelled thumbnail is asked for again, but not repeatedly.
    EXPECT_EQ(countOf(thumbnail), before + 1);
}

}  // namespace
}  // namespace talvex::test
