// The full-screen browser swiping through 100 wallpapers of 640 x 1136 whose downloads are in the disk
// cache: each swipe drawn as frames at 640 x 1136 while the page moves, the next picture decoded off
// the main loop. Counters: the median frame time (target under 8 ms); the resident size before, after
// 50 and after 100 pictures (target flat: pages left behind let their pictures go, so only the image
// loader's memory cache, bounded at 64 MiB, grows, and the second half adds next to nothing).
#include "PhotoBrowser/VelkZBPhotoBrowser.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDataSource.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDelegate.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageCache.h"
#include "kit/components/ImageLoader.h"
#include "kit/graphics/Image.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Painter.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include "ProgramThread.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kCount = 100;
constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr int kFramesPerSwipe = 8;

// A wallpaper with some texture, so that it costs what a photograph costs to decode.
std::string wallpaper(int seed) {
    std::mt19937 random(seed);
    kit::Pixels pixels(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint32_t noise = random() & 0x1f;
            pixels[std::size_t(y) * kWidth + x] = 0xff000000u | ((x + noise + seed) & 0xff) << 16 |
                                                  ((y / 2 + noise) & 0xff) << 8 | ((x ^ y) & 0xff);
        }
    }
    return *kit::Image::fromPixels(kWidth, kHeight, std::move(pixels))->jpegData(0.8f);
}

// The list as the browser sees it: the photos, no bars.
class Photos : public talvex::ZBPhotoBrowserDataSource,
               public talvex::ZBPhotoBrowserDelegate,
               public talvex::VelkZBPhotoBrowserDelegate {
  public:
    unsigned numberOfPhotosInPhotoBrowser(talvex::ZBPhotoBrowser&) override {
        return unsigned(photos.size());
    }
    std::shared_ptr<talvex::ZBPhotoProtocol> photoAtIndex(talvex::ZBPhotoBrowser&, unsigned index) override {
        return index < photos.size() ? photos[index] : nullptr;
    }
    std::optional<float> heightForNavigationBarInInterfaceOrientation(kit::InterfaceOrientation) override {
        return 0.0f;
    }
    std::optional<float> heightForToolBarInInterfaceOrientation(kit::InterfaceOrientation) override {
        return 0.0f;
    }
    std::vector<std::shared_ptr<talvex::VelkZBphoto>> photos;
};

// The program's world on this thread: the real worker pool (the pictures decode off this thread), a
// scratch home whose disk cache holds every download, the scripted transport (nothing goes out) and
// the browser in a key window at the first picture.
struct World {
    World() {
        home = talvex::bench::becomeProgramThread("swipe");
        kit::Settings settings;
        settings.setDownloadPrefix("http://dl.test/download.php?id=");
        settings.setPingServer("http://ping.test/");
        kit::Settings::setCurrent(settings);
        // The slide-down hints have shown already.
        kit::UserDefaults::standard().setBool(true, "resetShowTutorial_slidedown");
        kit::UserDefaults::standard().setBool(true, "resetShowTutorial_preview");
        kit::Transport::setShared(transport);
        auto cache = std::make_shared<kit::ImageCache>();
        kit::AppHome::makeDirectories(cache->diskCacheFolder());
        kit::ImageLoader::setShared(std::make_shared<kit::ImageLoader>(cache, transport));
        for (int i = 0; i < kCount; ++i) {
            auto photo = std::make_shared<talvex::VelkZBphoto>(std::to_string(100000 + i));
            photo->setPhotoRow(i);
            photo->setPhotoSection(0);
            kit::AppHome::writeAtomically(cache->diskCachePathForKey(photo->photoURL()), wallpaper(i));
            list->photos.push_back(photo);
        }
        window = kit::make<kit::Window>();
        browser = kit::make<talvex::VelkZBPhotoBrowser>(list, list);
        browser->setVelkDelegate(list);
        browser->setParentListType(talvex::ListKind::Category);
        browser->setInitialPageIndex(0);
        window->setRootViewController(browser);
        window->makeKeyAndVisible();
        settle();
        paint();
    }
    ~World() {
        settle();
        window.reset();
        browser.reset();
        settle();
        kit::ImageLoader::setShared(nullptr);
        kit::Transport::setShared(nullptr);
        kit::Settings::setCurrent(kit::Settings());
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        kit::RunLoop::main().reset();
    }
    void settle() {
        do kit::Dispatch::waitUntilIdle(10);
        while (kit::RunLoop::main().runTurn());
    }
    void paint() {
        while (kit::RunLoop::main().runTurn()) {
        }
        kit::View::layoutPendingViews();
        painter.paint(kit::DisplayListRecorder::recordScreen());
        benchmark::DoNotOptimize(painter.pixels());
    }
    bool showsPicture(unsigned index) {
        return browser->imageForPhoto(browser->photoAtIndex(index)) != nullptr;
    }

    std::filesystem::path home;
    std::shared_ptr<kit::ScriptedTransport> transport = std::make_shared<kit::ScriptedTransport>();
    std::shared_ptr<Photos> list = std::make_shared<Photos>();
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<talvex::VelkZBPhotoBrowser> browser;
    kit::Painter painter{kit::Screen::mainScreen().bounds().size, kit::Screen::mainScreen().scale()};
};

void BM_SwipeThrough100Pictures(benchmark::State& state) {
    std::vector<double> frames;
    double before = 0, half = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        if (!world.showsPicture(0)) state.SkipWithError("the first picture did not load from the disk cache");
        before = talvex::bench::residentMiB();
        state.ResumeTiming();
        auto scroll = world.browser->pagingScrollView();
        const float pageWidth = scroll->bounds().width();
        for (unsigned index = 1; index < kCount; ++index) {
            const float from = float(index - 1) * pageWidth;
            for (int frame = 1; frame <= kFramesPerSwipe; ++frame) {
                auto start = SteadyClock::now();
                scroll->setContentOffset({from + pageWidth * float(frame) / kFramesPerSwipe, 0});
                world.paint();
                frames.push_back(
                    std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
            }
            world.browser->changeToPageAtIndex(index);
            world.settle();
            auto start = SteadyClock::now();
            world.paint();
            frames.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
            if (!world.showsPicture(index)) state.SkipWithError("a picture did not load from the disk cache");
            if (index == kCount / 2) {
                state.PauseTiming();
                half = talvex::bench::residentMiB();
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        after = talvex::bench::residentMiB();
        state.ResumeTiming();
    }
    std::nth_element(frames.begin(), frames.begin() + std::ptrdiff_t(frames.size() / 2), frames.end());
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["frame_median_ms"] = median;
    state.counters["frame_target_ms"] = 8;
    state.counters["resident_before_MiB"] = before;
    state.counters["resident_half_MiB"] = half;
    state.counters["resident_after_MiB"] = after;
    state.counters["resident_second_half_growth_MiB"] = after - half;
}
BENCHMARK(BM_SwipeThrough100Pictures)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
