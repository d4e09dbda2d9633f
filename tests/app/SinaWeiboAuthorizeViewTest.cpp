/*
 * Tests the microblog sign-in page as a view that slides over the window, from its start by the
 * client to its end by back button, push notification or redirect. The fixture puts a recording
 * screen beneath the page and gives the client a recording delegate, so a test sees both what the
 * client reports and whether the screen below is disturbed. Page loads go through the fake
 * transport, where a test fails or answers the newest request. Slides move only as the clock is
 * advanced, which lets half-way positions be checked.
 */
#include "ShareViews/SinaWeiboAuthorizeView.h"

#include "SearchView/SearchDataErrorViewController.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "SinaWeiboFixture.h"
#include "kit/base/Error.h"
#include "kit/components/WebView.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace talvex::test {
namespace {

// The screen under the page: it records what it is told of appearing.
class ScreenBeneath : public kit::ViewController {
  public:
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewDidAppear(bool) override { events.push_back("didAppear"); }
    void viewWillDisappear(bool) override { events.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
    std::vector<std::string> events;
};

// Turns each outcome of a sign-in into one word, so a single comparison shows which came, how
// often and in what order. A failure also carries its code: code 5 is recorded as "fail 5".
class ClientRecorder : public kit::SinaWeiboDelegate {
  public:
    void sinaweiboDidLogIn(kit::SinaWeibo&) override { events.push_back("login"); }
    void sinaweiboLogInDidCancel(kit::SinaWeibo&) override { events.push_back("cancel"); }
    void logInDidFailWithError(kit::SinaWeibo&, const kit::Error& error) override {
        events.push_back("fail " + std::to_string(error.code));
    }
    std::vector<std::string> events;
};

class SinaWeiboAuthorizeViewTest : public SinaWeiboFixture {
  protected:
    // The members below are initialised before this body runs, so `beneath` already exists. Its
    // events from being shown are cleared; whatever is recorded later was caused by the page.
    SinaWeiboAuthorizeViewTest() {
        show(beneath);
        beneath->events.clear();
    }

    // Starts a sign-in and lets its page slide in.
    std::shared_ptr<SinaWeiboAuthorizeView> openPage() {
        weibo->logIn();
        drain();
        // A starting page is the last subview of the window. It is fetched before the slide is
        // played, and the caller gets null if something else is on top.
        auto page = std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(window->subviews().back());
        advance(SinaWeiboAuthorizeView::kSlideDuration);
        return page;
    }

    // Counts how often the panel's view hangs in the page: 0 when there is no panel or it has been
    // taken off, and more than 1 if it were added again on a later error.
    std::size_t panelsShown(const SinaWeiboAuthorizeView& page) const {
        return std::ranges::count_if(page.subviews(), [&](const auto& view) {
            return page.errorView() && view == page.errorView()->view();
        });
    }

    void failLoad(int code) {
        // Fails the newest request in the log, so the page's load must be the last thing sent
        // before this is called.
        transport->fail(transport->count() - 1, kit::Error{code, "failed"});
        drain();
    }

