#include "kit/render/Host.h"

#include "kit/base/Format.h"
#include "kit/base/Log.h"
#include "kit/graphics/Image.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Painter.h"
#include "kit/render/StartupTimeline.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/Clock.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace kit {
namespace {

// The mouse's finger, apart from those of the keys, the wheel and the touch synthesiser.
constexpr int kMouseFinger = 1000;
// Without a way to hear of the display's events, the loop looks for them this often.
constexpr double kEventPollInterval = 0.01;

// Whether SDL chose a driver that shows nothing (offscreen, dummy) because there was no display, rather
// than because it was asked for it.
bool runsWithoutDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    std::string_view chosen = driver;
    if (chosen != "offscreen" && chosen != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || std::string_view(asked).find(chosen) == std::string_view::npos;
}

// Whether the environment names a display to connect to, or SDL_VIDEODRIVER asks for a driver.
bool namesADisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && *asked;
}

// The display's usable area in pixels; none when SDL cannot tell.
std::optional<Rect> usableArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
    return Rect(float(usable.x), float(usable.y), float(usable.w), float(usable.h));
}

// The program's picture as the window's icon, when the resources have it.
void setWindowIcon(SDL_Window* window) {
    auto icon = Image::named("talvex-icon");
    if (!icon) return;
    // SDL wants straight alpha; the image's pixels are premultiplied.
    Pixels pixels(icon->pixels().begin(), icon->pixels().end());
    for (std::uint32_t& pixel : pixels) {
        std::uint32_t a = pixel >> 24;
        if (a == 0 || a == 255) continue;
        auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
        pixel = a << 24 | straight(pixel >> 16 & 0xFF) << 16 | straight(pixel >> 8 & 0xFF) << 8 |
                straight(pixel & 0xFF);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), icon->pixelWidth(), icon->pixelHeight(), 32, icon->stride(), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

// Wakes the run loop when the display has something for the window: a thread that waits, while armed,
// for the display connection to become readable. The loop arms it before it sleeps, after it has taken
// every event there was, so no event waits for an unrelated wake.
class Host::Wakeup {
  public:
    explicit Wakeup(int fd) : fd_(fd) {
        if (pipe(stopPipe_) != 0) stopPipe_[0] = stopPipe_[1] = -1;
        thread_ = std::thread([this] { watch(); });
    }

    ~Wakeup() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
        thread_.join();
        for (int fd : stopPipe_)
            if (fd >= 0) close(fd);
    }

    void arm() {
        {
            std::lock_guard lock(mutex_);
            armed_ = true;
        }
        changed_.notify_all();
    }

  private:
    void watch() {
        while (true) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return armed_ || stop_; });
                if (stop_) return;
            }
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            int ready = poll(fds, stopPipe_[0] >= 0 ? 2 : 1, -1);
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                armed_ = false;
            }
            if (ready != 0) RunLoop::main().wakeUp();
        }
    }

    int fd_;
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// What the display's thread found: no error once the video subsystem is up. Shared with that thread,
// which outlives the host when the display never answers.
struct Host::Display {
    std::mutex mutex;
    bool done = false;
    std::optional<std::string> error;
};

Host::Host(Options options) : options_(options) {}

