// The wallpaper list as the user meets it, drawn at 640 x 1136: a first page of 30 items from the
// model's callback to the painted frame (parse off the main loop, install, reload, layout, paint);
// scrolling a 3,000-item list restored from its snapshot; the resident size of a 10,000-item list.
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/ImageListViewController.h"

#include "kit/base/Make.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Painter.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include "ProgramThread.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const talvex::ListChoice kList{talvex::ListKind::Category, "7", "风景"};

kit::Value categoryPage(int items) {
    auto wallpaper = kit::Value::array();
    for (int i = 0; i < items; ++i) {
        auto id = std::to_string(100000 + i);
        wallpaper.push_back({{"ae", "/thumb/" + id + ".jpg"}, {"aa", id}});
    }
    return kit::Value{
        {"list_type", "0"},
        {"root_site", "http://pics.test"},
        {"banner", {{{"banner_pic", "/banner/1.jpg"}, {"banner_id", "9"}, {"banner_txt", "/c/1.png"}}}},
        {"count", "1000"},
        {"end", "0"},
        {"wallpaper", wallpaper}};
}

// A stored category list of items pictures, as the list writes it.
kit::Value snapshot(int items) {
    auto images = kit::Value::array();
    auto photos = kit::Value::array(
        {kit::Value{{"pID", "9"}, {"isHeader", true}, {"photoSection", 0}, {"photoRow", 0}}});
    for (int i = 0; i < items; ++i) {
        auto id = std::to_string(100000 + i);
        images.push_back("http://pics.test/thumb/" + id + ".jpg");
        photos.push_back(
            kit::Value{{"pID", id}, {"isHeader", false}, {"photoSection", 0}, {"photoRow", i + 1}});
    }
    return kit::Value{
        {"listPageindex", std::to_string(items / 30)},
        {"myListType", "2"},
        {"listShowName", "风景"},
        {"listCateID", "7"},
        {"smallPicurlArray", kit::Value::array({kit::Value{{"time", "1983"}, {"images", images}}})},
        {"bigPicurlArray", photos},
        {"isEndPage", "0"}};
}

// The program's world on this thread: the real worker pool (disk writes and the page's parse run off
// this thread, as in the program), a scratch home, the scripted transport (pictures stay at their
// placeholders), the built pictures, and the list in a key window.
struct World {
    World() {
        home = talvex::bench::becomeProgramThread("list");
        kit::Transport::setShared(transport);
        kit::ImageLoader::setShared(
            std::make_shared<kit::ImageLoader>(std::make_shared<kit::ImageCache>(), transport));
        window = kit::make<kit::Window>();
        list = kit::make<talvex::ImageListViewController>();
        window->addSubview(list->view());
        window->makeKeyAndVisible();
        list->showList(kList);
        settle();
    }
    ~World() {
        settle();
        kit::ImageLoader::setShared(nullptr);
        kit::Transport::setShared(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        kit::RunLoop::main().reset();
    }
    void settle() {
        do kit::Dispatch::waitUntilIdle(10);
        while (kit::RunLoop::main().runTurn());
    }
    void paint() {
        kit::View::layoutPendingViews();
        painter.paint(kit::DisplayListRecorder::recordScreen());
        benchmark::DoNotOptimize(painter.pixels());
    }

    std::filesystem::path home;
    std::shared_ptr<kit::ScriptedTransport> transport = std::make_shared<kit::ScriptedTransport>();
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<talvex::ImageListViewController> list;
    kit::Painter painter{kit::Screen::mainScreen().bounds().size, kit::Screen::mainScreen().scale()};
};

void BM_FirstPageToFrame(benchmark::State& state) {
    World world;
    const kit::Value page = categoryPage(30);
    for (auto _ : state) {
        state.PauseTiming();
        world.list->showList(kList);
        world.settle();
        world.paint();
        state.ResumeTiming();
        world.list->session()->WallpaperModelUpdateWallpaperListComplete(page, "1700000000");
        while (world.list->session()->contents().isEmpty())
            if (!kit::RunLoop::main().runTurn()) kit::RunLoop::main().waitForWork(std::nullopt);
        world.paint();
    }
}
BENCHMARK(BM_FirstPageToFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ScrollRestoredList(benchmark::State& state) {
    World world;
    world.list->session()->restore(snapshot(int(state.range(0))));
    world.settle();
    world.paint();
    const float bottom = world.list->collectionView()->contentSize().height - 568;
    const double before = talvex::bench::residentMiB();
    float y = -255;
    for (auto _ : state) {
        y = y + 10 > bottom ? -255 : y + 10;
        world.list->collectionView()->setContentOffset({0, y});
        world.paint();
    }
    state.counters["resident_growth_MiB"] = talvex::bench::residentMiB() - before;
}
BENCHMARK(BM_ScrollRestoredList)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LargeListResident(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        world.list->session()->restore(snapshot(int(state.range(0))));
        world.settle();
        world.paint();
        state.counters["resident_MiB"] = talvex::bench::residentMiB();
    }
}
BENCHMARK(BM_LargeListResident)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
