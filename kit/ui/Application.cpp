/*
 * Keeps the application's state machine and turns each life-cycle event into delegate calls in a
 * fixed order, with notifications posted after the delegate has heard. The single object is made
 * on first use and overwritten in place on a process reset, so references to it stay valid. Status
 * bar answers combine its own flag with the screen found on top of the windows. Outgoing addresses
 * are recorded, checked by scheme, and web ones may go to a desktop opener in a separate process.
 * First-frame holds sit in a block of their own behind a mutex, because their tokens may be
 * dropped on another thread.
 */
#include "kit/ui/Application.h"

#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/base/Url.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

namespace kit {
namespace {

// The scheme of an address, lower-cased; none when the address does not start with one.
std::optional<std::string> schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return std::nullopt;
        scheme += char(std::tolower(c));
    }
    return scheme;
}

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Expects scheme already lower-cased, as schemeOf returns it; only the names from the settings are
// lower-cased here.
bool isInstalledScheme(const std::string& scheme) {
    const Settings settings = Settings::current();
    for (const auto& installed : settings.installedSchemes())
        if (asciiLowercase(installed) == scheme) return true;
    return false;
}

// The path of an executable found on PATH; empty when there is none.
std::string findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry conventionally means the working directory; skipping it keeps a
        // program lying there from being picked up.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Hands a checked web address to the desktop's opener, started directly (no shell reads the address)
// in a grandchild process so that nothing is left to reap.
bool openOnDesktop(const std::string& url) {
    std::string opener = findExecutable("xdg-open");
    if (opener.empty()) return false;
    // Everything the children use is made before forking: after fork only async-signal-safe calls.
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    // The child only forks again and exits, so the wait below is short however long the opener
    // runs. The orphaned grandchild is reaped by the system, not by this process.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(argv[0], argv);
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, which must not run or be flushed a second time.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True means that the second fork worked. Whether the opener then started or showed the
    // address is not known here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The screen on top: the last one presented over the root of the frontmost window that has one (the
// HUD's and the alerts' windows hold no screens), and inside a navigation controller its top screen.
std::shared_ptr<ViewController> topmostController() {
    auto windows = Window::windows();
    std::shared_ptr<ViewController> controller;
    for (auto it = windows.rbegin(); it != windows.rend() && !controller; ++it)
        controller = (*it)->rootViewController();
    while (controller) {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(controller);
        // A presented screen covers the whole navigation stack, so it is followed before the
        // stack's top screen. The loop goes on from whichever it finds, until a screen has
        // neither.
        if (auto presented = controller->presentedViewController())
            controller = presented;
        else if (navigation && navigation->topViewController())
            controller = navigation->topViewController();
        else
            break;
    }
    return controller;
}

}  // namespace

// Held through a shared_ptr: the mutex cannot be moved, yet the application object must stay
// assignable for the reset, and tokens need something to watch weakly.
struct Application::Holds {
    mutable std::mutex mutex;
    std::map<std::uint64_t, std::string> named;
    std::uint64_t next = 0;
};

Application::Application() : holds_(std::make_shared<Holds>()) {}

Application& Application::shared() {
    static Application application;
    [[maybe_unused]] static const bool forgets =
        ProcessState::registerReset([] { application = Application(); });
    return application;
}

void Application::reset() {
    ProcessState::reset();
}

// Life cycle.

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const Value& launchOptions) {
    delegate_ = std::move(delegate);
    state_ = ApplicationState::Inactive;
    bool launched = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, launchOptions) : true;
    // The application becomes active even when the delegate answered false; that answer is only
    // passed back to the caller.
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    return launched;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
}

