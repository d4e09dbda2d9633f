#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Geometry.h"
#include "kit/ui/DesktopInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
    // How long open() waits for the display, and how often it says that it still waits (seconds).
    static constexpr double kDisplayTimeout = 30;
    static constexpr double kWaitNotice = 5;
    // How long the first frame waits for what the application holds it for (Application::holdFirstFrame).
    static constexpr double kFirstFrameHoldLimit = 1;

    struct Options {
        bool headless = false;
        float windowScale = 1;
    };

    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Starts connecting to the display (nothing headless). SDL reaches the desktop bus first, on this
    // thread, which must be the only one: reaching it may fork a helper, and a child forked while other
    // threads hold locks can hang for ever. The display itself is connected on a thread of its own (the
    // input method reads the keyboard's compose table, the slowest step of a start) while the caller
    // goes on; open() waits for it. An error giving the reason when SDL cannot start, or when no display
    // is named and none opens (SDL's drivers that show nothing count only when SDL_VIDEODRIVER asks for
    // them). open() connects when this was not called.
    ErrorOr<void> connect();
    // Waits for the display, running the loop's turns meanwhile (answers are handled as they come, and
    // the first frame is drawn ahead) at most kDisplayTimeout, saying on standard error what it waits
    // for; then opens the window, lowering the scale, with a warning, to one at which the window fits the
    // display's usable area (with its title bar and borders, once the window manager has framed the
    // window and tells them), and shows the first frame at once, once what the first frame is held for
    // has come (at most kFirstFrameHoldLimit). Asked to quit meanwhile, it stops waiting and opens no
    // window. Headless, text measuring is set up and the first frame's holds are waited for in the same
    // way.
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
    struct Display;

    // Runs turns until the display is connected, or the wait is over.
    ErrorOr<void> awaitDisplay();
    // Runs turns until nothing holds the first frame, or the wait is over.
    void awaitFirstFrameHolds();
    void drawAhead();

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
    bool eventsUp_ = false;  // SDL's events (and the desktop bus)
    // The display's connection under way: its outcome, and the thread that makes it.
    std::shared_ptr<Display> display_;
    std::thread displayThread_;
    bool abandoned_ = false;  // the display never answered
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
    // The window manager's title bar and borders have been read, and the window fitted to them.
    bool decorationsRead_ = false;
    Rect textInputRect_;
    DesktopInput input_;
};

}  // namespace kit
