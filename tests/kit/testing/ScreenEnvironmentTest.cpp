/*
 * Tests the fixture for screens, which adds a key window, a simulated finger, readers for the HUD
 * and the alert, and network requests answered by hand. The first tests use these helpers on a
 * screen, a HUD and an alert. The others build one World in an inner scope, let it end, and build
 * a second one, to check that process-wide objects carry nothing from one test into the next.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/testing/Recorder.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {
namespace {

// A screen with one button that writes its life down.
class RecordingScreen : public ViewController, public Recorder {
  public:
    void init() {
        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({20, 100, 80, 40});
        button->addTarget(self<RecordingScreen>(), &RecordingScreen::buttonTapped, ControlEventTouchUpInside);
        view()->addSubview(button);
    }
    void viewDidAppear(bool) override { record("appeared"); }
    void buttonTapped() { record("tapped"); }

    std::shared_ptr<Button> button;
};

class ScreenEnvironmentTest : public ScreenEnvironment {};

TEST_F(ScreenEnvironmentTest, AScreenShowsInAKeyWindowOfTheDevicesSizeAndTheFingerReachesIt) {
    EXPECT_EQ(window->frame(), Screen::mainScreen().bounds());
    EXPECT_TRUE(window->isKeyWindow());
    auto screen = make<RecordingScreen>();
    show(screen);
    EXPECT_TRUE(finger.tap(*screen->button));
    // The appearance comes before the tap because show has already brought the screen up. Taking
    // the events also empties the list, as the next line checks.
    EXPECT_EQ(screen->take(), (std::vector<std::string>{"appeared", "tapped"}));
    EXPECT_TRUE(screen->events.empty());
}

TEST_F(ScreenEnvironmentTest, TheHudIsReadAsItShows) {
    EXPECT_FALSE(hudVisible());
    ProgressHUD::showWithStatus("正在加载", ProgressHUDMaskTypeBlack);
    // The HUD is checked once the fade has had its full time on the virtual clock.
    advance(ProgressHUD::FadeDuration);
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "正在加载");
    EXPECT_EQ(hudIcon(), "");
    EXPECT_EQ(hudMask(), unsigned(ProgressHUDMaskTypeBlack));

    ProgressHUD::showErrorWithStatus("网络错误");
    // No time passes between the call and this check, so the error must replace the text and icon
    // of the showing HUD at once.
    EXPECT_EQ(hudText(), "网络错误");
    EXPECT_EQ(hudIcon(), "hud_error");
    // A message leaves by itself: it stays for its duration and then needs the time of the fade as
    // well.
    advance(ProgressHUD::MessageDuration + ProgressHUD::FadeDuration);
    EXPECT_FALSE(hudVisible());
}

TEST_F(ScreenEnvironmentTest, TheAlertIsReadAndTappedByTitle) {
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(alertTitle(), "");
    Recorder answers;
    // The delegate is empty, so the answer can reach the test through the completion alone.
    auto shown = make<AlertView>("提示", "确定删除吗？", std::weak_ptr<AlertViewDelegate>(), "取消",
                                 std::vector<std::string>{"确定"});
    shown->showWithCompletion([&](bool cancelled, int index) {
        answers.record((cancelled ? "cancelled " : "chose ") + std::to_string(index));
    });
    drain();
    EXPECT_EQ(alertTitle(), "提示");
    EXPECT_EQ(alertMessage(), "确定删除吗？");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "确定"}));
    tapAlertButton("确定");
    // The cancel button has index 0, so the one other button answers with 1 and doesn't count as
    // cancelled.
    EXPECT_EQ(answers.events, (std::vector<std::string>{"chose 1"}));
    EXPECT_EQ(alert(), nullptr);
}

// One test's world, made and ended inside a test, to see what the next test finds.
struct World : ScreenEnvironment {
    // The empty body lets a test create this class as a local object, and the using lines open
    // helpers of the fixture to callers outside it.
    void TestBody() override {}
    using ScreenEnvironment::answerLast;
    using ScreenEnvironment::drain;
    using ScreenEnvironment::requestedAddresses;
};

TEST(ScreenEnvironmentWorlds, ASharedLoaderForgetsAFailedAddressWithTheTestThatMetIt) {
    const std::string url = "http://pictures.test/missing.jpg";
    Recorder outcomes;
    auto load = [&](World& world) {
        ImageLoader::shared()->downloadWithURL(
            url, 0, nullptr, [&](std::shared_ptr<const Image>, const std::optional<Error>& error) {
                outcomes.record(error ? "failed" : "loaded");
            });
        // Lets the loader do its queued work. After the first load the request is out but
        // unanswered, so no outcome is recorded until answerLast.
        world.drain();
    };
    {
        World first;
        load(first);
        first.answerLast("", 404);
        // Remembered: the second try fails at once, without a request.
        load(first);
        EXPECT_EQ(outcomes.take(), (std::vector<std::string>{"failed", "failed"}));
        // Two loads but one address: the second failure came from memory.
        EXPECT_EQ(first.requestedAddresses(), std::vector<std::string>{url});
    }
    World second;
    load(second);
    // No outcome yet, because the request is waiting for an answer. A failure still remembered
    // would have been reported here, with no request made.
    EXPECT_EQ(outcomes.take(), std::vector<std::string>{});
    EXPECT_EQ(second.requestedAddresses(), std::vector<std::string>{url});
}

// What one test leaves in process-wide objects, and whether the next test still finds it.
struct Leftover {
    const char* name;
    std::function<void(World&)> leave;
    // Asked in both worlds: it must be true in the one that left something, and false in the next.
    std::function<bool()> found;
};

TEST(ScreenEnvironmentWorlds, NothingATestLeavesInProcessWideObjectsReachesTheNext) {
    // The test keeps the observer alive throughout, so its registration can't lapse just because
    // the owner died; the end of the world has to remove it.
    auto observer = std::make_shared<int>(0);
    int heard = 0;
    const Leftover leftovers[] = {
        {"application badge", [](World&) { Application::shared().setApplicationIconBadgeNumber(3); },
         [] { return Application::shared().applicationIconBadgeNumber() != 0; }},
        {"showing HUD",
         [](World& world) {
             ProgressHUD::showWithStatus("正在加载", ProgressHUDMaskTypeClear);
             world.drain();
         },
         [] { return ProgressHUD::isVisible(); }},
        {"showing alert",
         [](World& world) {
             make<AlertView>("提示", "", std::weak_ptr<AlertViewDelegate>(), "确定",
                             std::vector<std::string>{})
                 ->show();
             world.drain();
         },
         [] { return AlertView::showingAlert() != nullptr; }},
        {"notification observer",
         [&](World&) {
             NotificationCenter::defaultCenter().addObserver(
                 observer, [&](const Notification&) { ++heard; }, "left over");
         },
         [&] {
             // Compared with the count just before posting and not with zero, since the first
             // world has already raised it to 1 when the second one asks.
             int before = heard;
             NotificationCenter::defaultCenter().post("left over");
             return heard != before;
         }},
        {"cached picture",
         [](World&) {
             ImageCache::shared()->storeImageInMemory("http://pictures.test/a.png",
                                                      Image::fromPixels(1, 1, {0xFF000000u}));
         },
         [] {
             return ImageCache::shared()->imageFromMemoryCacheForKey("http://pictures.test/a.png") != nullptr;
         }},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        {
            World first;
            leftover.leave(first);
            // Without this check a case whose leave did nothing would pass and prove nothing.
            EXPECT_TRUE(leftover.found()) << "the test left nothing to forget";
        }
        // The first world has ended by now, so the two never overlap, just like two tests in a
        // row.
        World second;
        EXPECT_FALSE(leftover.found());
    }
}

}  // namespace
}  // namespace kit::testing
