#include "RenderFixture.h"

#include "kit/base/Make.h"
#include "kit/base/Value.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/render/Host.h"
#include "kit/render/Painter.h"
#include "kit/render/ScriptDriver.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace kit {
namespace {

// A small application: a title, a button that asks in an alert and opens an address, a text field and
// a tall scrolling list scrolled a little, holding a hidden picture; it writes down what the program tells
// it and shows the words of a notification in the HUD.
class SampleDelegate : public ApplicationDelegate {
  public:
    explicit SampleDelegate(std::shared_ptr<const Image> picture) : picture(std::move(picture)) {}

    bool didFinishLaunchingWithOptions(Application&, const Value&) override {
        window = make<Window>();
        window->setBackgroundColor(Color::white());
        auto title = make<Label>(Rect{0, 20, 320, 40});
        title->setText("壁纸列表");
        title->setTextAlignment(TextAlignment::Center);
        window->addSubview(title);

        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({110, 80, 100, 40});
        button->setTitle("设置", ControlStateNormal);
        button->setTitleColor(Color::black(), ControlStateNormal);
        button->addTarget(
            std::weak_ptr<void>(), [this](Control&) { askToClear(); }, ControlEventTouchUpInside);
        window->addSubview(button);

        field = make<TextField>(Rect{20, 140, 280, 30});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setPlaceholder("搜索壁纸");
        window->addSubview(field);

        list = make<ScrollView>(Rect{0, 200, 320, 368});
        list->setContentSize({320, 2000});
        list->setBackgroundColor(Color::fromWhite(0.9f));
        list->setContentOffset({0, 50});
        auto hidden = make<ImageView>(Rect{10, 100, 40, 30});
        hidden->setImage(picture);
        hidden->setHidden(true);
        hidden->setAlpha(0.5f);
        list->addSubview(hidden);
        window->addSubview(list);
        window->makeKeyAndVisible();
        return true;
    }

    void askToClear() {
        auto alert = make<AlertView>("清除缓存?", "", std::weak_ptr<AlertViewDelegate>(), "取消",
                                     std::vector<std::string>{"确定"});
        alert->showWithCompletion([this](bool, int index) {
            answers.push_back(index);
            Application::shared().openURL("http://example.com/store");
        });
    }

    void applicationDidEnterBackground(Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { events.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { events.push_back("terminate"); }
    void didReceiveRemoteNotification(Application&, const Value& payload) override {
        pushes.push_back(payload);
        ProgressHUD::showWithStatus(text(payload, "acForza2").value_or(""), ProgressHUDMaskTypeNone);
    }
    std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
        urls.push_back(url);
        return true;
    }

    std::shared_ptr<const Image> picture;
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<ScrollView> list;
    std::vector<int> answers;
    std::vector<std::string> events;
    std::vector<Value> pushes;
    std::vector<std::string> urls;
};

// The first node of a view dump's tree, depth first, that matches.
const Value* findNode(const Value& node, const std::function<bool(const Value&)>& matches) {
    if (matches(node)) return &node;
    for (const Value& subview : get(node, "subviews"))
        if (const Value* found = findNode(subview, matches)) return found;
    return nullptr;
}

class ScriptDriverTest : public testing::RenderFixture {
  protected:
    ScriptDriverTest() { useRealTime(); }

    // A picture read from a file, which it names as where it came from.
    std::shared_ptr<const Image> pictureFile() const {
        auto path = home() / "dot.png";
        EXPECT_TRUE(
            Painter::writePng(*Image::fromPixels(2, 2, std::vector<std::uint32_t>(4, 0xFF336699u), 1), path));
        return Image::fromFile(path);
    }

    void SetUp() override {
        ASSERT_TRUE(host.open(nullptr));
        Application::shared().launch(delegate);
    }

    std::optional<int> runScript(const std::string& script) {
        ScriptDriver driver(host, std::make_shared<std::istringstream>(script), errors);
        return driver.run();
    }

    std::string file(const char* name) const { return (home() / name).string(); }

