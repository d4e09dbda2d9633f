/*
 * Drives the pull-to-refresh header of a scroll view with scripted finger moves and a stepped
 * clock, and checks its state, title, bars and the scroll view's insets. The header is installed
 * through addHeader. A pull past it with the finger down arms it, and lifting the finger runs the
 * action and starts loading, which lasts until stopAnimating or removal. The tests tell whether
 * the action ran from the refreshes counter, which the installed handler increments.
 */
#include "BarColours.h"
#include "KWPullToRefresh/KWPullToRefresh.h"
#include "KWPullToRefresh/KWPullToRefreshArrow.h"
#include "KWPullToRefresh/KWPullToRefreshView.h"
#include "ScrollViewFixture.h"

#include "kit/runtime/RunLoop.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace talvex {
namespace {

using Header = KWPullToRefreshView;

class KWPullToRefreshTest : public test::ScrollViewFixture {
  protected:
    // The list's set-up: content inset first, then the header with its padding.
    std::shared_ptr<Header> addHeader(float topInset, float paddingType) {
        // The inset has to be in place before the header is added, because the header keeps a top
        // inset of its own to go back to: with 255 here, originalTopInset reads 255 afterwards.
        scrollView->setContentInset({topInset, 0, 0, 0});
        // Minus the inset is the resting offset, so a test starts with nothing pulled: an inset of
        // 255 rests at -255.
        scrollView->setContentOffset({0, -topInset});
        addPullToRefreshWithActionHandler(*scrollView, [this] { ++refreshes; });
        setPaddingHeight(*scrollView, 255, paddingType);
        drain();
        return pullToRefreshView(*scrollView);
    }

    // Pulls the content down well past the header while the finger stays down.
    void pullPastTheHeader() {
        // There is deliberately no fingerUp here. An armed header goes on to loading when the
        // finger lifts, so callers can look at the armed state first and call release afterwards.
        fingerDown();
        fingerMoveBy(300);
    }

    // The first scroll events after the finger lifted, and the layout pass after them.
    void release() {
        fingerUp();
        advance(kStep);
    }

