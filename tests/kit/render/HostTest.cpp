// The window host on SDL's display-less video driver: what a person does with mouse, wheel and keyboard
// arrives as SDL events, which the host must turn into touches, typing, the home button and the end.
#include "RenderFixture.h"

#include "kit/base/Log.h"
#include "kit/base/Make.h"
#include "kit/render/Host.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The borders a window manager has put around the host's window; none until it has framed the window.
std::optional<kit::EdgeInsets> managerFrame;

}  // namespace

// SDL's display-less driver knows of no window manager: this stands in for SDL's answer, as its X11 driver
// gives it - no borders at all until the manager has framed the window and said how.
int SDL_GetWindowBordersSize(SDL_Window*, int* top, int* left, int* bottom, int* right) {
    kit::EdgeInsets borders = managerFrame.value_or(kit::EdgeInsets{});
    *top = int(borders.top);
    *left = int(borders.left);
    *bottom = int(borders.bottom);
    *right = int(borders.right);
    return 0;
}

namespace kit {
namespace {

// A window filled by a tall list, with a button and a text field on it.
class HostDelegate : public ApplicationDelegate {
  public:
    bool didFinishLaunchingWithOptions(Application&, const Value&) override {
        window = make<Window>();
        list = make<ScrollView>(Rect{0, 0, 320, 568});
        list->setContentSize({320, 3000});
        window->addSubview(list);
        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({200, 0, 100, 50});
        button->addTarget(
            std::weak_ptr<void>(), [this](Control&) { ++taps; }, ControlEventTouchUpInside);
        window->addSubview(button);
        field = make<TextField>(Rect{0, 500, 320, 40});
        window->addSubview(field);
        window->makeKeyAndVisible();
        return true;
    }

    void applicationWillTerminate(Application&) override { terminated = true; }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> list;
    std::shared_ptr<Button> button;
    std::shared_ptr<TextField> field;
    int taps = 0;
    bool terminated = false;
};

// Window pixels are points times the window's scale.
constexpr float kScale = 2;

class HostTest : public testing::RenderFixture {
  protected:
    HostTest() { useRealTime(); }

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // A display the window fits at its scale.
        SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,1920,1200");
        auto opened = host.open();
        ASSERT_TRUE(opened) << opened.error().description;
        Application::shared().launch(delegate);
        host.settle();
    }

    // Sends events as the display would and lets the host take them.
    void send(std::vector<SDL_Event> events) {
        for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        host.settle();
    }

    static SDL_Event button(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.button.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = int(x * kScale);
        event.button.y = int(y * kScale);
        return event;
    }

    static SDL_Event motion(float x, float y) {
        SDL_Event event{};
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.x = int(x * kScale);
        event.motion.y = int(y * kScale);
        return event;
    }

    static SDL_Event key(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        return event;
    }

    // Notches of the wheel: x to the right, y away from the person.
    static SDL_Event wheel(float x, float y) {
        SDL_Event event{};
        event.wheel.type = SDL_MOUSEWHEEL;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.x = int(x);
        event.wheel.y = int(y);
        event.wheel.preciseX = x;
        event.wheel.preciseY = y;
        return event;
    }

    // A paging scroll view of three pages over the whole screen.
    std::shared_ptr<ScrollView> addPager() {
        auto pager = make<ScrollView>(Rect{0, 0, 320, 568});
        pager->setPagingEnabled(true);
        pager->setContentSize({960, 568});
        delegate->window->addSubview(pager);
        host.settle();
        return pager;
    }

    static SDL_Event text(const char* typed) {
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, typed, sizeof(event.text.text));
        return event;
    }

    Host host{{.headless = false, .windowScale = kScale}};
    std::shared_ptr<HostDelegate> delegate = std::make_shared<HostDelegate>();
};

// The host's window: the last one made in this process.
SDL_Window* hostWindow() {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* made = SDL_GetWindowFromID(id)) window = made;
    return window;
}

// The colour the window shows at a pixel.
Color shownAtPixel(int x, int y) {
    SDL_Window* window = hostWindow();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) return Color::clear();
    auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return Color::fromRGB(r, g, b);
}

// The colour the window shows at a point in screen points.
Color shownAt(Point point) {
    return shownAtPixel(int(point.x * kScale), int(point.y * kScale));
}

