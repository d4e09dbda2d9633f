// Scrolling the wallpaper grid a screen at a time: the layout pass of one step (the visible range,
// recycling the cells that left it, dequeuing and placing the ones that came in). The cost per step
// should not depend on the number of items.
#include "kit/base/Make.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/ImageView.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char* kCell = "TestCell";
constexpr float kScreenHeight = 568;

// A thumbnail cell as the grid has them: a picture view in the content view.
class ThumbnailCell : public kit::CollectionViewCell {
  public:
    using CollectionViewCell::CollectionViewCell;
    void init() {
        CollectionViewCell::init();
        image_ = std::make_shared<kit::ImageView>(kit::Rect{0, 0, 106, 162});
        contentView()->addSubview(image_);
    }
    const std::shared_ptr<kit::ImageView>& image() const { return image_; }

  private:
    std::shared_ptr<kit::ImageView> image_;
};

class Items : public kit::CollectionViewDataSource {
  public:
    explicit Items(int count) : count_(count) {}
    int numberOfItemsInSection(kit::CollectionView&, int) override { return count_; }
    std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(
        kit::CollectionView& grid, const kit::IndexPath& indexPath) override {
        ++asked;
        auto cell = grid.dequeueReusableCellWithReuseIdentifier(kCell, indexPath);
        cell->setTag(indexPath.item());
        return cell;
    }
    long asked = 0;

  private:
    int count_;
};

void BM_GridScrollStep(benchmark::State& state) {
    kit::RunLoop::main().adoptCurrentThread();
    auto layout = std::make_shared<kit::CollectionViewFlowLayout>();
    layout->setItemSize({106, 162});
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(1);
    layout->setSectionInset({1, 0, 1, 0});
    auto grid = kit::make<kit::CollectionView>(kit::Rect{0, 0, 320, kScreenHeight}, layout);
    grid->registerClassForCellWithReuseIdentifier<ThumbnailCell>(kCell);
    auto items = std::make_shared<Items>(int(state.range(0)));
    grid->setDataSource(items);
    grid->layoutIfNeeded();
    float bottom = grid->contentSize().height - kScreenHeight;

    float y = 0;
    items->asked = 0;
    for (auto _ : state) {
        y += kScreenHeight;
        if (y > bottom) y = 0;
        grid->setContentOffset({0, y});
        grid->layoutIfNeeded();
    }
    state.counters["cells_per_step"] = double(items->asked) / double(state.iterations());
    state.counters["cells_alive"] = double(grid->visibleCells().size());
    kit::RunLoop::main().reset();
}

BENCHMARK(BM_GridScrollStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
