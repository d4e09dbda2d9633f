#pragma once

#include <functional>
#include <memory>

namespace kit {
class ScrollView;
}

namespace talvex {

class KWPullToRefreshView;

// Pull-to-refresh on a scroll view: the header lives in the scroll view's attached header slot.

// Adds the header (0, -60 - top inset, width, 60) with its action; does nothing when the scroll view
// has one already (the new action is dropped).
void addPullToRefreshWithActionHandler(kit::ScrollView& scrollView, std::function<void()> handler);
// The padding height P that the bars reach down by; type 1 adds P once more to the loading band.
// Nothing without a header.
void setPaddingHeight(kit::ScrollView& scrollView, float height, float type);
// Takes the header away (its timer stops); the content inset stays. Nothing without a header.
void removePullToRefresh(kit::ScrollView& scrollView);
std::shared_ptr<KWPullToRefreshView> pullToRefreshView(const kit::ScrollView& scrollView);
bool showsPullToRefresh(const kit::ScrollView& scrollView);
// Shows or hides the header; showing starts its watch of the scroll view unless it watches already.
void setShowsPullToRefresh(kit::ScrollView& scrollView, bool shows);

}  // namespace talvex
