// What a person waits for at start, as a whole process: each run starts the program anew against the
// demo server on loopback and reads the moments it reached from its own timeline (--timeline), counted
// from just before the process was started:
//   main         the program's entry (everything before it is loading the program and its libraries)
//   first_frame  the window's first frame (headless: the first turn)
//   categories   the category list handed to the application
//   grid         the first frame in which every visible thumbnail of the grid has its picture
//   uncovered    the first frame in which a thumbnail can be seen (the start-up cover fading)
// Cold starts from an empty home; warm from the home an earlier run left (stored lists, cached pictures).
// The window needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/bench_process_startup
// The figures are counters in milliseconds; run with --benchmark_repetitions=N for their spread (the
// median, minimum and maximum are reported).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kMoments[] = {"main", "first-frame", "categories", "grid", "uncovered"};

double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

pid_t spawn(const std::vector<std::string>& arguments, const fs::path& output) {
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

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo server on a free port for the whole program, and the settings that point at it.
struct Server {
    fs::path work = fs::temp_directory_path() / ("bench_process_startup." + std::to_string(getpid()));
    fs::path settings = work / "settings.json";
    pid_t pid = -1;
    std::string error;

    Server() {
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
        std::string text = readAll(build / "settings.json");
        std::ofstream(settings) << std::regex_replace(text, std::regex("127\\.0\\.0\\.1:8765"),
                                                      "127.0.0.1:" + port[1].str());
        std::ofstream(work / "script.txt") << "waitfor 每日精选 20\nwait 0.5\nquit\n";
    }

    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(work);
    }

    // One launch into home: the moments in seconds from the start of the process, or the reason it failed.
    std::map<std::string, double> launch(const fs::path& home, bool window, std::string* why) {
        fs::path timeline = work / "timeline.txt";
        std::vector<std::string> arguments = {(buildFolder() / "talvex").string(),
                                              "--home",
                                              home.string(),
                                              "--settings",
                                              settings.string(),
                                              "--timeline",
                                              timeline.string(),
                                              "--script",
                                              (work / "script.txt").string()};
        if (!window) arguments.push_back("--headless");
        double start = monotonicNow();
        pid_t child = spawn(arguments, work / "program.out");
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            *why = "the program failed: " + readAll(work / "program.out");
            return {};
        }
        std::map<std::string, double> moments;
        std::istringstream lines(readAll(timeline));
        std::string name;
        double at = 0;
        while (lines >> name >> at) moments[name] = at - start;
        for (const char* moment : kMoments)
            if (!moments.contains(moment)) *why = std::string("the program did not reach ") + moment;
        return moments;
    }
};

Server& server() {
    static Server s;
    return s;
}

// Arguments: 1 with the window, 0 headless; 1 warm, 0 cold.
void BM_ProcessStartup(benchmark::State& state) {
    bool window = state.range(0) == 1, warm = state.range(1) == 1;
    state.SetLabel(std::string(window ? "window" : "headless") + (warm ? " warm" : " cold"));
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Server& s = server();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    fs::path home = s.work / (warm ? "warm-home" : "cold-home");
    std::string why;
    // A warm home is the one a finished launch left; it stays for the later runs.
    if (warm && !fs::exists(home)) s.launch(home, window, &why);
    for (auto _ : state) {
        if (!warm) fs::remove_all(home);
        auto moments = s.launch(home, window, &why);
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(moments["uncovered"]);
        for (const char* moment : kMoments) {
            std::string name = moment;
            std::replace(name.begin(), name.end(), '-', '_');
            state.counters[name + "_ms"] = moments[moment] * 1000;
        }
    }
}

double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_ProcessStartup)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->UseManualTime()
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace
