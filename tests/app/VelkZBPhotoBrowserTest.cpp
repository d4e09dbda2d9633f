/*
 * Drives the wallpaper browser through its delegate callbacks, a synthesized finger and desktop
 * input, then checks the page index, the panels over the page, the hud text, the reports sent and
 * the lines the list receives. The fixture fills a recording list, presents the browser in a
 * navigation controller over a root controller, and answers picture requests by hand through a
 * scripted transport. Time moves when a test advances it, so animations and delays have to be
 * stepped past before looking. Reading the reports or taking the list's lines uses them up, which
 * is why tests often do so once before the action they check.
 */
#include "PhotoBrowser/VelkZBPhotoBrowser.h"

#include "CenterMenuView/VELKCenterMenuViewController.h"
#include "DetailView/DetailViewController.h"
#include "PhotoBrowser/ScreenPreview/PreviewViewController.h"
#include "PhotoBrowser/VelkZBPhotoBrowserActions.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "TutorialViews/TutorialBigPicSlideDownCloseViewController.h"
#include "TutorialViews/TutorialPreviewSlideDownCloseViewController.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDataSource.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDelegate.h"
#include "ZBPhotoBrowserFixture.h"
#include "kit/base/DeviceProfile.h"
#include "kit/base/Format.h"
#include "kit/base/Settings.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Recorder.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvex::test {
namespace {

// The two starts tell requests apart: pings() keeps addresses that begin with the first,
// loadPicture() answers those that begin with the second.
constexpr const char* kPing = "http://ping.test/";
constexpr const char* kPrefix = "http://dl.test/download.php?id=";

// The wallpaper list as the browser sees it: photos, both bar heights 0, and its callbacks as lines.
class WallpaperList : public PhotoSource<VelkZBphoto>,
                      public ZBPhotoBrowserDelegate,
                      public VelkZBPhotoBrowserDelegate,
                      public kit::testing::Recorder {
  public:
    // Row and section go into the line so that a test can tell which photo the browser closed on:
    // closing a browser opened with open(3, 1) gives "dismiss row 1 section 0".
    void VelkZBPhotoBrowserDismissFromRow(int row, int section) override {
        record(kit::format("dismiss row %i section %i", row, section));
    }
    void VelkZBPhotoBrowserWantNextPagePictureData() override { record("next page"); }
};

// Keeps the browser in a member after it has closed, so a test can present the same one again. A
// test that needs a browser without earlier state resets the member before calling open.
class VelkZBPhotoBrowserTest : public kit::testing::ScreenEnvironment {
  protected:
    // The settings are current and the pictures folder lies under home() before a browser is made,
    // so requests carry the test prefixes and saved pictures stay inside the test's own folder.
    // The members are already built when this body runs, so root can be shown here.
    VelkZBPhotoBrowserTest() {
        kit::Settings settings;
        settings.setPingServer(kPing);
        settings.setDownloadPrefix(kPrefix);
        settings.setSisterAppUrl("pravik://");
        settings.setSisterAppStoreUrl("http://store.test/pravik");
        kit::Settings::setCurrent(settings);
        kit::PhotoAlbumSaver::setPicturesFolder(home() / "Pictures");
        // The hints have shown in this launch already; the test of the hints lets them show.
        kit::UserDefaults::standard().setBool(true, "resetShowTutorial_slidedown");
        kit::UserDefaults::standard().setBool(true, "resetShowTutorial_preview");
        show(root);
    }
    // Folder and settings are set through static calls and outlive the fixture, so both are put
    // back for the test that runs next.
    ~VelkZBPhotoBrowserTest() override {
        kit::PhotoAlbumSaver::setPicturesFolder(std::nullopt);
        kit::Settings::setCurrent(kit::Settings());
    }

