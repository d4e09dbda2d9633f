/*
 * Runs text scripts through the script driver against two small applications in a headless host.
 * The fixtures open the host, launch a delegate that builds the screen, and feed the script to a
 * new driver, whose status and error text the tests check. What a script did is then read from two
 * sides: from the lists the delegate keeps, and from the files the script wrote, such as view
 * dumps, screenshots and stored settings. The host has to be open before the application is
 * launched, and timers and waits run in real time.
 */
#include "RenderFixture.h"

#include "kit/base/Make.h"
#include "kit/base/Value.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/net/NetworkStatusMonitor.h"
#include "kit/render/Host.h"
#include "kit/render/Painter.h"
#include "kit/render/ScriptDriver.h"
#include "kit/render/ViewDump.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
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

    // The order in which the views are added matters: the tests find them in the dump by position,
    // with the title at 0, the button at 1, the field at 2 and the list at 3.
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
        // The handler keeps a bare pointer to the delegate, so the delegate must outlive any tap
        // on the button.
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
        // The tests count from this offset of 50: the hidden picture's place on screen and the
        // distance of one wheel notch both depend on it.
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

    // The answer is recorded by button index, 0 for cancel and 1 for the other button. The address
    // is opened whichever button is chosen, which gives the script's "opened" command something to
    // report.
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
        // A payload without this key still shows the HUD, with an empty text.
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
    // The node itself is tried before its subviews. The result points into the tree that was
    // passed in, so that tree has to outlive it; null means that nothing matched.
    if (matches(node)) return &node;
    for (const Value& subview : get(node, "subviews"))
        if (const Value* found = findNode(subview, matches)) return found;
    return nullptr;
}

// A headless host with a driver's script and what the driver reported.
class DriverFixture : public testing::RenderFixture {
  protected:
    // The render fixture starts with virtual time, but the scripts wait for seconds to pass and
    // for timers to fire, so the real clock is needed.
    DriverFixture() { useRealTime(); }

    // A new driver each time means that line numbers in messages start again at 1, while the host,
    // the application and the error text carry over. The result is empty when the script runs out
    // without ending the program; otherwise it is the status it stopped with.
    std::optional<int> runScript(const std::string& script) {
        ScriptDriver driver(host, std::make_shared<std::istringstream>(script), errors);
        return driver.run();
    }

    std::string file(const char* name) const { return (home() / name).string(); }

    // A file that cannot be read is handed to the parser as empty text.
    std::optional<Value> readJson(const char* name) const {
        return parseJson(AppHome::readFile(file(name)).value_or(""));
    }

    Host host{{.headless = true}};
    // Collects the messages of successive scripts, so a test that runs several and checks each has
    // to clear it in between.
    std::ostringstream errors;
};

class ScriptDriverTest : public DriverFixture {
  protected:
    // A picture read from a file, which it names as where it came from.
    std::shared_ptr<const Image> pictureFile() const {
        auto path = home() / "dot.png";
        EXPECT_TRUE(Painter::writePng(*Image::fromPixels(2, 2, Pixels(4, 0xFF336699u), 1), path));
        // The picture is read back from disk because the one made from pixels has no file to name,
        // and the dump test expects the path.
        return Image::fromFile(path);
    }

    // The host comes first, so that it is ready when the delegate makes its window visible during
    // launch.
    void SetUp() override {
        ASSERT_TRUE(host.open());
        Application::shared().launch(delegate);
    }

    // Built while the fixture is constructed, before SetUp. The base class is complete by then, so
    // the home folder that the picture is written to exists.
    std::shared_ptr<SampleDelegate> delegate = std::make_shared<SampleDelegate>(pictureFile());
};

