/*
 * Drives the photo browser with synthetic touches and a clock moved by hand, and checks paging,
 * loading, zooming, the bars and the lifetime of its parts. The common thread is which photos are
 * held: the current one loads first, its neighbours follow once it has its image, and those
 * further away are released. Tests therefore answer requests one at a time and look at the state
 * in between. Time passes only in the advance calls, so animations can be checked half way. The
 * closing tests let the browser or its list go and check that neither keeps what it should
 * release.
 */
#include "ZBPhotoBrowserFixture.h"

#include "ZBPhotoBrowser/ZBBrowserNavBarView.h"
#include "ZBPhotoBrowser/ZBBrowserToolBarView.h"
#include "ZBPhotoBrowser/ZBPhotoLoadingView.h"
#include "ZBPhotoBrowser/ZBTapDetectingImageView.h"

#include "kit/base/DeviceProfile.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;

class ZBPhotoBrowserTest : public PhotoBrowserEnvironment {
  protected:
    void swipe(Direction direction) {
        // Starts in the middle of the page; the second that follows lets the paging come to rest
        // before anything is checked.
        finger.swipe(direction, {160, 300});
        advance(1);
    }
};

TEST_F(ZBPhotoBrowserTest, OnePageRestsOnTheCurrentPhotoWhoseNeighboursLoadOnceItHasItsImage) {
    open(20, 5);
    EXPECT_EQ(browser->currentPageIndex(), 5u);
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), (kit::Point{5 * 320, 0}));
    EXPECT_EQ(browser->pagingScrollView()->contentSize(), (kit::Size{20 * 320, 568}));
    EXPECT_EQ(visibleTags(), (std::vector<int>{1005}));
    // Only the current photo is asked for while it has no image, so the neighbours do not compete
    // with it.
    EXPECT_EQ(requestedPhotos(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(heldPhotos(), (std::vector<unsigned>{5}));
    // Both bars answered 0 high.
    EXPECT_EQ(browser->navigationBarView()->frame(), (kit::Rect{0, 0, 320, 0}));
    // With no height, the tool bar lies at the bottom edge, 568 points down.
    EXPECT_EQ(browser->toolBarView()->frame(), (kit::Rect{0, 568, 320, 0}));

    answerPhoto(5);
    EXPECT_EQ(page(5)->photoImageView()->image(), list->photos[5]->underlyingImage());
    // The arrival of the current image starts the neighbours, the previous photo before the next.
    EXPECT_EQ(requestedPhotos(), (std::vector<std::string>{"5", "4", "6"}));
    EXPECT_EQ(heldPhotos(), (std::vector<unsigned>{4, 5, 6}));
}

TEST_F(ZBPhotoBrowserTest, SwipesAndDragsPageAndReleaseThePhotosLeftBehind) {
    open(20, 5);
    answerPhoto(5);
    // Empties the recorded lines, so that the later take holds only what the swipe caused.
    list->take();

    swipe(Direction::Left);
    EXPECT_EQ(browser->currentPageIndex(), 6u);
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), (kit::Point{6 * 320, 0}));
    EXPECT_EQ(visibleTags(), (std::vector<int>{1006}));
    EXPECT_EQ(browser->recycledPages().size(), 1u);
    // 7 loads once 6 has its image.
    EXPECT_EQ(heldPhotos(), (std::vector<unsigned>{5, 6}));
    // From page 6 the neighbours are 5 and 7, so 4 is out of reach and has to give up its image.
    EXPECT_EQ(list->photos[4]->underlyingImage(), nullptr);
    answerPhoto(6);
    EXPECT_EQ(heldPhotos(), (std::vector<unsigned>{5, 6, 7}));
    EXPECT_EQ(list->take(), (std::vector<std::string>{"page 6"}));

    // A drag past half a page moves on; a short one springs back.
    finger.drag({300, 300}, {100, 300}, 0.5);
    advance(1);
    EXPECT_EQ(browser->currentPageIndex(), 7u);
    finger.drag({200, 300}, {150, 300}, 0.5);
    advance(1);
    EXPECT_EQ(browser->currentPageIndex(), 7u);
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), (kit::Point{7 * 320, 0}));

    swipe(Direction::Right);
    swipe(Direction::Right);
    EXPECT_EQ(browser->currentPageIndex(), 5u);
    EXPECT_EQ(visibleTags(), (std::vector<int>{1005}));
    // Pages are reused: never more than two wait.
    EXPECT_LE(browser->recycledPages().size(), 2u);
    // Photo 5 was let go while 7 was showing, and its new request is still unanswered. That is why
    // 4 has not been loaded, while 6 stays as a neighbour.
    EXPECT_EQ(heldPhotos(), (std::vector<unsigned>{5, 6}));
}

TEST_F(ZBPhotoBrowserTest, PagesAreRecycledAndTaggedByTheirIndex) {
    open(10, 0);
    std::set<const ZBZoomingScrollView*> made;
    for (int i = 0; i < 6; ++i) {
        // Collected before the swipe, so the set gets the pages that showed photos 0 to 5. The
        // same pointer coming back means a page was used again.
        for (const auto& p : browser->visiblePages()) made.insert(p.get());
        swipe(Direction::Left);
        EXPECT_EQ(visibleTags(), (std::vector<int>{1001 + i}));
    }
    // Six pages shown with at most three pages ever made (one showing, two waiting).
    EXPECT_LE(made.size(), 3u);
}

TEST_F(ZBPhotoBrowserTest, AnAnimatedScrollShowsBothPagesAndMovesTheIndexHalfWay) {
    open(20, 5);
    answerPhoto(5);
    browser->ScrollToPageAtIndex(6);
    advance(0.1);
    // The offset runs from 1600 to 1920, and in between parts of both pages are on the screen, so
    // both must exist.
    EXPECT_EQ(visibleTags(), (std::vector<int>{1005, 1006}));
    advance(0.1);
    // The index changes when the offset passes the middle, 1760, and does not wait for the scroll
    // to end.
    EXPECT_EQ(browser->currentPageIndex(), 6u);
    // The indices are in ascending order, so a first entry of 5 proves that 4, loaded when 5 got
    // its image, is gone.
    EXPECT_EQ(heldPhotos().front(), 5u);  // 4 released
    advance(0.5);
    EXPECT_EQ(visibleTags(), (std::vector<int>{1006}));
}

TEST_F(ZBPhotoBrowserTest, TheEndsSayFirstPictureOrAskForTheNextPage) {
    open(3, 0);
    list->take();
    swipe(Direction::Right);
    EXPECT_TRUE(hudVisible());
    // The text says that this is already the first picture.
    EXPECT_EQ(hudText(), "已是第一张了");
    EXPECT_EQ(hudIcon(), "hud_error");
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    advance(2);

    browser->changeToPageAtIndex(2);
    // Drops the line for the move to page 2, so that the request for the next page is the first
    // event of the swipe.
    list->take();
    swipe(Direction::Left);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    auto events = list->take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "next page");
}

TEST_F(ZBPhotoBrowserTest, InitialIndexAndReloadKeepToThePhotos) {
    open(20, 25);
    // 25 lies beyond the 20 photos and is brought down to the last index, 19.
    EXPECT_EQ(browser->currentPageIndex(), 19u);
    answerPhoto(19);
    EXPECT_NE(list->photos[19]->underlyingImage(), nullptr);

    // More photos arrived: the index stays, every image goes, the visible photo is asked again.
    makePhotos(20);
    browser->reloadData();
    drain();
    EXPECT_EQ(browser->currentPageIndex(), 19u);
    EXPECT_EQ(list->photos[19]->underlyingImage(), nullptr);
    EXPECT_EQ(browser->pagingScrollView()->contentSize(), (kit::Size{40 * 320, 568}));
    EXPECT_EQ(visibleTags(), (std::vector<int>{1019}));
    // The reload dropped the image of photo 19, so it is requested a second time.
    EXPECT_EQ(requestedPhotos().back(), "19");

    // An initial index set while the data source holds more than last counted is kept.
    makePhotos(20);
    // The list holds 60 photos by now but the browser last counted 40. Index 50 survives only if
    // the limit comes from a fresh count; the old one would give 39.
    browser->setInitialPageIndex(50);
    EXPECT_EQ(browser->currentPageIndex(), 50u);
}

TEST_F(ZBPhotoBrowserTest, BelowSystem7AFullScreenBrowserKeepsTheStatusBarWithItsBars) {
    struct Case {
        const char* version;
        bool manages;
    };
    const Case cases[] = {{"6.1", true}, {"7.0", false}};
    makePhotos(3);
    auto& application = kit::Application::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto profile = kit::DeviceProfile::current();
        profile.setSystemVersion(c.version);
        // Installed before the browser is made, so that the whole round runs under this system
        // version.
        kit::DeviceProfile::set(profile);
        // The status bar belongs to the shared application, so each round starts it from the same
        // style and visibility.
        application.setStatusBarStyle(kit::StatusBarStyle::Default);
        application.setStatusBarHidden(false);

        browser = kit::make<ZBPhotoBrowser>(list, list);
        auto root = kit::make<kit::ViewController>();
        show(root);
        auto navigation = kit::make<kit::NavigationController>(browser);
        navigation->setNavigationBarHidden(true);
        root->presentViewController(navigation, false);
        drain();
        EXPECT_EQ(browser->wantsFullScreenLayout(), c.manages);
        EXPECT_EQ(application.statusBarStyle(),
                  c.manages ? kit::StatusBarStyle::BlackTranslucent : kit::StatusBarStyle::Default);

        browser->setToolBarViewsHidden(true, false);
        EXPECT_EQ(application.isStatusBarHidden(), c.manages);
        EXPECT_EQ(navigation->navigationBar()->frame().y(), 0);
        browser->setToolBarViewsHidden(false, false);
        EXPECT_FALSE(application.isStatusBarHidden());
        // When the browser manages the status bar, the navigation bar sits 20 points down, just
        // below it; otherwise it stays at 0.
        EXPECT_EQ(navigation->navigationBar()->frame().y(), c.manages ? 20 : 0);

        // Going away it leaves the status bar shown and in its default style.
        application.setStatusBarHidden(true);
        root->dismissViewControllerAnimated(false);
        drain();
        EXPECT_EQ(application.isStatusBarHidden(), !c.manages);
        EXPECT_EQ(application.statusBarStyle(), kit::StatusBarStyle::Default);
    }
}

TEST_F(ZBPhotoBrowserTest, WithoutPhotosNothingIsLaidOutOrAnnounced) {
    open(0, 5);
    // With no photos there is no last index to fall back to, so the wanted 5 becomes 0.
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    EXPECT_TRUE(browser->visiblePages().empty());
    EXPECT_EQ(browser->photoAtIndex(0), nullptr);
    // Swipes and direct calls all try to provoke a callback, a message or a request. In a list
    // with photos, the swipe to the right on page 0 would show the first-picture message.
    swipe(Direction::Left);
    swipe(Direction::Right);
    browser->changeToPageAtIndex(0);
    browser->didStartViewingPageAtIndex(0);
    EXPECT_TRUE(list->events.empty());
    EXPECT_FALSE(hudVisible());
    EXPECT_TRUE(requestedAddresses().empty());
}

TEST_F(ZBPhotoBrowserTest, AnIndexPastThePhotosAfterTheyShrankShowsAndAnnouncesNothing) {
    open(20, 15);
    // Shrinks the list behind the browser's back: index 15 now points past the five photos left.
    list->photos.resize(5);
    list->take();
    browser->reloadData();
    drain();
    // A reload does not pull the index back, unlike an initial index that is too large. The
    // browser shows nothing until it is moved to an existing photo.
    EXPECT_EQ(browser->currentPageIndex(), 15u);
    EXPECT_TRUE(browser->visiblePages().empty());
    EXPECT_EQ(browser->photoAtIndex(15), nullptr);
    EXPECT_TRUE(list->events.empty());
    // Moving to a photo that is there shows it again.
    browser->changeToPageAtIndex(4);
    drain();
    EXPECT_EQ(browser->currentPageIndex(), 4u);
    EXPECT_EQ(visibleTags(), (std::vector<int>{1004}));
}