    // Counted up by the handler from addHeader, which captures this fixture.
    int refreshes = 0;
};

TEST_F(KWPullToRefreshTest, SitsAboveTheContentAndInsetAtRest) {
    auto header = addHeader(255, 1);
    ASSERT_TRUE(header);
    // The header is 60 high and ends where the inset begins: its top is -(255 + 60) = -315 and its
    // bottom -255.
    EXPECT_EQ(header->frame(), (kit::Rect{0, -315, 320, 60}));
    EXPECT_EQ(header->superview(), scrollView);
    EXPECT_EQ(header->originalTopInset(), 255);
    EXPECT_TRUE(header->isObserving());
    EXPECT_TRUE(showsPullToRefresh(*scrollView));
    EXPECT_EQ(header->state(), Header::StateStopped);
    EXPECT_EQ(header->titleLabel()->text(), "下拉可以刷新...");
    EXPECT_EQ(header->titleLabel()->frame(), (kit::Rect{116, 27, 210, 20}));
    EXPECT_EQ(header->activityIndicatorView()->center(), (kit::Point{106, 38}));
    EXPECT_FALSE(header->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(header->arrow()->isHidden());
    EXPECT_EQ(header->arrow()->frame(), (kit::Rect{85, 6, 22, 48}));
    advance(0.2);
    const auto& bars = header->scaleViewArray();
    ASSERT_EQ(bars.size(), 9u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // The nine bars share the width equally: 320 / 9 is about 35.6, so bar 4 starts at about
        // 142.2.
        EXPECT_EQ(bars[i]->frame(), (kit::Rect{float(i) * (320.0f / 9), 0, 320.0f / 9, 15})) << i;
        EXPECT_EQ(bars[i]->backgroundColor(), test::kBarColours[i]);
    }
}

TEST_F(KWPullToRefreshTest, AnArmedPullRunsTheActionOnceAndLoadsUntilStopped) {
    // type 0: the daily list's grid without inset; type 1: a category's grid with the banner's inset.
    struct Case {
        // bandHeight is the height all nine bars share while loading. The second value is the
        // first plus the inset: 325 + 255 = 580.
        float topInset, type, bandHeight;
    };
    for (const Case c : {Case{0, 0, 325}, Case{255, 1, 580}}) {
        SCOPED_TRACE(c.type);
        // In the first round there is no header yet and this does nothing. In the second it must
        // drop the first case's header, because adding over an existing one keeps the old header
        // and its padding.
        removePullToRefresh(*scrollView);
        refreshes = 0;
        auto header = addHeader(c.topInset, c.type);

        pullPastTheHeader();
        drain();
        EXPECT_EQ(header->state(), Header::StateTriggered);
        EXPECT_EQ(header->titleLabel()->text(), "松开即可刷新...");
        // The title's left edge depends on the state. At a width of 320 it is 116 at rest, 123
        // when armed and 139 while loading.
        EXPECT_EQ(header->titleLabel()->frame().x(), 123);
        const int middle = header->nowMiddelIndex();
        for (int i = 0; i < 9; ++i) {
            kit::Rect bar = header->scaleViewArray()[std::size_t(i)]->frame();
            EXPECT_EQ(bar.y(), -315);
            // The bars form a peak that loses 25 points per bar away from the middle one. With a
            // middle of 4, bar 4 is 330 high and bars 0 and 8 are 230.
            EXPECT_EQ(bar.height(), 330 - 25 * std::abs(i - middle)) << i;
        }
        // Arming alone runs nothing; the action waits for the finger to lift.
        EXPECT_EQ(refreshes, 0);

        release();
        EXPECT_EQ(header->state(), Header::StateLoading);
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(header->titleLabel()->text(), "加载中...");
        EXPECT_EQ(header->titleLabel()->frame().x(), 139);
        EXPECT_TRUE(header->activityIndicatorView()->isAnimating());
        for (const auto& bar : header->scaleViewArray()) EXPECT_EQ(bar->frame().height(), c.bandHeight);
        // The offset is already moving back by now, so the bars are measured against the offset
        // the header recorded, not the scroll view's present one.
        EXPECT_EQ(header->scaleViewArray()[0]->frame().y(), header->myContentOffsetY() - 255);

        // The content settles with the header showing: the top inset holds it.
        advance(1);
        // 60 is the header's height. The first case settles at an inset of 60 and an offset of
        // -60, the second at 315 and -315.
        EXPECT_EQ(scrollView->contentInset().top, c.topInset + 60);
        EXPECT_EQ(scrollView->contentOffset().y, -c.topInset - 60);
        EXPECT_EQ(refreshes, 1);

        header->stopAnimating();
        advance(0.5);
        EXPECT_EQ(header->state(), Header::StateStopped);
        EXPECT_EQ(header->titleLabel()->text(), "下拉可以刷新...");
        EXPECT_FALSE(header->activityIndicatorView()->isAnimating());
        // The highlight timer lives only as long as the loading phase, so a stopped header holds
        // none.
        EXPECT_FALSE(header->scaleViewTimer());
        EXPECT_EQ(scrollView->contentInset().top, c.topInset);
        EXPECT_EQ(scrollView->contentOffset().y, -c.topInset);
        for (const auto& bar : header->scaleViewArray()) EXPECT_EQ(bar->frame().height(), 15);
    }
}

TEST_F(KWPullToRefreshTest, OneBarAfterAnotherIsDimmedEveryThreeTenthsWhileLoading) {
    auto header = addHeader(0, 0);
    pullPastTheHeader();
    release();
    ASSERT_EQ(header->state(), Header::StateLoading);
    auto alphas = [&] {
        std::vector<float> values;
        for (const auto& bar : header->scaleViewArray()) values.push_back(bar->alpha());
        return values;
    };
    const std::vector<float> none(9, 1.0f);
    auto dimmed = [](int index) {
        std::vector<float> values(9, 1.0f);
        values[std::size_t(index)] = 0.75f;
        return values;
    };
    // 0.29 and then 0.01 seconds bracket the first tick, so a highlight that came at once or early
    // would fail here.
    advance(0.29);
    EXPECT_EQ(alphas(), none);
    advance(0.01);
    // The first tick dims bar 1, not bar 0. Comparing all nine values also proves that no other
    // bar is dimmed.
    EXPECT_EQ(alphas(), dimmed(1));
    // Timers fire while a finger drags too (the kit's run loop has no tracking mode): the highlight
    // goes on under a finger that moves the loading list.
    fingerDown();
    // The move is spread over enough steps for one more tick to fall due during the drag.
    fingerMoveBy(-60, 18);
    EXPECT_TRUE(scrollView->isDragging());
    EXPECT_EQ(alphas(), dimmed(2));
    fingerUp();
    // Seven ticks on from bar 2 dim bars 3, 4, 5, 6, 7, 8 and then 0.
    advance(0.3 * 7);
    EXPECT_EQ(header->nowColorIndex(), 0);  // wraps from 8 to 0
    EXPECT_EQ(alphas(), dimmed(0));

    // The last dimmed bar stays dimmed; the next phase goes on from it.
    header->stopAnimating();
    advance(1);
    EXPECT_EQ(alphas(), dimmed(0));
    pullPastTheHeader();
    release();
    advance(0.3);
    EXPECT_EQ(alphas(), dimmed(1));
}

TEST_F(KWPullToRefreshTest, ArmingNeedsTheOffsetStrictlyAboveTheHeader) {
    auto header = addHeader(255, 1);
    fingerDown();
    fingerMoveBy(20);
    ASSERT_TRUE(scrollView->isDragging());
    // The finger only provides the drag; the offsets are set directly to hit the edge exactly. The
    // header's top is at -315, which does not arm it, while half a point further does.
    scrollView->setContentOffset({0, -315});
    EXPECT_EQ(header->state(), Header::StateStopped);
    scrollView->setContentOffset({0, -315.5f});
    EXPECT_EQ(header->state(), Header::StateTriggered);
    // Dragged back to the header's edge: stopped again, and the release runs nothing.
    scrollView->setContentOffset({0, -315});
    EXPECT_EQ(header->state(), Header::StateStopped);
    fingerUp();
    advance(1);
    EXPECT_EQ(header->state(), Header::StateStopped);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(KWPullToRefreshTest, WhileLoadingTheTopInsetFollowsTheOffset) {
    auto header = addHeader(0, 0);
    pullPastTheHeader();
    release();
    advance(1);
    ASSERT_EQ(header->state(), Header::StateLoading);
    // Pairs of offset and expected top inset. The inset is the pulled distance held between 0 and
    // the header's 60: -30 gives 30, -100 is capped at 60, and 40, scrolled into the content,
    // gives 0.
    const std::pair<float, float> cases[] = {{-30, 30}, {-100, 60}, {40, 0}, {-60, 60}};
    for (const auto& [offset, top] : cases) {
        scrollView->setContentOffset({0, offset});
        EXPECT_EQ(scrollView->contentInset().top, top) << offset;
    }
}

TEST_F(KWPullToRefreshTest, StoppingAStoppedHeaderOnlyPutsAPulledInsetBack) {
    auto header = addHeader(255, 1);
    scrollView->setContentInset({300, 0, 0, 0});
    // Five points beyond the original inset of 255 counts as pulled, so stopping brings the inset
    // of 300 back to 255.
    scrollView->setContentOffset({0, -260});
    header->stopAnimating();
    advance(0.5);
    EXPECT_EQ(scrollView->contentInset().top, 255);
    EXPECT_EQ(header->state(), Header::StateStopped);

    scrollView->setContentInset({300, 0, 0, 0});
    // At -250 the content is not pulled past 255, so the same call leaves the inset at 300.
    scrollView->setContentOffset({0, -250});
    header->stopAnimating();
    advance(0.5);
    EXPECT_EQ(scrollView->contentInset().top, 300);
}

TEST_F(KWPullToRefreshTest, AFrameChangeLaysTheHeaderOutAtOnce) {
    auto header = addHeader(0, 0);
    pullPastTheHeader();
    drain();
    ASSERT_EQ(header->state(), Header::StateTriggered);
    // No drain follows, so the new layout has to be done inside setFrame itself. The armed title
    // moves from 123 to 270 / 2 + 38 = 173.
    scrollView->setFrame({0, 0, 420, 480});
    EXPECT_EQ(header->frame().width(), 420);
    EXPECT_EQ(header->titleLabel()->frame().x(), std::ceil(270 * 0.5f + 38));
    fingerUp();
}

TEST_F(KWPullToRefreshTest, OneHeaderAtATimeAndRemovalStopsIt) {
    // Without a header, setting the padding and removing must both be harmless and must not create
    // one.
    setPaddingHeight(*scrollView, 255, 1);
    removePullToRefresh(*scrollView);
    EXPECT_FALSE(pullToRefreshView(*scrollView));
    EXPECT_FALSE(showsPullToRefresh(*scrollView));

    auto header = addHeader(0, 0);
    int second = 0;
    // A second add is ignored as a whole: the first header stays, and so does its handler, as the
    // two counters show after the release.
    addPullToRefreshWithActionHandler(*scrollView, [&] { ++second; });
    EXPECT_EQ(pullToRefreshView(*scrollView), header);
    pullPastTheHeader();
    release();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(header->scaleViewTimer());
    // Held separately so that the timer can still be asked whether it is valid after the removal.
    auto timer = header->scaleViewTimer();

    // Taken while loading, when the header has a say in the top inset. Removal leaves the inset as
    // it stands and does not restore the original one.
    const kit::EdgeInsets inset = scrollView->contentInset();
    removePullToRefresh(*scrollView);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(header->superview());
    EXPECT_FALSE(header->isObserving());
    EXPECT_FALSE(pullToRefreshView(*scrollView));
    EXPECT_EQ(scrollView->contentInset(), inset);
    const int before = header->nowColorIndex();
    // More than three highlight intervals pass, so a timer that still ran would have moved the
    // index.
    advance(1);
    EXPECT_EQ(header->nowColorIndex(), before);
}

}  // namespace
}  // namespace talvex
