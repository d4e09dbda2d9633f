// The window host on SDL's display-less video driver: what a person does with mouse, wheel and keyboard
// arrives as SDL events, which the host must turn into touches, typing, the home button and the end.
#include "RenderFixture.h"

#include "kit/base/Make.h"
#include "kit/render/Host.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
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

    static SDL_Event key(SDL_Keycode code) {
        SDL_Event event{};
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        return event;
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

// The colour the window shows at a point in screen points.
Color shownAt(Point point) {
    // The host's window is the last one made in this process.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* made = SDL_GetWindowFromID(id)) window = made;
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) return Color::clear();
    auto* row = static_cast<const std::uint8_t*>(surface->pixels) + int(point.y * kScale) * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[int(point.x * kScale)];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return Color::fromRGB(r, g, b);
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

}  // namespace
}  // namespace kit
