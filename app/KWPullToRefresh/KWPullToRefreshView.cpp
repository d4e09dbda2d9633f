/*
 * Turns scroll offsets into a refresh cycle and draws it. scrollViewDidScroll compares each offset
 * with the header's top edge and calls setState, which adjusts the top inset, runs the action and
 * asks for a layout; layoutNow then sets title, spinner and bars from the state. The bars are
 * placed by showColorViews, whose loading shape starts from the height the armed shape gave the
 * middle bar. Loading ends through setState or stopAnimating, as offsets then merely move the
 * inset.
 */
#include "KWPullToRefreshView.h"

#include "BarPalette.h"
#include "KWPullToRefreshArrow.h"

#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace talvex {
namespace {

constexpr double kInsetDuration = 0.3;
constexpr double kBarDuration = 0.3;
constexpr double kBandDuration = 0.2;
constexpr float kRestHeight = 15;
constexpr float kCreatedHeight = 30;
constexpr float kStep = 25;
constexpr float kDimmedAlpha = 0.75f;

constexpr std::array<kit::Color, KWPullToRefreshView::scaleViewNum> kBarColors = kBarPalette;

}  // namespace

KWPullToRefreshView::KWPullToRefreshView(kit::Rect frame) : KWScrollViewAttachedView(frame) {}

void KWPullToRefreshView::init() {
    KWScrollViewAttachedView::init();
    setAutoresizingMask(kit::AutoresizingFlexibleWidth);
    titleLabel_ = kit::make<kit::Label>(kit::Rect{0, 0, 210, 20});
    titleLabel_->setFont(kit::Font::boldSystemFontOfSize(14));
    titleLabel_->setBackgroundColor(kit::Color::clear());
    titleLabel_->setTextColor(textColor_);
    addSubview(titleLabel_);
    spinner_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    addSubview(spinner_);
    const char* titles[] = {"下拉可以刷新...", "松开即可刷新...", "加载中..."};
    for (std::size_t i = 0; i < titles_.size(); ++i)
        titles_[i] = kit::Bundle::main().localizedStringForKey(titles[i]);
    // A 360-point header gives nine bars of 40. The width is taken once here and reused by each
    // bar layout.
    barWidth_ = frame().width() / scaleViewNum;
    for (int i = 0; i < scaleViewNum; ++i) {
        auto bar = kit::make<kit::View>(kit::Rect{i * barWidth_, 0, barWidth_, kCreatedHeight});
        bar->setBackgroundColor(kBarColors[std::size_t(i)]);
        addSubview(bar);
        bars_.push_back(std::move(bar));
    }
}

const std::array<kit::Color, KWPullToRefreshView::scaleViewNum>& KWPullToRefreshView::scaleViewColorArray()
    const {
    return kBarColors;
}

std::shared_ptr<KWPullToRefreshArrow> KWPullToRefreshView::arrow() {
    if (!arrow_) {
        auto scroll = superview();
        float width = scroll ? scroll->bounds().width() : bounds().width();
        arrow_ = kit::make<KWPullToRefreshArrow>(
            kit::Rect{std::ceil((width - 150) * 0.5f), bounds().height() - 54, 22, 48});
        addSubview(arrow_);
    }
    arrow_->setHidden(true);
    return arrow_;
}

std::vector<kit::ScrollView::ObserverId> KWPullToRefreshView::observe(kit::ScrollView& scroll) {
    auto header = self<KWPullToRefreshView>();
    return {scroll.addContentOffsetObserver(header, &KWPullToRefreshView::scrollViewDidScroll),
            scroll.addFrameObserver(header, &KWPullToRefreshView::layoutNow)};
}

void KWPullToRefreshView::scrollViewDidScroll(kit::Point offset) {
    contentOffsetY_ = offset.y;
    auto scroll = scrollView();
    if (!scroll) return;
    if (state_ == StateLoading) {
        // The inset follows the content between 0 and the full header: with an original 20, offset
        // -100 gives 80, -50 gives 50 and 30 gives 0.
        setTopInset(std::min(std::max(-offset.y, 0.0f), originalTopInset_ + kHeight), false);
        return;
    }
    // The header's top edge, -80 for an original inset of 20: a drag to -85 arms it, and -80 or
    // more disarms it. The release is tested first, so an armed header loads even if the offset is
    // already back.
    const float threshold = frame().origin.y;
    if (!scroll->isDragging() && state_ == StateTriggered)
        setState(StateLoading);
    else if (offset.y < threshold && scroll->isDragging() && state_ == StateStopped)
        setState(StateTriggered);
    else if (offset.y >= threshold && state_ != StateStopped)
        setState(StateStopped);
}

void KWPullToRefreshView::setState(unsigned state) {
    if (state == state_) return;
    const unsigned previous = state_;
    // Stored before the action runs, so an action that calls stopAnimating at once finds loading
    // and returns the header to stopped.
    state_ = state;
    setNeedsLayout();
    auto scroll = scrollView();
    if (state == StateStopped) {
        setTopInset(originalTopInset_, true);
    } else if (state == StateLoading) {
        if (scroll)
            setTopInset(std::min(std::max(-scroll->contentOffset().y, 0.0f), originalTopInset_ + kHeight),
                        true);
        // Loading set straight from stopped shows the bars and spinner but runs no action.
        if (previous == StateTriggered && handler_) {
            auto handler = handler_;  // the action may remove this header
            handler();
        }
    }
}