TEST_F(ZBPhotoBrowserTest, APagingViewWithoutWidthComputesNoIndex) {
    makePhotos(5);
    browser = kit::make<ZBPhotoBrowser>(list, list);
    // The index comes from the offset divided by the page width, so a width of 0 has to be caught
    // before the division.
    browser->view()->setFrame({0, 0, 0, 568});
    browser->setInitialPageIndex(3);
    browser->reloadData();
    // Called by hand, since a view without width cannot be scrolled by a finger. Index 3 has to
    // survive it.
    browser->scrollViewDidScroll(*browser->pagingScrollView());
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    EXPECT_TRUE(browser->visiblePages().empty());
}

TEST_F(ZBPhotoBrowserTest, APhotoReleasedWhileItLoadsKeepsNothingAndSaysNothing) {
    auto notes = std::make_shared<PhotoNotes>(*list);
    notes->listen();
    open(20, 5);
    answerPhoto(5);  // 4 and 6 start loading
    notes->take();
    // Page 12 is far enough away that 4 and 6 are both released while their requests are still
    // open.
    browser->changeToPageAtIndex(12);
    advance(1);
    // These answers come after the release, so the loads may finish but must not put an image back
    // into the photos.
    answerPhoto(4);
    answerPhoto(6);
    EXPECT_EQ(list->photos[4]->underlyingImage(), nullptr);
    EXPECT_EQ(list->photos[6]->underlyingImage(), nullptr);
    // Only the ends of these two loads are ruled out; lines about photo 12 and its neighbours may
    // well appear.
    for (const auto& line : notes->take()) {
        EXPECT_NE(line, "DidFinishLoad 4");
        EXPECT_NE(line, "DidFinishLoad 6");
    }
    // Asked for again, the photo loads anew and keeps that image.
    browser->changeToPageAtIndex(5);
    advance(1);
    // The first request for 5 is already marked as answered, so this goes to the new one. Its
    // image then lets 6 load again.
    answerPhoto(5);
    answerPhoto(6);
    EXPECT_NE(list->photos[6]->underlyingImage(), nullptr);
    EXPECT_EQ(page(5)->photoImageView()->image(), list->photos[5]->underlyingImage());
}

TEST_F(ZBPhotoBrowserTest, APageShowsTheLoadingViewThenTheFailureWithItsReloadButton) {
    open(3, 1);
    auto current = page(1);
    // The loading view is found by its tag, 35271, among the page's subviews; after a successful
    // load the same lookup gives null.
    auto loading = std::dynamic_pointer_cast<ZBPhotoLoadingView>(current->viewWithTag(35271));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->frame(), (kit::Rect{0, 0, 320, 568}));
    EXPECT_FALSE(current->isUserInteractionEnabled());
    EXPECT_TRUE(current->photoImageView()->isHidden());
    ASSERT_NE(loading->indicator(), nullptr);  // the start of the URL load showed the spinner
    EXPECT_TRUE(loading->indicator()->isAnimating());
    EXPECT_EQ(loading->indicator()->center(), (kit::Point{160, 284}));

    failLast();
    // The page has to take touches again after a failure, because the reload button lies inside it
    // and could not be tapped otherwise.
    EXPECT_TRUE(current->isUserInteractionEnabled());
    EXPECT_FALSE(loading->indicator()->isAnimating());
    auto reload = loading->reloadButton();
    EXPECT_EQ(reload->superview().get(), loading.get());
    EXPECT_FALSE(reload->isHidden());
    EXPECT_EQ(reload->titleForState(kit::ControlStateNormal), "Reload");
    // Centred in the page: (320 - 100) / 2 = 110 and (568 - 30) / 2 = 269.
    EXPECT_EQ(reload->frame(), (kit::Rect{110, 269, 100, 30}));
    EXPECT_EQ(reload->layer().cornerRadius(), 4);

    std::size_t before = requestedAddresses().size();
    ASSERT_TRUE(finger.tap(*reload));
    drain();
    ASSERT_EQ(requestedAddresses().size(), before + 1);
    EXPECT_EQ(lastAddress(), photoAddress(1));
    // While loading, the button is taken out of the view altogether, not merely hidden.
    EXPECT_EQ(reload->superview(), nullptr);  // loading again
    EXPECT_TRUE(loading->indicator()->isAnimating());
    answerLast(pictureBytes(320, 568), 200, "image/png");
    EXPECT_EQ(current->viewWithTag(35271), nullptr);
    EXPECT_FALSE(current->photoImageView()->isHidden());
}

