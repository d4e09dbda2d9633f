#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Geometry.h"
#include "kit/ui/DesktopInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace kit {

class Painter;

// Runs the program: the kit's run loop (posted tasks, timers, animations, layout) and, with a window,
// the window's events and the drawing of what changed, all in one loop on the main thread that sleeps
// while there is nothing to do. The window is the screen's size times a scale, drawn at that scale.
// The mouse is one finger; the wheel and the keys act through DesktopInput, as the touches and typing
// they stand for; Ctrl+V, C and X paste, copy and cut in the text input that has the keyboard; F1 is the
// home button; closing the window or Ctrl+Q ends the program. A window resized shows the screen as large
// as fits, centred, and the mouse's points follow. Frames go to the window's own surface, without a
// renderer: on a display without graphics hardware, creating one (software OpenGL) would take longer than
// everything else at launch. Headless, the same loop runs without any of SDL's video.
class Host {
  public:
    struct Options {
        bool headless = false;
        float windowScale = 1;
    };

    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Connects to the display (nothing headless): an error giving the reason when there is none (SDL's
    // drivers that show nothing count only when SDL_VIDEODRIVER asks for them). Called before any other
    // thread starts: connecting may fork a helper (the desktop bus's autolaunch), and a child forked
    // while other threads hold locks can hang for ever. open() connects when this was not called.
    ErrorOr<void> connect();
    // Opens the window (nothing headless), lowering the scale, with a warning, to one at which the window
    // and its decorations fit the display's usable area.
    ErrorOr<void> open();
    // Runs until the program ends.
    void run();
    // Runs for seconds of the clock; false once the program has ended.
    bool runFor(double seconds);
    // Runs until condition holds (checked before each turn) or timeout seconds have passed (none: no
    // limit); says whether it held. Ends early, false, when the program ends.
    bool runUntil(const std::function<bool()>& condition, std::optional<double> timeout);
    // Runs turns, without sleeping, until no work is due now: what was just set off (a layout, a new
    // screen, an animation's start) shows.
    void settle();
    // Ends the program: the application terminates and run returns.
    void quit();
    bool hasQuit() const { return quit_; }

    // The largest scale up to wanted at which a window showing points, with its decorations around it
    // (their widths and heights in pixels: borders, title bar), fits an area of the display in pixels; in
    // whole hundredths, so that the window's size does not round up past the area.
    static float scaleThatFits(Size points, float wanted, Size area, Size decorations);

  private:
    class Wakeup;

    // One pass of the loop: events, a turn, drawing; then sleep until there is work or deadline.
    void step(std::optional<double> deadline);
    // Events, a turn and drawing, without sleeping.
    void turn();
    void handle(const SDL_Event& event);
    void paint();
    // Shows area of the painter's frame in the window; none: all of it.
    void present(std::optional<Rect> area);
    void fitToWindow();
    void updateTextInput();
    void updateTitle();
    Point pointAt(int x, int y) const;
    void toggleHome();
    void key(int code, int modifiers);
    void clipboardKey(int code);
    void fitDecorations();

    Options options_;
    bool quit_ = false;
    bool connected_ = false;  // the video subsystem is up
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Painter> painter_;
    // Where the frame's top-left corner lies in the window, in pixels.
    struct {
        int x = 0;
        int y = 0;
    } origin_;
    std::unique_ptr<Wakeup> wakeup_;
    int clockSource_ = 0;
    bool mouseDown_ = false;
    bool textInput_ = false;
    Rect textInputRect_;
    DesktopInput input_;
};

}  // namespace kit
