#include "VELKAppDelegate.h"
#include "kit/base/Log.h"
#include "kit/base/Make.h"
#include "kit/net/Transport.h"
#include "kit/render/Host.h"
#include "kit/render/ProgramOptions.h"
#include "kit/render/ScriptDriver.h"
#include "kit/render/StartupTimeline.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/runtime/StopSignals.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"
#include "kit/ui/ApplicationDelegate.h"

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// Blocks from this size on come straight from the system (the default threshold's first value).
constexpr int kLargeBlock = 128 * 1024;

}  // namespace

int main(int argc, char** argv) {
    const auto entered = std::chrono::steady_clock::now();
    // A logout's SIGTERM or Ctrl-C from here on: until the launch can be stopped in order, it ends the
    // program at once, with nothing of it written yet.
    auto stopSignals = std::make_unique<kit::StopSignals>();
    // Decoded pictures are megabytes each, made and let go on several threads: the allocator takes them
    // from the system and gives them back whole, rather than keeping what was freed in per-thread heaps
    // where it stays as free memory (its own threshold for that rises with every large block freed).
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    auto options = kit::ProgramOptions::parse({argv + 1, argv + argc});
    if (!options) {
        std::cerr << "talvex: " << options.error().description << "\n(talvex --help lists the options)\n";
        return 2;
    }
    if (options->help) {
        std::cout << kit::ProgramOptions::usage();
        return 0;
    }
    if (options->version) {
        std::cout << "talvex " << TALVEX_VERSION << "\n";
        return 0;
    }
    if (auto applied = options->apply(); !applied) {
        std::cerr << "talvex: " << applied.error().description << "\n";
        return 2;
    }
    kit::StartupTimeline::mark("main", entered);
    kit::logInfo("resources in " + kit::Bundle::resourceRoot().string() + ", files in " +
                 kit::AppHome::root().string() + ", caches in " + kit::AppHome::caches().string());
    // Writes cut off by an earlier run (killed, power lost) left their temporary files behind.
    kit::AppHome::removeStaleTemporaries();
    std::shared_ptr<std::istream> script;
    if (options->script == "-") {
        script = std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {});
    } else if (options->script) {
        script = std::make_shared<std::ifstream>(*options->script);
        if (!*script) {
            std::cerr << "talvex: cannot read the script " << *options->script << "\n";
            return 2;
        }
    }

    kit::RunLoop::main().adoptCurrentThread();
    std::filesystem::path fonts = kit::Bundle::resourceRoot() / "fonts.conf";
    if (std::filesystem::exists(fonts)) kit::TextRenderer::useFontConfiguration(fonts);
    kit::Host host({.headless = options->headless, .windowScale = options->windowScale});

    // The display's connection starts first, while this is the only thread (reaching the desktop bus
    // may fork a helper); it goes on on a thread of its own while text measuring is set up and the
    // application launches (its first requests leave, its stored lists are read), and the window opens
    // once it is done, showing its first frame at once. The status bar is hidden while the program
    // starts; the launch shows it when the cover has gone.
    auto opened = host.connect();
    // From here on, before the launch and any frame, the signals end the program as closing its window
    // does.
    stopSignals->deliverTo([&host] { host.quit(); });
    if (opened) {
        // Text is measured from the launch on.
        kit::TextRenderer::shared();
        kit::Application::shared().setStatusBarHidden(true);
        kit::Application::shared().launch(kit::make<talvex::VELKAppDelegate>(), options->launchOptions());
        kit::StartupTimeline::mark("launched");
        opened = host.open();
    }
    std::optional<int> status;
    if (!opened) {
        std::cerr << "talvex: " << opened.error().description << " (--headless runs without a window)\n";
        status = 1;
    } else if (script) {
        kit::ScriptDriver driver(host, script, std::cerr);
        status = driver.run();
        // A script that ran out leaves a window to the person in front of it; headless, the run is over.
        if (!status && options->headless) host.quit();
    }
    if (!status) host.run();
    stopSignals.reset();  // a signal while the program stops ends it at once
    // The program stops in order (also when the window could not open: the launch has started requests
    // and writes) before anything process-wide goes: no transfer reports again (its
    // handlers never run), background work (decodes, disk writes) runs out and its threads are joined,
    // and only then do the screens and the kit's process-wide state go, not in whatever order static
    // objects die at exit. What is posted to the main loop from here on is dropped unrun.
    kit::Transport::shutDownShared();
    kit::Dispatch::shutDown();
    kit::ProcessState::reset();
    kit::RunLoop::main().reset();
    return status.value_or(0);
}
