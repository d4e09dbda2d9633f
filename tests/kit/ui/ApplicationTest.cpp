/*
 * Drives the shared application object through opening addresses, launching, moving between
 * foreground and background, push messages and status bar changes. A delegate turns each callback
 * into a line of text that includes the application's state at that moment, so comparing the lists
 * checks both the order of callbacks and whether the state changes before or after each one. The
 * fixture puts the current settings back afterwards, because a test may replace them. Tests of
 * later states launch first and then clear the recorded events.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/base/Settings.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kit {
namespace {

// Writes each callback with the state the application was in.
class RecordingDelegate : public ApplicationDelegate {
  public:
    bool didFinishLaunchingWithOptions(Application& app, const Value& options) override {
        note("launch", app);
        launchOptions = options;
        return true;
    }
    void applicationWillResignActive(Application& app) override { note("willResignActive", app); }
    void applicationDidEnterBackground(Application& app) override { note("didEnterBackground", app); }
    void applicationWillEnterForeground(Application& app) override { note("willEnterForeground", app); }
    void applicationDidBecomeActive(Application& app) override { note("didBecomeActive", app); }
    void applicationWillTerminate(Application& app) override { note("willTerminate", app); }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application& app,
                                                          const std::string& token) override {
        note("token " + token, app);
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application& app, const std::string&) override {
        note("registrationFailed", app);
    }
    void didReceiveRemoteNotification(Application& app, const Value& payload) override {
        note("push " + stringValue(get(payload, "acForza0")), app);
    }

    std::vector<std::string> events;
    Value launchOptions;

  private:
    // Reads the state during the callback, which pins down the order inside a transition. For
    // example, willResignActive sees "inactive" because the state has already changed, while
    // willEnterForeground still sees "background".
    void note(const std::string& what, Application& app) {
        const char* state = app.applicationState() == ApplicationState::Active     ? "active"
                            : app.applicationState() == ApplicationState::Inactive ? "inactive"
                                                                                   : "background";
        events.push_back(what + " (" + state + ")");
    }
};

class ApplicationTest : public testing::ScreenEnvironment {
  protected:
    ApplicationTest() : settings_(Settings::current()) {}
    // The settings are shared through Settings::current(), so the copy taken in the constructor
    // goes back here, or a changed scheme list would reach later tests.
    ~ApplicationTest() override { Settings::setCurrent(settings_); }

    Application& app = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  private:
    Settings settings_;
};

TEST_F(ApplicationTest, OnlyCheckedWebAddressesAndInstalledApplicationsOpen) {
    Settings settings = Settings::current();
    // With this one scheme installed, the weixin address opens and the sinaweibo address, equally
    // well formed, does not.
    settings.setInstalledSchemes({"weixin"});
    Settings::setCurrent(settings);
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8765/proxy/proxy.php?f=deal&t=ios", true},
        {"https://example.com/app/id123", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"weixin://app/wx123/", true},
        {"sinaweibo://login", false},
        {"itms-apps://itunes.apple.com/app/id1", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://exa mple.com/", false},
        {"http://example.com/\n--help", false},
        {"http://example.com/壁纸", false},
        {"-http://example.com/", false},
        {"http:", false},
        {"", false},
    };
    // Both calls must give the same answer for each address. Refused addresses are recorded too,
    // but asking canOpenURL leaves no record: 14 cases go through both calls and 14 entries are
    // expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(app.canOpenURL(c.url), c.opens);
        EXPECT_EQ(app.openURL(c.url), c.opens);
    }
    // Every request is recorded; under test nothing is handed to the desktop.
    ASSERT_EQ(app.openedURLs().size(), std::size(cases));
    EXPECT_EQ(app.openedURLs().front(), cases[0].url);
}

TEST_F(ApplicationTest, AWebAddressReachesTheDesktopOpenerAsOneArgumentWithoutAShell) {
    // A stand-in opener on PATH that writes each argument it gets on a line of its own.
    auto bin = home() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        // The arguments go to a temporary file that is then renamed, so the awaited file appears
        // with its full content and the test cannot read it half written.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" "
                  "\"$0.args\"\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    app.setPerformsURLOpening(true);
    // The semicolon, dollar sign, parentheses, ampersand and quotes all mean something to a shell,
    // so the text arrives unchanged only if no shell reads it.
    const std::string url = "http://127.0.0.1:8765/a;b?q=$(touch%20x)&r='1'";
    // An address with a space is refused even while real opening is switched on.
    EXPECT_FALSE(app.openURL("http://127.0.0.1/a b;touch x"));
    EXPECT_TRUE(app.openURL(url));
    auto args = bin / "xdg-open.args";
    // The opener runs as a process of its own, so its result has to be waited for.
    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(args); }, 10));
    setenv("PATH", oldPath.c_str(), 1);

    std::ifstream in(args);
    std::stringstream got;
    got << in.rdbuf();
    // One line means one argument. Had the address been split, each piece would stand on its own
    // line.
    EXPECT_EQ(got.str(), url + "\n");
}

TEST_F(ApplicationTest, TheLifeCycleMovesThroughItsStates) {
    Value options = {{Application::LaunchOptionsRemoteNotificationKey, {{"acForza0", "cate"}}}};
    EXPECT_TRUE(app.launch(delegate, options));
    EXPECT_EQ(stringValue(get(get(delegate->launchOptions, Application::LaunchOptionsRemoteNotificationKey),
                              "acForza0")),
              "cate");
    app.receiveRemoteNotification({{"acForza0", "while active"}});
    app.enterBackground();
    // A repeated move to the background does nothing, so the list holds a single resign and enter
    // pair for these two calls.
    app.enterBackground();
    // A message received in the background brings the application forward. The delegate gets it
    // between willEnterForeground and didBecomeActive, and the application ends up active, so the
    // next enterBackground has a full transition to make.
    app.receiveRemoteNotification({{"acForza0", "opened"}});
    app.enterBackground();
    app.enterForeground();
    // Terminating from the active state does not resign first: willTerminate is the one callback
    // it adds.
    app.terminate();
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{
                  "launch (inactive)",
                  "didBecomeActive (active)",
                  "push while active (active)",
                  "willResignActive (inactive)",
                  "didEnterBackground (background)",
                  // A push opened from the background arrives while the application is inactive.
                  "willEnterForeground (background)",
                  "push opened (inactive)",
                  "didBecomeActive (active)",
                  "willResignActive (inactive)",
                  "didEnterBackground (background)",
                  "willEnterForeground (background)",
                  "didBecomeActive (active)",
                  "willTerminate (active)",
              }));
}

TEST_F(ApplicationTest, InactiveInTheForegroundWithoutGoingToTheBackground) {
    app.launch(delegate);
    // Launching has already made the application active, so the becomeActive that follows changes
    // nothing and must add no event.
    delegate->events.clear();
    app.becomeActive();
    app.resignActive();
    app.resignActive();
    app.becomeActive();
    app.resignActive();
    // Opened from the panel that made the application inactive: received while inactive, then active.
    app.receiveRemoteNotification({{"acForza0", "opened"}});
    app.resignActive();
    app.enterBackground();
    // Neither this call nor the next acts in the background. If becomeActive did, didBecomeActive
    // would be listed before willEnterForeground.
    app.resignActive();
    app.becomeActive();
    app.enterForeground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                    "willResignActive (inactive)",
                                    "didBecomeActive (active)",
                                    "willResignActive (inactive)",
                                    "push opened (inactive)",
                                    "didBecomeActive (active)",
                                    "willResignActive (inactive)",
                                    // Already inactive: only the move to the background is told.
                                    "didEnterBackground (background)",
                                    "willEnterForeground (background)",
                                    "didBecomeActive (active)",
                                }));
}

TEST_F(ApplicationTest, RegistrationAnswersOnTheNextTurn) {
    app.launch(delegate);
    delegate->events.clear();
    app.registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                           RemoteNotificationTypeAlert);
    // The answer must not come from inside the registering call, so the list stays empty until the
    // loop has run.
    EXPECT_TRUE(delegate->events.empty());
    drain();
    // No token source has been set yet, so the registration fails.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"registrationFailed (active)"}));

    // The token is raw bytes rather than text, and the delegate must receive both bytes unchanged.
    // The explicit length sets the string's size without looking for a terminator.
    app.setRemoteNotificationDeviceTokenSource([] { return std::string("\x01\xab", 2); });
    app.registerForRemoteNotificationTypes(RemoteNotificationTypeAlert);
    drain();
    // The space after \xab ends the hex escape. A hex digit there would be read as part of it.
    EXPECT_EQ(delegate->events.back(), std::string("token \x01\xab (active)"));
}

TEST_F(ApplicationTest, IncomingAddressesGoToTheFirstCallbackThatAnswers) {
    struct Handles : ApplicationDelegate {
        std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
            return url.rfind("wx", 0) == 0;
        }
    };
    // The test keeps no pointer to this delegate, so the answers below depend on the application
    // holding it.
    app.launch(std::make_shared<Handles>());
    EXPECT_TRUE(app.handleIncomingURL("wx123://pay", "com.tencent.xin"));
    EXPECT_FALSE(app.handleIncomingURL("other://x"));
    // After the reset the launched delegate is no longer asked, so an address accepted a moment
    // ago is refused.
    Application::reset();
    EXPECT_FALSE(app.handleIncomingURL("wx123://pay"));
}

TEST_F(ApplicationTest, TheStatusBarIsTwentyPointsHighWhileItShows) {
    EXPECT_EQ(app.statusBarFrame(), (Rect{0, 0, 320, 20}));
    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    // A hidden bar has an empty frame, not a 20-point frame that merely is not drawn, so layouts
    // built on it gain the space.
    EXPECT_EQ(app.statusBarFrame(), Rect{});
    EXPECT_EQ(app.statusBarAnimation(), StatusBarAnimation::Fade);
    app.setStatusBarHidden(false, StatusBarAnimation::Slide);
    EXPECT_FALSE(app.isStatusBarHidden());

    struct Fullscreen : ViewController {
        bool prefersStatusBarHidden() const override { return true; }
    };
    auto root = make<ViewController>();
    window->setRootViewController(root);
    // The presented screen decides instead of the root below it, and dismissing it hands the
    // decision back. Both go without animation, so the result can be read immediately.
    root->presentViewController(make<Fullscreen>(), false);
    EXPECT_TRUE(app.isStatusBarHidden());
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(app.isStatusBarHidden());

    app.setApplicationIconBadgeNumber(9);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 9);
    EXPECT_EQ(app.keyWindow(), window);
}

TEST_F(ApplicationTest, TheScreenThatShowsDecidesAboutTheStatusBarWhateverWindowIsKey) {
    // The browser prefers no status bar; it is presented as the root of a navigation controller.
    struct Browser : ViewController {
        bool prefersStatusBarHidden() const override { return true; }
    };
    auto root = make<ViewController>();
    window->setRootViewController(root);
    // The browser is wrapped, so the navigation controller has to pass on the preference of the
    // screen it contains.
    root->presentViewController(make<NavigationController>(make<Browser>()), false);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarFrame().height(), 0);

    // A HUD in its own window above takes the key but shows no screen.
    auto hud = make<Window>();
    hud->setWindowLevel(Window::LevelStatusBar);
    // This window becomes key without a root view controller. If the key window alone decided, the
    // bar would come back here.
    hud->makeKeyAndVisible();
    EXPECT_TRUE(app.isStatusBarHidden());

    // The HUD is still up, so this shows that the main window's screens go on deciding in both
    // directions.
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarFrame().height(), 20);
}

}  // namespace
}  // namespace kit
