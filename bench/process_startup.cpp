// What a person waits for at start, as a whole process: each run starts the program anew against the
// demo server on loopback and reads the moments it reached from its own timeline (--timeline), counted
// in milliseconds from just before the process was started:
//   main         the program's entry (everything before it is loading the program and its libraries)
//   launched     the application's launch done (its first requests sent, the cover decoding)
//   display      the display connected (window only; on a thread of its own, beside the launch)
//   first_frame  the window's first frame (headless: the first turn)
//   categories   the category list handed to the application
//   grid         the first frame in which every visible thumbnail of the grid has its picture
//   uncovered    the first frame in which a thumbnail can be seen (the start-up cover fading, 1.0 s after
//                the category list, is the program's own pause)
// Cold starts from an empty home; warm from the home an earlier run left (stored lists, cached pictures).
// The window is 640 x 1136 pixels (scale 2) and needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1400x24" build/release/bench/bench_process_startup
// Each case runs 9 times, one process a run, and reports the median, minimum and maximum of every
// moment (--benchmark_report_aggregates_only=true prints only those; --benchmark_filter=window/1 only
// the window).
// TALVEX_PROGRAM=/path/to/talvex times another build's program against the same server and settings.
#include "ProgramProcess.h"

#include <benchmark/benchmark.h>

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

double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_ProcessStartup)
    ->ArgNames({"window", "warm"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace
