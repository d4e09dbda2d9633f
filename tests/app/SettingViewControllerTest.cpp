/*
 * Drives the settings screen with simulated taps, key presses and service answers, then checks
 * what it shows, stores, reports and requests. A typical test opens the screen through the fixture
 * class, acts on it, runs the pending work and compares the outcome. Cache work, main-loop turns,
 * timers and network answers move on when a test steps them, so the order of acting, draining and
 * advancing is part of what is checked. Requests are handled as indexes into the transport's log.
 * That log and the list of pings grow through a whole test, so later cases compare with an earlier
 * count or read the last entries.
 */
#include "SettingScreensFixture.h"
#include "SettingView/AboutUsView/AboutUsViewController.h"
#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewController.h"
#include "SettingView/FeedbackView/FeedbackViewController.h"
#include "SettingView/SettingViewController.h"
#include "SettingView/SettingViewNavigationViewController.h"
#include "ShareViews/SinaWeiboAuthorizeView.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "StoredBinding.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Date.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/ProgressHUD.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

// Adds the row taps, the sign-in exchange and the lookups these tests share. The row and label
// helpers read through `screen`, which holds the controller opened last, so open() or an
// assignment to `screen` has to come before them.
class SettingViewControllerTest : public SettingScreensFixture {
  protected:
    // Each call makes a new controller, so a test that opens the settings twice sees what was
    // stored, not what the earlier screen held in its members.
    void open() {
        screen = kit::make<SettingViewController>();
        present(screen);
    }
    std::shared_ptr<kit::TableViewCell> cell(int row) const {
        return screen->tableview()->cellForRowAtIndexPath(kit::IndexPath{0, row});
    }
    // A failed ASSERT leaves only this helper, and the calling test runs on. The drain completes
    // the work the tap queued; tests that must look at the state in between call
    // didSelectRowAtIndexPath themselves.
    void tapRow(int row) {
        auto c = cell(row);
        ASSERT_TRUE(c);
        ASSERT_TRUE(finger.tap(*c));
        drain();
    }
    std::string sinaRow() const { return screen->sinaName_lable()->text(); }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    static std::shared_ptr<kit::ImageCache> cache() { return kit::ImageLoader::shared()->cache(); }

    // The indexes come in sending order and cover the whole test: front() is the oldest request
    // for the name, back() the newest.
    std::vector<std::size_t> nickRequests() const { return sentTo(std::string(kApi) + "users/show.json"); }
    // The sign-in page is looked for among the window's direct subviews, not in the settings' own
    // view. Null means that no page is up, which several tests expect.
    std::shared_ptr<SinaWeiboAuthorizeView> signInPage() const {
        for (const auto& view : window->subviews())
            if (auto page = std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(view)) return page;
        return nullptr;
    }
    // Completes the sign-in the page started, as the service answers it.
    void completeSignIn() {
        auto pages = sentTo(std::string(kApi) + "oauth2/authorize");
        ASSERT_FALSE(pages.empty());
        // Earlier sign-ins stay in the log, so the newest page request is the one still to be
        // answered.
        const std::size_t page = pages.back();
        const std::string address = transport->request(page).url;
        // The 6 is the length of "state=". Everything up to the end of the address is taken, so
        // the state has to be the last parameter: "...&state=ab" yields "ab".
        const std::string state = address.substr(address.find("state=") + 6);
        // The service answers with a redirect that carries the code and the same state the page
        // sent. The drain after it lets the client react, and only then can the token request be
        // found in the log.
        transport->respond(page, 302, {{"Location", std::string(kRedirect) + "?code=c&state=" + state}}, "");
        drain();
        auto exchange = sentTo(std::string(kApi) + "oauth2/access_token");
        ASSERT_FALSE(exchange.empty());
        answer(exchange.back(), R"({"access_token":"2.00new","uid":"2873619405","expires_in":0})", 200,
               "application/json");
    }

    std::shared_ptr<SettingViewController> screen;
};

