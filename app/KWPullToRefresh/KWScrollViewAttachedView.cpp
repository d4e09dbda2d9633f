/*
 * Keeps a single watch: startObserving stores the observer ids with the scroll view that gave
 * them, and leaving the superview removes them from that same one if it still exists.
 */
#include "KWScrollViewAttachedView.h"

namespace talvex {

void KWScrollViewAttachedView::willMoveToSuperview(kit::View* newSuperview) {
    if (!newSuperview && observing_) {
        if (auto scroll = observed_.lock())
            for (auto id : observers_) scroll->removeObserver(id);
        observers_.clear();
        observing_ = false;
    }
    kit::View::willMoveToSuperview(newSuperview);
}

void KWScrollViewAttachedView::startObserving() {
    auto scroll = scrollView();
    if (observing_ || !scroll) return;
    observers_ = observe(*scroll);
    observed_ = scroll;
    // Set before the hook, so a nested start returns at once.
    observing_ = true;
    didStartObserving(*scroll);
}

}  // namespace talvex
