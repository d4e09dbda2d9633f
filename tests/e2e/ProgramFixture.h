#pragma once

// The program as the user drives it: talvex --headless --script - against the demo server on loopback,
// fed one command at a time, with the screen read back through its view dumps.
#include "DemoServerInHome.h"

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
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace talvex::test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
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

// A demo server with its logs in the test's home, and the settings that point the program at it.
class ProgramFixture : public kit::testing::Environment {
  protected:
    ProgramFixture() {
        useRealTime();
        server = std::make_unique<demo::DemoServer>(demoServerOptions(home()));
        std::string error;
        started = server->start(0, &error) && demo::writeDemoSettings(settings(), server->port());
        EXPECT_TRUE(started) << error;
    }
    ~ProgramFixture() override { server->stop(); }

    fs::path settings() const { return home() / "settings.json"; }
    fs::path output() const { return home() / "output.txt"; }

    // The screen's views once the program has written them.
    kit::Value dump(Program& program) {
        const fs::path file = home() / ("dump" + std::to_string(++dumps_) + ".json");
        program.send("dump " + file.string());
        std::optional<kit::Value> screen;
        runUntil([&] { return fs::exists(file) && (screen = kit::parseJson(readFile(file))); }, 60);
        EXPECT_TRUE(screen) << "no dump; the program said:\n" << readFile(output());
        return screen.value_or(kit::Value::object());
    }
    // The shown views of class cls (inside shown parents), with their frames on screen.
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
    // Launches the program on a home of its own below the test's and waits until the daily list shows,
    // its cover gone.
    std::unique_ptr<Program> launch(const std::string& name = "program") {
        auto program = std::make_unique<Program>(home() / name, settings(), output());
        EXPECT_TRUE(program->running());
        program->send("waitfor 每日精选 60");
        program->send("wait 3");
        return program;
    }
    // The list's title: the text field of its top bar, the one at the bar's title place.
    static std::string listTitle(const kit::Value& screen) {
        for (const auto& field : shown(screen, "TextField"))
            if (kit::get(field, "frame") == kit::Value::array({50.0, 36.0, 220.0, 30.0}))
                return kit::text(field, "text").value_or("");
        return "<no title>";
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

}  // namespace talvex::test