TEST_F(HostTest, TheWindowShowsEachFrameAndWhatChangedInIt) {
    delegate->window->setBackgroundColor(Color::fromRGB(0, 0, 255));
    delegate->button->setBackgroundColor(Color::fromRGB(255, 0, 0));
    host.settle();
    EXPECT_EQ(shownAt({10, 100}), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAt({250, 25}), Color::fromRGB(255, 0, 0));
    // Only the button changes: the part around it is shown again at its place.
    delegate->button->setBackgroundColor(Color::fromRGB(0, 255, 0));
    host.settle();
    EXPECT_EQ(shownAt({250, 25}), Color::fromRGB(0, 255, 0));
    EXPECT_EQ(shownAt({299, 49}), Color::fromRGB(0, 255, 0));
    EXPECT_EQ(shownAt({301, 51}), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAt({10, 100}), Color::fromRGB(0, 0, 255));
}

TEST_F(HostTest, MouseIsOneFinger) {
    send({button(SDL_MOUSEBUTTONDOWN, 250, 25), button(SDL_MOUSEBUTTONUP, 250, 25)});
    EXPECT_EQ(delegate->taps, 1);
    // Another button than the left one is no finger.
    auto right = button(SDL_MOUSEBUTTONDOWN, 250, 25);
    right.button.button = SDL_BUTTON_RIGHT;
    send({right, button(SDL_MOUSEBUTTONUP, 250, 25)});
    EXPECT_EQ(delegate->taps, 1);

    send({button(SDL_MOUSEBUTTONDOWN, 160, 400), motion(160, 350), motion(160, 300), motion(160, 250),
          button(SDL_MOUSEBUTTONUP, 160, 250)});
    EXPECT_GE(delegate->list->contentOffset().y, 100);
}

TEST_F(HostTest, WheelDragsTheListUnderThePointer) {
    // The pointer has not moved: it rests at the window's corner, over the list. Each notch drags by
    // its step, the first one too.
    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    send({wheel});
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 40);
    EXPECT_TRUE(delegate->list->isDragging());
    send({wheel, wheel});
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 120);
    // The wheel's finger lifts, at rest, once the wheel has been still for a moment.
    host.runFor(0.5);
    EXPECT_FALSE(delegate->list->isDragging());
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 120);
}

TEST_F(HostTest, KeyboardAndInputMethodTypeIntoTheFocusedField) {
    send({text("x")});  // nothing has the keyboard yet
    ASSERT_TRUE(delegate->field->becomeFirstResponder());
    send({text("风景"), text("ab"), key(SDLK_BACKSPACE)});
    EXPECT_EQ(delegate->field->text(), "风景a");
}

TEST_F(HostTest, F1IsTheHomeButton) {
    send({key(SDLK_F1)});
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Background);
    // In the background the mouse touches nothing.
    send({button(SDL_MOUSEBUTTONDOWN, 250, 25), button(SDL_MOUSEBUTTONUP, 250, 25)});
    EXPECT_EQ(delegate->taps, 0);
    send({key(SDLK_F1)});
    EXPECT_NE(Application::shared().applicationState(), ApplicationState::Background);
}

TEST_F(HostTest, ClosingTheWindowEndsTheProgram) {
    SDL_Event close{};
    close.window.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    send({close});
    EXPECT_TRUE(host.hasQuit());
    EXPECT_TRUE(delegate->terminated);
    EXPECT_FALSE(host.runFor(0.1));
}

TEST_F(HostTest, WheelScrollsWithinTheContentAndNeverPullsPastItsEnds) {
    // At the top, the wheel turned towards the person would pull the list down: nothing moves.
    send({wheel(0, 1)});
    EXPECT_FALSE(delegate->list->isDragging());
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 0);
    send({wheel(0, -1), wheel(0, 3)});
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 0);
    host.runFor(0.5);
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 0);
    // At the end, the content stops at its last point.
    delegate->list->setContentOffset({0, 2400}, false);
    send({wheel(0, -2)});
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 2432);
    host.runFor(0.5);
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 2432);
}

TEST_F(HostTest, SidewaysWheelAndArrowsTurnPagesAsASwipe) {
    auto pager = addPager();
    struct Step {
        SDL_Event event;
        float page;
    };
    const Step steps[] = {
        {key(SDLK_RIGHT), 1}, {key(SDLK_RIGHT), 2}, {key(SDLK_RIGHT), 2},
        {key(SDLK_LEFT), 1},  {wheel(1, 0), 2},     {wheel(-1, 0), 1},
    };
    for (const Step& step : steps) {
        send({step.event});
        host.runFor(1);
        EXPECT_FLOAT_EQ(pager->contentOffset().x, step.page * 320);
    }
    // The notches of one flick of the wheel turn one page.
    send({wheel(1, 0), wheel(1, 0), wheel(1, 0)});
    host.runFor(1);
    EXPECT_FLOAT_EQ(pager->contentOffset().x, 640);
}

TEST_F(HostTest, PageKeysHomeAndEndScrollTheList) {
    auto& list = *delegate->list;
    const std::pair<SDL_Keycode, float> steps[] = {
        {SDLK_PAGEDOWN, 528},  {SDLK_PAGEDOWN, 1056}, {SDLK_PAGEUP, 528}, {SDLK_END, 2432},
        {SDLK_PAGEDOWN, 2432}, {SDLK_HOME, 0},        {SDLK_PAGEUP, 0},
    };
    for (const auto& [code, offset] : steps) {
        send({key(code)});
        host.runFor(0.3);
        EXPECT_FLOAT_EQ(list.contentOffset().y, offset) << SDL_GetKeyName(code);
        EXPECT_FALSE(list.isDecelerating());
    }
    EXPECT_EQ(delegate->taps, 0);
}

// What lies over the pages of a full-screen browser: it takes every touch and turns swipes into pages.
struct Overlay : View {
    using View::View;
    void init() override {
        View::init();
        for (unsigned direction : {SwipeDirectionLeft, SwipeDirectionRight, SwipeDirectionDown}) {
            auto swipe = make<SwipeGestureRecognizer>();
            swipe->setDirection(direction);
            swipe->addTarget(std::weak_ptr<void>(), [this, direction](GestureRecognizer&) {
                swipes.push_back(direction == SwipeDirectionLeft    ? "left"
                                 : direction == SwipeDirectionRight ? "right"
                                                                    : "down");
            });
            addGestureRecognizer(swipe);
        }
    }
    std::vector<std::string> swipes;
};

TEST_F(HostTest, KeysAndTheSidewaysWheelSwipeIntoWhatCoversThePages) {
    auto pager = addPager();
    auto overlay = make<Overlay>(Rect{0, 0, 320, 568});
    delegate->window->addSubview(overlay);
    host.settle();
    // The pointer rests at the window's corner, over the overlay.
    for (const SDL_Event& event :
         {key(SDLK_RIGHT), key(SDLK_LEFT), key(SDLK_DOWN), wheel(1, 0), wheel(-1, 0)}) {
        send({event});
        host.runFor(0.5);
    }
    EXPECT_EQ(overlay->swipes, (std::vector<std::string>{"left", "right", "down", "left", "right"}));
    EXPECT_FLOAT_EQ(pager->contentOffset().x, 0);
}

TEST_F(HostTest, TheDesktopsKeysReachTheScreens) {
    // Alt+Left goes back as Escape does: here, the alert's cancel button.
    std::vector<int> answers;
    auto alert = make<AlertView>("标题", "", std::weak_ptr<AlertViewDelegate>(), "取消",
                                 std::vector<std::string>{"确定"});
    alert->showWithCompletion([&](bool, int index) { answers.push_back(index); });
    host.runFor(0.5);
    send({key(SDLK_LEFT, KMOD_LALT)});
    EXPECT_EQ(answers, std::vector<int>{0});
    // Tab goes on to the next text input.
    auto second = make<TextField>(Rect{0, 450, 320, 40});
    delegate->window->addSubview(second);
    ASSERT_TRUE(delegate->field->becomeFirstResponder());
    send({key(SDLK_TAB)});
    EXPECT_TRUE(second->isFirstResponder());
    // Ctrl+Q ends the program as closing the window does.
    send({key(SDLK_q, KMOD_LCTRL)});
    EXPECT_TRUE(host.hasQuit());
    EXPECT_TRUE(delegate->terminated);
}

// A screen laid over the others, counting the fingers put on it.
struct Cover : View {
    using View::View;
    void touchesBegan(const Touches&) override { ++touched; }
    int touched = 0;
};

