/*
 * Appends one line for each launch moment to an open file and remembers the names already written,
 * so that a moment counts once. After a turn frameShown marks the first frame, then gathers the
 * image views in the visible cells of shown grids and tests them in two steps: all loaded, then
 * one of them on the display list. The second step is not tried until the first has been marked.
 * One mutex guards the file and the set of names, and each helper locks it for itself, so none of
 * them may be called with it held.
 */
#include "kit/render/StartupTimeline.h"

#include "kit/components/ImageLoader.h"
#include "kit/render/DisplayList.h"
#include "kit/runtime/ProcessState.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

namespace kit {
namespace {

struct Timeline {
    std::mutex mutex;
    std::FILE* file = nullptr;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> marked;
};

Timeline& timeline() {
    static Timeline t;
    return t;
}

// Clearing the names with the file lets the next timeline record the same moments again.
void close() {
    std::lock_guard lock(timeline().mutex);
    if (timeline().file) std::fclose(timeline().file);
    timeline().file = nullptr;
    timeline().marked.clear();
}

[[maybe_unused]] const bool kForgets = ProcessState::registerReset(close);

bool isMarked(std::string_view moment) {
    std::lock_guard lock(timeline().mutex);
    return timeline().marked.contains(moment);
}

void collectImageViews(const View& view, std::vector<const ImageView*>& out) {
    // A hidden view ends the walk for everything below it.
    if (view.isHidden()) return;
    if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) out.push_back(imageView);
    for (const auto& sub : view.subviews()) collectImageViews(*sub, out);
}

void collectGrids(const View& view, std::vector<const CollectionView*>& out) {
    if (view.isHidden()) return;
    if (const auto* grid = dynamic_cast<const CollectionView*>(&view)) out.push_back(grid);
    for (const auto& sub : view.subviews()) collectGrids(*sub, out);
}

// The image views of the shown grids' visible cells; none when no grid shows a cell yet.
std::vector<const ImageView*> gridImageViews() {
    std::vector<const CollectionView*> grids;
    for (const auto& window : Window::windows()) collectGrids(*window, grids);
    std::vector<const ImageView*> views;
    for (const auto* grid : grids)
        for (const auto& cell : grid->visibleCells()) collectImageViews(*cell, views);
    return views;
}

bool gridLoaded(const std::vector<const ImageView*>& views) {
    // Without this an empty screen would pass the loop below and count as loaded.
    if (views.empty()) return false;
    auto& loader = *ImageLoader::shared();
    for (const auto* view : views)
        if (!view->currentImage() || loader.isLoadingFor(*view)) return false;
    return true;
}

// Pictures are matched by address, so the list must show the very object the view holds.
bool gridSeen(const std::vector<const ImageView*>& views, const DisplayList& list) {
    std::unordered_set<const Image*> pictures;
    for (const auto* view : views)
        if (view->currentImage()) pictures.insert(view->currentImage().get());
    for (const auto& shown : list.shownImages())
        if (pictures.contains(shown.image.get())) return true;
    return false;
}

}  // namespace

bool StartupTimeline::open(const std::filesystem::path& file) {
    close();
    // The former timeline is already closed here, so a failure leaves the timeline off.
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    std::lock_guard lock(timeline().mutex);
    timeline().file = f;
    return true;
}

bool StartupTimeline::isOpen() {
    std::lock_guard lock(timeline().mutex);
    return timeline().file != nullptr;
}

void StartupTimeline::mark(std::string_view moment, std::chrono::steady_clock::time_point at) {
    double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    std::lock_guard lock(timeline().mutex);
    auto& t = timeline();
    // The file is tested first: a moment marked while the timeline is off is not remembered and
    // can still be written after open.
    if (!t.file || !t.marked.emplace(moment).second) return;
    // The name's length is passed because a string_view need not end in a zero byte; 12.5 seconds
    // is written as 12.500000.
    std::fprintf(t.file, "%.*s %.6f\n", int(moment.size()), moment.data(), seconds);
    std::fflush(t.file);
}

void StartupTimeline::frameShown(const DisplayList& list) {
    if (framesDone()) return;
    mark("first-frame");
    auto views = gridImageViews();
    if (!isMarked("grid")) {
        if (!gridLoaded(views)) return;
        mark("grid");
    }
    // Reached in the same frame that marks the grid too, so both moments can fall in one turn.
    if (gridSeen(views, list)) mark("uncovered");
}

bool StartupTimeline::framesDone() {
    std::lock_guard lock(timeline().mutex);
    return !timeline().file || timeline().marked.contains("uncovered");
}

}  // namespace kit