    // Opens a browser on count photos ("10", "11", ...; row = index, section 0) at index, as the list
    // does: made with the list, then the list type and first page, presented in a bar-less navigation.
    void open(std::size_t count, unsigned index, ListKind listType = ListKind::Category) {
        // Starts at the present size, so a second call adds the missing photos and keeps the
        // existing objects. After open(3, 0), open(6, 2) appends "13", "14" and "15"; a count at
        // or below the present size adds nothing.
        for (std::size_t i = list->photos.size(); i < count; ++i) {
            auto photo = std::make_shared<VelkZBphoto>(std::to_string(10 + i));
            photo->setPhotoRow(int(i));
            photo->setPhotoSection(0);
            list->photos.push_back(photo);
        }
        // A browser left from an earlier call is used again and has its detail panel hidden first.
        // A new one gets the same list as photo source, browser delegate and wallpaper delegate,
        // so all callbacks end up in one record.
        if (!browser) {
            browser = kit::make<VelkZBPhotoBrowser>(list, list);
            browser->setVelkDelegate(list);
        } else {
            browser->hideDetailView();
        }
        // List type and first page are set before presenting, because what happens on opening
        // depends on them: the promotion check looks at an opening from the daily list.
        browser->setParentListType(listType);
        browser->setInitialPageIndex(index);
        auto navigation = kit::make<kit::NavigationController>(browser);
        navigation->setNavigationBarHidden(true);
        root->presentViewController(navigation, true);
        // Half a second carries the animated presentation to its end, so callers can act on the
        // browser at once.
        advance(0.5);
    }

    // Answers every waiting picture request of the photo with id.
    void loadPicture(const std::string& id) {
        // Positions in the address list are also the transport's request numbers. The state check
        // passes over requests already answered, since a photo visited twice can have asked twice.
        // The "&" after the id ends the match there, so "1" would not match "10".
        auto addresses = requestedAddresses();
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (addresses[i].starts_with(kPrefix + id + "&") &&
                transport->state(i) == kit::ScriptedTransport::State::Pending)
                transport->respond(i, 200, {{"Content-Type", "image/png"}}, png());
        }
        drain();
    }
    static std::string png() {
        // 64 x 114 is the size the detail panel's resolution text is expected to show after a
        // load.
        return *kit::Image::fromPixels(64, 114, kit::Pixels(64 * 114, 0xff336699u))->pngData();
    }

    // The reports sent since the last call, without the client query tail.
    std::vector<std::string> pings() {
        std::vector<std::string> paths;
        // Continues from seenRequests_, so each request is looked at once over all calls. Calling
        // this and dropping the result therefore clears the reports made so far.
        auto addresses = requestedAddresses();
        for (; seenRequests_ < addresses.size(); ++seenRequests_) {
            const auto& address = addresses[seenRequests_];
            if (!address.starts_with(kPing)) continue;
            std::string path = address.substr(std::string(kPing).size());
            // Cuts the tail from "v=" on, together with an "&" in front of it:
            // "detailleft.gif?wp_id=10&v=..." becomes "detailleft.gif?wp_id=10".
            std::size_t tail = path.find("v=");
            paths.push_back(path.substr(0, tail > 0 && path[tail - 1] == '&' ? tail - 1 : tail));
        }
        return paths;
    }

    bool browserShows() const { return root->presentedViewController() != nullptr; }
    // Calls the menu's callback directly instead of moving the finger, then waits for the page
    // change to settle. Tests that need a second swipe during the change call the callback
    // themselves.
    void swipe(SwipeDirection direction) {
        browser->VELKCenterMenuViewControllerSwipeToDirection(direction);
        advance(0.5);
    }
    // A real finger gesture, so whatever lies on top at that point receives it. The tests on
    // closing order depend on this.
    void swipeDown() {
        finger.swipe(kit::TouchSynthesizer::Direction::Down, {160, 150});
        advance(0.5);
    }

    std::shared_ptr<kit::ViewController> root = kit::make<kit::ViewController>();
    std::shared_ptr<WallpaperList> list = std::make_shared<WallpaperList>();
    // Empty until the first open(), and still set after the browser has been dismissed.
    std::shared_ptr<VelkZBPhotoBrowser> browser;

  private:
    // Index of the first request that pings() has not looked at yet.
    std::size_t seenRequests_ = 0;
};

