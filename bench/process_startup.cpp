// What a person waits for at start, as a whole process: each run starts the program anew against the
// demo server on loopback and reads the moments it reached from its own timeline (--timeline), counted
// in milliseconds from just before the process was started:
//   main         the program's entry (everything before it is loading the program and its libraries)
//   launched     the application's launch done (its first requests sent, the cover decoding)
//   display      the display connected (window only; on a thread of its own, beside the launch)
//   first_frame  the window's first frame (headless: the first turn after the first frame's wait)
//   categories   the category list handed to the application
//   grid         the first frame in which every visible thumbnail of the grid has its picture
//   uncovered    the first frame in which a thumbnail can be seen (the start-up cover fading, 1.0 s after
//                the category list, is the program's own pause)
// Cold starts from an empty home; warm from the home an earlier run left (stored lists, cached pictures).
// The window is 640 x 1136 pixels (scale 2) and needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1400x24 -noreset" build/release/bench/bench_process_startup
// -noreset keeps the X server as a desktop's is between programs: without it the server starts afresh
// each time its last client leaves, and the next run's first frame waits for the new server's memory
// (about 18 ms more here) and shares the cores with its keyboard set-up.
// Each case runs 9 times, one process a run, and reports the median, minimum and maximum of every
// moment (--benchmark_report_aggregates_only=true prints only those; --benchmark_filter=window/1 only
// the window).
// TALVEX_PROGRAM=/path/to/talvex times another build's program against the same server and settings.
//
// For scale, BM_WebBrowserGrid has a headless web browser show the same grid from the same server: a page
// of the daily list's first 30 thumbnails, three to a row at the size the program shows them, in a
// 640 x 1136 window, from a fresh profile (cold) or the one an earlier run left (warm). Its moment is
// the page's screenshot appearing (the page loaded with every thumbnail, and painted). The browser is
// TALVEX_WEB_BROWSER, or chromium on the PATH; without one the case is skipped.
#include "ProgramProcess.h"

#include "kit/base/Value.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace talvex::bench;

// Every run reaches these; "launched" and "display" (the window only) are counted when the program marks
// them (an earlier build's does not).
const char* const kMoments[] = {"main", "first-frame", "categories", "grid", "uncovered"};
constexpr double kRunSeconds = 60;

DemoServer& server() {
    static DemoServer s("bench_process_startup");
    return s;
}

// Until the daily list's title shows (under the start-up cover), past the cover's fading, and out: a
// program that quits before a thumbnail is seen has not reached "uncovered".
fs::path script() {
    fs::path file = server().work / "script.txt";
    if (!fs::exists(file)) std::ofstream(file) << "waitfor 每日精选 20\nwait 1.5\nquit\n";
    return file;
}

// One launch into home: the moments in seconds from the start of the process, or why it failed.
std::map<std::string, double> launch(const fs::path& home, bool window, std::string* why) {
    DemoServer& s = server();
    fs::path timeline = s.work / "timeline.txt";
    fs::remove(timeline);
    double start = monotonicNow();
    *why = s.run(home, script(), window, kRunSeconds, {"--timeline", timeline.string()});
    if (!why->empty()) return {};
    std::map<std::string, double> moments;
    std::istringstream lines(readAll(timeline));
    std::string name;
    double at = 0;
    while (lines >> name >> at) moments[name] = at - start;
    for (const char* moment : kMoments)
        if (!moments.contains(moment)) *why = std::string("the program did not reach ") + moment;
    return moments;
}