void KWPullToRefreshView::stopAnimating() {
    setState(StateStopped);
    auto scroll = scrollView();
    // setState returns early when the header is stopped already, so this is what resets the inset
    // in that case.
    if (scroll && scroll->contentOffset().y < -originalTopInset_) setTopInset(originalTopInset_, true);
}

void KWPullToRefreshView::setTopInset(float top, bool animated) {
    auto scroll = scrollView();
    if (!scroll) return;
    auto apply = [&scroll, top] {
        // Reads the current inset so that only its top changes and the other three sides stay.
        kit::EdgeInsets inset = scroll->contentInset();
        inset.top = top;
        scroll->setContentInset(inset);
    };
    if (!animated) {
        apply();
        return;
    }
    kit::View::animate(kInsetDuration, 0,
                       kit::AnimationOptionAllowUserInteraction | kit::AnimationOptionBeginFromCurrentState,
                       apply);
}

void KWPullToRefreshView::layoutSubviews() {
    layoutNow();
}

void KWPullToRefreshView::layoutNow() {
    auto scroll = superview();
    const float width = scroll ? scroll->bounds().width() : bounds().width();
    const float remaining = width - 150;
    const float titleOffset = state_ == StateStopped ? 31 : state_ == StateTriggered ? 38 : 54;
    // At width 320 the title starts at 116 when stopped, 123 when armed and 139 when loading.
    titleLabel_->setFrame({std::ceil(remaining * 0.5f + titleOffset), bounds().height() - 33, 210, 20});
    auto anchor = arrow();
    // An anchor made at width 320 and height 60 has its centre at (96, 30), so the spinner sits at
    // (106, 38).
    spinner_->setCenter({anchor->center().x + 10, anchor->center().y + 8});
    titleLabel_->setHidden(false);
    titleLabel_->setText(titles_[std::min<std::size_t>(state_, 2)]);
    switch (state_) {
        case StateStopped:
            spinner_->stopAnimating();
            showColorViews(Bars::Stopped);
            break;
        case StateTriggered:
            showColorViews(Bars::Triggered);
            break;
        case StateLoading:
            spinner_->startAnimating();
            showColorViews(Bars::Loading);
            break;
    }
}

void KWPullToRefreshView::showColorViews(Bars which) {
    const float padding = paddingY_;
    if (which == Bars::Triggered) {
        middleIndex_ = getRandomNumber(0, scaleViewNum - 1);
        auto hang = [&](int i) {
            // With padding 0 and middle bar 4 the heights are 75 there, then 50, 25 and 0
            // outwards; the clamp keeps bar 0 from getting -25. Padding raises the top as much as
            // it adds height, so the middle bar's lower end stays at 15.
            float height =
                std::max(0.0f, kHeight + kRestHeight + padding - kStep * float(std::abs(i - middleIndex_)));
            auto bar = bars_[std::size_t(i)];
            kit::View::animate(kBarDuration, [&] {
                bar->setFrame({i * barWidth_, -kHeight - padding, barWidth_, height});
            });
        };
        hang(middleIndex_);
        for (int i = middleIndex_ + 1; i < scaleViewNum; ++i) hang(i);
        for (int i = middleIndex_ - 1; i >= 0; --i) hang(i);
        return;
    }
    if (which == Bars::Loading) {
        float height = bars_[std::size_t(middleIndex_)]->frame().height() - 5;
        // If padding 10 armed the middle bar at 85, the band is 80 high, or 90 with type 1.
        if (paddingType_ == 1.0f) height += padding;
        const float top = contentOffsetY_ - padding;
        kit::View::transition(self<kit::View>(), kBandDuration, kit::AnimationOptionCurveEaseIn, [&] {
            for (int i = 0; i < scaleViewNum; ++i)
                bars_[std::size_t(i)]->setFrame({i * barWidth_, top, barWidth_, height});
        });
        startScaleViewTimer();
        return;
    }
    stopScaleViewTimer();
    kit::View::transition(self<kit::View>(), kBandDuration, kit::AnimationOptionCurveEaseIn, [&] {
        for (int i = 0; i < scaleViewNum; ++i)
            bars_[std::size_t(i)]->setFrame({i * barWidth_, 0, barWidth_, kRestHeight});
    });
}

void KWPullToRefreshView::startScaleViewTimer() {
    // Each layout while loading comes through here, so the old timer goes first and just one runs.
    stopScaleViewTimer();
    timer_ = kit::RunLoop::main().scheduleTimer(kHighlightInterval, true, self<KWPullToRefreshView>(),
                                                &KWPullToRefreshView::highlightNextBar);
}

void KWPullToRefreshView::stopScaleViewTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void KWPullToRefreshView::highlightNextBar() {
    // Bar 8 is followed by bar 0. The index is kept between loads, so the next one goes on from
    // there.
    colorIndex_ = (colorIndex_ + 1) % scaleViewNum;
    for (int i = 0; i < scaleViewNum; ++i)
        bars_[std::size_t(i)]->setAlpha(i == colorIndex_ ? kDimmedAlpha : 1.0f);
}

int KWPullToRefreshView::getRandomNumber(int from, int to) {
    return kit::Random::between(from, to);
}

}  // namespace talvex