TEST_F(ZBPhotoBrowserTest, AnAnswerThatIsNoPictureFailsThePageAndAReloadLessDelegateHidesTheButton) {
    // Set before the browser opens, so that the delegate's answer is in place when the page asks
    // for it.
    list->reload = false;
    open(1, 0);
    // Status and content type both promise a picture, so the failure can only come from the bytes.
    answerLast("not a picture", 200, "image/png");
    auto loading = std::dynamic_pointer_cast<ZBPhotoLoadingView>(page(0)->viewWithTag(35271));
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->supportReload());
    EXPECT_TRUE(loading->reloadButton()->isHidden());
}

// The zoom that fills the page: a picture of the screen's pixels shows whole on either screen.
TEST_F(ZBPhotoBrowserTest, APictureOfTheScreensPixelsFillsThePage) {
    struct Case {
        std::string name;
        bool fourInch;
        float scale;
        int width, height;
        float zoom;
        kit::Rect frame;
        kit::Size content;
    };
    // The zoom is 1 / scale, so one picture pixel covers one screen pixel: 640 * 0.5 = 320 points.
    // The frame keeps the unzoomed size while the content size is zoomed. Centring uses the zoomed
    // size, so 200 by 100 at zoom 0.5 takes 100 by 50 points and starts at (320 - 100) / 2 = 110
    // and (568 - 50) / 2 = 259.
    const std::vector<Case> cases{
        {"4-inch, scale 2", true, 2, 640, 1136, 0.5f, {0, 0, 640, 1136}, {320, 568}},
        {"3.5-inch, scale 2", false, 2, 640, 960, 0.5f, {0, 0, 640, 960}, {320, 480}},
        {"3.5-inch, scale 1, larger", false, 1, 640, 960, 1, {0, 0, 640, 960}, {640, 960}},
        {"3.5-inch, scale 1, smaller: centred", false, 1, 200, 100, 1, {60, 190, 200, 100}, {200, 100}},
        {"4-inch, scale 2, smaller: centred", true, 2, 200, 100, 0.5f, {110, 259, 200, 100}, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = kit::DeviceProfile::current();
        profile.setIs4Inch(c.fourInch);
        profile.setScale(c.scale);
        kit::DeviceProfile::set(profile);
        window->setFrame(profile.screenBounds());
        // A new list for each round, because open adds its photos to the one that is there.
        list = std::make_shared<PhotoList>();
        open(1, 0);
        answerPhoto(0, c.width, c.height);
        auto current = page(0);
        EXPECT_EQ(current->zoomScale(), c.zoom);
        EXPECT_EQ(current->photoImageView()->frame(), c.frame);
        EXPECT_EQ(current->contentSize(), c.content);
        EXPECT_EQ(current->viewWithTag(35271), nullptr);
    }
}

class TapRecordingBrowser : public ZBPhotoBrowser, public kit::testing::Recorder {
  public:
    using ZBPhotoBrowser::ZBPhotoBrowser;
    // Records the call in place of the inherited behaviour, so the controls stay as they are
    // between the taps.
    void toggleControls(kit::Point) override { record("toggle"); }
};

TEST_F(ZBPhotoBrowserTest, ASingleTapTogglesTheControlsLaterUnlessADoubleTapFollows) {
    makePhotos(1);
    auto tapping = kit::make<TapRecordingBrowser>(list, list);
    // The environment's helpers read this member, so it has to point to the recording browser too;
    // open would have made a plain one.
    browser = tapping;
    show(browser);
    // The page takes no touches while it loads, so the picture has to arrive before the first tap.
    answerPhoto(0, 320, 568);
    finger.tapAt({160, 300});
    advance(0.1);
    // A single tap is held back for a while in case a second one follows: nothing after 0.1
    // seconds, the toggle by 0.3.
    EXPECT_TRUE(tapping->events.empty());
    advance(0.2);
    EXPECT_EQ(tapping->take(), (std::vector<std::string>{"toggle"}));

    finger.tapAt({160, 300});
    advance(0.05);
    // Coming 0.05 seconds after the first, this tap turns the pair into a double tap, which
    // cancels the waiting toggle.
    finger.tapAt({160, 300});
    advance(1);
    EXPECT_TRUE(tapping->events.empty());
    EXPECT_EQ(page(0)->zoomScale(), 0.5f);  // a double tap never zooms
}

// The photos are the list's and outlive the browser: a closed browser leaves none of its pictures decoded
// outside the image cache's count.
TEST_F(ZBPhotoBrowserTest, ABrowserThatGoesLetsGoOfThePicturesItHad) {
    open(20, 5);
    answerPhoto(5);
    answerPhoto(4);
    answerPhoto(6);
    // Makes sure that all three had images to begin with; without this the final check would pass
    // even if nothing had ever loaded.
    for (std::size_t i : {4, 5, 6}) ASSERT_TRUE(list->photos[i]->underlyingImage()) << i;
    show(kit::make<kit::ViewController>());
    std::weak_ptr<ZBPhotoBrowser> gone = browser;
    // The window's root was replaced above and this drops the environment's own reference, so
    // nothing here keeps the browser alive any longer.
    browser.reset();
    drain();
    ASSERT_TRUE(gone.expired());
    for (std::size_t i : {4, 5, 6}) EXPECT_FALSE(list->photos[i]->underlyingImage()) << i;
}

// A list that keeps the browser it opens, for re-use, as the wallpaper list does.
class BrowserKeepingList : public PhotoList {
  public:
    // The list owns the browser. If the browser owned its data source or delegate in return, the
    // two would keep each other alive for good.
    std::shared_ptr<ZBPhotoBrowser> keptBrowser;
};

TEST_F(ZBPhotoBrowserTest, AListKeepingItsBrowserGoesWithItAndTheBrowserThenAsksNothing) {
    auto keeping = std::make_shared<BrowserKeepingList>();
    for (std::size_t i = 0; i < 3; ++i) keeping->photos.push_back(ZBPhoto::photoWithURL(photoAddress(i)));
    keeping->keptBrowser = kit::make<ZBPhotoBrowser>(keeping, keeping);
    // This second reference keeps the browser alive after the list has gone, so its behaviour
    // without one can be checked.
    browser = keeping->keptBrowser;
    show(browser);
    ASSERT_EQ(browser->numberOfPhotos(), 3u);
    EXPECT_EQ(browser->dataSource(), keeping);

    std::weak_ptr<BrowserKeepingList> gone = keeping;
    keeping.reset();
    // Checked at once after the reset: the test held the last owning reference, and the browser
    // must not add one of its own.
    EXPECT_TRUE(gone.expired()) << "the browser keeps the list that keeps it";
    // Without its data source and delegate the browser shows no photo and tells no one.
    EXPECT_EQ(browser->dataSource(), nullptr);
    EXPECT_EQ(browser->delegate(), nullptr);
    // The browser now has no data source to ask, and a reload has to come out as zero photos and
    // no pages.
    browser->reloadData();
    drain();
    EXPECT_EQ(browser->numberOfPhotos(), 0u);
    EXPECT_TRUE(browser->visiblePages().empty());
}

}  // namespace
}  // namespace talvex::test