// Arguments: 1 with the window, 0 headless; 1 warm, 0 cold.
void BM_ProcessStartup(benchmark::State& state) {
    bool window = state.range(0) == 1, warm = state.range(1) == 1;
    state.SetLabel(std::string(window ? "window 640x1136" : "headless") + (warm ? " warm" : " cold") + " " +
                   programPath().string());
    DemoServer& s = server();
    if (std::string why = cannotRun(s, window); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    fs::path home = s.work / (std::string(window ? "window" : "headless") + (warm ? "-warm" : "-cold"));
    std::string why;
    // A warm home is the one a finished launch left; it stays for the later runs.
    if (warm && !fs::exists(home)) launch(home, window, &why);
    for (auto _ : state) {
        if (!warm) fs::remove_all(home);
        auto moments = launch(home, window, &why);
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(moments["grid"]);
        for (const auto& [moment, at] : moments) {
            std::string name = moment;
            std::replace(name.begin(), name.end(), '-', '_');
            state.counters[name + "_ms"] = at * 1000;
        }
    }
}

// The daily list's first 30 thumbnails as a web page, three to a row at the pixels the program's grid
// shows them; empty when the server's list did not come.
fs::path webPage() {
    DemoServer& s = server();
    auto answer = httplib::Client("127.0.0.1", s.port).Get("/wallpapers.php?cate_id=200&p=1");
    kit::Value page = answer ? kit::parseJson(answer->body).value_or(kit::Value()) : kit::Value();
    std::string root = kit::textOf(page, "root_site"), images;
    int count = 0;
    for (const auto& day : kit::get(page, "wallpaper"))
        for (const auto& item : kit::get(day, "d_wallpaper"))
            if (count++ < 30) images += "<img src=\"" + root + kit::textOf(item, "ae") + "\">";
    if (count < 30) return {};
    fs::path file = s.work / "grid.html";
    std::ofstream(file) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{margin:0}"
                           "img{width:212px;height:324px;margin:1px;vertical-align:top}</style></head><body>"
                        << images << "</body></html>";
    return file;
}

fs::path webBrowser() {
    if (const char* chosen = std::getenv("TALVEX_WEB_BROWSER"); chosen && *chosen) return chosen;
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (fs::path browser = fs::path(folder) / "chromium"; access(browser.c_str(), X_OK) == 0)
            return browser;
    return {};
}

// Seconds from the start of the browser on page in profile to its screenshot appearing, or why not.
double browserShows(const fs::path& browser, const fs::path& page, const fs::path& profile,
                    std::string* why) {
    DemoServer& s = server();
    fs::path shot = s.work / "shot.png";
    fs::remove(shot);
    double start = monotonicNow();
    pid_t child = spawn({browser.string(), "--headless", "--no-sandbox", "--hide-scrollbars",
                         "--user-data-dir=" + profile.string(), "--window-size=640,1136",
                         "--screenshot=" + shot.string(), "file://" + page.string()},
                        s.work / "browser.out");
    double shown = 0;
    while (child > 0 && !shown && monotonicNow() - start < kRunSeconds) {
        if (fs::exists(shot)) shown = monotonicNow() - start;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (child < 0 || !finishedWell(child, kRunSeconds) || !shown)
        *why = "the web browser did not show the page: " + readAll(s.work / "browser.out");
    return shown;
}

// Argument: 1 warm (the profile an earlier run left), 0 cold.
void BM_WebBrowserGrid(benchmark::State& state) {
    bool warm = state.range(0) == 1;
    fs::path browser = webBrowser();
    state.SetLabel(std::string("640x1136") + (warm ? " warm " : " cold ") + browser.string());
    DemoServer& s = server();
    fs::path page = s.error.empty() ? webPage() : fs::path();
    std::string why = browser.empty() ? "no web browser: set TALVEX_WEB_BROWSER"
                      : page.empty()  ? "no daily list from the demo server: " + s.error
                                      : "";
    fs::path profile = s.work / (warm ? "browser-warm" : "browser-cold");
    if (why.empty() && warm && !fs::exists(profile)) browserShows(browser, page, profile, &why);
    for (auto _ : state) {
        if (!why.empty()) break;
        if (!warm) fs::remove_all(profile);
        double shown = browserShows(browser, page, profile, &why);
        state.SetIterationTime(shown);
        state.counters["grid_ms"] = shown * 1000;
    }
    if (!why.empty()) state.SkipWithError(why.c_str());
}

double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// One process a run, nine runs a case, each moment reported as median, minimum and maximum.
void nineProcessRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(9)
        ->UseManualTime()
        ->ComputeStatistics("min", minimum)
        ->ComputeStatistics("max", maximum);
}

BENCHMARK(BM_ProcessStartup)
    ->ArgNames({"window", "warm"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Apply(nineProcessRuns);
BENCHMARK(BM_WebBrowserGrid)->ArgNames({"warm"})->Arg(0)->Arg(1)->Apply(nineProcessRuns);

}  // namespace