TEST_F(HostTest, KeysLeaveAListCoveredByAnotherScreenAlone) {
    auto cover = make<Cover>(Rect{0, 0, 320, 568});
    cover->setBackgroundColor(Color::white());
    delegate->window->addSubview(cover);
    host.settle();
    send({key(SDLK_PAGEDOWN), key(SDLK_END), key(SDLK_RIGHT)});
    host.runFor(0.3);
    EXPECT_EQ(cover->touched, 0);
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 0);
}

TEST_F(HostTest, EscapePressesAnAlertsCancelButton) {
    std::vector<std::pair<bool, int>> answers;
    auto alert = make<AlertView>("标题", "内容", std::weak_ptr<AlertViewDelegate>(), "取消",
                                 std::vector<std::string>{"确定"});
    alert->showWithCompletion([&](bool cancelled, int index) { answers.emplace_back(cancelled, index); });
    host.runFor(0.5);
    ASSERT_EQ(AlertView::showingAlert(), alert);
    send({key(SDLK_ESCAPE)});
    host.runFor(0.5);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, int>>{{true, 0}}));
    EXPECT_FALSE(AlertView::showingAlert());
    // An alert without a cancel button stays.
    auto choice =
        make<AlertView>("标题", "", std::weak_ptr<AlertViewDelegate>(), "", std::vector<std::string>{"确定"});
    choice->show();
    host.runFor(0.5);
    send({key(SDLK_ESCAPE)});
    EXPECT_EQ(AlertView::showingAlert(), choice);
    choice->tapButtonAtIndex(0);
}

TEST_F(HostTest, TextInputPastesCopiesCutsAndMovesItsCaret) {
    auto& field = *delegate->field;
    ASSERT_TRUE(field.becomeFirstResponder());
    SDL_SetClipboardText("风景\n壁纸");
    send({key(SDLK_v, KMOD_LCTRL), key(SDLK_LEFT), key(SDLK_LEFT), text("x"), key(SDLK_HOME), text("<"),
          key(SDLK_RIGHT), key(SDLK_BACKSPACE), key(SDLK_END), text(">")});
    EXPECT_EQ(field.text(), "<景x壁纸>");
    // A plain v is typing, through the input method.
    send({key(SDLK_v)});
    EXPECT_EQ(field.text(), "<景x壁纸>");
    send({key(SDLK_c, KMOD_RCTRL)});
    EXPECT_STREQ(SDL_GetClipboardText(), "<景x壁纸>");
    EXPECT_EQ(field.text(), "<景x壁纸>");
    SDL_SetClipboardText("");
    send({key(SDLK_x, KMOD_LCTRL)});
    EXPECT_STREQ(SDL_GetClipboardText(), "<景x壁纸>");
    EXPECT_EQ(field.text(), "");
    // The arrows stay with the caret while a field edits: the list does not move.
    send({key(SDLK_END), key(SDLK_PAGEDOWN)});
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 0);
}

TEST_F(HostTest, AResizedWindowShowsTheScreenLetterboxedAndTapsFollow) {
    delegate->window->setBackgroundColor(Color::fromRGB(0, 0, 255));
    delegate->list->setBackgroundColor(Color::fromRGB(0, 0, 255));
    host.settle();
    // Twice as wide as the screen at scale 1: the screen at scale 1, centred between black bars.
    SDL_SetWindowSize(hostWindow(), 960, 568);
    host.settle();
    EXPECT_EQ(shownAtPixel(100, 300), Color::fromRGB(0, 0, 0));
    EXPECT_EQ(shownAtPixel(330, 300), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAtPixel(630, 300), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAtPixel(650, 300), Color::fromRGB(0, 0, 0));
    // The button at (200, 0, 100, 50) points.
    SDL_Event down = button(SDL_MOUSEBUTTONDOWN, 0, 0), up = button(SDL_MOUSEBUTTONUP, 0, 0);
    down.button.x = up.button.x = 320 + 250;
    down.button.y = up.button.y = 25;
    send({down, up});
    EXPECT_EQ(delegate->taps, 1);
    down.button.x = up.button.x = 250;
    send({down, up});
    EXPECT_EQ(delegate->taps, 1);
}