TEST_F(SettingViewControllerTest, TheScreenAndItsRowsAreLaidOutForEachSystemVersion) {
    // The expected geometry differs by system version. On 6.1 the table starts at 43.5, just where
    // the bar ends, and fills the remaining 524.5 points. On 7.0 it starts at 52 under a bar 72
    // high, so the bar covers its first 20 points.
    struct Case {
        std::string version;
        kit::Rect table, bar;
        bool greySpacers;
    };
    const Case cases[] = {
        {"6.1", {0, 43.5f, 320, 568 - 43.5f}, {0, 0, 320, 43.5f}, false},
        {"7.0", {0, 52, 320, 568}, {0, 0, 320, 72}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set before the screen is made, because the layout under test depends on
        // it. Dropping the root keeps the first pass's controllers out of the second.
        setSystemVersion(c.version);
        root.reset();
        open();
        EXPECT_EQ(screen->tableview()->frame(), c.table);
        EXPECT_EQ(screen->settingviewNVC()->view()->frame(), c.bar);
        EXPECT_EQ(screen->settingviewNVC()->titleTextField()->text(), "设置");
        // The bar has to be the last subview: on 7.0 it overlaps the table, and its title and back
        // button must stay in front.
        EXPECT_EQ(screen->view()->subviews().back(), screen->settingviewNVC()->view());
        EXPECT_EQ(screen->tableview()->backgroundColor(), kit::Color::fromRGB(238, 238, 238, 1));
        if (c.greySpacers) {
            EXPECT_EQ(screen->tableview()->separatorInset(), (kit::EdgeInsets{0, -30, 0, 0}));
        }

        // Indexed by row. The empty texts at 0 and 2 are the spacers; rows 4 to 6 lead to another
        // page and are the ones expected to carry the disclosure arrow.
        const std::vector<std::string> texts{"",         "清除缓存", "", "新浪微博绑定", "给Talvex壁纸打分",
                                             "意见反馈", "关于"};
        for (int row = 0; row < 7; ++row) {
            SCOPED_TRACE(row);
            auto made = cell(row);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->textLabel()->text(), texts[std::size_t(row)]);
            EXPECT_EQ(made->frame().height(), 45);
            EXPECT_EQ(made->selectionStyle(), kit::TableViewCellSelectionStyle::None);
            EXPECT_EQ(made->accessoryType(), row >= 4 ? kit::TableViewCellAccessoryType::DisclosureIndicator
                                                      : kit::TableViewCellAccessoryType::None);
            const bool spacer = row == 0 || row == 2;
            // Only 7.0 gives the spacers a grey background view; on 6.1 they must have none. The
            // rows with text are white on both.
            if (spacer && !c.greySpacers) {
                EXPECT_FALSE(made->backgroundView());
            } else {
                ASSERT_TRUE(made->backgroundView());
                EXPECT_EQ(made->backgroundView()->backgroundColor(),
                          spacer ? kit::Color::fromRGB(238, 238, 238, 1) : kit::Color::white());
            }
        }
        EXPECT_EQ(screen->fileSizeLabel()->frame(), (kit::Rect{120, 10, 183, 25}));
        EXPECT_EQ(screen->fileSizeLabel()->text(), "0 KB");
        EXPECT_EQ(screen->fileSizeLabel()->textColor(), kit::Color::fromRGB(0, 115, 255, 1));
        EXPECT_EQ(screen->activity()->center(), (kit::Point{276, 23}));
        EXPECT_FALSE(screen->activity()->isAnimating());
        EXPECT_EQ(screen->sinaName_lable()->frame(), (kit::Rect{120, 10, 182, 25}));
        EXPECT_EQ(sinaRow(), "未绑定");
    }
}

