/*
 * Drives the application delegate through launches, pushes, backgrounding and network changes,
 * with a scripted transport as the server and a clock that moves only as the tests advance it. A
 * test usually calls launch(), then arrive() to answer the category requests, which completes the
 * frame and starts the timed steps, and then advance() to reach the step it is about. PushTest
 * adds a record of the posted notifications and a ready() state past the fade. Results are read
 * from the defaults, the HUD, the alert, the opened addresses and the requests the transport has
 * kept.
 */
#include "BaseView/BaseViewController.h"
#include "BaseView/WelcomeViewController.h"
#include "CatalogView/CatalogViewController.h"
#include "FrameFixture.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"

#include "kit/net/NetworkStatusMonitor.h"
#include "kit/net/Transport.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/storage/KeyedArchive.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/CapturedLog.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talvex::test {
namespace {

// The test's transport, noting whether the list positions were still stored when the category list's
// first request started.
class NotingTransport : public kit::Transport {
  public:
    explicit NotingTransport(std::shared_ptr<kit::Transport> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<kit::TransportTask> start(kit::TransportRequest request,
                                              kit::TransportHandlers handlers) override {
        // The note is taken before the request is passed on, so it shows the defaults as they were
        // at the moment of asking. True means the positions were still stored.
        if (request.url.find("cate_date_s.php?") != std::string::npos)
            positionsWhenCategoriesAsked.push_back(
                !kit::UserDefaults::standard().objectForKey("imagelistPositionByCate").is_null());
        return inner_->start(std::move(request), std::move(handlers));
    }
    std::vector<bool> positionsWhenCategoriesAsked;

  private:
    std::shared_ptr<kit::Transport> inner_;
};

class AppDelegateTest : public FrameFixture {
  protected:
    // The probe installed by launch() captures this fixture, so it must be gone before the fixture
    // is.
    ~AppDelegateTest() override { kit::NetworkStatusMonitor::setProbe(nullptr); }

    // A launch as the program makes it, with its background work run.
    void launch(kit::Value payload = kit::Value()) {
        resetApplication();
        // Set after the reset and before the delegate is made, so the launch's own requests
        // already go through the replacement.
        if (launchTransport) kit::Transport::setShared(launchTransport);
        // The probe reads the member each time it is called, so a test can change the network
        // without installing another probe.
        kit::NetworkStatusMonitor::setProbe([this](const std::string&) { return network; });
        app = kit::make<VELKAppDelegate>();
        kit::Value options = kit::Value::object();
        // A null payload leaves the key out altogether, which is how a launch without a push
        // looks. An empty object would still count as a push.
        if (!payload.is_null()) options[kit::Application::LaunchOptionsRemoteNotificationKey] = payload;
        kit::Application::shared().launch(app, options);
        drain();
    }
    // The server answers the launch's category-list requests with a newer list.
    void arrive(const std::string& defaultId = "200", kit::Value array = catalog()) {
        // The date rises with every call, 1001 and then 1002, so a later launch in the same test
        // also sees a newer list and goes on to ask for it. The second answer finds a request only
        // if the first one led to it.
        answerPending("cate_date_s.php?", kit::Value{{"date", std::to_string(++listDate)}});
        answerPending("cates_s.php?",
                      kit::Value{{"cate_info", array}, {"default", {{"default", defaultId}}}});
    }
    // Answers the oldest request that still waits for this path, and only that one. Requests
    // already answered stay in the transport's record, which is why the state is checked along
    // with the address. With no match the test is marked failed but runs on, so later failures may
    // stem from this one.
    void answerPending(const std::string& path, const kit::Value& body) {
        for (std::size_t i = 0; i < transport->count(); ++i) {
            if (transport->state(i) == kit::ScriptedTransport::State::Pending &&
                transport->request(i).url.starts_with("http://content.test/" + path)) {
                answer(i, body.dump());
                return;
            }
        }
        ADD_FAILURE() << "no request for " << path;
    }
    std::shared_ptr<ImageListViewController> list() const { return app->myBaseVC()->velkImageListVC(); }
    std::shared_ptr<CatalogViewController> menu() const { return app->myBaseVC()->velkCatalogVC(); }
    const std::vector<std::string>& opened() const { return kit::Application::shared().openedURLs(); }
    // Gives text even when no HUD is visible, so one comparison covers both whether it shows and
    // what it says.
    std::string hudShows() const { return hudVisible() ? hudText() : "<none>"; }
    kit::Value appraise() { return defaults().objectForKey("appraise"); }