Host::~Host() {
    if (clockSource_) RunLoop::main().removeClockSource(clockSource_);
    wakeup_.reset();
    if (displayThread_.joinable()) {
        displayThread_.join();
        connected_ = !display_->error;
    }
    // A display that never answered is left to the end of the process: its thread is still in SDL.
    if (abandoned_) return;
    if (window_) SDL_DestroyWindow(window_);
    if (connected_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eventsUp_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

ErrorOr<void> Host::connect() {
    if (options_.headless || display_) return {};
    // SIGINT and SIGTERM are the program's own (StopSignals): SDL sets no handlers for them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface as it is, not through a renderer SDL would first probe OpenGL for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL reaches the desktop bus when it is first set up, whatever the subsystem.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return Error{.description = std::string("no display for the window: ") + SDL_GetError()};
    eventsUp_ = true;
    display_ = std::make_shared<Display>();
    displayThread_ = std::thread([display = display_] {
        std::optional<std::string> error;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display for the window: ") + SDL_GetError();
        } else if (runsWithoutDisplay()) {
            // A driver that shows nothing would leave the program running unseen for ever.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            error = "no display for the window (DISPLAY and WAYLAND_DISPLAY name none that opens)";
        }
        if (!error) StartupTimeline::mark("display");
        {
            std::lock_guard lock(display->mutex);
            display->done = true;
            display->error = std::move(error);
        }
        RunLoop::main().wakeUp();
    });
    // With no display named, the one SDL may find is waited for before anything else starts.
    if (!namesADisplay()) return awaitDisplay();
    return {};
}

ErrorOr<void> Host::awaitDisplay() {
    if (connected_) return {};
    auto unanswered = [] {
        return Error{.description = format("the display did not answer within %@ s", kDisplayTimeout)};
    };
    if (abandoned_) return unanswered();
    using Seconds = std::chrono::duration<double>;
    const auto started = std::chrono::steady_clock::now();
    auto waited = [&] { return Seconds(std::chrono::steady_clock::now() - started).count(); };
    auto done = [this] {
        std::lock_guard lock(display_->mutex);
        return display_->done;
    };
    double notice = kWaitNotice;
    while (!done()) {
        // Answers that have come are handled now: their next requests leave while the display connects.
        RunLoop::main().runTurn();
        // Asked to stop meanwhile (a signal): no window will open; the host joins the display as it goes.
        if (quit_) return {};
        if (RunLoop::main().hasPostedTasks()) continue;
        drawAhead();
        if (waited() >= kDisplayTimeout) {
            displayThread_.detach();
            abandoned_ = true;
            return unanswered();
        }
        if (waited() >= notice) {
            logWarning(format("waiting for the display to answer (%@ s)", int(waited())));
            notice += kWaitNotice;
        }
        RunLoop::main().waitForWork(Clock::current().now() + std::min(notice, kDisplayTimeout) - waited());
    }
    if (displayThread_.joinable()) displayThread_.join();
    if (display_->error) return Error{.description = *display_->error};
    connected_ = true;
    return {};
}

ErrorOr<void> Host::open() {
    // Text is measured as it is drawn, with a window or without.
    TextRenderer::shared();
    Application::shared().setPerformsURLOpening(!options_.headless);
    if (!options_.headless) {
        if (auto connecting = connect(); !connecting) return connecting;
        if (auto connected = awaitDisplay(); !connected) return connected;
    }
    // Headless too, what follows (a script's first command) sees the first frame as a window shows it.
    awaitFirstFrameHolds();
    // Asked to stop before the window showed: it does not open.
    if (quit_ || options_.headless) return {};
    auto fail = [](const std::string& what) { return Error{.description = what + ": " + SDL_GetError()}; };

    Size points = Screen::mainScreen().bounds().size;
    auto area = usableArea();
    float scale = area ? scaleThatFits(points, options_.windowScale, area->size, {}) : options_.windowScale;
    // The first frame drawn ahead serves when the window takes the scale it was drawn at.
    if (!painter_ || painter_->scale() != scale) painter_ = std::make_unique<Painter>(points, scale);
    window_ =
        SDL_CreateWindow("Talvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, painter_->pixelWidth(),
                         painter_->pixelHeight(), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window_) return fail("cannot open the window");
    fitDecorations();
    if (painter_->scale() < options_.windowScale)
        logWarning(format("the window at scale %@ would not fit the display: scale %@ instead",
                          options_.windowScale, painter_->scale()));
    if (!SDL_GetWindowSurface(window_)) return fail("cannot draw in the window");
    setWindowIcon(window_);
    SDL_StopTextInput();

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        wakeup_ = std::make_unique<Wakeup>(ConnectionNumber(info.info.x11.display));
    // Activity indicators turn on the clock: wake for their next step.
    clockSource_ =
        RunLoop::main().addClockSource([this] { return painter_->current().nextChange(); }, [](double) {});
    updateTitle();
    // The first frame at once, whole: the work of answers that come meanwhile waits for the next turn.
    View::layoutPendingViews();
    painter_->paint(DisplayListRecorder::recordScreen());
    present(std::nullopt);
    StartupTimeline::frameShown(painter_->current());
    return {};
}

// The title bar and the borders take room of the display too. The window manager tells them once it has
// framed the window, after the window shows: until then, and with no window manager at all, they read as
// none. So they are read on each of the window's events until they are known; then a window that would
// reach past the usable area with them is made smaller, once, and placed in it whole.
void Host::fitDecorations() {
    if (decorationsRead_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
        decorationsRead_ = true;  // this display never tells them
        return;
    }
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
    decorationsRead_ = true;
    auto area = usableArea();
    if (!area) return;
    Size points = Screen::mainScreen().bounds().size;
    float scale =
        scaleThatFits(points, painter_->scale(), area->size, {float(left + right), float(top + bottom)});
    if (scale >= painter_->scale()) return;
    logWarning(
        format("the window at scale %@ with its title bar and borders would not fit the display: "
               "scale %@ instead",
               painter_->scale(), scale));
    painter_ = std::make_unique<Painter>(points, scale);
    SDL_SetWindowSize(window_, painter_->pixelWidth(), painter_->pixelHeight());
    // SDL places the window's inside: the decorations lie around it.
    int x = int(area->x()) + left + (int(area->width()) - left - right - painter_->pixelWidth()) / 2;
    int y = int(area->y()) + top + (int(area->height()) - top - bottom - painter_->pixelHeight()) / 2;
    SDL_SetWindowPosition(window_, x, y);
}

float Host::scaleThatFits(Size points, float wanted, Size area, Size decorations) {
    Size room{area.width - decorations.width, area.height - decorations.height};
    if (room.width <= 0 || room.height <= 0) return wanted;
    float fits = std::min(room.width / points.width, room.height / points.height);
    return std::min(wanted, std::max(0.01f, std::floor(fits * 100) / 100));
}

// While the display connects, the first frame is drawn ahead at the scale asked for, once nothing
// holds it: the window then only repaints what changed since and shows it.
void Host::drawAhead() {
    if (painter_ || !Application::shared().firstFrameHolds().empty()) return;
    painter_ = std::make_unique<Painter>(Screen::mainScreen().bounds().size, options_.windowScale);
    painter_->paint(DisplayListRecorder::recordScreen());
}

// The first frame waits, a bounded while, for what the application holds it for (a picture of the first
// screen decoding elsewhere); turns run meanwhile, so that what has come shows.
void Host::awaitFirstFrameHolds() {
    double until = Clock::current().now() + kFirstFrameHoldLimit;
    while (!quit_ && !Application::shared().firstFrameHolds().empty()) {
        if (Clock::current().now() >= until) {
            std::string held;
            for (const auto& what : Application::shared().firstFrameHolds())
                held += (held.empty() ? "" : ", ") + what;
            logWarning(
                format("the first frame shows without %@, not ready after %@ s", held, kFirstFrameHoldLimit));
            return;
        }
        RunLoop::main().runTurn();
        if (!RunLoop::main().hasPostedTasks()) RunLoop::main().waitForWork(until);
    }
}

void Host::run() {
    while (!quit_) step(std::nullopt);
}

bool Host::runFor(double seconds) {
    runUntil([] { return false; }, seconds);
    return !quit_;
}

bool Host::runUntil(const std::function<bool()>& condition, std::optional<double> timeout) {
    std::optional<double> deadline;
    if (timeout) deadline = Clock::current().now() + *timeout;
    while (!quit_) {
        if (condition()) return true;
        if (deadline && Clock::current().now() >= *deadline) return false;
        step(deadline);
    }
    return false;
}

void Host::quit() {
    if (quit_) return;
    quit_ = true;
    Application::shared().terminate();
}

void Host::settle() {
    // Bounded: a timer that is always due (an animation frame) must not hold the script up.
    constexpr int kMaxTurns = 100;
    for (int i = 0; i < kMaxTurns && !quit_; ++i) {
        turn();
        auto next = RunLoop::main().nextFireTime();
        if (!RunLoop::main().hasPostedTasks() && (!next || *next > Clock::current().now())) return;
    }
}

void Host::turn() {
    if (!options_.headless) {
        SDL_Event event;
        while (!quit_ && SDL_PollEvent(&event)) handle(event);
    }
    if (quit_) return;
    RunLoop::main().runTurn();
    if (!options_.headless) {
        updateTextInput();
        paint();
    } else if (!StartupTimeline::framesDone()) {
        StartupTimeline::frameShown(DisplayListRecorder::recordScreen());
    }
}

void Host::step(std::optional<double> deadline) {
    turn();
    if (quit_ || RunLoop::main().hasPostedTasks()) return;
    if (!options_.headless) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        if (wakeup_) {
            wakeup_->arm();
        } else {
            double poll = Clock::current().now() + kEventPollInterval;
            deadline = deadline ? std::min(*deadline, poll) : poll;
        }
    }
    RunLoop::main().waitForWork(deadline);
}