// At the first picture a swipe back shows a message, and at the last one a swipe forward asks the
// list for more; in both cases the index stays where it is.
TEST_F(VelkZBPhotoBrowserTest, SwipesPagePictureByPictureWithMessagesAtBothEnds) {
    open(3, 0);
    pings();
    swipe(SwipeDirection::Right);
    EXPECT_EQ(hudText(), "已是第一张了");
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    swipe(SwipeDirection::Left);
    swipe(SwipeDirection::Left);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_EQ(browser->centerMenu()->wpid(), "12");
    // Arriving at the last picture asks for nothing yet. The request for the next page comes from
    // the swipe that tries to go beyond it.
    EXPECT_TRUE(list->take().empty());
    swipe(SwipeDirection::Left);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_EQ(list->take(), std::vector<std::string>{"next page"});
    // A report names the picture the swipe started on, and the swipes refused at the ends report
    // too: right on "10", left on "10", left on "11", left on "12".
    EXPECT_EQ(pings(), (std::vector<std::string>{"detailright.gif?wp_id=10", "detailleft.gif?wp_id=10",
                                                 "detailleft.gif?wp_id=11", "detailleft.gif?wp_id=12"}));

    // The list hands over a further page and shows the current page again; the next swipe goes on.
    open(6, 2);
    // The browser is told after the list has grown. With six photos index 2 is no longer the last,
    // so the following swipe reaches 3 instead of asking the list again.
    browser->reloadData();
    browser->showCurrentPage();
    advance(0.5);
    swipe(SwipeDirection::Left);
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    // The preview's swipes page without reports.
    browser->PreviewViewControllerSwipToDirection(SwipeDirection::Right);
    advance(0.5);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
}

// Both ways of closing have to give one dismiss line with the photo's place, and one report of
// their own.
TEST_F(VelkZBPhotoBrowserTest, TheBackItemAndADownwardSwipeCloseTellingTheListOnce) {
    struct Case {
        const char* name;
        bool backItem;
        const char* report;
    };
    const Case cases[] = {{"back item", true, "previewbuttonback.gif?wp_id=11"},
                          {"downward swipe", false, "previewdownslideback.gif?wp_id=11"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new browser and an empty record. The photos stay in the list, as open()
        // only fills it up to the count.
        browser.reset();
        list->take();
        open(3, 1);
        pings();
        if (c.backItem) {
            browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Back);
            browser->VELKCenterMenuViewControllerBtnOnClick(
                CenterMenuItem::Back);  // a second tap during the strips' closing
            // The back item closes after 0.3 s. At 0.2 s the browser still has to show; the next
            // 0.2 s pass the moment of closing, and the 0.5 s below cover the dismissal.
            advance(0.2);
            EXPECT_TRUE(browserShows());
            advance(0.2);
        } else {
            swipeDown();
        }
        advance(0.5);
        EXPECT_FALSE(browserShows());
        // The exact comparison also covers the second tap, which may add neither another line nor
        // another report.
        EXPECT_EQ(list->take(), std::vector<std::string>{"dismiss row 1 section 0"});
        EXPECT_EQ(pings(), std::vector<std::string>{c.report});
    }
}

// A push notification arrives while the back item's close is still waiting, with the detail panel
// and the preview both open. The push closes the browser, and the waiting close must not run
// afterwards and tell the list.
TEST_F(VelkZBPhotoBrowserTest, APushClosesWithoutTellingTheListAndCancelsTheDelayedClose) {
    open(3, 1);
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Share);  // the detail panel
    advance(1);
    browser->showScreenPreview();
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Back);  // back, due in 0.3 s
    kit::NotificationCenter::defaultCenter().post(
        "applicationDidBecomeActiveWithRmoteNotification", nullptr,
        kit::Value{{"notiType", "1"}, {"notiName", "x"}, {"notiID", "7"}});
    // One second is well past the 0.3 s of the back item, so a close that had not been cancelled
    // would have left its line by now.
    advance(1);
    EXPECT_FALSE(browserShows());
    EXPECT_TRUE(list->take().empty());  // neither the push nor the cancelled back item told the list

    // Presented again, the browser shows the list's picture without its panels.
    open(3, 2);
    EXPECT_TRUE(browserShows());
    EXPECT_FALSE(browser->detailView()->view()->superview());
    EXPECT_FALSE(browser->previewVC()->view()->superview());
    EXPECT_EQ(browser->currentPageIndex(), 2u);
}

// The detail panel opens first and the preview over it, and three equal swipes take the layers off
// from the top down.
TEST_F(VelkZBPhotoBrowserTest, ADownwardSwipeClosesThePreviewThenTheDetailPanelThenTheBrowser) {
    open(3, 0);
    loadPicture("10");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Share);
    advance(1);
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Preview);
    advance(0.1);
    pings();
    swipeDown();
    EXPECT_FALSE(browser->previewVC()->view()->superview());
    EXPECT_TRUE(browser->detailView()->view()->superview());
    swipeDown();
    EXPECT_FALSE(browser->detailView()->view()->superview());
    // The first two swipes report the closing of their own layer. The reports are read before the
    // third swipe, whose report is not part of this comparison.
    EXPECT_EQ(pings(),
              (std::vector<std::string>{"exitmainscreen.gif?wp_id=10", "detailslideclose.gif?wp_id=10"}));
    EXPECT_TRUE(browserShows());
    swipeDown();
    EXPECT_FALSE(browserShows());
}