    kit::NetworkStatus network = kit::NetworkStatus::ReachableViaWiFi;
    int listDate = 1000;
    std::shared_ptr<VELKAppDelegate> app;
    // The transport of the next launches, when not the scripted one itself.
    std::shared_ptr<kit::Transport> launchTransport;
};

TEST_F(AppDelegateTest, LaunchesKeepTheirBookkeeping) {
    // Both flags start out true so that the false values below can only come from the launch.
    defaults().setBool(true, "resetShowTutorial_slidedown");
    defaults().setBool(true, "resetShowTutorial_preview");
    kit::Application::shared().setApplicationIconBadgeNumber(4);
    launch();
    EXPECT_EQ(appraise(), (kit::Value{{"num", 1}}));
    EXPECT_TRUE(defaults().boolForKey("notFirstLaunch"));
    EXPECT_FALSE(defaults().boolForKey("resetShowTutorial_slidedown"));
    EXPECT_FALSE(defaults().boolForKey("resetShowTutorial_preview"));
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(kit::Application::shared().enabledRemoteNotificationTypes(),
              unsigned(kit::RemoteNotificationTypeBadge | kit::RemoteNotificationTypeSound |
                       kit::RemoteNotificationTypeAlert));

    launch();
    EXPECT_EQ(appraise(), (kit::Value{{"num", 2}}));
    // Two launches have run and there is one report, so the second was not taken for a first
    // launch.
    EXPECT_EQ(pings(), std::vector<std::string>{"firstlaunch.gif?"});

    // A launch adds one to the count and leaves the type alone. A count stored as text is read as
    // a number, so "14" becomes 15, and once "appraised" is set the entry no longer changes.
    struct Case {
        kit::Value stored, after;
    } cases[] = {
        {kit::Value{{"num", 0}, {"type", "later"}}, kit::Value{{"num", 1}, {"type", "later"}}},
        {kit::Value{{"num", "14"}, {"type", "not"}}, kit::Value{{"num", 15}, {"type", "not"}}},
        {kit::Value{{"num", 4}, {"appraised", true}, {"type", ""}},
         kit::Value{{"num", 4}, {"appraised", true}, {"type", ""}}},
    };
    for (const auto& c : cases) {
        defaults().setObject(c.stored, "appraise");
        launch();
        EXPECT_EQ(appraise(), c.after);
    }
}

TEST_F(AppDelegateTest, TheLaunchBuildsTheFrameUnderTheCoverAndAsksForTheCategories) {
    // A stored position gives the launch something to clear; without it the null check below would
    // pass whatever the launch did.
    defaults().setObject(kit::Value{{"5", "300.000000"}}, "imagelistPositionByCate");
    auto noting = std::make_shared<NotingTransport>(transport);
    launchTransport = noting;
    launch();
    auto window = app->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->rootViewController(), app->myBaseVC());
    // The cover is the window's last subview, so it lies over the root controller's view.
    EXPECT_EQ(window->subviews().back(), app->welcomeVC()->view());
    EXPECT_EQ(app->myWallpaperModel()->delegrate(), app);
    EXPECT_TRUE(app->appBegining());
    EXPECT_EQ(app->netStatusNow(), "");
    // The centre panel waits for the category list and the host monitor for a later timed step, so
    // neither exists yet.
    EXPECT_EQ(app->myBaseVC()->centerPanel(), nullptr);
    EXPECT_EQ(app->hostReach(), nullptr);
    // The clearing ran before the category list was asked for.
    EXPECT_TRUE(defaults().objectForKey("imagelistPositionByCate").is_null());
    // One entry means the categories were asked for once, and false that the positions were
    // already gone by then.
    EXPECT_EQ(noting->positionsWhenCategoriesAsked, std::vector<bool>{false});
    // The search panel, made with the frame, asks for its words first.
    EXPECT_EQ(contentPaths(), (std::vector<std::string>{"hotsearch_date.php", "cate_date_s.php"}));
}

TEST_F(AppDelegateTest, TheCategoryListCompletesTheFrameAsTheLaunchPushSays) {
    // The pushed id is used untouched while the server's default is checked: "12a" turns into "0",
    // but "007" keeps its zeros and an empty id stays empty. The cases whose push names no list to
    // open use the default 7, so a pushed 5 taken by mistake would show.
    struct Case {
        const char* what;
        kit::Value payload;
        std::string defaultId;
        ListKind kind;
        std::string cateId, name;
    } cases[] = {
        {"no push", kit::Value(), "200", ListKind::Daily, "200", "每日精选"},
        {"a pushed category", kit::Value{{"acForza0", "cate"}, {"acForza1", "5"}, {"acForza2", "新名字"}},
         "200", ListKind::Category, "5", "新名字"},
        {"a pushed category id is taken as it is", kit::Value{{"acForza0", "cate"}, {"acForza1", "x1"}},
         "200", ListKind::Category, "x1", ""},
        {"a pushed word", kit::Value{{"acForza0", "search"}, {"acForza2", "海边"}}, "200", ListKind::Search,
         "", "海边"},
        {"a pushed address", kit::Value{{"acForza0", "openurl"}, {"acForza2", "http://example.test/a"}}, "7",
         ListKind::Category, "7", "风景"},
        {"an unknown type", kit::Value{{"acForza0", "other"}, {"acForza1", "5"}}, "7", ListKind::Category,
         "7", "风景"},
        {"no type", kit::Value{{"acForza1", "5"}}, "7", ListKind::Category, "7", "风景"},
        {"a default id that is not all digits", kit::Value(), "12a", ListKind::Category, "0", ""},
        {"leading zeros stay", kit::Value(), "007", ListKind::Category, "007", ""},
        {"an empty default id stays empty", kit::Value(), "", ListKind::Category, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch(c.payload);
        arrive(c.defaultId);
        EXPECT_EQ(list()->session()->kind(), c.kind);
        EXPECT_EQ(list()->session()->id(), c.cateId);
        EXPECT_EQ(list()->session()->name(), c.name);
        // The menu must mark the same category as the list; for a searched word that is the empty
        // id.
        EXPECT_EQ(menu()->nowShowID(), c.cateId);
    }
    // A launch from a push reports nothing of the push.
    for (const auto& report : pings()) EXPECT_EQ(report, "firstlaunch.gif?");
}

// The list hears of the launch from the frame: while the cover shows, a failed update check says
// nothing; once it has faded, the failure shows.
TEST_F(AppDelegateTest, UnderTheCoverTheListSaysNoFailure) {
    launch();
    arrive();
    // Fails the first update check still waiting for category 200 and stops there. If none waits,
    // the test is marked failed, so a silent HUD cannot pass just because no check was sent.
    const auto failCheck = [this] {
        for (std::size_t i = 0; i < transport->count(); ++i)
            if (transport->state(i) == kit::ScriptedTransport::State::Pending &&
                transport->request(i).url.starts_with("http://content.test/date.php?cate_id=200"))
                return fail(i);
        ADD_FAILURE() << "no update check waits";
    };
    failCheck();
    EXPECT_EQ(hudShows(), "<none>");
    // One second of waiting and half a second of fading bring the cover to its end.
    advance(1.5);
    ASSERT_FALSE(app->appBegining());
    // The first check has already failed, so another must be asked for before there is a request
    // to fail again.
    list()->session()->askForUpdate();
    failCheck();
    EXPECT_EQ(hudShows(), "加载失败,请检查网络连接");
}

// The steps are tested just before and exactly at their times, counted from the arrival of the
// categories: the fade runs from 1 to 1.5 s, the rating prompt comes at 3.5 s, the host monitor at
// 4.5 s and the welcome request at 5.5 s. Each advance adds to the ones before, so changing one
// moves all the checks after it.
TEST_F(AppDelegateTest, AfterTheCategoriesTheCoverFadesAndThePostLaunchStepsFollowAtTheirTimes) {
    defaults().setObject(kit::Value{{"num", 2}}, "appraise");  // this launch makes it 3: the prompt shows
    launch();
    arrive();
    auto cover = app->welcomeVC()->view();
    advance(0.99);
    EXPECT_EQ(cover->presentationAlpha(), 1);
    EXPECT_TRUE(app->appBegining());
    // At 1.25 s the half-second fade is halfway, so the alpha should be near 0.5; the bounds leave
    // room for the animation's curve.
    advance(0.26);
    EXPECT_GT(cover->presentationAlpha(), 0.4);
    EXPECT_LT(cover->presentationAlpha(), 0.6);
    EXPECT_EQ(requested("ini/version.php"), 0);

    advance(0.25);  // 1.5 s
    EXPECT_FALSE(app->appBegining());
    EXPECT_EQ(cover->presentationAlpha(), 0);
    EXPECT_EQ(cover->superview().get(), app->window().get());  // stays, transparent
    EXPECT_EQ(contentPaths().back(), "ini/version.php");
    EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(kit::Application::shared().statusBarAnimation(), kit::StatusBarAnimation::Slide);

    advance(1.99);
    EXPECT_EQ(alert(), nullptr);
    advance(0.01);  // 3.5 s
    ASSERT_TRUE(alert());
    // Button 1 puts the rating off. The clock is not advanced for it, so the times below still
    // count from the same start.
    alert()->tapButtonAtIndex(1);
    drain();

    advance(0.99);
    EXPECT_EQ(app->hostReach(), nullptr);
    EXPECT_EQ(app->netStatusNow(), "");
    advance(0.01);  // 4.5 s
    EXPECT_TRUE(app->hostReach());
    EXPECT_EQ(app->hostReach()->host(), "content.test");
    // The monitor exists as soon as its step has run; the status is read after the pending work
    // has been drained.
    drain();
    EXPECT_EQ(app->netStatusNow(), "ReachableViaWiFi");

    advance(0.99);
    EXPECT_EQ(requested("welcome.php"), 0);
    advance(0.01);  // 5.5 s
    EXPECT_EQ(contentPaths().back(), "welcome.php");
}

// Under 6.1 the bar is hidden until the fade ends and returns without animation, whereas the test
// above sees it slide in.
TEST_F(AppDelegateTest, BelowSystem7TheStatusBarHidesWhileTheCoverShows) {
    setSystemVersion("6.1");
    launch();
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    arrive();
    advance(1.5);
    EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(kit::Application::shared().statusBarAnimation(), kit::StatusBarAnimation::None);
}

TEST_F(AppDelegateTest, ALaunchPushAddressOpensOnceTheCoverHasFaded) {
    launch(kit::Value{{"acForza0", "openurl"}, {"acForza2", "http://example.test/news"}});
    arrive();
    advance(1.49);
    EXPECT_TRUE(opened().empty());
    advance(0.01);
    EXPECT_EQ(opened(), std::vector<std::string>{"http://example.test/news"});
    // Runs past all the later launch steps to show that none of them opens the address a second
    // time.
    advance(10);
    EXPECT_EQ(opened().size(), 1u) << ::testing::PrintToString(opened());

    // The opened addresses start empty again after the relaunch, so an empty list here speaks for
    // this launch alone.
    launch(kit::Value{{"acForza0", "openurl"}, {"acForza2", ""}});
    arrive();
    advance(10);
    EXPECT_TRUE(opened().empty());
}

TEST_F(AppDelegateTest, LeavingSavesTheDetailCacheBeforeTellingTheScreensAndReturningClearsTheBadge) {
    launch();
    auto model = kit::make<WallpaperModel>();
    // The cache needs an entry before leaving, so the test asks for one picture's details and
    // answers the request itself.
    model->wallpaperGetPicInfo("11", "", "");  // fills the shared cache
    drain();
    answerLast(R"({"1": "海边", "detid": "9"})");
    auto file = documents() / "wallpaperDetailInfo.dat";
    // Removed beforehand, so that finding the file during a notification proves it was written
    // after this point.
    std::filesystem::remove(file);

    std::vector<std::string> seen;
    auto observer = std::make_shared<int>(0);
    auto& center = kit::NotificationCenter::defaultCenter();
    for (const char* name : {"applicationDidEnterBackground", "applicationDidBecomeActive"})
        center.addObserver(
            observer,
            [&](const kit::Notification& n) {
                // The file is looked for while the notification is being delivered. That is what
                // tests the order: a save made after the screens were told would leave out "
                // saved".
                seen.push_back(n.name + (std::filesystem::exists(file) ? " saved" : ""));
            },
            name);

    kit::Application::shared().enterBackground();
    // Set while in the background, so the zero below must come from the return and not from the
    // launch.
    kit::Application::shared().setApplicationIconBadgeNumber(3);
    kit::Application::shared().enterForeground();
    EXPECT_EQ(seen, (std::vector<std::string>{"applicationDidEnterBackground saved",
                                              "applicationDidBecomeActive saved"}));
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, TheDeviceTokenGoesToTheContentServer) {
    // The launch is written out here because the token source has to be set between the reset and
    // the launch, and launch() does both in one call.
    resetApplication();
    kit::Application::shared().setRemoteNotificationDeviceTokenSource(
        [] { return std::string("\x01\xab", 2); });
    app = kit::make<VELKAppDelegate>();
    kit::Application::shared().launch(app);
    drain();
    std::optional<kit::TransportRequest> upload;
    for (std::size_t i = 0; i < transport->count(); ++i)
        if (transport->request(i).url.starts_with("http://content.test/collect.php?"))
            upload = transport->request(i);
    ASSERT_TRUE(upload);
    // Each byte becomes two lowercase hex digits with its leading zero kept, so the bytes 01 and
    // ab give "01ab" and not "1ab".
    EXPECT_EQ(upload->body, "t=01ab");
}

// What a push the user opens does, recorded as the notification's user information.
class PushTest : public AppDelegateTest {
  protected:
    // Also records the notifications of the opened pushes from then on.
    void launch() {
        // This launch() takes no payload and hides the base one, which has to be called by its
        // qualified name to launch from a push. The observer is added after the launch, so what is
        // posted during it is not recorded.
        AppDelegateTest::launch();
        center().addObserver(
            observer, [this](const kit::Notification& n) { posted.push_back(n.userInfo); },
            "applicationDidBecomeActiveWithRmoteNotification");
    }
    static kit::NotificationCenter& center() { return kit::NotificationCenter::defaultCenter(); }
    // No selection is kept apart from row 0, since a pushed search must clear the selection while
    // other pushes leave it on the first row.
    std::optional<int> selectedRow() const {
        auto selected = menu()->catalogListTableview()->indexPathForSelectedRow();
        return selected ? std::optional<int>(selected->row) : std::nullopt;
    }
    // The frame complete and the menu shown once, as after the user has opened it.
    void ready() {
        launch();
        arrive();
        // Two seconds take the launch past the fade at 1.5 s but short of the rating prompt at 3.5
        // s, so no alert or network message gets into the push tests.
        advance(2);
        app->myBaseVC()->showRightPanelAnimated(false);
        app->myBaseVC()->showCenterPanelAnimated(false);
        drain();
    }
    void openFromBackground(const kit::Value& payload) {
        kit::Application::shared().enterBackground();
        kit::Application::shared().receiveRemoteNotification(payload);
    }

    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<kit::Value> posted;
};

TEST_F(PushTest, APushWhileActiveChangesNothing) {
    ready();
    // Category 7 is row 2 of the menu, so the selection still on row 0 shows that the push was not
    // followed.
    kit::Application::shared().receiveRemoteNotification(kit::Value{{"acForza0", "cate"}, {"acForza1", "7"}});
    drain();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(pings(), std::vector<std::string>{"firstlaunch.gif?"});
}

TEST_F(PushTest, AnOpenedPushIsReportedAndPassedOnByItsType) {
    struct Case {
        const char* what;
        kit::Value payload;
        // The row expected once the push is handled: 2 for category 7, none for a search, and 0,
        // the row selected before, when the push names neither.
        std::optional<int> selected;
        kit::Value info;
    } cases[] = {
        {"a category", kit::Value{{"acForza0", "cate"}, {"acForza1", "7"}, {"acForza2", "风景"}}, 2,
         kit::Value{{"notiType", "cate"}, {"notiName", "风景"}, {"notiID", "7"}}},
        {"a word", kit::Value{{"acForza0", "search"}, {"acForza2", "海边"}}, std::nullopt,
         kit::Value{{"notiType", "search"}, {"notiName", "海边"}, {"notiID", ""}}},
        {"an address", kit::Value{{"acForza0", "openurl"}, {"acForza2", "http://example.test/x"}}, 0,
         kit::Value{{"notiType", "openurl"}, {"notiName", "http://example.test/x"}, {"notiID", ""}}},
        {"no keys", kit::Value::object(), 0, kit::Value{{"notiType", ""}, {"notiName", ""}, {"notiID", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh launch, so an earlier push cannot have moved the selection
        // or raised the badge.
        ready();
        // The record is a member of the fixture and outlives the relaunch, so it is emptied by
        // hand.
        posted.clear();
        auto before = pings().size();
        openFromBackground(c.payload);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], c.info);
        EXPECT_EQ(pings().size(), before + 1);
        EXPECT_EQ(pings().back(), "notification.gif?");
        // The return to the foreground clears the badge before the push adds its one.
        EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 1);
        drain();
        EXPECT_EQ(selectedRow(), c.selected);
        EXPECT_EQ(opened().size(), kit::text(c.payload, "acForza0") == "openurl" ? 1u : 0u);
    }
}

TEST_F(PushTest, APushedAddressOpensOnlyWhenItIsAnInternetAddress) {
    kit::testing::CapturedLog log;
    // Counts only the lines with the push prefix, so other log output during the two launches does
    // not disturb the result.
    const auto pushLines = [&log] {
        auto lines = log.lines();
        return std::size_t(
            std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("push: "); }));
    };
    const struct {
        std::string address;
        bool opens;
    } cases[] = {
        {"http://example.test/x", true},
        {"HTTPS://example.test:8443/a?b=c", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"weixin://app/open", false},
        {"http://", false},
        {"http://exa mple.test/", false},
        {"ftp://example.test/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const kit::Value payload{{"acForza0", "openurl"}, {"acForza2", c.address}};
        const auto expected = c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{};
        log.clear();
        // Opened from the background, and as the push that launched the program.
        ready();
        openFromBackground(payload);
        drain();
        EXPECT_EQ(opened(), expected);
        // The second route goes through the base launch, which takes the payload. The relaunch
        // empties the opened addresses, so the same expected list fits both routes.
        AppDelegateTest::launch(payload);
        arrive();
        advance(10);
        EXPECT_EQ(opened(), expected);
        // A refused address leaves one line on each route, hence 2, and an accepted one leaves
        // none.
        EXPECT_EQ(pushLines(), c.opens ? 0u : 2u) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(PushTest, APushedAddressOpensAfterTheHandlerFromSystem7AndAtOnceBefore) {
    for (std::string version : {"6.1", "7.0"}) {
        SCOPED_TRACE(version);
        setSystemVersion(version);
        ready();
        // Neither expected value, so if the notification is never posted the comparison below
        // fails.
        std::size_t openedWhenPosted = 99;
        auto token = center().addObserver(
            observer, [&](const kit::Notification&) { openedWhenPosted = opened().size(); },
            "applicationDidBecomeActiveWithRmoteNotification");
        openFromBackground(kit::Value{{"acForza0", "openurl"}, {"acForza2", "http://example.test/x"}});
        // The observer writes to a variable of this loop round, so it has to go before the round
        // ends.
        center().removeObserver(token);
        // With 7.0 nothing has been opened when the notification is posted, and the address
        // follows during the drain. With 6.1 it has already been opened by then.
        EXPECT_EQ(openedWhenPosted, version == "7.0" ? 0u : 1u);
        drain();
        EXPECT_EQ(opened().size(), 1u);
    }
}

// Nine limits the raising only: 8 becomes 9 and 9 stays, but a badge already at 12 is not brought
// down.
TEST_F(PushTest, APushOpenedWhileInactiveOrInTheBackgroundRaisesTheBadgeToNineAtMost) {
    ready();
    auto& application = kit::Application::shared();
    // Inactive in the foreground (the notification list pulled down): no return to the foreground first.
    for (auto [before, after] : {std::pair{0, 1}, {8, 9}, {9, 9}, {12, 12}}) {
        application.resignActive();
        application.setApplicationIconBadgeNumber(before);
        application.receiveRemoteNotification(kit::Value{{"acForza0", "cate"}, {"acForza1", "5"}});
        EXPECT_EQ(application.applicationIconBadgeNumber(), after);
    }
    // Received while still in the background.
    application.enterBackground();
    application.setApplicationIconBadgeNumber(3);
    // Goes straight to the delegate so that the application stays in the background; a return to
    // the foreground would clear the 3 before it could become 4.
    app->didReceiveRemoteNotification(application, kit::Value{{"acForza0", "search"}});
    EXPECT_EQ(application.applicationIconBadgeNumber(), 4);
    // Four pushes while inactive and one in the background.
    EXPECT_EQ(posted.size(), 5u);
    EXPECT_EQ(pings().size(), 1 + 5u);  // the first launch and one report per opened push
}

TEST_F(PushTest, APushBeforeTheCategoriesReachesNoMenu) {
    launch();
    openFromBackground(kit::Value{{"acForza0", "cate"}, {"acForza1", "7"}});
    openFromBackground(kit::Value{{"acForza0", "search"}, {"acForza2", "海边"}});
    // Both pushes are still passed on as notifications although there is no menu to act on them,
    // and neither is kept for later: the list then opens on the default 200, not the pushed 7.
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(menu(), nullptr);
    // The list arriving afterwards opens as without a push.
    arrive();
    EXPECT_EQ(list()->session()->id(), "200");
}

TEST_F(PushTest, APushedCategoryDuringTheFadeReachesTheMenu) {
    launch();
    arrive();
    // At 1.2 s the cover is partly faded: the frame is complete but the launch steps have not
    // begun.
    advance(1.2);
    openFromBackground(kit::Value{{"acForza0", "cate"}, {"acForza1", "5"}});
    // The id changes at once, while the selected row is read only after the menu has been shown.
    EXPECT_EQ(menu()->nowShowID(), "5");
    app->myBaseVC()->showRightPanelAnimated(false);
    drain();
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(AppDelegateTest, TheNetworkStateIsShownAndCarriedByTheReports) {
    launch();
    // Started by hand rather than by waiting for its step at 4.5 s, which would also bring up the
    // rating prompt.
    app->startCheckNetStatus();
    drain();
    EXPECT_EQ(app->netStatusNow(), "ReachableViaWiFi");
    // A first status of wifi is stored without a message.
    EXPECT_EQ(hudShows(), "<none>");

    struct Case {
        kit::NetworkStatus status;
        std::string name, hud;
        // Zero marks the case without a HUD, where the mask is not looked at.
        unsigned mask;
        double shownFor;
    } cases[] = {
        {kit::NetworkStatus::NotReachable, "NotReachable", "加载失败,请检查网络连接",
         kit::ProgressHUDMaskTypeNone, 1.0},
        {kit::NetworkStatus::ReachableViaWWAN, "ReachableViaWWAN", "当前非wifi网络环境，看壁纸会非常耗流量哦",
         kit::ProgressHUDMaskTypeBlack, 1.5},
        {kit::NetworkStatus::ReachableViaWiFi, "ReachableViaWiFi", "<none>", 0, 0},
        {kit::NetworkStatus::ReachableViaWWAN, "ReachableViaWWAN", "当前非wifi网络环境，看壁纸会非常耗流量哦",
         kit::ProgressHUDMaskTypeBlack, 1.5},
    };
    // The statuses follow one another on the same monitor. Mobile data comes twice with wifi in
    // between, so the warning must return on each change and not just the first time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->hostReach()->setStatusForTesting(c.status);
        drain();
        EXPECT_EQ(app->netStatusNow(), c.name);
        EXPECT_EQ(hudShows(), c.hud);
        if (c.mask) {
            EXPECT_EQ(WallpaperKWProgressHUD::sharedView()->maskType(), c.mask);
        }
        PingbackService::sharedPingbackService()->doPingback_tolist();
        // A report sent now must carry the status just set, as the last part of its address.
        EXPECT_TRUE(lastAddress().ends_with("&netstatus=" + c.name));
        if (c.shownFor > 0) {
            // The message still shows 0.01 s before its time is up and is gone 0.19 s after it:
            // for 1.5 s the checks fall at 1.49 and 1.69.
            advance(c.shownFor - 0.01);
            EXPECT_EQ(hudShows(), c.hud);
        }
        advance(0.2);
        EXPECT_EQ(hudShows(), "<none>");
    }
}

TEST_F(AppDelegateTest, HideTipEndsWhateverTheHudShows) {
    launch();
    // The message is put up outside the delegate, so hideTip() has to end it without having shown
    // it. It must be gone at once, with no time advanced.
    WallpaperKWProgressHUD::showWithStatus("另一个屏幕的消息", kit::ProgressHUDMaskTypeBlack);
    app->hideTip();
    EXPECT_FALSE(WallpaperKWProgressHUD::isVisible());
}

// Three launches are enough unless the last answer was "not", which raises the limit to 15. Once
// the user has rated, no count brings the prompt back.
TEST_F(AppDelegateTest, TheRatingPromptShowsAfterEnoughLaunches) {
    launch();
    struct Case {
        kit::Value appraise;
        bool shows;
    } cases[] = {
        {kit::Value::object(), false},
        {kit::Value{{"num", 2}}, false},
        {kit::Value{{"num", 3}}, true},
        {kit::Value{{"num", 3}, {"type", "later"}}, true},
        {kit::Value{{"num", 3}, {"type", ""}}, true},
        {kit::Value{{"num", 14}, {"type", "not"}}, false},
        {kit::Value{{"num", 15}, {"type", "not"}}, true},
        {kit::Value{{"num", 99}, {"appraised", true}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appraise.dump());
        defaults().setObject(c.appraise, "appraise");
        // Called directly, so the stored count is judged as it stands, without a launch adding to
        // it.
        app->pleaseStarUs();
        drain();
        EXPECT_EQ(alert() != nullptr, c.shows);
        // Closes the prompt so the next case does not find it still open. The answer this stores
        // is overwritten at the start of that case.
        if (alert()) alert()->tapButtonAtIndex(0);
        drain();
    }
}

// Every answer sets the count back to 0, and the stored type decides how many launches pass before
// the next prompt. A tap beside the alert counts as a refusal, the same as button 0.
TEST_F(AppDelegateTest, TheRatingAnswerIsStored) {
    launch();
    struct Case {
        const char* what;
        std::function<void(kit::AlertView&)> answer;
        kit::Value stored;
        bool opensStore;
    } cases[] = {
        {"不了,谢谢", [](kit::AlertView& a) { a.tapButtonAtIndex(0); },
         kit::Value{{"num", 0}, {"type", "not"}}, false},
        {"a tap beside the alert", [](kit::AlertView& a) { a.tapBackground(); },
         kit::Value{{"num", 0}, {"type", "not"}}, false},
        {"稍后再说", [](kit::AlertView& a) { a.tapButtonAtIndex(1); },
         kit::Value{{"num", 0}, {"type", "later"}}, false},
        {"现在去评分", [](kit::AlertView& a) { a.tapButtonAtIndex(2); },
         kit::Value{{"num", 0}, {"type", ""}, {"appraised", true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetApplication();
        kit::Application::shared().launch(app);
        // Stored after the launch, which would otherwise have added one to the count of 5.
        defaults().setObject(kit::Value{{"num", 5}, {"type", "later"}}, "appraise");
        app->pleaseStarUs();
        drain();
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "为\"Talvex壁纸\"评分");
        EXPECT_EQ(alert()->message(),
                  "如果您觉得\"Talvex壁纸\"还不错，可否给我们评个分数，只需要花费很少的时间，但对我们却是莫大"
                  "的鼓励。"
                  "非常感谢您的支持!");
        EXPECT_EQ(alert()->buttonTitleAtIndex(0), "不了,谢谢");
        EXPECT_EQ(alert()->buttonTitleAtIndex(1), "稍后再说");
        EXPECT_EQ(alert()->buttonTitleAtIndex(2), "现在去评分");
        c.answer(*alert());
        drain();
        EXPECT_EQ(appraise(), c.stored);
        // Only the third button leads to the store, and the reset before each case keeps its
        // address out of the others' lists.
        EXPECT_EQ(opened(), c.opensStore ? std::vector<std::string>{kit::Settings::current().appStoreUrl()}
                                         : std::vector<std::string>{});
    }
    // Rated: later launches neither count nor ask.
    launch();
    EXPECT_EQ(appraise(), (kit::Value{{"num", 0}, {"type", ""}, {"appraised", true}}));
}

}  // namespace
}  // namespace talvex::test