    std::shared_ptr<ScreenBeneath> beneath = kit::make<ScreenBeneath>();
    // Has to stay above `weibo`, whose initialiser uses it: members are initialised in the order
    // of their declaration.
    std::shared_ptr<ClientRecorder> recorder = std::make_shared<ClientRecorder>();
    std::shared_ptr<kit::SinaWeibo> weibo = SinaWeiboBinding::makeClient(recorder);
};

TEST_F(SinaWeiboAuthorizeViewTest, ThePageSlidesInOverTheWindowInTheProgramsLook) {
    struct Case {
        const char* version;
        float barHeight, backY, titleY;
        const char* barPicture;  // none: plain white
    };
    // From 6.1 to 7.0 the bar grows by 28.5 points, and the button and title move down by the same
    // amount: 43.5 to 72, -1.5 to 27 and 10 to 38.5. The web view takes what is left of 568, that
    // is 524.5 or 496.
    const Case cases[] = {{"6.1", 43.5f, -1.5f, 10, "topbg-big"}, {"7.0", 72, 27, 38.5f, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        useDevice(c.version);
        weibo->logIn();
        drain();
        auto page = std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(window->subviews().back());
        ASSERT_TRUE(page);
        // The slide starts with the page just below the 568-point window. At half time it is at
        // 284, half the way, so the movement is even at that point.
        EXPECT_EQ(page->presentationFrame().y(), 568);
        advance(SinaWeiboAuthorizeView::kSlideDuration / 2);
        EXPECT_EQ(page->presentationFrame().y(), 284);
        advance(SinaWeiboAuthorizeView::kSlideDuration / 2);
        EXPECT_EQ(page->presentationFrame(), (kit::Rect{0, 0, 320, 568}));

        EXPECT_EQ(page->titleLabel()->text(), "新浪微博授权");
        EXPECT_EQ(page->titleLabel()->frame(), (kit::Rect{0, c.titleY, 320, 25}));
        EXPECT_EQ(page->backBtn()->frame(), (kit::Rect{0.5f, c.backY, 47.5f, 47.5f}));
        EXPECT_EQ(page->backBtn()->imageForState(kit::ControlStateNormal)->origin(), "shareBackBtn");
        EXPECT_EQ(page->backBtn()->imageForState(kit::ControlStateHighlighted)->origin(), "shareBackBtn_h");
        auto bar = page->subviews().front();
        EXPECT_EQ(bar->frame(), (kit::Rect{0, 0, 320, c.barHeight}));
        auto picture = std::dynamic_pointer_cast<kit::ImageView>(bar);
        if (c.barPicture) {
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->image()->origin(), c.barPicture);
        } else {
            EXPECT_FALSE(picture);
            EXPECT_EQ(bar->backgroundColor(), kit::Color::white());
        }
        EXPECT_EQ(page->webView()->frame(), (kit::Rect{0, c.barHeight, 320, 568 - c.barHeight}));
        EXPECT_TRUE(page->spinner()->isAnimating());
        // Forty characters end inside the name of the first parameter, so the parameter values
        // play no part in the comparison.
        EXPECT_EQ(transport->request(transport->count() - 1).url.substr(0, 40),
                  "http://api.test/2/oauth2/authorize?clien");

        // Cancelling takes the page away before the next pass, which again expects its own page to
        // be the last subview.
        finger.tap(*page->backBtn());
        advance(SinaWeiboAuthorizeView::kSlideDuration);
        EXPECT_FALSE(page->superview());
    }
    // The page lies over the window as a plain view and is not presented, so the screen beneath
    // must not be told that it disappears or appears.
    EXPECT_TRUE(beneath->events.empty());
}

TEST_F(SinaWeiboAuthorizeViewTest, TheBackButtonCancelsAndThePageSlidesOut) {
    auto page = openPage();
    ASSERT_TRUE(finger.tap(*page->backBtn()));
    // The client hears of the cancel at the tap, while the page is still in the window; only the
    // slide is left to run.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(page->superview(), window);
    advance(SinaWeiboAuthorizeView::kSlideDuration / 2);
    EXPECT_EQ(page->presentationFrame().y(), 284);
    advance(SinaWeiboAuthorizeView::kSlideDuration / 2);
    EXPECT_FALSE(page->superview());
    EXPECT_FALSE(page->spinner()->isAnimating());
    EXPECT_TRUE(beneath->events.empty());
}

TEST_F(SinaWeiboAuthorizeViewTest, OpeningAPushNotificationCancelsTheSignInOnce) {
    auto page = openPage();
    kit::NotificationCenter::defaultCenter().post("applicationDidBecomeActiveWithRmoteNotification");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    // Posted again while the page is still sliding out, when a second cancel could slip through.
    kit::NotificationCenter::defaultCenter().post("applicationDidBecomeActiveWithRmoteNotification");
    advance(SinaWeiboAuthorizeView::kSlideDuration);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(page->superview());
}

TEST_F(SinaWeiboAuthorizeViewTest, ALoadErrorShowsOneErrorPanelWhoseRefreshLoadsTheSignInAgain) {
    auto page = openPage();
    const std::string signIn = transport->request(transport->count() - 1).url;

    // An interrupted load is no error for the user: no panel appears and the client is told
    // nothing.
    failLoad(kit::WebView::FrameLoadInterrupted);
    EXPECT_FALSE(page->errorView());
    EXPECT_TRUE(recorder->events.empty());

    // Reloading sends a fresh request, which the next failLoad call needs as its target.
    page->webView()->reload();
    drain();
    failLoad(kit::ErrorCode::kCannotConnectToHost);
    ASSERT_TRUE(page->errorView());
    EXPECT_EQ(panelsShown(*page), 1u);
    EXPECT_FALSE(page->spinner()->isAnimating());
    auto panel = page->errorView();
    EXPECT_EQ(panel->view()->frame(), (kit::Rect{0, 50, 320, 568}));
    EXPECT_EQ(panel->tempImageView()->frame().x(), 60);  // centred: (320 - 200) / 2

    page->webView()->reload();
    drain();
    failLoad(kit::ErrorCode::kTimedOut);
    // A second error must reuse the same panel object and leave its view in the page just once.
    EXPECT_EQ(page->errorView(), panel);
    EXPECT_EQ(panelsShown(*page), 1u);

    // Log indexes start at 0, so the count before the tap is also the index of the request the
    // refresh will send.
    const std::size_t before = transport->count();
    ASSERT_TRUE(finger.tap(*panel->tempBtn()));
    EXPECT_EQ(panelsShown(*page), 0u);
    EXPECT_TRUE(page->spinner()->isAnimating());
    ASSERT_EQ(transport->count(), before + 1);
    EXPECT_EQ(transport->request(before).url, signIn);
    // Neither the errors nor the refresh end the sign-in; the client is still waiting for its
    // outcome.
    EXPECT_TRUE(recorder->events.empty());
}

// From iOS 7 the panel's top (50) lies inside the 72-point bar, across the back button's middle.
TEST_F(SinaWeiboAuthorizeViewTest, WhileTheErrorPanelShowsTheBackButtonStillCancels) {
    auto page = openPage();
    failLoad(kit::ErrorCode::kCannotConnectToHost);
    ASSERT_EQ(panelsShown(*page), 1u);
    // The button reaches from 27 to 74.5, so its middle, 50.75, falls just within the panel that
    // starts at 50. The panel must not take the tap away from it.
    ASSERT_TRUE(finger.tap(*page->backBtn()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    advance(SinaWeiboAuthorizeView::kSlideDuration);
    EXPECT_FALSE(page->superview());
}

TEST_F(SinaWeiboAuthorizeViewTest, TheAnswerAtTheRedirectAddressEndsThePageWithoutAnErrorPanel) {
    auto page = openPage();
    const std::string signIn = transport->request(transport->count() - 1).url;
    const std::string state = signIn.substr(signIn.find("state=") + 6);
    transport->respond(transport->count() - 1, 302,
                       {{"Location", std::string(kRedirect) + "?code=abc&state=" + state}}, "");
    drain();
    // The page stops at the redirect instead of loading it, and that broken-off load must not be
    // shown as an error.
    EXPECT_FALSE(page->errorView());
    advance(SinaWeiboAuthorizeView::kSlideDuration);
    EXPECT_FALSE(page->superview());
    // Asserted first because the next line dereferences the result, which is empty if no token
    // request was sent.
    ASSERT_TRUE(lastTo("oauth2/access_token"));
    answer(*lastTo("oauth2/access_token"), 200, R"({"access_token":"2.00x","uid":"7","expires_in":0})");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"login"}));
    EXPECT_TRUE(sentTo(kRedirect).empty());  // the code never went to the redirect address itself
}

}  // namespace
}  // namespace talvex::test
