#pragma once

// Whole-process runs of the program against the demo server on loopback, for the benchmarks that start
// the program as a person does. The program is the one beside the benchmark's folder, or the one
// TALVEX_PROGRAM names (another build's, to compare two in one run); the demo server always the one
// beside the benchmark.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace talvex::bench {

namespace fs = std::filesystem;

// Seconds on the monotonic clock, the one the program's timeline is written in.
inline double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

inline fs::path programPath() {
    const char* chosen = std::getenv("TALVEX_PROGRAM");
    return chosen && *chosen ? fs::path(chosen) : buildFolder() / "talvex";
}

inline std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts arguments[0] with standard output and error going to output; -1 when it cannot start.
inline pid_t spawn(const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : child;
}

// Whether child ended with status 0, waited for at most seconds (killed then).
inline bool finishedWell(pid_t child, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The demo server on a free port for the whole benchmark program, the settings that point at it and a
// scratch folder; error says why when it did not start.
struct DemoServer {
    fs::path work;
    fs::path settings;
    int port = 0;
    pid_t pid = -1;
    std::string error;

    explicit DemoServer(const std::string& name)
        : work(fs::temp_directory_path() / (name + "." + std::to_string(getpid()))),
          settings(work / "settings.json") {
        fs::create_directories(work);
        fs::path build = buildFolder();
        pid = spawn({(build / "tools/demo-server/talvex-demo-server").string(), "--port", "0", "--data",
                     (work / "data").string(), "--log", (work / "ping.log").string()},
                    work / "server.out");
        std::smatch port;
        std::string out;
        for (int i = 0; i < 1000 && pid > 0; ++i) {
            out = readAll(work / "server.out");
            if (std::regex_search(out, port, std::regex("listening on (\\d+)"))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (port.empty()) {
            error = "the demo server did not start: " + out;
            return;
        }
        this->port = std::stoi(port[1].str());
        std::string text = readAll(build / "settings.json");
        std::ofstream(settings) << std::regex_replace(text, std::regex("127\\.0\\.0\\.1:8765"),
                                                      "127.0.0.1:" + port[1].str());
    }

    ~DemoServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(work);
    }

    // Runs the program on script in home (with the window at scale 2, 640 x 1136 pixels, unless
    // headless), at most seconds; what went wrong, or empty.
    std::string run(const fs::path& home, const fs::path& script, bool window, double seconds,
                    std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {programPath().string(), "--home",          home.string(),
                                              "--settings",           settings.string(), "--script",
                                              script.string()};
        if (window) {
            arguments.insert(arguments.end(), {"--scale", "2"});
        } else {
            arguments.push_back("--headless");
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        pid_t child = spawn(arguments, work / "program.out");
        if (child < 0) return "cannot start " + arguments[0];
        if (!finishedWell(child, seconds))
            return "the program did not end well within " + std::to_string(int(seconds)) +
                   " s: " + readAll(work / "program.out");
        return {};
    }
};

// Why runs of the program cannot go on, or empty: the window needs a display, every run the server.
inline std::string cannotRun(const DemoServer& server, bool window) {
    if (window && !std::getenv("DISPLAY")) return "no display: run under xvfb-run";
    return server.error;
}

}  // namespace talvex::bench