TEST_F(SettingViewControllerTest, SizesReadInDecimalUnitsAlsoAbove2GB) {
    // The limits are exclusive: 1000 still reads as bytes and 1001 becomes 1.00 KB; 1000000 is
    // 1000.00 KB and 1000001 is 1.00 MB. Zero is a case of its own, "0 KB" instead of "0 bytes".
    // Megabytes are the largest unit, and the last two sizes do not fit in a signed 32-bit number,
    // so a narrowing on the way would show here.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 KB"},          {999, "999 bytes"},         {1000, "1000 bytes"},
        {1001, "1.00 KB"},    {1000000, "1000.00 KB"},    {1000001, "1.00 MB"},
        {1500000, "1.50 MB"}, {3000000000, "3000.00 MB"}, {5000000000, "5000.00 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SettingViewController::convertbyteToKB_MB(bytes), text) << bytes;
}

TEST_F(SettingViewControllerTest, SpacerRowsDoNothingAndTheBackButtonReportsAndCloses) {
    open();
    tapRow(0);
    tapRow(2);
    EXPECT_TRUE(pings().empty());
    // Passes when no row is selected, or when the selected one leaves row 0 without a highlight.
    EXPECT_FALSE(screen->tableview()->indexPathForSelectedRow() && cell(0)->isHighlighted());
    ASSERT_TRUE(finger.tap(*screen->backButton()));
    settle();
    // The comparison is with the whole list, so it also proves that the two spacer taps reported
    // nothing.
    EXPECT_EQ(pings(), (std::vector<std::string>{"configreturn.gif"}));
    EXPECT_FALSE(isPresented(navigation));
}

// Escape presses the back control drawn on each screen of the settings, whatever has the keyboard; an
// alert keeps it as its cancel button.
TEST_F(SettingViewControllerTest, EscapePressesTheBackControlOfEachScreen) {
    // `show` brings up the situation, `pings` lists only what Escape itself adds, and `after`
    // tells whether the settings' navigation is still presented.
    struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> pings;
        std::string after;
    };
    // Declared outside the lambdas because showForm fills it and two of the cases then type into
    // or send the same form.
    std::shared_ptr<FeedbackViewController> form;
    const auto showForm = [&] {
        form = kit::make<FeedbackViewController>();
        present(form);
    };
    const Case cases[] = {
        {"settings", [&] { open(); }, {"configreturn.gif"}, "closed"},
        {"about", [&] { present(kit::make<AboutUsViewController>()); }, {"aboutreturn.gif"}, "closed"},
        {"feedback", showForm, {"feedbackreturn.gif"}, "closed"},
        {"feedback while typing",
         [&] {
             showForm();
             ASSERT_TRUE(form->myTextfield()->becomeFirstResponder());
         },
         {"feedbackreturn.gif"},
         "closed"},
        {"feedback asking for the contact",
         [&] {
             showForm();
             // Sending a text without a contact raises the alert. Escape must then go to the alert
             // alone: nothing is reported and the form stays.
             form->myTextfield()->setText("好");
             form->sendBtnOnClick();
             ASSERT_TRUE(alert());
         },
         {},
         "shown"},
        {"microblog sign-in",
         [&] {
             open();
             tapRow(SettingViewController::kSinaRow);
             settle();  // the page has slid in
             ASSERT_TRUE(signInPage());
         },
         {},
         "shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        // Counted after show(), since reaching a situation can report too: the sign-in case taps
        // the microblog row, which sends configsina.gif before Escape is pressed.
        const std::size_t before = pings().size();
        desktop.press(kit::DesktopInput::Key::Escape);
        settle();
        const auto reports = pings();
        EXPECT_EQ(std::vector<std::string>(reports.begin() + std::ptrdiff_t(before), reports.end()), c.pings);
        EXPECT_EQ(isPresented(navigation) ? "shown" : "closed", c.after);
        EXPECT_FALSE(alert());
        EXPECT_FALSE(signInPage());
        // Cases that end as "shown" leave the navigation up. It is taken down here so that the
        // next case starts from a bare root.
        if (isPresented(navigation)) root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SettingViewControllerTest, ClearingShowsTheSpinnerUntilTheCacheReportsItsClearingDone) {
    cache()->storeData("http://dl.test/a.jpg", std::string(1500, 'x'));
    // Storing is queued work. Without this drain the file might not be counted yet when the screen
    // opens and sums the cache.
    drain();
    // Clearing has to remove this file as well as the cached pictures, and the cache's own size
    // would not reveal it if it stayed behind.
    const auto detailFile = kit::AppHome::documents() / "wallpaperDetailInfo.dat";
    ASSERT_TRUE(kit::AppHome::writeAtomically(detailFile, "x"));
    open();
    EXPECT_EQ(screen->fileSizeLabel()->text(), "1.50 KB");

    tapRow(SettingViewController::kClearCacheRow);
    // drain() ran the cache's queue and its report: the clearing is over.
    EXPECT_EQ(pings(), (std::vector<std::string>{"clearcache.gif"}));
    EXPECT_EQ(cache()->diskSize(), 0u);
    EXPECT_FALSE(std::filesystem::exists(detailFile));
    EXPECT_FALSE(screen->isClearing());
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_FALSE(screen->fileSizeLabel()->isHidden());
    EXPECT_EQ(screen->fileSizeLabel()->text(), "0 KB");
}

TEST_F(SettingViewControllerTest, TheCacheIsSummedOnItsQueueAndTheFigureShownOnTheMainLoop) {
    open();
    ASSERT_EQ(screen->fileSizeLabel()->text(), "0 KB");
    cache()->storeData("http://dl.test/a.jpg", std::string(1500, 'x'));
    // Calling the appearance hook directly starts a new sum without presenting again. The store
    // was queued ahead of it, so the drain below runs both in order and the sum finds the 1500
    // bytes.
    screen->viewWillAppear(false);
    // Nothing is summed on the main thread: the label waits for the cache's queue.
    EXPECT_EQ(screen->fileSizeLabel()->text(), "0 KB");
    drain();
    EXPECT_EQ(screen->fileSizeLabel()->text(), "1.50 KB");
}

TEST_F(SettingViewControllerTest, NoFigureShowsUntilItsSumArrivesOnShowingAndAfterClearing) {
    cache()->storeData("http://dl.test/a.jpg", std::string(1500, 'x'));
    drain();
    // What the size label shows, step by step (the cache's queue, then one main-loop turn) until no work
    // is left; each figure once, however many steps it stays.
    const auto figuresShown = [this] {
        std::vector<std::string> shown;
        // Called after every half step. The label may not exist yet or may be hidden, and neither
        // counts as showing a figure; a text equal to the last one is not recorded twice.
        const auto look = [&] {
            auto label = screen->fileSizeLabel();
            if (label && !label->isHidden() && (shown.empty() || shown.back() != label->text()))
                shown.push_back(label->text());
        };
        bool ran = true;
        // Ends when neither the queue nor the main loop had anything to run. The limit of 50 stops
        // the loop if some work keeps scheduling itself again.
        for (int step = 0; ran && step < 50; ++step) {
            ran = kit::Dispatch::drainBackground();
            look();
            // runTurn() stands on the left so that it is called each time. With `ran ||` first, a
            // busy queue would short-circuit the expression and the main loop would miss its turn.
            ran = kit::RunLoop::main().runTurn() || ran;
            look();
        }
        return shown;
    };
    screen = kit::make<SettingViewController>();
    // Only starts the presentation, leaving the queued work for figuresShown to run step by step;
    // open() might already have run past the state being looked for.
    startPresenting(screen);
    // The label is visible but empty until the sum arrives. A passing "0 KB" would be a third
    // entry and fail the comparison.
    EXPECT_EQ(figuresShown(), (std::vector<std::string>{"", "1.50 KB"}));

    screen->didSelectRowAtIndexPath(*screen->tableview(),
                                    kit::IndexPath{0, SettingViewController::kClearCacheRow});
    // The old "1.50 KB" must not come back once the clearing is over; the label is empty again
    // until the new sum gives "0 KB".
    EXPECT_EQ(figuresShown(), (std::vector<std::string>{"", "0 KB"}));
    EXPECT_FALSE(screen->isClearing());
}

TEST_F(SettingViewControllerTest, ThePollShowsTheSizeWhileFilesComeAndTheReportEndsItWithTheSizeThen) {
    open();
    tapRow(SettingViewController::kClearCacheRow);
    ASSERT_FALSE(screen->isClearing());

    // A picture still downloading while the cache clears: its file lands after the clearing.
    screen->didSelectRowAtIndexPath(*screen->tableview(),
                                    kit::IndexPath{0, SettingViewController::kClearCacheRow});
    EXPECT_TRUE(screen->isClearing());
    EXPECT_TRUE(screen->activity()->isAnimating());
    EXPECT_TRUE(screen->fileSizeLabel()->isHidden());
    // Queued behind the clearing, so these 2500 bytes survive it and the closing figure has to be
    // 2.50 KB, not 0 KB.
    cache()->storeData("http://dl.test/b.jpg", std::string(2500, 'y'));
    drain();
    EXPECT_FALSE(screen->isClearing());
    EXPECT_FALSE(screen->activity()->isAnimating());
    EXPECT_FALSE(screen->fileSizeLabel()->isHidden());
    EXPECT_EQ(screen->fileSizeLabel()->text(), "2.50 KB");
    // Gives a poll that was left running time to fire; the label must keep the final figure.
    advance(2);
    EXPECT_EQ(screen->fileSizeLabel()->text(), "2.50 KB");
}

TEST_F(SettingViewControllerTest, ClosingTheScreenEndsAPollStillRunning) {
    open();
    // No drain follows, so the clearing is still open when the back button closes the screen.
    screen->didSelectRowAtIndexPath(*screen->tableview(),
                                    kit::IndexPath{0, SettingViewController::kClearCacheRow});
    ASSERT_TRUE(screen->isClearing());
    screen->backBtnOnClick();
    advance(1);
    EXPECT_FALSE(isPresented(navigation));
    EXPECT_FALSE(screen->isClearing());
}

TEST_F(SettingViewControllerTest, SigningInFromTheRowStoresTheBindingAndShowsTheName) {
    open();
    ASSERT_EQ(sinaRow(), "未绑定");
    tapRow(SettingViewController::kSinaRow);
    ASSERT_TRUE(signInPage());
    EXPECT_TRUE(screen->showLogin());
    tapRow(SettingViewController::kSinaRow);  // within 1.0 s: reported only
    EXPECT_EQ(pings(), (std::vector<std::string>{"configsina.gif", "configsina.gif"}));
    // Two taps gave two pings but only one authorize request: the guard holds back the second
    // sign-in, not the report.
    EXPECT_EQ(sentTo("http://api.test/2/oauth2/authorize").size(), 1u);
    // Once the guard time has passed the flag falls by itself, although the sign-in has not been
    // completed.
    advance(SettingViewController::kShowLoginGuard);
    EXPECT_FALSE(screen->showLogin());

    completeSignIn();
    // Asks a client made apart from the screen's own, so being logged in here shows that the
    // binding was stored and not just kept by the screen.
    EXPECT_TRUE(SinaWeiboBinding::makeClient({})->isLoggedIn());
    // The login alone brings no name. It triggers one request for it, and the answer both fills
    // the row and is stored as the nick.
    ASSERT_EQ(nickRequests().size(), 1u);
    answer(nickRequests().back(), R"({"screen_name":"壁纸控小薇"})", 200, "application/json");
    EXPECT_EQ(sinaRow(), "壁纸控小薇");
    EXPECT_EQ(SinaWeiboBinding::nick(), "壁纸控小薇");
    ASSERT_TRUE(screen->userInfo());
}

TEST_F(SettingViewControllerTest,
       AStoredBindingWithoutANickAsksTwiceOnTheFirstAppearanceThenShowsTheStoredName) {
    // The binding is good for 3600 seconds but has no nick, so the screen has to ask the service
    // for the name.
    storeBinding(3600, false);
    open();
    EXPECT_EQ(nickRequests().size(), 2u);
    EXPECT_EQ(sinaRow(), "未绑定");
    // One of the two answers is enough to fill the row and store the nick; the other request stays
    // open.
    answer(nickRequests().front(), R"({"screen_name":"壁纸控小薇"})", 200, "application/json");
    EXPECT_EQ(sinaRow(), "壁纸控小薇");
    EXPECT_EQ(SinaWeiboBinding::nick(), "壁纸控小薇");

    screen->backBtnOnClick();
    settle();
    open();
    // The count is still 2: with the nick stored, the second screen shows the name without asking.
    EXPECT_EQ(nickRequests().size(), 2u);
    EXPECT_EQ(sinaRow(), "壁纸控小薇");
}

TEST_F(SettingViewControllerTest, AFailedNickRequestLeavesTheRowUnboundAndATapSignsInAgainAtOnce) {
    storeBinding(3600, false);
    open();
    // Both requests of the first appearance have to fail, as either one could still deliver the
    // name.
    fail(nickRequests()[0]);
    fail(nickRequests()[1]);
    EXPECT_FALSE(screen->userInfo());
    EXPECT_EQ(sinaRow(), "未绑定");
    tapRow(SettingViewController::kSinaRow);
    EXPECT_FALSE(signInPage());
    // The binding itself is still there, so the tap brings up no sign-in page but sends a third
    // request for the name.
    EXPECT_EQ(nickRequests().size(), 3u);
}

TEST_F(SettingViewControllerTest, UnbindingAsksFirstAndDropsTheBinding) {
    storeBinding();
    open();
    ASSERT_EQ(sinaRow(), "壁纸控小薇");
    EXPECT_TRUE(nickRequests().empty());

    // On a bound row with a name the same tap asks about unbinding instead of signing in.
    tapRow(SettingViewController::kSinaRow);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(alertMessage(), "是否要注销当前账号？");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "注销"}));
    tapAlertButton("取消");
    EXPECT_EQ(sinaRow(), "壁纸控小薇");
    // Cancelling must leave the stored login data alone, not just the text in the row.
    EXPECT_FALSE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());

    tapRow(SettingViewController::kSinaRow);
    tapAlertButton("注销");
    EXPECT_EQ(sinaRow(), "未绑定");
    EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
    EXPECT_FALSE(SinaWeiboBinding::hasNick());
    EXPECT_FALSE(screen->sinaweibo()->isLoggedIn());
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "新浪微博注销了~");
    EXPECT_EQ(hudIcon(), "hud_success");
    // Each of the two taps on the row reports once; the choice made in the alert adds nothing.
    EXPECT_EQ(pings(), (std::vector<std::string>{"configsina.gif", "configsina.gif"}));
}