TEST_F(VelkZBPhotoBrowserTest, ADownwardSwipeOnAShowingHintClosesOnlyTheHint) {
    // Takes back what the constructor set. It has to come before open(), since the opening decides
    // whether the slide-down hint shows and marks it as shown.
    kit::UserDefaults::standard().setBool(false, "resetShowTutorial_slidedown");
    kit::UserDefaults::standard().setBool(false, "resetShowTutorial_preview");
    open(2, 0);
    ASSERT_TRUE(browser->slideDownHint());
    EXPECT_TRUE(browser->slideDownHint()->view()->superview());
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey("resetShowTutorial_slidedown"));
    swipeDown();
    // Gives the hint time to leave the view tree before its superview is checked.
    advance(1);
    EXPECT_FALSE(browser->slideDownHint()->view()->superview());
    EXPECT_TRUE(browserShows());

    browser->showScreenPreview();
    advance(0.1);
    ASSERT_TRUE(browser->previewHint());
    EXPECT_TRUE(browser->previewHint()->view()->superview());
    // Hint and preview are on screen together here. The first swipe may remove only the hint, and
    // the second one then reaches the preview.
    swipeDown();
    advance(1);
    EXPECT_FALSE(browser->previewHint()->view()->superview());
    EXPECT_TRUE(browser->previewVC()->view()->superview());
    swipeDown();
    EXPECT_FALSE(browser->previewVC()->view()->superview());
    EXPECT_TRUE(browserShows());
}

// Pressing the item gives one of three answers: still loading, saved, or already saved. The last
// one holds for the current visit of the page, not for the picture as such.
TEST_F(VelkZBPhotoBrowserTest, TheDownloadItemSavesOncePerVisitOfAPicture) {
    open(3, 0);
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Download);
    drain();
    EXPECT_EQ(hudText(), "壁纸加载中,加载完毕才能保存");
    loadPicture("10");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Download);
    drain();
    EXPECT_EQ(hudText(), "已保存至照片");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Download);
    drain();
    EXPECT_EQ(hudText(), "这张已经保存过了");
    // Leaving the page and coming back ends the visit, so the same picture can be saved a second
    // time.
    swipe(SwipeDirection::Left);
    swipe(SwipeDirection::Right);
    // Answers a request if the return to the page made one; with none waiting it changes nothing.
    loadPicture("10");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Download);
    drain();
    EXPECT_EQ(hudText(), "已保存至照片");
}

// Buttons 1 and 2 hand the picture over by notification, told apart by the type text; button 0
// opens the share composer and hides the panel.
TEST_F(VelkZBPhotoBrowserTest, TheDetailPanelsShareButtonsHandThePictureOver) {
    open(2, 0);
    loadPicture("10");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Share);
    advance(1);
    std::vector<std::string> types;
    // The block writes to the local vector by reference, so the observer is removed below, before
    // the vector goes out of scope.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        root, [&](const kit::Notification& n) { types.push_back(*kit::text(n.userInfo, "type")); },
        "DORVIN_SHAREPIC_TO_WEIXIN");
    browser->DetailViewControllerShareBtnOnClick(1);
    browser->DetailViewControllerShareBtnOnClick(2);
    drain();
    EXPECT_EQ(types, (std::vector<std::string>{"weixin", "weixin_friend"}));
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    browser->DetailViewControllerShareBtnOnClick(0);
    drain();
    ASSERT_TRUE(browser->actions()->shareComposer());
    // The panel is hidden here, not closed, which is the state the swipe below has to leave alone.
    EXPECT_TRUE(browser->detailView()->view()->isHidden());
    // Over the hidden panel, a downward swipe leaves everything as it is.
    swipeDown();
    EXPECT_TRUE(browserShows());
}

TEST_F(VelkZBPhotoBrowserTest, ThePanelsFollowThePageAndALoadRefillsTheDetailsHalfASecondLater) {
    // Counts the detail requests made for one id since the test began. The "&" keeps a longer id
    // with the same beginning out of the count.
    const auto detailAsks = [this](const std::string& id) {
        std::size_t n = 0;
        for (const auto& address : requestedAddresses())
            if (address.find("get_detail_iphone.php?id=" + id + "&") != std::string::npos) ++n;
        return n;
    };
    const auto texts = [this] {
        auto panel = browser->detailView();
        return std::vector<std::string>{panel->sizeLabel()->text(), panel->resolutionLabel()->text()};
    };
    open(4, 0);
    loadPicture("10");
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Share);  // the detail panel
    advance(1);
    EXPECT_EQ(detailAsks("10"), 1u);
    // Comes from the size of the picture that png() makes, so it shows that the panel read the
    // loaded picture.
    EXPECT_EQ(texts()[1], "分辨率:64 X 114");

    // A new page empties the panel; its picture's details come 0.5 s after the picture.
    swipe(SwipeDirection::Left);
    EXPECT_EQ(texts(), (std::vector<std::string>{"大小:...", "分辨率:..."}));
    loadPicture("11");
    // The two steps sit on either side of the 0.5 s delay: nothing has been asked at 0.4 s, and
    // one request has gone out at 0.6 s.
    advance(0.4);
    EXPECT_EQ(detailAsks("11"), 0u);
    advance(0.2);
    EXPECT_EQ(detailAsks("11"), 1u);
    EXPECT_EQ(texts()[1], "分辨率:64 X 114");

    // A load whose picture is no longer shown refills nothing.
    swipe(SwipeDirection::Left);
    loadPicture("12");
    // Uses the callback without the helper's wait, because the page must change before the refill
    // for "12" falls due.
    browser->VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection::Right);  // back to "11" at once
    advance(0.35);
    ASSERT_EQ(browser->currentPageIndex(), 1u);
    // The return to "11" may itself have asked for details, so the count is taken now and compared
    // with itself later instead of with a fixed number.
    const std::size_t asked = detailAsks("11");
    advance(1);
    EXPECT_EQ(detailAsks("11"), asked);
    EXPECT_EQ(detailAsks("12"), 0u);

    // Nor does one after the panel closed.
    swipe(SwipeDirection::Left);
    swipe(SwipeDirection::Left);
    loadPicture("13");
    swipeDown();
    advance(1);
    EXPECT_FALSE(browser->detailView()->view()->superview());
    EXPECT_EQ(detailAsks("13"), 0u);

    // The preview follows the page.
    browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Preview);
    advance(0.1);
    // The preview takes the id of the page it opens on, and its own swipe must change that id
    // together with the page.
    EXPECT_EQ(browser->previewVC()->picID(), "13");
    browser->PreviewViewControllerSwipToDirection(SwipeDirection::Right);
    advance(0.5);
    EXPECT_EQ(browser->previewVC()->picID(), "12");
}

