/*
 * Sets up a shown window and a scripted transport on top of the base fixture, then drives both the
 * way a user and a server would. The methods that act on the screen or answer a request finish
 * with drain, so a test can assert right after the call without stepping the loop itself. The
 * readers for requests, HUD and alert look up the current state at each call and store nothing
 * here. An index outside the recorded requests, or a missing alert or button, becomes a test
 * failure and the call returns.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/base/Make.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit::testing {

// The finger passes its time through advance, so timers and delayed calls due during a gesture run
// on the way. That needs the virtual clock: under real time advance reports a failure instead.
ScreenEnvironment::ScreenEnvironment() : finger([this](double seconds) { advance(seconds); }) {
    Bundle::setResourceRoot(TALVEX_BINARY_DIR "/resources");
    Transport::setShared(transport);
    window = make<Window>();
    window->makeKeyAndVisible();
}

ScreenEnvironment::~ScreenEnvironment() {
    // A waiting exchange holds its operation, and through it whoever asked: end them all. What a
    // failure sets going (a fallback, a restarted list) may ask again, so repeat until nothing waits.
    constexpr int kMaxRounds = 20;
    // Work already queued may still start a request; running it first lets pendingCount see that
    // request.
    drain();
    // A request with three fallbacks, each started by the failure before it, takes up to four
    // rounds. The bound ends the loop when requests start without end, which is then reported
    // below.
    for (int round = 0; round < kMaxRounds && transport->pendingCount() > 0; ++round) {
        transport->failPending(Error{ErrorCode::kCancelled, "the test ended"});
        drain();
    }
    if (transport->pendingCount() > 0) ADD_FAILURE() << "requests keep starting after the test ended";
}

void ScreenEnvironment::show(const std::shared_ptr<ViewController>& screen) {
    window->setRootViewController(screen);
    drain();
}

// Requests.

std::vector<std::string> ScreenEnvironment::requestedAddresses() const {
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < transport->count(); ++i) addresses.push_back(transport->request(i).url);
    return addresses;
}

std::string ScreenEnvironment::lastAddress() const {
    std::size_t count = transport->count();
    return count ? transport->request(count - 1).url : "<no request>";
}

void ScreenEnvironment::answer(std::size_t index, const std::string& body, int status,
                               const std::string& contentType) {
    if (index >= transport->count()) {
        ADD_FAILURE() << "no request " << index << " to answer";
        return;
    }
    transport->respond(index, status, {{"Content-Type", contentType}}, body);
    drain();
}

void ScreenEnvironment::answerLast(const std::string& body, int status, const std::string& contentType) {
    // With no request so far, 0 - 1 wraps to the largest std::size_t, which the range check in
    // answer turns into a test failure. failLast relies on fail in the same way.
    answer(transport->count() - 1, body, status, contentType);
}

void ScreenEnvironment::fail(std::size_t index, int code) {
    if (index >= transport->count()) {
        ADD_FAILURE() << "no request " << index << " to fail";
        return;
    }
    transport->fail(index, Error{code, "failed by the test"});
    drain();
}

void ScreenEnvironment::failLast(int code) {
    fail(transport->count() - 1, code);
}

// The HUD.

bool ScreenEnvironment::hudVisible() const {
    return ProgressHUD::isVisible();
}

std::string ScreenEnvironment::hudText() const {
    return ProgressHUD::sharedView()->statusLabel()->text();
}

std::string ScreenEnvironment::hudIcon() const {
    const auto& icon = ProgressHUD::sharedView()->iconView();
    return !icon->isHidden() && icon->image() ? icon->image()->origin() : std::string();
}

unsigned ScreenEnvironment::hudMask() const {
    return ProgressHUD::sharedView()->maskType();
}

// The alert.

std::shared_ptr<AlertView> ScreenEnvironment::alert() const {
    return AlertView::showingAlert();
}

std::string ScreenEnvironment::alertTitle() const {
    auto shown = alert();
    return shown ? shown->title() : std::string();
}

std::string ScreenEnvironment::alertMessage() const {
    auto shown = alert();
    return shown ? shown->message() : std::string();
}

std::vector<std::string> ScreenEnvironment::alertButtons() const {
    std::vector<std::string> titles;
    if (auto shown = alert())
        for (int i = 0; i < shown->numberOfButtons(); ++i) titles.push_back(shown->buttonTitleAtIndex(i));
    return titles;
}

void ScreenEnvironment::tapAlertButton(const std::string& title) {
    auto shown = alert();
    if (!shown) {
        ADD_FAILURE() << "no alert shows to tap \"" << title << "\" on";
        return;
    }
    for (int i = 0; i < shown->numberOfButtons(); ++i) {
        if (shown->buttonTitleAtIndex(i) == title) {
            // The first button with the title gets the tap when several share it. Closing posts
            // the next waiting alert to the run loop, so after the drain alert() may already
            // return that one.
            shown->tapButtonAtIndex(i);
            drain();
            return;
        }
    }
    ADD_FAILURE() << "the alert \"" << shown->title() << "\" has no button \"" << title << "\"";
}

}  // namespace kit::testing