TEST_F(SettingViewControllerTest, ARejectedTokenDropsTheBindingWithTheSuccessMessage) {
    struct Case {
        const char* name;
        double expiresIn;
        bool answerRejection;
    };
    const Case cases[] = {{"expired before asking", -60, false}, {"rejected by the service", 3600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both passes expect the same message, so one left over from the first could make the
        // second pass without cause.
        kit::ProgressHUD::dismiss();
        storeBinding(c.expiresIn, false);
        open();
        // An expired binding, here 60 seconds past its end, is dropped while the screen opens,
        // with no answer from the service. The other case needs the rejection first.
        if (c.answerRejection) {
            ASSERT_FALSE(nickRequests().empty());
            answer(nickRequests().back(), R"({"error_code":21327,"error":"expired_token"})", 400,
                   "application/json");
            // The two requests of this opening are the last two in the log. The newer is rejected
            // first, then the older still delivers a name, which must not bring the binding back.
            answer(nickRequests()[nickRequests().size() - 2], R"({"screen_name":"晚到的名字"})", 200,
                   "application/json");
        }
        EXPECT_EQ(sinaRow(), "未绑定");
        EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
        EXPECT_FALSE(SinaWeiboBinding::hasNick());  // a late answer stores nothing
        EXPECT_EQ(hudText(), "新浪微博注销了~");
        EXPECT_FALSE(screen->sinaweibo()->isLoggedIn());
        screen->backBtnOnClick();
        settle();
    }

    // With a stored nick nothing is asked, so an expired binding still shows its name.
    storeBinding(-60, true);
    const std::size_t before = nickRequests().size();
    open();
    EXPECT_EQ(nickRequests().size(), before);
    EXPECT_EQ(sinaRow(), "壁纸控小薇");
}

TEST_F(SettingViewControllerTest, RatingOpensTheStorePageAndMarksTheApplicationAppraisedOnce) {
    open();
    // A pending record: rating replaces it as a whole, so num goes from 3 to 0 and type from
    // "later" to empty.
    defaults().setObject(kit::Value{{"num", 3}, {"type", "later"}}, "appraise");
    tapRow(SettingViewController::kScoreRow);
    const kit::Value appraised{{"appraised", true}, {"num", 0}, {"type", ""}};
    EXPECT_EQ(defaults().objectForKey("appraise"), appraised);

    // The 9 makes a rewrite visible. An application already marked keeps its record as it is,
    // while the store page opens and the ping goes out again.
    defaults().setObject(kit::Value{{"appraised", true}, {"num", 9}}, "appraise");
    tapRow(SettingViewController::kScoreRow);
    EXPECT_EQ(defaults().objectForKey("appraise"), (kit::Value{{"appraised", true}, {"num", 9}}));
    EXPECT_EQ(kit::Application::shared().openedURLs(), (std::vector<std::string>{kStore, kStore}));
    EXPECT_EQ(pings(), (std::vector<std::string>{"configscore.gif", "configscore.gif"}));
}

TEST_F(SettingViewControllerTest, FeedbackAndAboutOpenInsideANavigationControllerOnBothSystems) {
    struct Case {
        std::string version;
        int row;
        const char* ping;
        bool feedback;
    };
    const Case cases[] = {{"6.0", SettingViewController::kFeedbackRow, "configfeedback.gif", true},
                          {"7.0", SettingViewController::kFeedbackRow, "configfeedback.gif", true},
                          {"6.0", SettingViewController::kAboutRow, "configabout.gif", false},
                          {"7.0", SettingViewController::kAboutRow, "configabout.gif", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + " " + c.ping);
        setSystemVersion(c.version);
        storeBinding(3600, false);  // a binding without its name: every appearance asks for it
        root.reset();
        open();
        tapRow(c.row);
        settle();
        // Counted while the other screen covers the settings, so the check at the end sees only
        // what closing that screen causes.
        const std::size_t asked = nickRequests().size();
        EXPECT_EQ(pings().back(), c.ping);
        auto presented =
            std::dynamic_pointer_cast<kit::NavigationController>(navigation->presentedViewController());
        ASSERT_TRUE(presented);
        // Version 6.0 has to go through the older modal call and 7.0 must not; the resulting
        // navigation controller is otherwise checked alike.
        EXPECT_EQ(presented->presentedByModalCall(), c.version == "6.0");
        EXPECT_TRUE(presented->isNavigationBarHidden());
        auto top = presented->topViewController();
        EXPECT_EQ(bool(std::dynamic_pointer_cast<FeedbackViewController>(top)), c.feedback);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<AboutUsViewController>(top)), !c.feedback);

        // Closing it shows the settings again, which look at the binding anew.
        auto client = screen->sinaweibo();
        auto bar = c.feedback
                       ? std::dynamic_pointer_cast<FeedbackViewController>(top)->feedbackNVC()->backbtn()
                       : std::dynamic_pointer_cast<AboutUsViewController>(top)->settingviewNVC()->backbtn();
        ASSERT_TRUE(finger.tap(*bar));
        settle();
        EXPECT_FALSE(navigation->presentedViewController());
        EXPECT_TRUE(isPresented(navigation));
        EXPECT_NE(screen->sinaweibo(), client);
        // Coming back asks once, unlike the first appearance of a new screen, which asks twice.
        EXPECT_EQ(nickRequests().size(), asked + 1);
    }
}

}  // namespace
}  // namespace talvex::test
