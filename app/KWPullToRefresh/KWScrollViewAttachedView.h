#pragma once

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <memory>
#include <vector>

namespace talvex {

// The base of the views that sit in a scroll view's attached slots (the pull-to-refresh header and the
// load-more footer): the scroll view they belong to, and their watch of it, which ends when the view
// leaves its superview.
class KWScrollViewAttachedView : public kit::View {
  public:
    using View::View;
    void willMoveToSuperview(kit::View* newSuperview) override;

    std::shared_ptr<kit::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(std::weak_ptr<kit::ScrollView> scrollView) { scrollView_ = std::move(scrollView); }
    bool isObserving() const { return observing_; }
    // Starts the watch of the scroll view (observe, then didStartObserving), unless it runs already or
    // there is no scroll view.
    void startObserving();

  protected:
    // Adds the view's observers to scroll and gives their ids, which the end of the watch removes.
    virtual std::vector<kit::ScrollView::ObserverId> observe(kit::ScrollView& scroll) = 0;
    virtual void didStartObserving(kit::ScrollView& /*scroll*/) {}

  private:
    std::weak_ptr<kit::ScrollView> scrollView_;
    // The scroll view watched, kept apart from scrollView_, which removal clears before the view leaves.
    std::weak_ptr<kit::ScrollView> observed_;
    std::vector<kit::ScrollView::ObserverId> observers_;
    bool observing_ = false;
};

}  // namespace talvex
