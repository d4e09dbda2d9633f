/*
 * Attaches, looks up, shows and removes the one refresh header that a scroll view's attached
 * header slot can hold. Adding is what makes a header; the other functions start from the slot
 * and, without a KWPullToRefreshView in it, give null or false or do nothing.
 */
#include "KWPullToRefresh.h"

#include "KWPullToRefreshView.h"

#include "kit/base/Make.h"
#include "kit/ui/ScrollView.h"

namespace talvex {

void addPullToRefreshWithActionHandler(kit::ScrollView& scrollView, std::function<void()> handler) {
    if (pullToRefreshView(scrollView)) return;
    const float top = scrollView.contentInset().top;
    // With a top inset of 20 the header starts at y -80 and ends at -20, just above the inset.
    auto header = kit::make<KWPullToRefreshView>(kit::Rect{
        0, -KWPullToRefreshView::kHeight - top, scrollView.bounds().width(), KWPullToRefreshView::kHeight});
    header->setPullToRefreshActionHandler(std::move(handler));
    header->setScrollView(scrollView.self<kit::ScrollView>());
    scrollView.addSubview(header);
    header->setOriginalTopInset(top);
    scrollView.setAttachedHeaderView(header);
    setShowsPullToRefresh(scrollView, true);
}

void setPaddingHeight(kit::ScrollView& scrollView, float height, float type) {
    if (auto header = pullToRefreshView(scrollView)) header->setPadding(height, type);
}

void removePullToRefresh(kit::ScrollView& scrollView) {
    auto header = pullToRefreshView(scrollView);
    if (!header) return;
    // Cleared first, so later state changes no longer touch the inset; the base ends its watch
    // through its own pointer.
    header->setScrollView({});
    header->stopScaleViewTimer();
    header->removeFromSuperview();
    scrollView.setAttachedHeaderView({});
}

std::shared_ptr<KWPullToRefreshView> pullToRefreshView(const kit::ScrollView& scrollView) {
    return std::dynamic_pointer_cast<KWPullToRefreshView>(scrollView.attachedHeaderView());
}

bool showsPullToRefresh(const kit::ScrollView& scrollView) {
    auto header = pullToRefreshView(scrollView);
    return header && !header->isHidden();
}

void setShowsPullToRefresh(kit::ScrollView& scrollView, bool shows) {
    auto header = pullToRefreshView(scrollView);
    if (!header) return;
    header->setHidden(!shows);
    if (shows) header->startObserving();
}

}  // namespace talvex