// Opening windows on the display-less driver as a person's program would find it.
class HostDisplayTest : public testing::RenderFixture {
  protected:
    HostDisplayTest() { useRealTime(); }
    ~HostDisplayTest() override {
        setLogSink(nullptr);
        SDL_ResetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS);
        managerFrame.reset();
    }

    // The window manager frames the window with borders: X11 tells of it with one of the window's events.
    static void frame(Host& host, std::optional<EdgeInsets> borders) {
        managerFrame = borders;
        SDL_Event moved{};
        moved.window.type = SDL_WINDOWEVENT;
        moved.window.event = SDL_WINDOWEVENT_MOVED;
        ASSERT_EQ(SDL_PushEvent(&moved), 1) << SDL_GetError();
        host.settle();
        // A change of size it brings comes with the next turn's events.
        host.settle();
    }

    static SDL_Rect windowGeometry() {
        SDL_Rect geometry{};
        SDL_GetWindowPosition(hostWindow(), &geometry.x, &geometry.y);
        SDL_GetWindowSize(hostWindow(), &geometry.w, &geometry.h);
        return geometry;
    }
};

TEST_F(HostDisplayTest, AWindowLargerThanTheDisplayIsScaledDownOnce) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,1024,768");
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Host host({.headless = false, .windowScale = 2});
    auto opened = host.open();
    ASSERT_TRUE(opened) << opened.error().description;
    int width = 0, height = 0;
    SDL_GetWindowSize(hostWindow(), &width, &height);
    EXPECT_LE(height, 768);
    EXPECT_GE(height, 760);
    EXPECT_NEAR(float(width) / float(height), 320.0f / 568.0f, 0.01f);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{"the window at scale 2 would not fit the display: scale 1.35 instead"}));
}

// The window manager's borders are known only once it has framed the shown window: the window is then made
// smaller, if it has to, and placed so that it fits the usable area whole with them. Without a window
// manager, or with room to spare, it stays as it opened.
TEST_F(HostDisplayTest, OnceFramedTheWindowFitsTheUsableAreaWithItsBorders) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    const struct {
        const char* usable;
        float scale;
        std::optional<EdgeInsets> borders;
        std::optional<SDL_Rect> fitted;  // none: as it opened
    } cases[] = {
        // A title bar of 20 pixels and borders around: 1400 - 25 pixels for 568 points (scale 2.42).
        {"0,0,1200,1400", 3, EdgeInsets{20, 1, 5, 1}, SDL_Rect{212, 20, 775, 1375}},
        // A panel above the usable area.
        {"0,30,1200,1370", 3, EdgeInsets{20, 1, 5, 1}, SDL_Rect{222, 52, 756, 1341}},
        {"0,0,700,2000", 3, EdgeInsets{0, 20, 0, 20}, SDL_Rect{20, 414, 660, 1171}},
        {"0,0,1920,1200", 2, EdgeInsets{20, 1, 5, 1}, std::nullopt},
        // No window manager: the window is never framed.
        {"0,0,1200,1400", 3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.usable) + " at scale " + std::to_string(c.scale));
        managerFrame.reset();
        SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, c.usable);
        Host host({.headless = false, .windowScale = c.scale});
        ASSERT_TRUE(host.open());
        host.settle();
        SDL_Rect opened = windowGeometry();
        frame(host, c.borders);
        SDL_Rect expected = c.fitted.value_or(opened);
        SDL_Rect shown = windowGeometry();
        EXPECT_TRUE(SDL_RectEquals(&shown, &expected))
            << shown.w << "x" << shown.h << " at " << shown.x << "," << shown.y;
    }
}

// Made smaller, the window shows the screen at its new scale and the mouse's points follow. It is fitted
// once: a size the person gives it afterwards stays.
TEST_F(HostDisplayTest, TheFramedWindowShowsTheScreenAtItsNewScaleOnce) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,1200,1400");
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    auto delegate = std::make_shared<HostDelegate>();
    Application::shared().launch(delegate);
    delegate->window->setBackgroundColor(Color::fromRGB(0, 0, 255));
    delegate->button->setBackgroundColor(Color::fromRGB(255, 0, 0));
    Host host({.headless = false, .windowScale = 3});
    ASSERT_TRUE(host.open());
    host.settle();
    frame(host, EdgeInsets{20, 1, 5, 1});
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "the window at scale 3 would not fit the display: scale 2.46 instead",
                         "the window at scale 2.46 with its title bar and borders would not fit the display: "
                         "scale 2.42 instead"}));
    // The button at (200, 0, 100, 50) points begins at pixel 484 at 2.42 pixels a point (at 2.46, 492).
    EXPECT_EQ(shownAtPixel(486, 60), Color::fromRGB(255, 0, 0));
    EXPECT_EQ(shownAtPixel(481, 60), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAtPixel(770, 1370), Color::fromRGB(0, 0, 255));
    SDL_Event down{};
    down.button.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 487;
    down.button.y = 60;
    SDL_Event up = down;
    up.button.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    host.settle();
    EXPECT_EQ(delegate->taps, 1);

    SDL_SetWindowSize(hostWindow(), 960, 1398);
    host.settle();
    frame(host, EdgeInsets{20, 1, 5, 1});
    SDL_Rect shown = windowGeometry();
    EXPECT_EQ(shown.w, 960);
    EXPECT_EQ(shown.h, 1398);
}

TEST(HostScaleTest, TheWindowWithItsDecorationsFitsTheUsableArea) {
    const struct {
        float wanted;
        Size area, decorations;
        float scale;
    } cases[] = {
        {4, {1280, 1024}, {0, 0}, 1.8f},
        // A title bar of 20 pixels: 1024 - 20 pixels for 568 points.
        {4, {1280, 1024}, {0, 20}, 1.76f},
        {1, {1280, 1024}, {0, 20}, 1},
        {2, {700, 2000}, {40, 0}, 2},
        {3, {700, 2000}, {40, 0}, 2.06f},
        // Decorations that leave no room change nothing.
        {2, {600, 400}, {0, 400}, 2},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Host::scaleThatFits({320, 568}, c.wanted, c.area, c.decorations), c.scale)
            << c.wanted << " on " << c.area.width << "x" << c.area.height;
}

// The launch goes on while the display connects; the first frame waits for what it is held for (here a
// change made a moment later), and shows as soon as the window opens, before any turn after it.
TEST_F(HostDisplayTest, TheWindowOpensOnItsFirstFrameWithWhatTheFrameWasHeldFor) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,1920,1200");
    Host host({.headless = false, .windowScale = kScale});
    ASSERT_TRUE(host.connect());
    auto delegate = std::make_shared<HostDelegate>();
    Application::shared().launch(delegate);
    delegate->window->setBackgroundColor(Color::fromRGB(0, 0, 255));
    auto hold = Application::shared().holdFirstFrame("the picture");
    RunLoop::main().performAfter(
        0.02, nullptr, [&, hold] { delegate->button->setBackgroundColor(Color::fromRGB(255, 0, 0)); });
    hold.reset();
    auto opened = host.open();
    ASSERT_TRUE(opened) << opened.error().description;
    EXPECT_TRUE(Application::shared().firstFrameHolds().empty());
    EXPECT_EQ(shownAt({10, 100}), Color::fromRGB(0, 0, 255));
    EXPECT_EQ(shownAt({250, 25}), Color::fromRGB(255, 0, 0));
}

// A stop asked for while the program starts (a signal's, posted to the loop) is carried out at once: the
// first frame's hold is not waited for, and no window opens.
TEST_F(HostDisplayTest, AStopAskedForDuringTheStartOpensNoWindow) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Host host({.headless = false, .windowScale = kScale});
    ASSERT_TRUE(host.connect());
    auto delegate = std::make_shared<HostDelegate>();
    Application::shared().launch(delegate);
    auto hold = Application::shared().holdFirstFrame("the picture");
    RunLoop::main().post([&host] { host.quit(); });
    auto opened = host.open();
    ASSERT_TRUE(opened) << opened.error().description;
    EXPECT_TRUE(host.hasQuit());
    EXPECT_TRUE(delegate->terminated);
    EXPECT_EQ(hostWindow(), nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{});
}

TEST_F(HostDisplayTest, WithoutADisplayTheWindowIsRefused) {
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    Host host({.headless = false, .windowScale = 1});
    auto opened = host.open();
    EXPECT_FALSE(opened);
    const std::string& error = opened.error().description;
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    // Asked again, the window is refused again, for the same reason.
    auto again = host.open();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().description, error);
    for (const auto& [name, value] : saved)
        if (value) ::setenv(name, value->c_str(), 1);
}

}  // namespace
}  // namespace kit
