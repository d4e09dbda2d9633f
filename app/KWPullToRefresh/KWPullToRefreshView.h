#pragma once

#include "KWPullToRefresh/KWScrollViewAttachedView.h"
#include "kit/base/Color.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class Label;
class ScrollView;
class Timer;
}  // namespace kit

namespace talvex {

class KWPullToRefreshArrow;

// The pull-to-refresh header above a scroll view's content (see KWPullToRefresh.h for attaching it).
// It watches the scroll view's offset: a drag past its top edge arms it, the release runs the action
// and keeps it loading until stopAnimating. Nine coloured bars show the state: a thin strip at rest,
// hanging down around a random middle bar while armed, an even band with one bar dimmed after another
// every 0.3 s while loading.
class KWPullToRefreshView : public KWScrollViewAttachedView {
  public:
    enum State : unsigned { StateStopped = 0, StateTriggered = 1, StateLoading = 2 };
    static constexpr float kHeight = 60;
    static constexpr int scaleViewNum = 9;
    static constexpr double kHighlightInterval = 0.3;

    explicit KWPullToRefreshView(kit::Rect frame);
    void init() override;
    std::string className() const override { return "KWPullToRefreshView"; }
    void layoutSubviews() override;

    unsigned state() const { return state_; }
    void setState(unsigned state);
    // Back to stopped; the top inset goes back once more when the content is still pulled down.
    void stopAnimating();

    kit::Color textColor() const { return textColor_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    // Made at the first layout; hidden again on every read.
    std::shared_ptr<KWPullToRefreshArrow> arrow();
    const std::shared_ptr<kit::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    const std::array<std::string, 3>& titles() const { return titles_; }

    void setPullToRefreshActionHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    float originalTopInset() const { return originalTopInset_; }
    void setOriginalTopInset(float inset) { originalTopInset_ = inset; }

    const std::vector<std::shared_ptr<kit::View>>& scaleViewArray() const { return bars_; }
    const std::array<kit::Color, scaleViewNum>& scaleViewColorArray() const;
    const std::shared_ptr<kit::Timer>& scaleViewTimer() const { return timer_; }
    void stopScaleViewTimer();
    float myContentOffsetY() const { return contentOffsetY_; }
    float myPaddingY() const { return paddingY_; }
    float myPaddingWhichType() const { return paddingType_; }
    void setPadding(float height, float type) {
        paddingY_ = height;
        paddingType_ = type;
    }
    int nowMiddelIndex() const { return middleIndex_; }
    int nowColorIndex() const { return colorIndex_; }

  protected:
    // The scroll view's offset and frame.
    std::vector<kit::ScrollView::ObserverId> observe(kit::ScrollView& scroll) override;

  private:
    enum class Bars { Triggered = 0, Loading = 1, Stopped = 2 };

    void scrollViewDidScroll(kit::Point offset);
    void setTopInset(float top, bool animated);
    void layoutNow();
    void showColorViews(Bars which);
    void startScaleViewTimer();
    void highlightNextBar();
    static int getRandomNumber(int from, int to);

    kit::Color textColor_ = kit::Color::darkGray();
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<KWPullToRefreshArrow> arrow_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::array<std::string, 3> titles_;
    std::function<void()> handler_;
    unsigned state_ = StateStopped;
    float originalTopInset_ = 0;
    float barWidth_ = 0;
    std::vector<std::shared_ptr<kit::View>> bars_;
    std::shared_ptr<kit::Timer> timer_;
    float contentOffsetY_ = 0;
    float paddingY_ = 0;
    float paddingType_ = 0;
    int middleIndex_ = 0;
    int colorIndex_ = 0;
};

}  // namespace talvex
