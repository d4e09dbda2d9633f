// Decoding a grid thumbnail-sized JPEG (212 x 324) through Image, against TurboJPEG called directly.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"

namespace {

constexpr int kWidth = 212, kHeight = 324;

// A photograph-like picture: smooth gradients with fine noise, so the entropy coder has real work.
const std::string& thumbnailJpeg() {
    static const std::string jpeg = [] {
        std::mt19937 random(42);
        std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
                int noise = int(random() % 24);
                p[0] = static_cast<unsigned char>((x * 200 / kWidth + noise) & 0xFF);
                p[1] = static_cast<unsigned char>((y * 200 / kHeight + noise) & 0xFF);
                p[2] = static_cast<unsigned char>(((x + y) * 100 / (kWidth + kHeight) + noise) & 0xFF);
            }
        tjhandle handle = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, rgb.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, 85,
                    0);
        std::string bytes(reinterpret_cast<const char*>(out), size);
        tjFree(out);
        tjDestroy(handle);
        return bytes;
    }();
    return jpeg;
}

// The whole path a loaded body takes: signature, header, limits, decode, the shared image.
void BM_ImageFromBytes(benchmark::State& state) {
    const std::string& jpeg = thumbnailJpeg();
    for (auto _ : state) {
        auto image = kit::Image::fromBytes(jpeg);
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(jpeg.size()));
}
BENCHMARK(BM_ImageFromBytes);

// What the loader's decode thread spends on a 320 x 480 thumbnail for a grid cell of 106 x 162 points
// at scale 2, made at the 216 x 324 pixels it is drawn at (decoded at 3/4, then resampled), against
// decoding it whole (which the painter then had to shrink on the main thread).
void BM_ThumbnailForCell(benchmark::State& state) {
    const std::string jpeg = *kit::Image::fromBytes(thumbnailJpeg())->scaledTo({320, 480})->jpegData(0.85f);
    kit::DecodeLimits limits;
    if (state.range(0)) limits.drawnInto = kit::PixelBox{212, 324, kit::ImageFit::AspectFill};
    for (auto _ : state) benchmark::DoNotOptimize(kit::Image::fromBytes(jpeg, 2, {}, limits));
}
BENCHMARK(BM_ThumbnailForCell)->ArgName("for_cell")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: one reused handle decoding into a buffer that is already there.
void BM_TurboJpegDirect(benchmark::State& state) {
    const std::string& jpeg = thumbnailJpeg();
    auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        int rc = tjDecompress2(handle, data, jpeg.size(), pixels.data(), kWidth, kWidth * 4, kHeight,
                               TJPF_BGRA, 0);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(jpeg.size()));
}
BENCHMARK(BM_TurboJpegDirect);

// TurboJPEG with a new handle and buffer for every picture: what keeping a handle per thread saves.
void BM_TurboJpegFreshHandle(benchmark::State& state) {
    const std::string& jpeg = thumbnailJpeg();
    auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    for (auto _ : state) {
        tjhandle handle = tjInitDecompress();
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colorspace);
        std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
        int rc =
            tjDecompress2(handle, data, jpeg.size(), pixels.data(), width, width * 4, height, TJPF_BGRA, 0);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(pixels.data());
        tjDestroy(handle);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(jpeg.size()));
}
BENCHMARK(BM_TurboJpegFreshHandle);

}  // namespace