TEST_F(ScriptDriverTest, DrivesTheProgramAndReportsWhatItSees) {
    // The tap at 160, 155 falls inside the text field, which spans 140 to 170, and gives it the
    // focus that typing needs. The text then goes from "风景" to "风" with backspace and to "风景色"
    // with the second type command. The last line stands after quit: were it run, the wait would
    // fail and change the status.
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
    // The finger moves 200 points up from an offset of 50. The test asks for more than 100 and
    // leaves the exact end open.
    EXPECT_GT(delegate->list->contentOffset().y, 100);
    ASSERT_EQ(delegate->pushes.size(), 1u);
    EXPECT_EQ(text(delegate->pushes[0], "acForza2"), "风景");
    EXPECT_EQ(delegate->urls, std::vector<std::string>{"wx0000://pay?ret=0"});
    // The script has no command for the last event: terminate comes from quit.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"background", "foreground", "terminate"}));

    auto shot = Image::fromFile(file("screen.png"));
    ASSERT_TRUE(shot);
    // The 320 by 568 point screen is drawn at two pixels per point, so the positions below are in
    // pixels: 4, 900 is the point 2, 450, well inside the list that starts at 200.
    EXPECT_EQ(shot->pixelWidth(), 640);
    EXPECT_EQ(shot->pixelHeight(), 1136);
    EXPECT_EQ(shot->pixelAt(4, 4), 0xFFFFFFFFu);    // the white window
    EXPECT_EQ(shot->pixelAt(4, 900), 0xFFE6E6E6u);  // the list, 0.9 white

    auto dump = parseJson(AppHome::readFile(file("views.json")).value_or(""));
    ASSERT_TRUE(dump);
    // Windows are listed from back to front, so the application's own window is the first.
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
    // This dump was taken before the drag, while the list still stood at its first offset of 50.
    ASSERT_TRUE(start);
    const Value& list = get(get(get(get(*start, "windows"), 0), "subviews"), 3);
    EXPECT_EQ(text(list, "class"), "ScrollView");
    const Value* picture =
        findNode(list, [](const Value& node) { return text(node, "class") == "ImageView"; });
    ASSERT_TRUE(picture);
    // Frames in the dump are in screen coordinates with scrolling taken off: the list starts at
    // 200, the picture lies 100 down in it, and 50 is scrolled away, which makes 250.
    EXPECT_EQ(get(*picture, "frame"), Value::array({10, 250, 40, 30}));
    EXPECT_EQ(get(*picture, "hidden"), Value(true));
    // One half is exact in binary, so the float set on the view equals this double.
    EXPECT_EQ(get(*picture, "alpha"), Value(0.5));
    EXPECT_EQ(text(*picture, "image"), (home() / "dot.png").string());
}

TEST_F(ScriptDriverTest, KeysAndTheWheelActAsInTheWindow) {
    // Escape is the alert's cancel button; the wheel drags the list under the pointer by a notch, End
    // takes it to its end.
    EXPECT_EQ(runScript("tapon 设置\n"
                        "waitfor \"清除缓存?\" 2\n"
                        "key escape\n"
                        "wheel down 160 400\n"
                        "wait 0.5\n"),
              std::nullopt)
        << errors.str();
    // Index 0 is the cancel button.
    EXPECT_EQ(delegate->answers, std::vector<int>{0});
    // One notch moves the list by 40 points, from 50 to 90. The half second of waiting in the
    // script gives the movement time to finish.
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, 90);
    // A second script goes on with the same screen, now without the alert.
    EXPECT_EQ(runScript("key end\nwait 0.5\n"), std::nullopt) << errors.str();
    EXPECT_FLOAT_EQ(delegate->list->contentOffset().y, delegate->list->maximumOffset().y);
}

