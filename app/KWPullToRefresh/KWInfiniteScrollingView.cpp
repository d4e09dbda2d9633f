/*
 * Keeps a strip at the end of the content and drives it from the scroll view's reports: size
 * changes move it, and offset changes step it from stopped through triggered to loading. setState
 * changes the state, spinner and label together and runs the action on the step from triggered to
 * loading. Offsets are ignored while loading, so it takes stopAnimating or setState to make the
 * footer ready again.
 */
#include "KWInfiniteScrollingView.h"

#include "kit/base/Make.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace talvex {
namespace {

constexpr double kInsetDuration = 0.3;
constexpr const char* kLoadingText = "加载中...";
constexpr const char* kStoppedText = "上拉加载更多";

}  // namespace

KWInfiniteScrollingView::KWInfiniteScrollingView(kit::Rect frame) : KWScrollViewAttachedView(frame) {}

void KWInfiniteScrollingView::init() {
    KWScrollViewAttachedView::init();
    setAutoresizingMask(kit::AutoresizingFlexibleWidth);
    spinner_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    spinner_->setColor(kit::Color::black());
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);
    tipLabel_ = kit::make<kit::Label>(kit::Rect{(frame().width() - 50) / 2, 0, 100, kHeight});
    tipLabel_->setTextColor(kit::Color::black());
    tipLabel_->setBackgroundColor(kit::Color::clear());
    tipLabel_->setText(kLoadingText);
    addSubview(tipLabel_);
}

void KWInfiniteScrollingView::layoutSubviews() {
    spinner_->setCenter({90, bounds().height() / 2});
}

std::vector<kit::ScrollView::ObserverId> KWInfiniteScrollingView::observe(kit::ScrollView& scroll) {
    auto footer = self<KWInfiniteScrollingView>();
    return {scroll.addContentOffsetObserver(footer, &KWInfiniteScrollingView::scrollViewDidScroll),
            scroll.addContentSizeObserver(footer, &KWInfiniteScrollingView::contentSizeDidChange)};
}

void KWInfiniteScrollingView::didStartObserving(kit::ScrollView& scroll) {
    // Counted from the remembered inset, not the current one, so another start of the watch does
    // not stack a second 50: an original 20 gives 70 each time.
    const float bottom = originalBottomInset_ + kHeight;
    kit::View::animate(kInsetDuration, 0,
                       kit::AnimationOptionAllowUserInteraction | kit::AnimationOptionBeginFromCurrentState,
                       [&scroll, bottom] {
                           kit::EdgeInsets inset = scroll.contentInset();
                           inset.bottom = bottom;
                           scroll.setContentInset(inset);
                       });
    setNeedsLayout();
    setFrame({0, scroll.contentSize().height, frame().width(), kHeight});
}

void KWInfiniteScrollingView::contentSizeDidChange(kit::Size size) {
    layoutSubviews();
    setFrame({0, size.height, frame().width(), kHeight});
}

void KWInfiniteScrollingView::scrollViewDidScroll(kit::Point offset) {
    auto scroll = scrollView();
    if (!scroll || state_ == StateLoading || !enabled_) return;
    // Content 1000 high in a 600-high view gives 400: dragging at 401 arms, and 399 disarms while
    // the drag goes on. The release is tested first, so an armed footer loads wherever the offset
    // is.
    const float threshold = scroll->contentSize().height - scroll->bounds().height();
    if (!scroll->isDragging() && state_ == StateTriggered)
        setState(StateLoading);
    else if (offset.y > threshold && state_ == StateStopped && scroll->isDragging())
        setState(StateTriggered);
    else if (offset.y < threshold && state_ != StateStopped)
        setState(StateStopped);
}

void KWInfiniteScrollingView::setState(unsigned state) {
    if (state == state_) return;
    const unsigned previous = state_;
    state_ = state;
    if (state == StateLoading) {
        spinner_->startAnimating();
        tipLabel_->setText(kLoadingText);
    } else if (state == StateStopped) {
        spinner_->stopAnimating();
        tipLabel_->setText(kStoppedText);
    }
    // state_ is stored already, so an action that calls stopAnimating at once gets back to
    // stopped. Setting loading straight from stopped shows the spinner without running the action.
    if (previous == StateTriggered && state == StateLoading && handler_ && enabled_) {
        auto handler = handler_;  // the action may change this footer
        handler();
    }
}

void KWInfiniteScrollingView::stopAnimating() {
    setState(StateStopped);
}

}  // namespace talvex