void Host::paint() {
    if (auto damage = painter_->paint(DisplayListRecorder::recordScreen())) present(*damage);
    StartupTimeline::frameShown(painter_->current());
}

void Host::present(std::optional<Rect> area) {
    // The surface is made again after the window changed size, so it is asked for every time.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // The frame's part that lies in the window, in the frame's pixels.
    SDL_Rect all{std::max(0, -origin_.x), std::max(0, -origin_.y),
                 std::min(surface->w - origin_.x, painter_->pixelWidth()),
                 std::min(surface->h - origin_.y, painter_->pixelHeight())};
    all.w -= all.x;
    all.h -= all.y;
    SDL_Rect rect = all;
    if (area) {
        SDL_Rect wanted{int(area->x()), int(area->y()), int(area->width()), int(area->height())};
        if (!SDL_IntersectRect(&wanted, &all, &rect)) return;
    } else if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const std::uint32_t* from = painter_->pixels() + std::size_t(rect.y) * painter_->pixelWidth() + rect.x;
    auto* to = static_cast<std::uint8_t*>(surface->pixels) +
               std::size_t(rect.y + origin_.y) * surface->pitch +
               std::size_t(rect.x + origin_.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, from, painter_->pixelWidth() * 4,
                      surface->format->format, to, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect shown{rect.x + origin_.x, rect.y + origin_.y, rect.w, rect.h};
    SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
}

// A window of another size shows the screen as large as fits, centred, with black bars beside it. One
// the frame fills keeps the frame's scale (fitDecorations chose it, in whole hundredths).
void Host::fitToWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    Size points = Screen::mainScreen().bounds().size;
    float scale = std::min(float(surface->w) / points.width, float(surface->h) / points.height);
    scale = std::max(scale, 1 / std::max(points.width, points.height));
    bool filled = surface->w == painter_->pixelWidth() && surface->h == painter_->pixelHeight();
    if (!filled && scale != painter_->scale()) {
        painter_ = std::make_unique<Painter>(points, scale);
        painter_->paint(DisplayListRecorder::recordScreen());
    }
    origin_ = {(surface->w - painter_->pixelWidth()) / 2, (surface->h - painter_->pixelHeight()) / 2};
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    textInput_ = false;
}