    Host host{{.headless = true}};
    std::shared_ptr<SampleDelegate> delegate = std::make_shared<SampleDelegate>(pictureFile());
    std::ostringstream errors;
};

TEST_F(ScriptDriverTest, DrivesTheProgramAndReportsWhatItSees) {
    std::string script =
        "# the whole round\n"
        "waitfor 壁纸列表 2\n"
        "dump " +
        file("start.json") +
        "\n"
        "tapon 设置\n"
        "waitfor \"清除缓存?\" 2\n"
        "alert 1\n"
        "tap 160 155\n"
        "type 风景\n"
        "key backspace\n"
        "type \"景色\"\n"
        "key return\n"
        "drag 160 500 160 300 0.2\n"
        "push {\"acForza0\": \"cate\", \"acForza1\": \"5\", \"acForza2\": \"风景\"}\n"
        "openurl wx0000://pay?ret=0\n"
        "background\n"
        "foreground\n"
        "shot " +
        file("screen.png") +
        "\n"
        "dump " +
        file("views.json") +
        "\n"
        "opened " +
        file("opened.txt") +
        "\n"
        "quit\n"
        "waitfor never reached\n";
    EXPECT_EQ(runScript(script), ScriptDriver::Quit) << errors.str();
    EXPECT_TRUE(host.hasQuit());

    EXPECT_EQ(delegate->answers, std::vector<int>{1});
    EXPECT_EQ(delegate->field->text(), "风景色");
    EXPECT_GT(delegate->list->contentOffset().y, 100);
    ASSERT_EQ(delegate->pushes.size(), 1u);
    EXPECT_EQ(text(delegate->pushes[0], "acForza2"), "风景");
    EXPECT_EQ(delegate->urls, std::vector<std::string>{"wx0000://pay?ret=0"});
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"background", "foreground", "terminate"}));

    auto shot = Image::fromFile(file("screen.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 640);
    EXPECT_EQ(shot->pixelHeight(), 1136);
    EXPECT_EQ(shot->pixelAt(4, 4), 0xFFFFFFFFu);    // the white window
    EXPECT_EQ(shot->pixelAt(4, 900), 0xFFE6E6E6u);  // the list, 0.9 white

    auto dump = parseJson(AppHome::readFile(file("views.json")).value_or(""));
    ASSERT_TRUE(dump);
    const Value& window = get(get(*dump, "windows"), 0);
    EXPECT_EQ(text(window, "class"), "Window");
    const Value& title = get(get(window, "subviews"), 0);
    EXPECT_EQ(text(title, "class"), "Label");
    EXPECT_EQ(text(title, "text"), "壁纸列表");
    EXPECT_EQ(get(title, "frame"), Value::array({0, 20, 320, 40}));
    const Value& field = get(get(window, "subviews"), 2);
    EXPECT_EQ(text(field, "text"), "风景色");
    EXPECT_EQ(text(field, "placeholder"), "搜索壁纸");

    EXPECT_EQ(AppHome::readFile(file("opened.txt")), "http://example.com/store\n");

    // Both windows, back to front: the HUD's, showing the notification's words, over the application's.
    const Value& windows = get(*dump, "windows");
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_GT(doubleValue(get(windows[1], "level")), doubleValue(get(window, "level")));
    EXPECT_TRUE(findNode(windows[1], [](const Value& node) { return text(node, "text") == "风景"; }));

    // A hidden, translucent picture inside the scrolled list: where it stands on screen, and its file.
    auto start = parseJson(AppHome::readFile(file("start.json")).value_or(""));
    ASSERT_TRUE(start);
    const Value& list = get(get(get(get(*start, "windows"), 0), "subviews"), 3);
    EXPECT_EQ(text(list, "class"), "ScrollView");
    const Value* picture =
        findNode(list, [](const Value& node) { return text(node, "class") == "ImageView"; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(get(*picture, "frame"), Value::array({10, 250, 40, 30}));
    EXPECT_EQ(get(*picture, "hidden"), Value(true));
    EXPECT_EQ(get(*picture, "alpha"), Value(0.5));
    EXPECT_EQ(text(*picture, "image"), (home() / "dot.png").string());
}

TEST_F(ScriptDriverTest, FailedWaitShowsWhatWasOnScreen) {
    EXPECT_EQ(runScript("waitfor 壁纸列表\nwaitfor 没有这张壁纸 0.2\nquit\n"), ScriptDriver::Failed);
    EXPECT_NE(errors.str().find("script line 2: \"没有这张壁纸\" did not show"), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("\"壁纸列表\" at (0, 20, 320 x 40)"), std::string::npos) << errors.str();
    EXPECT_FALSE(host.hasQuit());
}

TEST_F(ScriptDriverTest, CommandsThatCannotBeCarriedOutFailTheScript) {
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"tapon 分类", ScriptDriver::Failed},
        {"alert 0", ScriptDriver::Failed},
        {"type 风景", ScriptDriver::Failed},
        {"key return", ScriptDriver::Failed},
        {"shot /nonexistent-folder/x.png", ScriptDriver::Failed},
        {"tap 1", ScriptDriver::Malformed},
        {"tap 1 y", ScriptDriver::Malformed},
        {"wait -1", ScriptDriver::Malformed},
        {"wait 1e300", ScriptDriver::Malformed},
        {"tap 1e30 5", ScriptDriver::Malformed},
        {"drag 1 2 3", ScriptDriver::Malformed},
        {"swipe sideways", ScriptDriver::Malformed},
        {"swipe up 10", ScriptDriver::Malformed},
        {"key escape", ScriptDriver::Malformed},
        {"alert first", ScriptDriver::Malformed},
        {"push [1, 2]", ScriptDriver::Malformed},
        {"push {\"acForza0\": ", ScriptDriver::Malformed},
        {"waitfor \"unterminated", ScriptDriver::Malformed},
        {"waitfor \"text\" soon", ScriptDriver::Malformed},
        {"dump", ScriptDriver::Malformed},
        {"quit now", ScriptDriver::Malformed},
        {"frobnicate", ScriptDriver::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        errors.str("");
        EXPECT_EQ(runScript(std::string("wait 0\n") + c.line + "\nquit\n"), c.status);
        EXPECT_NE(errors.str().find("script line 2: "), std::string::npos) << errors.str();
        EXPECT_FALSE(host.hasQuit());
    }
}

TEST_F(ScriptDriverTest, ScriptThatRunsOutLeavesTheProgramRunning) {
    float offset = delegate->list->contentOffset().y;
    EXPECT_EQ(runScript("swipe up 160 400\n\n# done\n"), std::nullopt);
    EXPECT_FALSE(host.hasQuit());
    EXPECT_GT(delegate->list->contentOffset().y, offset);
}

}  // namespace
}  // namespace kit