// The keys and the wheel of the window act as the finger would at their place: on the overlay, the
// detail panel, the preview and the hints laid over the pages.
TEST_F(VelkZBPhotoBrowserTest, KeysAndTheWheelDoWhatTheFingerDoesOnWhatCoversThePages) {
    using Key = kit::DesktopInput::Key;
    enum class Layer { Overlay, Detail, Preview, PreviewHint, SlideDownHint };
    // A key, or else a notch of the wheel at the middle of the screen, the way it moves the finger.
    struct Input {
        std::optional<Key> key;
        kit::Point notch;
    };
    // The wheel's sign is the finger's movement, so a notch of -1 in x pages forward like the
    // right key, and +1 pages back.
    const Input right{Key::Right, {}}, left{Key::Left, {}}, down{Key::Down, {}}, escape{Key::Escape, {}};
    const Input wheelRight{std::nullopt, {-1, 0}}, wheelLeft{std::nullopt, {1, 0}};
    struct Case {
        const char* name;
        Layer layer;
        Input input;
        std::string shown;
    };
    // All cases start on page 1 of 0 to 2, so there is room in both directions and a wrong
    // direction shows up as the other page number.
    const Case cases[] = {
        {"overlay, right", Layer::Overlay, right, "page 2"},
        {"overlay, left", Layer::Overlay, left, "page 0"},
        {"overlay, wheel to the right", Layer::Overlay, wheelRight, "page 2"},
        {"overlay, wheel to the left", Layer::Overlay, wheelLeft, "page 0"},
        {"overlay, down", Layer::Overlay, down, "closed"},
        {"overlay, escape", Layer::Overlay, escape, "closed"},
        {"details, right", Layer::Detail, right, "detail page 2"},
        {"details, wheel to the left", Layer::Detail, wheelLeft, "detail page 0"},
        {"details, down", Layer::Detail, down, "page 1"},
        {"details, escape", Layer::Detail, escape, "page 1"},
        {"preview, right", Layer::Preview, right, "preview page 2"},
        {"preview, down", Layer::Preview, down, "page 1"},
        {"preview, escape", Layer::Preview, escape, "page 1"},
        {"preview hint, down", Layer::PreviewHint, down, "preview page 1"},
        {"preview hint, escape", Layer::PreviewHint, escape, "preview page 1"},
        {"slide-down hint, right", Layer::SlideDownHint, right, "hint page 1"},
        {"slide-down hint, down", Layer::SlideDownHint, down, "page 1"},
        {"slide-down hint, escape", Layer::SlideDownHint, escape, "page 1"},
    };
    // Describes the screen as one text: the covering layers in a fixed order, then the page. A
    // preview with its hint on page 1 reads "preview hint preview page 1". A controller can exist
    // without being on screen, so its view must also have a superview to count.
    const auto shown = [this] {
        if (!browserShows()) return std::string("closed");
        std::string layers;
        for (const auto& [name, controller] :
             std::initializer_list<std::pair<const char*, std::shared_ptr<kit::ViewController>>>{
                 {"hint ", browser->slideDownHint()},
                 {"preview hint ", browser->previewHint()},
                 {"preview ", browser->previewVC()},
                 {"detail ", browser->detailView()}})
            if (controller && controller->view()->superview()) layers += name;
        return layers + "page " + std::to_string(browser->currentPageIndex());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = kit::UserDefaults::standard();
        // The flags mean that a hint has already shown, so false lets it appear. Each case sets
        // both, leaving on only the hint it is about; the hint's own appearance sets the flag
        // again.
        defaults.setBool(c.layer != Layer::SlideDownHint, "resetShowTutorial_slidedown");
        defaults.setBool(c.layer != Layer::PreviewHint, "resetShowTutorial_preview");
        // Stored values outlast the browser, so they return to 0 and each case starts from the
        // same defaults.
        defaults.setInteger(0, "NotFirstShowDetailView");
        defaults.setInteger(0, "NotFirstShowPreviewView");
        browser.reset();
        open(3, 1);
        if (c.layer == Layer::Detail) browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Share);
        if (c.layer == Layer::Preview || c.layer == Layer::PreviewHint)
            browser->VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem::Preview);
        advance(1);
        // Stops the test if the starting layers are wrong, since the result of the key or wheel
        // would then say nothing.
        ASSERT_EQ(shown(), std::string(c.layer == Layer::Detail          ? "detail "
                                       : c.layer == Layer::Preview       ? "preview "
                                       : c.layer == Layer::PreviewHint   ? "preview hint preview "
                                       : c.layer == Layer::SlideDownHint ? "hint "
                                                                         : "") +
                               "page 1");
        // {160, 284} is the middle of the 320 x 568 screen, so a notch acts on the layer that
        // covers it.
        if (c.input.key)
            desktop.press(*c.input.key);
        else
            desktop.wheel({160, 284}, c.input.notch);
        advance(1);
        EXPECT_EQ(shown(), c.shown);
        // Closing the browser is the one result that tells the list. Taking the lines here also
        // empties the record for the next case.
        EXPECT_EQ(list->take(), c.shown == "closed" ? std::vector<std::string>{"dismiss row 1 section 0"}
                                                    : std::vector<std::string>{});
        // Unless the case ended in "closed", the browser is still presented, and root has to be
        // free before the next open().
        root->dismissViewControllerAnimated(false);
        drain();
    }
}

TEST_F(VelkZBPhotoBrowserTest, ThePromotionCheckRunsFromSystem7OnOpeningsFromTheDailyList) {
    for (const char* version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        // Set before the new browser is made and opened, because the check happens during the
        // opening.
        setSystemVersion(version);
        browser.reset();
        open(1, 0, ListKind::Daily);
        EXPECT_EQ(alert() != nullptr, std::string(version) == "7.0");
        // The alert is answered so that it does not stay up into the next round or block the
        // dismissal.
        if (alert()) tapAlertButton("取消");
        root->dismissViewControllerAnimated(false);
        drain();
    }
}

}  // namespace
}  // namespace talvex::test
