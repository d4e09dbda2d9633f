#pragma once

#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/DesktopInput.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/Window.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class AlertView;
class ViewController;
}  // namespace kit

namespace kit::testing {

// The fixture of screen tests (library kit_testing_screen). On top of Environment: the application's
// key window, shown, the size of the device's screen; a finger on the virtual clock; the desktop's keys
// and wheel as the window passes them on; the scripted transport installed as the shared one (every
// request is recorded and waits for the test); the build's resources (the rendered pictures) as the
// bundle's; readers for the HUD and the alert. Requests still waiting when the test ends fail as
// cancelled (also those the failures start), and every process-wide object goes back with the rest of
// the world.
class ScreenEnvironment : public Environment {
  protected:
    ScreenEnvironment();
    ~ScreenEnvironment() override;

    // Makes screen the window's root (it appears) and settles the world.
    void show(const std::shared_ptr<ViewController>& screen);

    // Requests. Addresses of every request so far, in order; the latest ("<no request>" when none).
    std::vector<std::string> requestedAddresses() const;
    std::string lastAddress() const;
    // Answers the request at index (or the latest) as the servers do, by default JSON labelled
    // "text/html", then settles the world.
    void answer(std::size_t index, const std::string& body, int status = 200,
                const std::string& contentType = "text/html; charset=utf-8");
    void answerLast(const std::string& body, int status = 200,
                    const std::string& contentType = "text/html; charset=utf-8");
    // Fails the request at index (or the latest) with an ErrorCode, by default as an unreachable
    // server, then settles.
    void fail(std::size_t index, int code = ErrorCode::kCannotConnectToHost);
    void failLast(int code = ErrorCode::kCannotConnectToHost);

    // The HUD as it is now: whether it fully shows, its text, the name of its picture ("hud_error",
    // "hud_success"; empty while the spinner shows instead) and its mask type.
    bool hudVisible() const;
    std::string hudText() const;
    std::string hudIcon() const;
    unsigned hudMask() const;

    // The alert on screen (none: null, and empty texts).
    std::shared_ptr<AlertView> alert() const;
    std::string alertTitle() const;
    std::string alertMessage() const;
    std::vector<std::string> alertButtons() const;
    // Taps the showing alert's button with title, then settles; fails the test when there is none.
    void tapAlertButton(const std::string& title);

    std::shared_ptr<Window> window;
    TouchSynthesizer finger;
    DesktopInput desktop;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

}  // namespace kit::testing
