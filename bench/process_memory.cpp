// Memory given back, as a whole process: the program opens a category against the demo server, pages
// through 100 pictures in the full-screen browser and closes it, as a person does. Its own script
// command `memory` reads the process's memory at four moments:
//   grid      the daily list shown at start
//   before    the category's grid shown, just before the browser opens
//   browsing  after 100 pictures, the browser still open
//   closed    the browser closed, back on the grid
// and each moment gives counters in MiB: rss (resident), anon (resident anonymous), heap_free (what the
// allocator holds unused) and pictures (the decoded pictures the picture cache counts). growth_mib is
// rss at "closed" less rss "before": the target keeps it within bound_mib, the picture cache's bound
// (kit/components/ImageCache.h), so that nothing but the cache's own pictures stays.
// The window is 640 x 1136 pixels (scale 2) and needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1400x24 -noreset" build/release/bench/bench_process_memory
// Each case runs 3 times (about a minute a run). TALVEX_PROGRAM=/path/to/talvex measures another
// build's program.
#include "ProgramProcess.h"

#include "kit/components/ImageCache.h"

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace talvex::bench;

const char* const kMoments[] = {"grid", "before", "browsing", "closed"};
constexpr int kPictures = 100;
constexpr double kRunSeconds = 300;

DemoServer& server() {
    static DemoServer s("bench_process_memory");
    return s;
}

// The daily list, a category's grid, the browser opened on its first thumbnail (its first opening shows
// the slide-down hint, which a downward swipe closes), 100 pictures, the browser closed.
fs::path script(const fs::path& log) {
    fs::path file = server().work / "script.txt";
    std::ofstream out(file);
    out << "waitfor 每日精选 20\nwait 2\nmemory " << log.string() << "\n"
        << "swipe left\nwaitfor 动漫 5\ntapon 动漫\nwaitimage thumb/ 10\nwait 1\nmemory " << log.string()
        << "\ntapimage thumb/\nwait 2\nswipe down\nwait 1.5\n";
    for (int i = 0; i < kPictures; ++i) out << "swipe left\nwait 0.4\n";
    out << "wait 2\nmemory " << log.string() << "\ntap 160 284\nwait 1\ntapon 返回\nwait 3\nmemory "
        << log.string() << "\nquit\n";
    return file;
}

// The fields of each line "name=kB ...", in order.
std::vector<std::map<std::string, double>> readLog(const fs::path& log) {
    std::vector<std::map<std::string, double>> moments;
    std::istringstream lines(readAll(log));
    for (std::string line; std::getline(lines, line);) {
        std::map<std::string, double> fields;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            auto equals = word.find('=');
            if (equals != std::string::npos)
                fields[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
        }
        moments.push_back(std::move(fields));
    }
    return moments;
}

// Argument: 1 with the window, 0 headless.
void BM_ProcessMemory(benchmark::State& state) {
    bool window = state.range(0) == 1;
    state.SetLabel(std::string(window ? "window 640x1136 " : "headless ") + programPath().string());
    DemoServer& s = server();
    if (std::string why = cannotRun(s, window); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    fs::path home = s.work / "home", log = s.work / "memory.txt";
    for (auto _ : state) {
        fs::remove_all(home);
        fs::remove(log);
        std::string why = s.run(home, script(log), window, kRunSeconds);
        auto moments = readLog(log);
        if (why.empty() && moments.size() != std::size(kMoments)) why = "the script did not reach its end";
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        for (std::size_t i = 0; i < moments.size(); ++i) {
            std::string moment = kMoments[i];
            state.counters[moment + "_rss_mib"] = moments[i]["rss_kb"] / 1024;
            state.counters[moment + "_anon_mib"] = moments[i]["anon_kb"] / 1024;
            state.counters[moment + "_heap_free_mib"] = moments[i]["heap_free_kb"] / 1024;
            state.counters[moment + "_pictures_mib"] = moments[i]["pictures_kb"] / 1024;
        }
        state.counters["growth_mib"] = (moments[3]["rss_kb"] - moments[1]["rss_kb"]) / 1024;
        state.counters["bound_mib"] = double(kit::ImageCache::kDefaultMemoryLimit) / (1 << 20);
    }
}

BENCHMARK(BM_ProcessMemory)
    ->ArgNames({"window"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
