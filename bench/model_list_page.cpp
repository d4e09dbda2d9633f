// A 1,000-item list page from the last byte of the answer to the delegate's callback: the transport
// hands over the body on the main thread, the JSON operation parses it on a worker thread and hands
// the answer back to the main loop, which wakes for it, and the model answers there (a first page
// also stores its update time). Parsing alone is measured beside it.
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace {

std::string listPage(int items) {
    kit::Value wallpaper = kit::Value::array();
    for (int i = 0; i < items; ++i) {
        auto id = std::to_string(100000 + i);
        wallpaper.push_back({{"ae", "/thumb/2014/01/" + id + ".jpg"}, {"aa", id}});
    }
    kit::Value page{
        {"list_type", "0"},
        {"root_site", "http://pics.test"},
        {"banner", {{{"banner_pic", "/banner/1.jpg"}, {"banner_id", "9"}, {"banner_txt", "/banner/1.png"}}}},
        {"count", "1000"},
        {"end", "0"},
        {"wallpaper", wallpaper}};
    return page.dump();
}

class Counter : public talvex::WallpaperModelDelegrate {
  public:
    int pages = 0;
    void WallpaperModelUpdateWallpaperListComplete(const kit::Value&, const std::string&) override {
        ++pages;
    }
    void WallpaperModelGetWallpaperListComplete(const kit::Value&) override { ++pages; }
};

// The program's world with this thread as the main one: real worker threads, a scratch home, the
// scripted transport.
struct World {
    World() {
        home = std::filesystem::temp_directory_path() / ("talvex-bench-" + std::to_string(::getpid()));
        kit::AppHome::setRoot(home);
        kit::RunLoop::main().adoptCurrentThread();
        kit::Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
        kit::Transport::setShared(transport);
        model = kit::make<talvex::WallpaperModel>();
        model->setDelegrate(counter);
    }
    ~World() {
        kit::Transport::setShared(nullptr);
        std::filesystem::remove_all(home);
    }
    // Runs the main loop, sleeping until a worker hands it something, as the program does.
    void runUntilAnswered(int pages) {
        while (counter->pages < pages) {
            if (!kit::RunLoop::main().runTurn()) kit::RunLoop::main().waitForWork(std::nullopt);
        }
    }

    std::filesystem::path home;
    std::shared_ptr<kit::ScriptedTransport> transport = std::make_shared<kit::ScriptedTransport>();
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    std::shared_ptr<talvex::WallpaperModel> model;
};

void pageToCallback(benchmark::State& state, int direction) {
    World world;
    const std::string body = listPage(1000);
    for (auto _ : state) {
        state.PauseTiming();
        world.model->wallpaperDataByCate("1", 1, "1700000000", direction);
        auto index = world.transport->count() - 1;
        state.ResumeTiming();
        world.transport->respond(index, 200, {{"Content-Type", "text/html"}}, body);
        world.runUntilAnswered(world.counter->pages + 1);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}

void BM_FirstPageToCallback(benchmark::State& state) {
    pageToCallback(state, 0);
}
void BM_FurtherPageToCallback(benchmark::State& state) {
    pageToCallback(state, 1);
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string body = listPage(1000);
    for (auto _ : state) benchmark::DoNotOptimize(kit::parseJson(body));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}

// Wall time: the parse runs on another thread, which this thread's CPU time would leave out.
BENCHMARK(BM_FirstPageToCallback)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FurtherPageToCallback)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
