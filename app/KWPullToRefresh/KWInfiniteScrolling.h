#pragma once

#include <functional>
#include <memory>

namespace kit {
class ScrollView;
}

namespace talvex {

class KWInfiniteScrollingView;

// Load-more on a scroll view: the footer lives in the scroll view's attached footer slot.

// Adds the footer (0, content height, width, 50) with its action and 50 points more bottom inset;
// does nothing when the scroll view has one already (the new action is dropped).
void addInfiniteScrollingWithActionHandler(kit::ScrollView& scrollView, std::function<void()> handler);
std::shared_ptr<KWInfiniteScrollingView> infiniteScrollingView(const kit::ScrollView& scrollView);
bool showsInfiniteScrolling(const kit::ScrollView& scrollView);
// Shows or hides the footer; showing starts its watch unless it watches already.
void setShowsInfiniteScrolling(kit::ScrollView& scrollView, bool shows);

}  // namespace talvex
