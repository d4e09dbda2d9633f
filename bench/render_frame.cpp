// A frame of the wallpaper list: a top bar over a 3-column grid of 30 thumbnails, drawn at 640 x 1136.
#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Painter.h"
#include "kit/render/TextRenderer.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kThumbnails = 30;
constexpr float kTopBarHeight = 72;
constexpr kit::Size kCell{106, 162};

// A picture with some detail, so that drawing it is not a flat fill.
std::shared_ptr<const kit::Image> thumbnail(int width, int height, int seed) {
    kit::Pixels pixels;
    pixels.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | std::uint32_t((x * 3 + seed * 40) & 0xFF) << 16 |
                             std::uint32_t((y * 2 + seed * 17) & 0xFF) << 8 | std::uint32_t((x ^ y) & 0xFF));
    return kit::Image::fromPixels(width, height, std::move(pixels), 2);
}

// A thumbnail as the image loader gives it to a cell's image view (filled keeping its shape): made at
// the pixels it covers there, or as sent.
std::shared_ptr<const kit::Image> cellPicture(int width, int height, int seed, bool forCell) {
    auto picture = thumbnail(width, height, seed);
    if (!forCell) return picture;
    float scale = kit::Screen::mainScreen().scale();
    kit::PixelBox box{int(kCell.width * scale), int(kCell.height * scale), kit::ImageFit::AspectFill};
    auto [w, h] = kit::drawnPixelSize(width, height, box);
    return picture->scaledTo({w / scale, h / scale}, scale);
}

// The list screen: thumbnails of pixelWidth x pixelHeight in cells of 106 x 162 points.
struct ListScreen {
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ScrollView> grid;

    ListScreen(int pixelWidth, int pixelHeight, bool forCells = false) {
        window = kit::make<kit::Window>();
        window->setBackgroundColor(kit::Color::white());
        grid = kit::make<kit::ScrollView>(kit::Rect{0, kTopBarHeight, 320, 568 - kTopBarHeight});
        grid->setBackgroundColor(kit::Color::fromWhite(0.93f));
        for (int i = 0; i < kThumbnails; ++i) {
            kit::Rect frame{float(i % 3) * (kCell.width + 1), float(i / 3) * (kCell.height + 1), kCell.width,
                            kCell.height};
            auto cell = kit::make<kit::CollectionViewCell>(frame);
            auto image = kit::make<kit::ImageView>(kit::Rect{{0, 0}, kCell});
            image->setImage(cellPicture(pixelWidth, pixelHeight, i, forCells));
            image->setContentMode(kit::ContentMode::ScaleAspectFill);
            image->setClipsToBounds(true);
            cell->contentView()->addSubview(image);
            grid->addSubview(cell);
        }
        grid->setContentSize({320, (kThumbnails / 3) * (kCell.height + 1)});
        window->addSubview(grid);

        auto bar = kit::make<kit::Toolbar>(kit::Rect{0, 0, 320, kTopBarHeight});
        bar->setTranslucent(true);
        auto title = kit::make<kit::Label>(kit::Rect{60, 20, 200, 52});
        title->setText("每日精选");
        title->setFont(kit::Font::boldSystemFontOfSize(20));
        title->setTextAlignment(kit::TextAlignment::Center);
        bar->addSubview(title);
        for (float x : {0.0f, 276.0f}) {
            auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
            button->setFrame({x, 20, 44, 52});
            button->setImage(thumbnail(44, 44, int(x)), kit::ControlStateNormal);
            bar->addSubview(button);
        }
        window->addSubview(bar);
        window->makeKeyAndVisible();
        kit::View::layoutPendingViews();
    }
};

void setUp() {
    static bool done = [] {
        kit::RunLoop::main().adoptCurrentThread();
        kit::TextRenderer::useFontConfiguration(TALVEX_SOURCE_DIR "/resources/fonts.conf");
        kit::TextRenderer::shared();
        return true;
    }();
    (void)done;
}

// The grid's pictures as new objects over the same pixels: pictures the shrink cache has not seen, as
// when a screen of new thumbnails arrives.
void renewPictures(ListScreen& screen) {
    for (const auto& view : screen.grid->subviews()) {
        auto cell = std::dynamic_pointer_cast<kit::CollectionViewCell>(view);
        if (!cell) continue;
        for (const auto& content : cell->contentView()->subviews()) {
            auto image = std::dynamic_pointer_cast<kit::ImageView>(content);
            if (image && image->image()) image->setImage(image->image()->stretchable({}));
        }
    }
}

// Arguments: the thumbnails' pixel size, and whether the loader made them for their cells (as it does
// for a picture bound to an image view: 320 x 480 comes out at the 216 x 324 pixels it covers) or they
// come as sent and are shrunk while painting. Every frame is a first frame: a new painter, and pictures
// the shrink cache has not seen.
void BM_FirstFrame(benchmark::State& state) {
    setUp();
    ListScreen screen(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    kit::Size size = kit::Screen::mainScreen().bounds().size;
    float scale = kit::Screen::mainScreen().scale();
    for (auto _ : state) {
        state.PauseTiming();
        renewPictures(screen);
        kit::Painter painter(size, scale);
        state.ResumeTiming();
        painter.paint(kit::DisplayListRecorder::recordScreen());
        benchmark::DoNotOptimize(painter.pixels());
    }
}
BENCHMARK(BM_FirstFrame)
    ->ArgNames({"w", "h", "for_cell"})
    ->Args({212, 324, 0})
    ->Args({320, 480, 0})
    ->Args({320, 480, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Scrolling by 7.3 points a frame, so the pictures land between device pixels and all of the grid is
// drawn again under the still top bar. The first frame is not measured.
void BM_ScrollFrame(benchmark::State& state) {
    setUp();
    ListScreen screen(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    kit::Painter painter(kit::Screen::mainScreen().bounds().size, kit::Screen::mainScreen().scale());
    painter.paint(kit::DisplayListRecorder::recordScreen());
    float offset = 0;
    for (auto _ : state) {
        offset = offset >= 500 ? 0 : offset + 7.3f;
        screen.grid->setContentOffset({0, offset});
        painter.paint(kit::DisplayListRecorder::recordScreen());
        benchmark::DoNotOptimize(painter.pixels());
    }
}
BENCHMARK(BM_ScrollFrame)
    ->ArgNames({"w", "h", "for_cell"})
    ->Args({212, 324, 0})
    ->Args({320, 480, 0})
    ->Args({320, 480, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// What a thumbnail costs once, the first time it shows smaller than it is.
void BM_ShrinkThumbnail(benchmark::State& state) {
    auto picture = thumbnail(320, 480, 1);
    for (auto _ : state) benchmark::DoNotOptimize(picture->scaledTo({212, 324}, 1));
}
BENCHMARK(BM_ShrinkThumbnail)->Unit(benchmark::kMillisecond);

// What every turn of an idle program costs: recording the screen and finding nothing changed.
void BM_UnchangedFrame(benchmark::State& state) {
    setUp();
    ListScreen screen(212, 324);
    kit::Painter painter(kit::Screen::mainScreen().bounds().size, kit::Screen::mainScreen().scale());
    painter.paint(kit::DisplayListRecorder::recordScreen());
    for (auto _ : state) benchmark::DoNotOptimize(painter.paint(kit::DisplayListRecorder::recordScreen()));
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