// Each memory command adds a line of the process's memory, in kB, to the file.
TEST_F(ScriptDriverTest, MemoryAddsALineOfTheProcesssMemoryUse) {
    ASSERT_EQ(runScript("memory " + file("memory.txt") + "\nmemory " + file("memory.txt") + "\n"),
              std::nullopt)
        << errors.str();
    std::istringstream lines(AppHome::readFile(file("memory.txt")).value_or(""));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        SCOPED_TRACE(line);
        // A line is a row of name=number words parted by blanks. A word without an equals sign
        // stops the test, and a value that does not begin with a number makes stoll throw, which
        // fails it too.
        std::map<std::string, long long> fields;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            auto equals = word.find('=');
            ASSERT_NE(equals, std::string::npos);
            fields[word.substr(0, equals)] = std::stoll(word.substr(equals + 1));
        }
        EXPECT_EQ(fields.size(), 5u);
        EXPECT_GT(fields["rss_kb"], 0);
        EXPECT_GT(fields["anon_kb"], 0);
        // Anonymous memory is a part of the resident memory, so it cannot be the larger figure.
        EXPECT_LE(fields["anon_kb"], fields["rss_kb"]);
        // The allocator's figures read 0 under a sanitizer's allocator.
        for (const char* name : {"heap_in_use_kb", "heap_free_kb", "pictures_kb"})
            EXPECT_TRUE(fields.contains(name)) << name;
    }
    // Two lines from two commands on the same file show that the second was added and did not
    // replace the first.
    EXPECT_EQ(count, 2);
}

// A wait that times out ends the script, so the quit after it is not carried out. The message
// gives the script line and the text that was missing, then lists the texts that were on screen
// with their frames, to help whoever wrote the script.
TEST_F(ScriptDriverTest, FailedWaitShowsWhatWasOnScreen) {
    EXPECT_EQ(runScript("waitfor 壁纸列表\nwaitfor 没有这张壁纸 0.2\nquit\n"), ScriptDriver::Failed);
    EXPECT_NE(errors.str().find("script line 2: \"没有这张壁纸\" did not show"), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("\"壁纸列表\" at (0, 20, 320 x 40)"), std::string::npos) << errors.str();
    EXPECT_FALSE(host.hasQuit());
}

TEST_F(ScriptDriverTest, CommandsThatCannotBeCarriedOutFailTheScript) {
    // Failed means that the command was understood but could not be done now, such as typing
    // without a focused field or writing to a folder that does not exist. Malformed means that the
    // line itself is wrong, whatever is on screen. Numbers that can be read but are far out of
    // range, such as 1e300 seconds, count as malformed.
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"tapon 分类", ScriptDriver::Failed},
        {"alert 0", ScriptDriver::Failed},
        {"type 风景", ScriptDriver::Failed},
        {"key return", ScriptDriver::Failed},
        {"shot /nonexistent-folder/x.png", ScriptDriver::Failed},
        {"defaults /nonexistent-folder/d.json", ScriptDriver::Failed},
        {"memory /nonexistent-folder/m.txt", ScriptDriver::Failed},
        // "壁纸" is only part of the title; the list's picture is hidden.
        {"waitexact 壁纸 0.1", ScriptDriver::Failed},
        {"waitgone 壁纸列表 0.1", ScriptDriver::Failed},
        {"waitimage dot.png 0.1", ScriptDriver::Failed},
        {"tapimage dot.png", ScriptDriver::Failed},
        {"tap 1", ScriptDriver::Malformed},
        {"tap 1 y", ScriptDriver::Malformed},
        {"wait -1", ScriptDriver::Malformed},
        {"wait 1e300", ScriptDriver::Malformed},
        {"tap 1e30 5", ScriptDriver::Malformed},
        {"drag 1 2 3", ScriptDriver::Malformed},
        {"swipe sideways", ScriptDriver::Malformed},
        {"swipe up 10", ScriptDriver::Malformed},
        {"key space", ScriptDriver::Malformed},
        {"wheel sideways", ScriptDriver::Malformed},
        {"wheel down 10", ScriptDriver::Malformed},
        {"alert first", ScriptDriver::Malformed},
        {"push [1, 2]", ScriptDriver::Malformed},
        {"push {\"acForza0\": ", ScriptDriver::Malformed},
        {"waitfor \"unterminated", ScriptDriver::Malformed},
        {"waitfor \"text\" soon", ScriptDriver::Malformed},
        {"dump", ScriptDriver::Malformed},
        {"defaults", ScriptDriver::Malformed},
        {"memory", ScriptDriver::Malformed},
        {"tapimage", ScriptDriver::Malformed},
        {"waitimage \"dot.png\" soon", ScriptDriver::Malformed},
        {"waitgone", ScriptDriver::Malformed},
        {"network lte", ScriptDriver::Malformed},
        {"network", ScriptDriver::Malformed},
        {"inactive now", ScriptDriver::Malformed},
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
    // The swipe starts at 160, 400, inside the list. Blank lines and lines that begin with a hash
    // sign are passed over, and running out of lines is not an error.
    EXPECT_EQ(runScript("swipe up 160 400\n\n# done\n"), std::nullopt);
    EXPECT_FALSE(host.hasQuit());
    EXPECT_GT(delegate->list->contentOffset().y, offset);
}

