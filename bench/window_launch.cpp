// Launch to first frame: the program started as a person starts it, through its first frame to a
// script's quit right after, with its window and, for comparison, headless (no video, no drawing).
// The window needs a display; on a machine without one:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/bench_window_launch
// Each run is a new process: SDL's video set up again inside one process costs several times what it
// costs at a start, so an in-process loop would not tell the truth about a launch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Argument: 1 with the window, 0 headless.
void BM_ProgramFirstFrame(benchmark::State& state) {
    bool window = state.range(0) == 1;
    state.SetLabel(window ? "window" : "headless");
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // The program beside this benchmark's folder.
    auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string program = (build / "talvex").string();
    auto work = std::filesystem::temp_directory_path() / ("bench_window_launch." + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::ofstream(work / "quit.txt") << "quit\n";
    std::string home = (work / "home").string(), script = (work / "quit.txt").string();
    std::vector<const char*> argv = {program.c_str(), "--home", home.c_str(), "--script", script.c_str()};
    if (!window) argv.push_back("--headless");
    argv.push_back(nullptr);

    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_ProgramFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace
