/*
 * Attaches one load-more footer to a scroll view and finds it again through the attached footer
 * slot, which is the only record kept here. A lookup gives null when the slot is empty or holds
 * another type, and the query and the show switch then report false or do nothing.
 */
#include "KWInfiniteScrolling.h"

#include "KWInfiniteScrollingView.h"

#include "kit/base/Make.h"
#include "kit/ui/ScrollView.h"

namespace talvex {

void addInfiniteScrollingWithActionHandler(kit::ScrollView& scrollView, std::function<void()> handler) {
    if (infiniteScrollingView(scrollView)) return;
    auto footer = kit::make<KWInfiniteScrollingView>(kit::Rect{
        0, scrollView.contentSize().height, scrollView.bounds().width(), KWInfiniteScrollingView::kHeight});
    footer->setInfiniteScrollingHandler(std::move(handler));
    footer->setScrollView(scrollView.self<kit::ScrollView>());
    scrollView.addSubview(footer);
    // Must come before the footer is shown, since the start of the watch adds 50 to this value.
    footer->setOriginalBottomInset(scrollView.contentInset().bottom);
    scrollView.setAttachedFooterView(footer);
    setShowsInfiniteScrolling(scrollView, true);
}

std::shared_ptr<KWInfiniteScrollingView> infiniteScrollingView(const kit::ScrollView& scrollView) {
    return std::dynamic_pointer_cast<KWInfiniteScrollingView>(scrollView.attachedFooterView());
}

bool showsInfiniteScrolling(const kit::ScrollView& scrollView) {
    auto footer = infiniteScrollingView(scrollView);
    return footer && !footer->isHidden();
}

void setShowsInfiniteScrolling(kit::ScrollView& scrollView, bool shows) {
    auto footer = infiniteScrollingView(scrollView);
    if (!footer) return;
    footer->setHidden(!shows);
    if (shows) footer->startObserving();
}

}  // namespace talvex
