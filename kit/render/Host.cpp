#include "kit/render/Host.h"

#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Painter.h"
#include "kit/render/StartupTimeline.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/Clock.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TouchDispatcher.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {
namespace {

// The fingers of the mouse and of the wheel, apart from those of the touch synthesiser.
constexpr int kMouseFinger = 1000;
constexpr int kWheelFinger = 1001;
// How far one notch of the wheel drags, and how long after the last notch the wheel's finger lifts.
constexpr float kWheelStep = 40;
constexpr double kWheelRelease = 0.15;
// Without a way to hear of the display's events, the loop looks for them this often.
constexpr double kEventPollInterval = 0.01;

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

Host::Host(Options options) : options_(options) {}

Host::~Host() {
    if (clockSource_) RunLoop::main().removeClockSource(clockSource_);
    RunLoop::main().cancelPerforms(wheelToken_.get());
    wakeup_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (!options_.headless) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Host::open(std::string* error) {
    // Text is measured as it is drawn, with a window or without.
    TextRenderer::shared();
    Application::shared().setPerformsURLOpening(!options_.headless);
    if (options_.headless) return true;
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // Ctrl-C ends the program as usual; only closing the window is the application's termination.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface as it is, not through a renderer SDL would first probe OpenGL for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display for the window");

    Size points = Screen::mainScreen().bounds().size;
    painter_ = std::make_unique<Painter>(points, options_.windowScale);
    window_ = SDL_CreateWindow("Talvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               painter_->pixelWidth(), painter_->pixelHeight(), SDL_WINDOW_SHOWN);
    if (!window_) return fail("cannot open the window");
    if (!SDL_GetWindowSurface(window_)) return fail("cannot draw in the window");
    SDL_StopTextInput();

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        wakeup_ = std::make_unique<Wakeup>(ConnectionNumber(info.info.x11.display));
    // Activity indicators turn on the clock: wake for their next step.
    clockSource_ =
        RunLoop::main().addClockSource([this] { return painter_->current().nextChange(); }, [](double) {});
    updateTitle();
    return true;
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
    SDL_Rect all{0, 0, std::min(surface->w, painter_->pixelWidth()),
                 std::min(surface->h, painter_->pixelHeight())};
    SDL_Rect rect = all;
    if (area) {
        SDL_Rect wanted{int(area->x()), int(area->y()), int(area->width()), int(area->height())};
        if (!SDL_IntersectRect(&wanted, &all, &rect)) return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const std::uint32_t* from = painter_->pixels() + std::size_t(rect.y) * painter_->pixelWidth() + rect.x;
    auto* to = static_cast<std::uint8_t*>(surface->pixels) + std::size_t(rect.y) * surface->pitch +
               std::size_t(rect.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, from, painter_->pixelWidth() * 4,
                      surface->format->format, to, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

Point Host::pointAt(int x, int y) const {
    return {float(x) / options_.windowScale, float(y) / options_.windowScale};
}

void Host::handle(const SDL_Event& event) {
    bool background = Application::shared().applicationState() == ApplicationState::Background;
    switch (event.type) {
        case SDL_QUIT:
            quit();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                present(std::nullopt);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || background || mouseDown_) break;
            endWheelDrag();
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
                wheel(-sign * event.wheel.preciseX, sign * event.wheel.preciseY);
            }
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_F1:
                    if (!event.key.repeat) toggleHome();
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    Keyboard::shared().pressReturn();
                    break;
                case SDLK_BACKSPACE:
                    Keyboard::shared().deleteBackward();
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            Keyboard::shared().type(event.text.text);
            break;
        default:
            break;
    }
}

// The wheel moves a finger put down under the pointer; it lifts, at rest so that the content does not
// fly on, once the wheel has been still for a moment.
void Host::wheel(float dx, float dy) {
    Point step{dx * kWheelStep, dy * kWheelStep};
    if (!wheelDown_) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        wheelPoint_ = pointAt(x, y);
        wheelDown_ = true;
        TouchDispatcher::shared().began({{kWheelFinger, wheelPoint_}});
        // A drag begins only once the finger has moved a little, and counts from there: the finger first
        // moves that little the wheel's way, so that the first notch already scrolls by its step.
        float length = std::hypot(step.x, step.y);
        if (length > 0) {
            float lead = PanGestureRecognizer::Hysteresis / length;
            wheelPoint_ = {wheelPoint_.x + step.x * lead, wheelPoint_.y + step.y * lead};
            TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
        }
    }
    wheelPoint_ = {wheelPoint_.x + step.x, wheelPoint_.y + step.y};
    TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
    RunLoop::main().cancelPerforms(wheelToken_.get());
    RunLoop::main().performAfter(kWheelRelease, wheelToken_, [this] { endWheelDrag(); });
}

void Host::endWheelDrag() {
    if (!wheelDown_) return;
    wheelDown_ = false;
    RunLoop::main().cancelPerforms(wheelToken_.get());
    TouchDispatcher::shared().moved({{kWheelFinger, wheelPoint_}});
    TouchDispatcher::shared().ended({{kWheelFinger, wheelPoint_}});
}

void Host::toggleHome() {
    Application& application = Application::shared();
    if (application.applicationState() == ApplicationState::Background) {
        application.enterForeground();
    } else {
        if (mouseDown_) TouchDispatcher::shared().cancelled({{kMouseFinger, {}}});
        mouseDown_ = false;
        endWheelDrag();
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
    float s = options_.windowScale;
    SDL_Rect area{int(rect.x() * s), int(rect.y() * s), int(rect.width() * s), int(rect.height() * s)};
    SDL_SetTextInputRect(&area);
}

}  // namespace kit