void Application::becomeActive() {
    if (state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // From active the delegate hears first that it resigns, then that it is in the background.
    // From inactive this call does nothing.
    resignActive();
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    NotificationCenter::defaultCenter().post(DidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    // becomeActive acts only from inactive, so this step must come first. The delegate's call
    // above still sees the background state.
    state_ = ApplicationState::Inactive;
    becomeActive();
}

void Application::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    NotificationCenter::defaultCenter().post(WillTerminateNotification);
}

void Application::receiveRemoteNotification(const Value& payload) {
    if (state_ == ApplicationState::Active) {
        if (delegate_) delegate_->didReceiveRemoteNotification(*this, payload);
        return;
    }
    // enterForeground would not do here: it also activates, and the delegate must receive the
    // payload while still inactive.
    if (state_ == ApplicationState::Background && delegate_) delegate_->applicationWillEnterForeground(*this);
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, payload);
    becomeActive();
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
    if (!delegate_) return false;
    // An answer of false is still an answer: it is returned at once and handleOpenURL is not
    // asked. Only an empty optional passes the address on.
    if (auto handled = delegate_->openURL(*this, url, sourceApplication, Value())) return *handled;
    if (auto handled = delegate_->handleOpenURL(*this, url)) return *handled;
    return false;
}

// Status bar.

bool Application::isStatusBarHidden() const {
    // The flag can only add hiding: with it false, the topmost screen may still hide the bar.
    if (statusBarHidden_) return true;
    auto top = topmostController();
    return top && top->prefersStatusBarHidden();
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    statusBarHidden_ = hidden;
    statusBarAnimation_ = animation;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    statusBarStyle_ = style;
}

Rect Application::statusBarFrame() const {
    if (isStatusBarHidden()) return {};
    return {0, 0, Screen::mainScreen().bounds().width(), 20};
}

// Remote notifications.

void Application::registerForRemoteNotificationTypes(unsigned types) {
    remoteTypes_ = types;
    // Delegate and token source are looked up when the turn runs, so ones set after this call but
    // before that turn are used.
    RunLoop::main().post([] {
        Application& app = shared();
        if (!app.delegate_) return;
        if (app.deviceTokenSource_)
            app.delegate_->didRegisterForRemoteNotificationsWithDeviceToken(app, app.deviceTokenSource_());
        else
            app.delegate_->didFailToRegisterForRemoteNotificationsWithError(
                app, "remote notifications are not available on this device");
    });
}

// Addresses.

bool Application::canOpenURL(const std::string& url) const {
    auto scheme = schemeOf(url);
    if (!scheme) return false;
    if (isWebScheme(*scheme)) return Url::parse(url).has_value();
    return isInstalledScheme(*scheme);
}

bool Application::openURL(const std::string& url) {
    // Recorded before the check, so refused addresses are listed too.
    openedURLs_.push_back(url);
    if (!canOpenURL(url)) return false;
    // Another application's address is handed over only in name: nothing runs it here.
    if (!isWebScheme(*schemeOf(url)) || !performsURLOpening_) return true;
    return openOnDesktop(url);
}

std::shared_ptr<Window> Application::keyWindow() const {
    return Window::keyWindow();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    return Window::windows();
}

std::shared_ptr<void> Application::holdFirstFrame(std::string what) {
    std::uint64_t id;
    {
        std::lock_guard lock(holds_->mutex);
        // Numbered rather than keyed by name, so two holds with the same name end separately, and
        // the map's order is the order asked.
        id = holds_->next++;
        holds_->named.emplace(id, std::move(what));
    }
    // A shared_ptr runs its deleter even for a null pointer, once the last copy of the token goes.
    // The weak reference lets a token outlive a reset: the old block is gone by then and nothing
    // is erased.
    return std::shared_ptr<void>(nullptr, [weak = std::weak_ptr(holds_), id](void*) {
        if (auto holds = weak.lock()) {
            std::lock_guard lock(holds->mutex);
            holds->named.erase(id);
        }
    });
}

std::vector<std::string> Application::firstFrameHolds() const {
    std::lock_guard lock(holds_->mutex);
    std::vector<std::string> held;
    for (const auto& [id, what] : holds_->named) held.push_back(what);
    return held;
}

}  // namespace kit
