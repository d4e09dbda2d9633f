/*
 * Follows one account through the share sheet: a first sign-in, a publish with its follow, then a
 * token the server no longer accepts. The fixture starts the server and points the settings at it;
 * the test presses what a user would and waits for the outcome. Results are checked from two
 * sides, the views and stored login here and the server's access log there. The stages share one
 * composer and one stored login, so their order matters.
 */
#include "DemoServerInHome.h"
#include "ShareViews/SinaWeiboAuthorizeView.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "ShareViews/SinaWeiboShareViewController.h"

#include "kit/base/Make.h"
#include "kit/components/ProgressHUD.h"
#include "kit/net/CookieStore.h"
#include "kit/net/Transport.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <sstream>

namespace talvex::test {
namespace {

constexpr double kWait = 15;

// Counts the closes the composer reports, so the test can tell exactly one from none or several.
class Browser : public kit::ViewController, public SinaWeiboShareViewControllerDelegate {
  public:
    void SinaWeiboShareViewControllerCloseBtnClicked() override { ++closes; }
    int closes = 0;
};

// The composer over a browser in a window, on the real network against the demo server.
class ShareToWeiboAgainstDemoServerTest : public kit::testing::Environment {
  protected:
    ShareToWeiboAgainstDemoServerTest() {
        useRealTime();
        kit::Application::reset();
        server = std::make_unique<demo::DemoServer>(demoServerOptions(home()));
        std::string error;
        // Port 0 leaves the choice of a free port to the system, so the settings below can only be
        // built after the start.
        started = server->start(0, &error);
        EXPECT_TRUE(started) << error;
        kit::Settings::setCurrent(demo::demoSettings(server->port()));
        kit::Bundle::setResourceRoot(std::filesystem::path(TALVEX_BINARY_DIR) / "resources");
        kit::Transport::setShared(nullptr);  // the real network
        kit::CookieStore::shared().removeAll();

        window = kit::make<kit::Window>();
        window->addSubview(browser->view());
        window->makeKeyAndVisible();
        composer = kit::make<SinaWeiboShareViewController>();
    }
    // The composer goes before the server it talks to. The calls after that put back process-wide
    // state, which would otherwise carry over into the next test of the same run.
    ~ShareToWeiboAgainstDemoServerTest() override {
        composer.reset();
        server->stop();
        kit::Application::reset();
        kit::SinaWeibo::setAuthorizePageFactory(nullptr);
        kit::Settings::setCurrent(kit::Settings());
    }

    void share(const std::string& url) {
        composer->setDelegate(browser);
        // A sheet still in place is reused; one without a superview is added again at the
        // browser's current size.
        if (!composer->view()->superview()) {
            composer->view()->setFrame(browser->view()->bounds());
            browser->view()->addSubview(composer->view());
        }
        composer->setShareImageUrl(url);
        composer->setPicid("7");
        composer->setShareImage(kit::Image::fromPixels(8, 8, kit::Pixels(64, 0xff3366ccu)));
        composer->setPicinfo("蓝天白云");
        // Comes last, so that whatever it brings up finds the picture and its details already set.
        composer->checkLoginStatus();
    }

    bool signInPageShows() const {
        // Looks at the window's direct subviews only; a page nested deeper would not be found.
        for (const auto& view : window->subviews())
            if (std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(view)) return true;
        return false;
    }
    // The superview alone proves little, as share() adds the view before the login is checked; the
    // text field must exist too.
    bool sheetShows() const { return composer->view()->superview() && composer->weibotTextfield(); }

    static std::string hudText() {
        return kit::ProgressHUD::isVisible() ? kit::ProgressHUD::sharedView()->statusLabel()->text() : "";
    }

    // The access log's entries for a path below the API.
    std::vector<kit::Value> accessed(const std::string& apiPath) const {
        std::vector<kit::Value> entries;
        std::istringstream lines(kit::AppHome::readFile(home() / "access.log").value_or(""));
        for (std::string line; std::getline(lines, line);) {
            // A line that doesn't parse is skipped, so polling while the log is being written does
            // no harm: the next call reads the whole file again.
            auto entry = kit::parseJson(line);
            if (entry && kit::stringValue(kit::get(*entry, "path")) == "/weibo/" + apiPath)
                entries.push_back(*entry);
        }
        return entries;
    }

    std::unique_ptr<demo::DemoServer> server;
    bool started = false;
    std::shared_ptr<kit::Window> window;
    // Made before the constructor's body runs, which puts its view into the window.
    std::shared_ptr<Browser> browser = kit::make<Browser>();
    std::shared_ptr<SinaWeiboShareViewController> composer;
};

TEST_F(ShareToWeiboAgainstDemoServerTest, BindsPublishesFollowsAndSignsInAgainOnceTheTokenHasExpired) {
    ASSERT_TRUE(started);

    // Bind through the sign-in page.
    share("http://127.0.0.1/download.php?id=7");
    EXPECT_TRUE(signInPageShows());
    ASSERT_TRUE(runUntil([&] { return sheetShows(); }, kWait))
        << kit::AppHome::readFile(home() / "access.log").value_or("");
    EXPECT_TRUE(runUntil([&] { return !signInPageShows(); }, kWait));
    EXPECT_TRUE(runUntil([] { return SinaWeiboBinding::nick() == "壁纸控小薇"; }, kWait));
    auto stored = SinaWeiboBinding::makeClient({});
    EXPECT_TRUE(stored->isLoggedIn());
    EXPECT_EQ(stored->userID(), "2873619405");

    // Publish the picture and follow.
    const std::string status = composer->weibotTextfield()->text();
    composer->postImageStatusButtonPressed();
    // Checked without a wait: the close is reported during the press, not once the upload is
    // answered.
    EXPECT_EQ(browser->closes, 1);
    ASSERT_TRUE(runUntil([] { return hudText() == "分享成功"; }, kWait)) << hudText();
    ASSERT_TRUE(runUntil([&] { return !accessed("friendships/create.json").empty(); }, kWait));
    auto upload = accessed("statuses/upload.json");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(kit::intValue(kit::get(upload[0], "status")), 200);
    const kit::Value& form = kit::get(upload[0], "form");
    EXPECT_EQ(kit::stringValue(kit::get(form, "status")), status);
    EXPECT_EQ(kit::stringValue(kit::get(kit::get(form, "pic"), "content_type")), "image/jpeg");
    EXPECT_GT(kit::intValue(kit::get(kit::get(form, "pic"), "size")), 0);
    // Index 0 exists because the wait above ended on a non-empty list.
    EXPECT_EQ(kit::intValue(kit::get(accessed("friendships/create.json")[0], "status")), 200);

    // The token expires on the server: the next publish fails and the share after it signs in again.
    server->expireWeiboTokens();
    share("http://127.0.0.1/download.php?id=8");
    // No wait here either: the token expired on the server alone, so the stored login still opens
    // the sheet.
    ASSERT_TRUE(sheetShows());
    composer->postImageStatusButtonPressed();
    ASSERT_TRUE(runUntil([] { return hudText() == "分享失败，请重试"; }, kWait)) << hudText();
    // The failed publish has dropped the stored login, which is why the next share asks for
    // sign-in.
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());

    share("http://127.0.0.1/download.php?id=8");
    EXPECT_TRUE(signInPageShows());
    // Fails only if the sheet is up while the publishing text is still visible.
    EXPECT_FALSE(sheetShows() && kit::ProgressHUD::isVisible() && hudText() == "分享中...");
}

}  // namespace
}  // namespace talvex::test