Point Host::pointAt(int x, int y) const {
    float scale = painter_ ? painter_->scale() : options_.windowScale;
    return {float(x - origin_.x) / scale, float(y - origin_.y) / scale};
}

void Host::handle(const SDL_Event& event) {
    bool background = Application::shared().applicationState() == ApplicationState::Background;
    switch (event.type) {
        case SDL_QUIT:
            quit();
            break;
        case SDL_WINDOWEVENT:
            fitDecorations();
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitToWindow();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                present(std::nullopt);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || background || mouseDown_) break;
            input_.liftWheel();
            mouseDown_ = true;
            TouchDispatcher::shared().began({{kMouseFinger, pointAt(event.button.x, event.button.y)}});
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_)
                TouchDispatcher::shared().moved({{kMouseFinger, pointAt(event.motion.x, event.motion.y)}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            TouchDispatcher::shared().ended({{kMouseFinger, pointAt(event.button.x, event.button.y)}});
            break;
        case SDL_MOUSEWHEEL:
            if (!background && !mouseDown_) {
                float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // A wheel turned away from the person (y above 0) moves the finger down; to the right, left.
                input_.wheel(pointAt(x, y), {-sign * event.wheel.preciseX, sign * event.wheel.preciseY});
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F1) {
                if (!event.key.repeat) toggleHome();
            } else if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) {
                quit();
            } else if (!background && !mouseDown_) {
                key(event.key.keysym.sym, event.key.keysym.mod);
            }
            break;
        case SDL_TEXTINPUT:
            Keyboard::shared().type(event.text.text);
            break;
        default:
            break;
    }
}

