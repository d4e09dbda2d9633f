// The search panel as the user drives it: talvex --headless --script - against the demo server, fed one
// command at a time, with the screen read back through its view dumps.
#include "DemoServer.h"
#include "DemoSettings.h"

#include "kit/base/Value.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace talvex::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the program reading its script from a pipe.
class Program {
  public:
    Program(const fs::path& home, const fs::path& settings, const fs::path& output) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::string program = TALVEX_BINARY_DIR "/talvex";
        std::vector<std::string> args{program,      "--headless",      "--home",   home.string(),
                                      "--settings", settings.string(), "--script", "-"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        in_ = fds[1];
    }
    ~Program() {
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }
    void send(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(in_, text.data(), text.size()), ssize_t(text.size())) << line;
    }
    // Whether the program has ended, and with status 0.
    bool ended(bool& success) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exited_ = true;
        success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return true;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    bool exited_ = false;
};

class SearchProgramTest : public kit::testing::Environment {
  protected:
    SearchProgramTest() {
        useRealTime();
        demo::DemoServer::Options options;
        options.dataDir = home() / "demo-data";
        options.logFile = home() / "ping.log";
        options.accessLogFile = home() / "access.log";
        options.settings = demo::demoSettings(0);
        server = std::make_unique<demo::DemoServer>(options);
        std::string error;
        started = server->start(0, &error) && demo::writeDemoSettings(settings(), server->port());
        EXPECT_TRUE(started) << error;
    }
    ~SearchProgramTest() override { server->stop(); }

    fs::path settings() const { return home() / "settings.json"; }
    fs::path output() const { return home() / "output.txt"; }

    // Launches the program on a home of its own and waits until the cover has gone.
    std::unique_ptr<Program> launch(const std::string& name) {
        auto program = std::make_unique<Program>(home() / name, settings(), output());
        EXPECT_TRUE(program->running());
        program->send("waitfor 每日精选 60");
        program->send("wait 3");
        return program;
    }
    // The list's search button opens the panel, once the list's slides have ended.
    static void openPanel(Program& program) {
        program.send("wait 2");
        program.send("tap 29 50");
        program.send("wait 1");
    }
    static void search(Program& program, const std::string& word) {
        program.send("tap 100 45");
        program.send("type " + word);
        program.send("key return");
        program.send("wait 1");
    }

    kit::Value dump(Program& program) {
        const fs::path file = home() / ("dump" + std::to_string(++dumps_) + ".json");
        program.send("dump " + file.string());
        std::optional<kit::Value> screen;
        runUntil([&] { return fs::exists(file) && (screen = kit::parseJson(readFile(file))); }, 60);
        EXPECT_TRUE(screen) << "no dump; the program said:\n" << readFile(output());
        return screen.value_or(kit::Value::object());
    }
    // The shown views of class cls (inside shown parents).
    static void collect(const kit::Value& node, const std::string& cls, std::vector<kit::Value>& out) {
        if (kit::boolValue(kit::get(node, "hidden")) || kit::doubleValue(kit::get(node, "alpha")) < 0.01)
            return;
        if (kit::text(node, "class") == cls) out.push_back(node);
        for (const auto& child : kit::get(node, "subviews")) collect(child, cls, out);
    }
    static std::vector<kit::Value> shown(const kit::Value& screen, const std::string& cls) {
        std::vector<kit::Value> out;
        for (const auto& window : kit::get(screen, "windows")) collect(window, cls, out);
        return out;
    }
    // The list's title: the text field of its top bar, the one at the bar's title place.
    static std::string listTitle(const kit::Value& screen) {
        for (const auto& field : shown(screen, "TextField"))
            if (kit::get(field, "frame") == kit::Value::array({50.0, 36.0, 220.0, 30.0}))
                return kit::text(field, "text").value_or("");
        return "<no title>";
    }
    // The addresses of the pictures shown that hold part.
    static std::vector<std::string> pictures(const kit::Value& screen, const std::string& part) {
        std::vector<std::string> found;
        auto images = shown(screen, "ImageView");
        for (const auto& row : shown(screen, "VelkUIImageView")) images.push_back(row);
        for (const auto& image : images) {
            auto address = kit::text(image, "image").value_or("");
            if (address.find(part) != std::string::npos) found.push_back(address);
        }
        return found;
    }
    // Requests of the access log for path whose query holds key=value.
    int requests(const std::string& path, const std::string& key, const std::string& value) const {
        int n = 0;
        std::istringstream lines(readFile(home() / "access.log"));
        for (std::string line; std::getline(lines, line);) {
            auto entry = kit::parseJson(line);
            if (entry && kit::text(*entry, "path") == path &&
                kit::text(kit::get(*entry, "query"), key) == value)
                ++n;
        }
        return n;
    }
    bool quit(Program& program) {
        program.send("quit");
        bool success = false;
        EXPECT_TRUE(runUntil([&] { return program.ended(success); }, 60));
        return success;
    }

    std::unique_ptr<demo::DemoServer> server;
    bool started = false;

  private:
    int dumps_ = 0;
};

TEST_F(SearchProgramTest, TypedAndRecommendedWordsShowTheirResultsAndAnUnknownOneShowsNone) {
    ASSERT_TRUE(started);
    auto program = launch("home");
    openPanel(*program);
    program->send("waitimage recommend/ 20");

    // A typed word: the list is titled with it and shows the thumbnails of its results.
    search(*program, "星空");
    program->send("waitimage thumb/ 20");
    auto screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "星空");
    EXPECT_FALSE(pictures(screen, "/thumb/").empty());
    EXPECT_EQ(requests("/iosquery", "word", "星空"), 1);

    // A recommended picture (the third word, 猫咪): after the list has restarted, its results.
    openPanel(*program);
    program->send("tapimage recommend/3");
    program->send("wait 1");
    program->send("waitimage thumb/ 20");
    screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "猫咪");
    EXPECT_FALSE(pictures(screen, "/thumb/").empty());
    EXPECT_EQ(requests("/iosquery", "word", "猫咪"), 1);

    // A word nothing matches: the no-result picture.
    openPanel(*program);
    program->send("tap 100 45");
    program->send("key backspace");
    program->send("key backspace");
    search(*program, "没有这个词");
    program->send("waitimage nosearchdata 20");
    screen = dump(*program);
    EXPECT_EQ(listTitle(screen), "没有这个词");
    EXPECT_TRUE(pictures(screen, "/thumb/").empty());
    EXPECT_TRUE(quit(*program)) << readFile(output());

    EXPECT_EQ(requests("/editorrecommend.gif", "subject", "3"), 1);
    EXPECT_EQ(requests("/search.gif", "t", "click"), 2);
}

TEST_F(SearchProgramTest, WithoutTheWordsTheErrorPanelShowsAndItsRefreshBringsTheRows) {
    ASSERT_TRUE(started);
    ASSERT_TRUE(server->setFault("/hotsearch*", "status:500"));
    auto program = launch("empty-home");
    openPanel(*program);
    program->send("waitimage searchdataerror 20");
    auto screen = dump(*program);
    EXPECT_TRUE(pictures(screen, "recommend/").empty());

    server->clearFaults();
    program->send("tapimage errorRefreshBtn");
    program->send("waitfor 请求成功。 20");
    program->send("waitimage recommend/ 20");
    program->send("wait 1");
    screen = dump(*program);
    EXPECT_FALSE(pictures(screen, "recommend/").empty());
    EXPECT_TRUE(pictures(screen, "searchdataerror").empty());
    EXPECT_TRUE(quit(*program)) << readFile(output());
}

}  // namespace
}  // namespace talvex::test