// Counts per section that change only when the test says, with plain cells.
class Counts : public CollectionViewDataSource, public TableViewDataSource {
  public:
    int numberOfSectionsInCollectionView(CollectionView&) override { return int(sections.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override {
        return sections[std::size_t(section)];
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid,
                                                               const IndexPath& indexPath) override {
        // Relies on a cell class being registered under "cell", which the screen does before it
        // sets the data source.
        return grid.dequeueReusableCellWithReuseIdentifier("cell", indexPath);
    }
    int numberOfSectionsInTableView(TableView&) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return sections[std::size_t(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
        return make<TableViewCell>(TableViewCellStyle::Default, "row");
    }

    // Two sections with 3 and 5 entries, served to the grid and the table alike. Changing the
    // numbers tells neither view, so a view shows the new ones after it is reloaded.
    std::vector<int> sections{3, 5};
};

// A screen to check black-box: sizes in labels, pictured buttons (one "star" is covered, another shows
// only after 0.3 s), a text field, a scroll view, a grid and a table; a loading text that goes at 0.6 s.
// It records its taps, its life and the network it is told of.
class ScreenDelegate : public ApplicationDelegate {
  public:
    explicit ScreenDelegate(std::string png) : png(std::move(png)) {}

    bool didFinishLaunchingWithOptions(Application& application, const Value&) override {
        window = make<Window>();
        window->setBackgroundColor(Color::white());
        // The tags given here and below are how the tests find a view in the dump, so they must
        // stay distinct. Tag 0 is left for views that no test looks up.
        size = label({0, 20, 150, 30}, "", 7);
        size->setTextColor(Color::fromRGB(51, 102, 153));
        size->setBackgroundColor(Color::yellow());
        label({160, 20, 160, 30}, "10.00 KB", 0);
        auto loading = label({0, 530, 320, 30}, "加载中", 8);

        auto address = button({0, 60, 100, 100}, "pic", 1);
        // The origin of this picture is an address that also ends in a "star" file. The script's
        // plain "star" has to reach the other button, and "pic/star" has to reach this one.
        address->setBackgroundImage(picture("http://127.0.0.1:8765/pic/star.jpg"), ControlStateNormal);
        address->setSelected(true);
        auto star = button({110, 60, 100, 100}, "star", 2);
        auto covered = button({220, 60, 100, 100}, "covered", 3);
        covered->setImage(picture("star"), ControlStateNormal);
        covered->setEnabled(false);
        // Added after the button with the same frame, so it lies on top and hides it completely.
        // The picture below is there from the start but must not satisfy a wait for "star".
        auto cover = make<View>(Rect{220, 60, 100, 100});
        cover->setBackgroundColor(Color::white());
        window->addSubview(cover);

        // The script's tap at 160, 185 hits the middle of this field and makes it the first
        // responder that the dump reports.
        window->addSubview(make<TextField>(Rect{20, 170, 280, 30}));
        auto scroll = make<ScrollView>(Rect{0, 210, 320, 100});
        scroll->setTag(4);
        scroll->setContentSize({320, 1000});
        scroll->setContentInset({10, 0, 20, 0});
        scroll->setContentOffset({0, 40});
        window->addSubview(scroll);

        auto layout = std::make_shared<CollectionViewFlowLayout>();
        layout->setItemSize({40, 40});
        grid = make<CollectionView>(Rect{0, 320, 160, 200}, layout);
        grid->setTag(5);
        // The class has to be registered before the grid asks for its first cell.
        grid->registerClassForCellWithReuseIdentifier<CollectionViewCell>("cell");
        grid->setDataSource(counts);
        window->addSubview(grid);
        auto table = make<TableView>(Rect{160, 320, 160, 200}, TableViewStyle::Plain);
        table->setTag(6);
        table->setDataSource(counts);
        window->addSubview(table);
        window->makeKeyAndVisible();

        // The size text and the second star change in the same callback, so once a script has seen
        // "0 KB" the star's picture has been set as well. Both come well within the script's limit
        // of 2 seconds.
        RunLoop::main().performAfter(0.3, counts, [this, star] {
            size->setText("0 KB");
            star->setImage(picture("star"), ControlStateNormal);
        });
        RunLoop::main().performAfter(0.6, counts, [loading] { loading->setHidden(true); });

        // The badge, the hidden status bar and the notification types come back in the
        // "application" part of the dump.
        application.setApplicationIconBadgeNumber(3);
        application.setStatusBarHidden(true);
        application.registerForRemoteNotificationTypes(RemoteNotificationTypeBadge |
                                                       RemoteNotificationTypeAlert);
        // The script's "defaults" command is expected to write exactly these two entries, so a
        // further setting stored here would break that comparison.
        UserDefaults::standard().setObject(Value("壁纸"), "lastWord");
        UserDefaults::standard().setInteger(5, "count");
        // The observer is added before the monitor starts, so that the first status is recorded
        // too.
        NotificationCenter::defaultCenter().addObserver(
            {}, [this](const Notification&) { networks.push_back(monitor->currentReachabilityStatus()); },
            NetworkStatusMonitor::kChangedNotification);
        monitor->startNotifier();
        return true;
    }

    void applicationWillResignActive(Application& application) override { note("resign", application); }
    void applicationDidBecomeActive(Application& application) override { note("active", application); }
    void didReceiveRemoteNotification(Application& application, const Value&) override {
        note("push", application);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Label> size;
    std::shared_ptr<CollectionView> grid;
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    std::shared_ptr<NetworkStatusMonitor> monitor =
        NetworkStatusMonitor::reachabilityWithHostName("127.0.0.1");
    // What the program was told, in order of arrival. The tests compare whole lists, so a repeated
    // or missing call shows up.
    std::vector<std::string> taps;
    std::vector<std::string> events;
    std::vector<NetworkStatus> networks;
    std::string png;

  private:
    // A picture from where (a resource name or an address).
    std::shared_ptr<const Image> picture(const std::string& where) const {
        // The same bytes serve for each picture on the screen; the name given here is what tells
        // them apart.
        return Image::fromBytes(png, 1, where);
    }

    // Adds the label to the window at once, so the window must exist and the order of calls
    // decides which view lies on top.
    std::shared_ptr<Label> label(Rect frame, const char* text, int tag) {
        auto label = make<Label>(frame);
        label->setText(text);
        label->setTag(tag);
        window->addSubview(label);
        return label;
    }

    std::shared_ptr<Button> button(Rect frame, std::string name, int tag) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(frame);
        button->setTag(tag);
        // The name is copied into the handler, because the parameter is gone by the time a tap
        // arrives.
        button->addTarget(
            std::weak_ptr<void>(), [this, name](Control&) { taps.push_back(name); },
            ControlEventTouchUpInside);
        window->addSubview(button);
        return button;
    }

    // The state is read at the moment of the call. A resign is noted as "resign (inactive)", which
    // shows that the state has already changed when the delegate is told.
    void note(const char* what, Application& application) {
        events.push_back(std::string(what) +
                         (application.applicationState() == ApplicationState::Inactive ? " (inactive)" : ""));
    }
};

class ScreenCheckTest : public DriverFixture {
  protected:
    // The simulated status is set before the launch because the delegate starts its monitor during
    // it, and the first status recorded has to be Wi-Fi.
    void SetUp() override {
        ASSERT_TRUE(host.open());
        // As --network wifi would: the loopback's own answer is not waited for.
        NetworkStatusMonitor::setSimulatedStatus(NetworkStatus::ReachableViaWiFi);
        Application::shared().launch(delegate);
    }
    // The simulated status is shared by the whole process and would otherwise reach the tests that
    // follow.
    void TearDown() override { NetworkStatusMonitor::setSimulatedStatus(std::nullopt); }

    // The node of the dump's windows with the tag.
    static const Value& withTag(const Value& dump, int tag) {
        // The function returns a reference, so a missing tag needs a value that outlives the call.
        // A node that is found belongs to the dump, which the caller has to keep.
        static const Value none;
        // Windows are searched from back to front and the first match wins, so two views with the
        // same tag could not be told apart.
        for (const Value& window : get(dump, "windows"))
            if (const Value* node =
                    findNode(window, [tag](const Value& n) { return intValue(get(n, "tag")) == tag; }))
                return *node;
        return none;
    }

    // The bytes of a small opaque picture.
    std::string png() const {
        // The picture goes through a file because the delegate needs encoded PNG bytes, which it
        // decodes again under several names.
        auto path = home() / "pic.png";
        EXPECT_TRUE(Painter::writePng(*Image::fromPixels(4, 4, Pixels(16, 0xFF996633u), 1), path));
        return AppHome::readFile(path).value_or("");
    }

    // The member is initialized after the base class, so the home folder that png() writes to is
    // ready.
    std::shared_ptr<ScreenDelegate> delegate = std::make_shared<ScreenDelegate>(png());
};

TEST_F(ScreenCheckTest, WaitsTapsAndSteersAsAPersonAndTheSystemWould) {
    // "inactive" appears twice because the push in between makes the program active again. The
    // dump is therefore taken while it is inactive, and the later "active" has something to
    // change.
    std::string script =
        "waitfor 10.00 KB 2\n"
        // "0 KB" is inside "10.00 KB" from the start: the exact form waits for the size label.
        "waitexact \"0 KB\" 2\n"
        "dump " +
        file("early.json") +
        "\n"
        // The covered star does not count: this waits for the second one, which the tap then finds.
        "waitimage star 2\n"
        "tapimage star\n"
        "tapimage pic/star\n"
        "waitgone 加载中 2\n"
        "tap 160 185\n"
        "inactive\n"
        "push {\"acForza0\": \"cate\"}\n"
        "inactive\n"
        "network wwan\n"
        "dump " +
        file("views.json") +
        "\n"
        "active\n"
        "network none\n"
        "defaults " +
        file("defaults.json") +
        "\n"
        "quit\n";
    ASSERT_EQ(runScript(script), ScriptDriver::Quit) << errors.str();

    // The order shows that each picture name reached its own button, and the covered button was
    // not tapped.
    EXPECT_EQ(delegate->taps, (std::vector<std::string>{"star", "pic"}));
    // The first entry comes from the launch. The push is delivered while the program is inactive,
    // and an "active" follows it without a command from the script.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"active", "resign (inactive)", "push (inactive)",
                                                          "active", "resign (inactive)", "active"}));
    // The first status is the one set before the launch; the other two come from the script's
    // network commands.
    EXPECT_EQ(delegate->networks,
              (std::vector{NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWWAN,
                           NetworkStatus::NotReachable}));
    EXPECT_EQ(readJson("defaults.json"), (Value{{"count", 5}, {"lastWord", "壁纸"}}));
    // The settings hold the sealed binding: only the user reads them.
    EXPECT_EQ(std::filesystem::status(file("defaults.json")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // This dump follows directly on the exact wait, so the label, which began empty, must already
    // hold its new text.
    EXPECT_EQ(text(withTag(readJson("early.json").value_or(Value()), 7), "text"), "0 KB");
    auto dump = readJson("views.json");
    ASSERT_TRUE(dump);
    // The whole object is compared, so a new key in this part of the dump has to be added here as
    // well.
    EXPECT_EQ(get(*dump, "application"),
              (Value{{"state", "inactive"},
                     {"badge", 3},
                     {"statusBarHidden", true},
                     {"firstResponder", {{"class", "TextField"}, {"frame", {20, 170, 280, 30}}}},
                     {"pushTypes", {"badge", "alert"}}}));
    const Value& size = withTag(*dump, 7);
    EXPECT_EQ(text(size, "text"), "0 KB");
    // Colours are written as red, green and blue from 0 to 255, followed by alpha from 0 to 1.
    EXPECT_EQ(get(size, "textColor"), Value::array({51, 102, 153, 1}));
    EXPECT_EQ(get(size, "backgroundColor"), Value::array({255, 255, 0, 1}));
    // A hidden view stays in the dump and is marked; it is not left out.
    EXPECT_EQ(get(withTag(*dump, 8), "hidden"), Value(true));
    EXPECT_EQ(get(withTag(*dump, 1), "selected"), Value(true));
    EXPECT_EQ(get(withTag(*dump, 1), "enabled"), Value(true));
    EXPECT_EQ(get(withTag(*dump, 3), "enabled"), Value(false));
    EXPECT_EQ(get(withTag(*dump, 3), "selected"), Value(false));
    const Value& scroll = withTag(*dump, 4);
    EXPECT_EQ(get(scroll, "contentOffset"), Value::array({0, 40}));
    EXPECT_EQ(get(scroll, "contentSize"), Value::array({320, 1000}));
    EXPECT_EQ(get(scroll, "contentInset"), Value::array({10, 0, 20, 0}));
    // The counts are given per section, for the grid and the table alike.
    EXPECT_EQ(get(withTag(*dump, 5), "itemCounts"), Value::array({3, 5}));
    EXPECT_EQ(get(withTag(*dump, 6), "itemCounts"), Value::array({3, 5}));
}

TEST_F(ScreenCheckTest, CountsAreThoseReadAtTheLastReload) {
    // The first dump records the counts while the views still agree with the data source.
    ASSERT_EQ(runScript("dump " + file("before.json") + "\n"), std::nullopt) << errors.str();
    delegate->counts->sections = {9, 9};
    // The grid alone is reloaded. The table has the same new numbers behind it, but nobody tells
    // it.
    delegate->grid->reloadData();
    // Not read again until the next layout pass: the dump asks no data source.
    auto unread = dumpScreen();
    // After the reload the grid has dropped its old counts and not yet read new ones, so the dump
    // gives a null value. The table still reports 3 and 5.
    EXPECT_EQ(get(withTag(unread, 5), "itemCounts"), Value());
    EXPECT_EQ(get(withTag(unread, 6), "itemCounts"), Value::array({3, 5}));
    // Running a script gives the grid its layout pass before the dump, and it then reads 9 and 9.
    ASSERT_EQ(runScript("dump " + file("after.json") + "\n"), std::nullopt) << errors.str();
    EXPECT_EQ(get(withTag(*readJson("before.json"), 5), "itemCounts"), Value::array({3, 5}));
    EXPECT_EQ(get(withTag(*readJson("after.json"), 5), "itemCounts"), Value::array({9, 9}));
}

TEST_F(ScreenCheckTest, InactiveAndActiveNeedTheForeground) {
    // The first line works and the second fails: "active" ends an inactive spell but does not
    // bring the program back from the background.
    EXPECT_EQ(runScript("background\nactive\n"), ScriptDriver::Failed);
    EXPECT_NE(errors.str().find("script line 2: the program is in the background"), std::string::npos)
        << errors.str();
    // The program is still in the background from the script before, so "inactive" is refused too,
    // and the check below shows that the state did not move.
    EXPECT_EQ(runScript("inactive\n"), ScriptDriver::Failed);
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Background);
}

}  // namespace
}  // namespace kit