// The keys of the clipboard go to the text input that has the keyboard; the others, as the kit names
// them, to the desktop input (Alt+Left goes back, as Escape).
void Host::key(int code, int modifiers) {
    using Key = DesktopInput::Key;
    static const std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_ESCAPE, Key::Escape},       {SDLK_TAB, Key::Tab},
        {SDLK_RETURN, Key::Return},       {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Backspace}, {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},         {SDLK_DOWN, Key::Down},
        {SDLK_HOME, Key::Home},           {SDLK_END, Key::End},
        {SDLK_PAGEUP, Key::PageUp},       {SDLK_PAGEDOWN, Key::PageDown},
        {SDLK_F5, Key::Refresh}};
    if (modifiers & KMOD_CTRL) return clipboardKey(code);
    if (code == SDLK_LEFT && (modifiers & KMOD_ALT)) return input_.press(Key::Escape);
    for (const auto& [sdl, key] : keys)
        if (sdl == code) return input_.press(key);
}

// Ctrl+V pastes as typing; Ctrl+C and Ctrl+X copy and cut the whole text.
void Host::clipboardKey(int code) {
    Keyboard& keyboard = Keyboard::shared();
    if (code == SDLK_v && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        if (text) keyboard.type(text);
        SDL_free(text);
    } else if (code == SDLK_c || code == SDLK_x) {
        auto text = code == SDLK_c ? keyboard.copy() : keyboard.cut();
        if (text) SDL_SetClipboardText(text->c_str());
    }
}

void Host::toggleHome() {
    Application& application = Application::shared();
    if (application.applicationState() == ApplicationState::Background) {
        application.enterForeground();
    } else {
        if (mouseDown_) TouchDispatcher::shared().cancelled({{kMouseFinger, {}}});
        mouseDown_ = false;
        input_.liftWheel();
        application.enterBackground();
    }
    updateTitle();
}

void Host::updateTitle() {
    bool background = Application::shared().applicationState() == ApplicationState::Background;
    SDL_SetWindowTitle(window_, background ? "Talvex (in the background: F1 to return)" : "Talvex");
}

// The input method follows the keyboard: on while an input has it, with its candidates beside it.
void Host::updateTextInput() {
    auto input = Keyboard::shared().firstResponder();
    if (!input) {
        if (textInput_) SDL_StopTextInput();
        textInput_ = false;
        return;
    }
    if (!textInput_) SDL_StartTextInput();
    Rect rect = input->convertRectToView(input->bounds(), nullptr);
    if (auto window = input->window()) rect = rect.offsetBy(window->frame().x(), window->frame().y());
    // Telling the input method talks to the display, which would wake the loop again: only on a change.
    if (textInput_ && rect == textInputRect_) return;
    textInput_ = true;
    textInputRect_ = rect;
    float s = painter_->scale();
    SDL_Rect area{origin_.x + int(rect.x() * s), origin_.y + int(rect.y() * s), int(rect.width() * s),
                  int(rect.height() * s)};
    SDL_SetTextInputRect(&area);
}

}  // namespace kit
