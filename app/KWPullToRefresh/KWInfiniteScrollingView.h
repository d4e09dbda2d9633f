#pragma once

#include "KWPullToRefresh/KWScrollViewAttachedView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class Label;
class ScrollView;
}  // namespace kit

namespace talvex {

// The load-more footer, a 50-point strip under a scroll view's content (see KWInfiniteScrolling.h for
// attaching it). A drag past the end of the content arms it, the release runs the action and shows
// "加载中..." with a spinner until stopAnimating. While disabled it ignores scrolling and runs nothing.
class KWInfiniteScrollingView : public KWScrollViewAttachedView {
  public:
    enum State : unsigned { StateStopped = 0, StateTriggered = 1, StateLoading = 2 };
    static constexpr float kHeight = 50;

    explicit KWInfiniteScrollingView(kit::Rect frame);
    void init() override;
    std::string className() const override { return "KWInfiniteScrollingView"; }
    void layoutSubviews() override;

    unsigned state() const { return state_; }
    void setState(unsigned state);
    void stopAnimating();
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    const std::shared_ptr<kit::Label>& tipLabel() const { return tipLabel_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    void setInfiniteScrollingHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    float originalBottomInset() const { return originalBottomInset_; }
    void setOriginalBottomInset(float inset) { originalBottomInset_ = inset; }

  protected:
    // The scroll view's offset and content size; once watching, room is made under the content.
    std::vector<kit::ScrollView::ObserverId> observe(kit::ScrollView& scroll) override;
    void didStartObserving(kit::ScrollView& scroll) override;

  private:
    void scrollViewDidScroll(kit::Point offset);
    void contentSizeDidChange(kit::Size size);

    std::shared_ptr<kit::Label> tipLabel_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::function<void()> handler_;
    unsigned state_ = StateStopped;
    bool enabled_ = true;
    float originalBottomInset_ = 0;
};

}  // namespace talvex
