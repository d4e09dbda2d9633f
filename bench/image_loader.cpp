// Decoding 100 thumbnails of 212×324 through the image loader (disk cache to image, memory cache
// empty) against decoding the same JPEG bytes with TurboJPEG directly into pictures that are kept.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "kit/components/ImageLoader.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kCount = 100;
constexpr int kWidth = 212;
constexpr int kHeight = 324;

std::string url(int i) {
    return "http://127.0.0.1:8765/thumb/" + std::to_string(i) + ".jpg?r=1";
}

// Thumbnails with some texture, so that they cost what photographs cost to decode.
std::vector<std::string> thumbnails() {
    std::mt19937 random(7);
    std::vector<std::string> jpegs;
    for (int i = 0; i < kCount; ++i) {
        kit::Pixels pixels(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t noise = random() & 0x1f;
                pixels[std::size_t(y) * kWidth + x] = 0xff000000u | ((x + noise + i) & 0xff) << 16 |
                                                      ((y * 2 + noise) & 0xff) << 8 | ((x ^ y) & 0xff);
            }
        }
        jpegs.push_back(*kit::Image::fromPixels(kWidth, kHeight, std::move(pixels))->jpegData(0.8f));
    }
    return jpegs;
}

struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/talvex-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        kit::AppHome::setRoot(root);
        kit::RunLoop::main().adoptCurrentThread();
        jpegs = thumbnails();
        auto cache = std::make_shared<kit::ImageCache>();
        kit::AppHome::makeDirectories(cache->diskCacheFolder());
        for (int i = 0; i < kCount; ++i)
            kit::AppHome::writeAtomically(cache->diskCachePathForKey(url(i)), jpegs[i]);
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    std::vector<std::string> jpegs;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Loads every thumbnail through a new loader (its memory cache empty) and returns once the last
// completion has run on the main loop; false when one did not load.
bool loadThroughLoader() {
    auto loader = std::make_shared<kit::ImageLoader>(std::make_shared<kit::ImageCache>());
    int done = 0;
    bool loaded = true;
    for (int i = 0; i < kCount; ++i) {
        loader->downloadWithURL(url(i), 0, nullptr,
                                [&](std::shared_ptr<const kit::Image> image, const auto&) {
                                    loaded = loaded && image;
                                    ++done;
                                });
    }
    while (done < kCount) {
        if (!kit::RunLoop::main().runTurn()) kit::RunLoop::main().waitForWork(std::nullopt);
    }
    return loaded;
}

// The same work by hand: each thumbnail decoded into pixels of its own, all kept, as the loader keeps
// them in its memory cache.
void decodeDirectly(tjhandle handle, const std::vector<std::string>& jpegs) {
    std::vector<std::unique_ptr<std::uint32_t[]>> images;
    for (const auto& jpeg : jpegs) {
        images.emplace_back(new std::uint32_t[std::size_t(kWidth) * kHeight]);
        tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                      reinterpret_cast<unsigned char*>(images.back().get()), kWidth, 0, kHeight, TJPF_BGRA,
                      0);
    }
    benchmark::DoNotOptimize(images.data());
}

void BM_LoaderDecodes100Thumbnails(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        if (!loadThroughLoader()) state.SkipWithError("a thumbnail did not load");
    }
}
BENCHMARK(BM_LoaderDecodes100Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboJpegDecodes100Thumbnails(benchmark::State& state) {
    const auto& jpegs = fixture().jpegs;
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) decodeDirectly(handle, jpegs);
    tjDestroy(handle);
}
BENCHMARK(BM_TurboJpegDecodes100Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn within each iteration, first one then the other first, so that a busy machine weighs
// on both alike: the time is the loader's, the counter "ratio" its total against the direct total.
void BM_LoaderAgainstTurboJpeg(benchmark::State& state) {
    const auto& jpegs = fixture().jpegs;
    tjhandle handle = tjInitDecompress();
    double loaderTotal = 0, directTotal = 0;
    bool loaderFirst = true;
    for (auto _ : state) {
        double loader = 0, direct = 0;
        for (bool loaderTurn : {loaderFirst, !loaderFirst}) {
            auto start = SteadyClock::now();
            if (!loaderTurn) {
                decodeDirectly(handle, jpegs);
            } else if (!loadThroughLoader()) {
                state.SkipWithError("a thumbnail did not load");
            }
            (loaderTurn ? loader : direct) =
                std::chrono::duration<double>(SteadyClock::now() - start).count();
        }
        loaderFirst = !loaderFirst;
        loaderTotal += loader;
        directTotal += direct;
        state.SetIterationTime(loader);
    }
    tjDestroy(handle);
    state.counters["ratio"] = directTotal > 0 ? loaderTotal / directTotal : 0;
}
BENCHMARK(BM_LoaderAgainstTurboJpeg)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
