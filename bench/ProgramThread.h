#pragma once

#include "kit/render/TextRenderer.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace talvex::bench {

// The resident size of this process, in MiB.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Sets this thread up as the program's main thread: a scratch home named after the benchmark (returned),
// the real worker pool, the built resources and the pinned fonts.
inline std::filesystem::path becomeProgramThread(const std::string& name) {
    auto home =
        std::filesystem::temp_directory_path() / ("talvex-bench-" + name + "-" + std::to_string(::getpid()));
    kit::AppHome::setRoot(home);
    kit::RunLoop::main().adoptCurrentThread();
    kit::Dispatch::setDeterministic(false);
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    kit::Bundle::setResourceRoot(exe.parent_path().parent_path() / "resources");
    kit::TextRenderer::useFontConfiguration(TALVEX_SOURCE_DIR "/resources/fonts.conf");
    return home;
}

}  // namespace talvex::bench
