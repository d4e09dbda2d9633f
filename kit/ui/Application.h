#pragma once

#include "kit/base/Geometry.h"
#include "kit/base/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class ApplicationDelegate;
class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarAnimation { None, Fade, Slide };
enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque, LightContent };

enum RemoteNotificationType : unsigned {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1u << 0,
    RemoteNotificationTypeSound = 1u << 1,
    RemoteNotificationTypeAlert = 1u << 2,
};

constexpr RemoteNotificationType operator|(RemoteNotificationType a, RemoteNotificationType b) {
    return RemoteNotificationType(unsigned(a) | unsigned(b));
}

// The one application object: its delegate, its state, the icon badge, the status bar, remote
// notifications and opening addresses. The host (the program's window, the automation driver) and
// tests drive its life with launch, enterBackground, enterForeground, terminate and the arrivals.
// Main thread only.
class Application {
  public:
    // The launch options' key of the push payload a launch came from.
    static constexpr const char* LaunchOptionsRemoteNotificationKey =
        "UIApplicationLaunchOptionsRemoteNotificationKey";
    // Posted (no object) after the delegate has heard of entering the background, and of the end.
    static constexpr const char* DidEnterBackgroundNotification =
        "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillTerminateNotification = "UIApplicationWillTerminateNotification";

    static Application& shared();
    // Puts every process-wide object back as the program found it (ProcessState::reset), this one
    // with them; the test environment does it between tests.
    static void reset();

    // The delegate, kept for the life of the process from the launch on.
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Life cycle. launch hands the delegate the launch (the application is inactive meanwhile) and
    // then makes it active. resignActive and becomeActive move between active and inactive while in the
    // foreground (a call or a system panel over the application); each does nothing from any other
    // state. Going to the background from inactive resigns nothing again.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const Value& launchOptions = Value::object());
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // A remote notification arrives. While active the application receives it as it is. Otherwise the
    // user opened it (from the background, or from the system panel that made the application inactive):
    // the application comes to the foreground if needed, receives it while inactive, then becomes active.
    void receiveRemoteNotification(const Value& payload);
    // An address handed to the application from another one (a chat application returning).
    bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = {});
    ApplicationState applicationState() const { return state_; }

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }

    // The status bar counts as hidden when it was hidden here or when the topmost screen prefers it
    // hidden. Its frame is 20 points high across the screen while it shows, empty while hidden.
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarAnimation statusBarAnimation() const { return statusBarAnimation_; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    Rect statusBarFrame() const;

    // Registration for remote notifications answers on the next turn: with the device token from the
    // source the host set (asked at each registration), or with a failure when there is none (a desktop
    // has no push service of its own).
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return remoteTypes_; }
    void setRemoteNotificationDeviceTokenSource(std::function<std::string()> source) {
        deviceTokenSource_ = std::move(source);
    }

    // Opening addresses. http and https addresses (checked: no spaces, controls or non-ASCII) go to the
    // desktop's browser through xdg-open, started directly without a shell. Other schemes name another
    // application: they count as installed only when the settings' "installedSchemes" name them, and
    // opening one only records it. Unless the host asked for real opening, every opening is recorded
    // and not performed (headless runs, tests).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setPerformsURLOpening(bool performs) { performsURLOpening_ = performs; }
    // Every address openURL was asked to open, in order.
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    std::shared_ptr<Window> keyWindow() const;
    std::vector<std::shared_ptr<Window>> windows() const;

    // What the first frame waits for (a picture of the first screen decoding off the main thread), by
    // a name a person understands: the host shows its first frame once no hold is left, or after a
    // bound, saying what it waited for. The hold ends when the returned token goes, on any thread.
    std::shared_ptr<void> holdFirstFrame(std::string what);
    // What is still held, in the order asked.
    std::vector<std::string> firstFrameHolds() const;

  private:
    struct Holds;
    Application();

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    StatusBarAnimation statusBarAnimation_ = StatusBarAnimation::None;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    unsigned remoteTypes_ = RemoteNotificationTypeNone;
    std::function<std::string()> deviceTokenSource_;
    bool performsURLOpening_ = false;
    std::vector<std::string> openedURLs_;
    std::shared_ptr<Holds> holds_;
};

}  // namespace kit
