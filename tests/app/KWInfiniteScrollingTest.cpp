/*
 * Checks the footer that loads more when a scroll view is pulled up past its end. addFooter
 * attaches it with a handler that counts loads; simulated finger moves and offsets then take it
 * from stopped to triggered during a drag and to loading after the release, where it stays until
 * stopAnimating. The numbers rest on a view 480 high with 1000 points of content, and on a footer
 * 50 high whose room is added to the bottom inset.
 */
#include "KWPullToRefresh/KWInfiniteScrolling.h"
#include "KWPullToRefresh/KWInfiniteScrollingView.h"
#include "ScrollViewFixture.h"

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

using Footer = KWInfiniteScrollingView;

class KWInfiniteScrollingTest : public test::ScrollViewFixture {
  protected:
    std::shared_ptr<Footer> addFooter() {
        addInfiniteScrollingWithActionHandler(*scrollView, [this] { ++loads; });
        drain();
        return infiniteScrollingView(*scrollView);
    }

    // Pulls the content up past its end (threshold 1000 - 480 = 520) with the finger staying down.
    void pullPastTheEnd() {
        // From 400, the first 120 points of the move reach the threshold of 520 and the rest goes
        // past it.
        scrollView->setContentOffset({0, 400});
        fingerDown({160, 400});
        fingerMoveBy(-200);
    }

    int loads = 0;
};

TEST_F(KWInfiniteScrollingTest, SitsUnderTheContentAndMakesRoomForItself) {
    scrollView->setContentInset({0, 0, 10, 0});
    auto footer = addFooter();
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame(), (kit::Rect{0, 1000, 320, 50}));
    EXPECT_EQ(footer->originalBottomInset(), 10);
    // Gives the inset time to reach its value: the 10 it had before plus the footer's 50.
    advance(0.3);
    EXPECT_EQ(scrollView->contentInset().bottom, 60);
    EXPECT_EQ(footer->tipLabel()->frame(), (kit::Rect{135, 0, 100, 50}));
    EXPECT_EQ(footer->activityIndicatorView()->center(), (kit::Point{90, 25}));
    // Until the first loading phase has ended the stopped footer reads as loading, without a spinner.
    EXPECT_EQ(footer->tipLabel()->text(), "加载中...");
    EXPECT_FALSE(footer->activityIndicatorView()->isAnimating());
    EXPECT_TRUE(footer->enabled());

    scrollView->setContentSize({320, 1500});
    EXPECT_EQ(footer->frame(), (kit::Rect{0, 1500, 320, 50}));

    int second = 0;
    // Adding a second time hands back the same footer and makes no further room; the inset stays
    // 60 instead of growing to 110.
    addInfiniteScrollingWithActionHandler(*scrollView, [&] { ++second; });
    EXPECT_EQ(infiniteScrollingView(*scrollView), footer);
    advance(0.3);
    EXPECT_EQ(scrollView->contentInset().bottom, 60);
}

TEST_F(KWInfiniteScrollingTest, AnArmedPullUpLoadsOnceUntilStopped) {
    auto footer = addFooter();
    pullPastTheEnd();
    EXPECT_EQ(footer->state(), Footer::StateTriggered);
    // Arming alone loads nothing; the finger is still down.
    EXPECT_EQ(loads, 0);
    fingerUp();
    advance(kStep);
    EXPECT_EQ(footer->state(), Footer::StateLoading);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->tipLabel()->text(), "加载中...");
    EXPECT_TRUE(footer->activityIndicatorView()->isAnimating());
    // Scrolling while loading changes nothing.
    advance(1);
    pullPastTheEnd();
    fingerUp();
    advance(1);
    EXPECT_EQ(loads, 1);

    // Loading does not end by itself in this test, however much time passes; this call ends it and
    // brings back the pull-up text.
    footer->stopAnimating();
    EXPECT_EQ(footer->state(), Footer::StateStopped);
    EXPECT_EQ(footer->tipLabel()->text(), "上拉加载更多");
    EXPECT_FALSE(footer->activityIndicatorView()->isAnimating());
}

// Above 520 the footer arms, below it disarms, and at exactly 520 it keeps the state it has:
// stopped on the way up, still triggered on the way back.
TEST_F(KWInfiniteScrollingTest, TheThresholdItselfNeitherArmsNorDisarms) {
    auto footer = addFooter();
    fingerDown();
    fingerMoveBy(-20);
    ASSERT_TRUE(scrollView->isDragging());
    scrollView->setContentOffset({0, 520});
    EXPECT_EQ(footer->state(), Footer::StateStopped);
    scrollView->setContentOffset({0, 520.5f});
    EXPECT_EQ(footer->state(), Footer::StateTriggered);
    scrollView->setContentOffset({0, 520});
    EXPECT_EQ(footer->state(), Footer::StateTriggered);
    scrollView->setContentOffset({0, 519.5f});
    EXPECT_EQ(footer->state(), Footer::StateStopped);
    // Released at 519.5, already disarmed, so no load follows.
    fingerUp();
    advance(1);
    EXPECT_EQ(loads, 0);
}

TEST_F(KWInfiniteScrollingTest, ShortContentArmsOnAnyPull) {
    // The content is shorter than the view, 200 against 480, so there is no end to scroll to first
    // and a pull of 30 points is enough.
    scrollView->setContentSize({320, 200});
    auto footer = addFooter();
    fingerDown();
    fingerMoveBy(-30);
    EXPECT_EQ(footer->state(), Footer::StateTriggered);
    fingerUp();
    advance(kStep);
    EXPECT_EQ(loads, 1);
}

TEST_F(KWInfiniteScrollingTest, ADisabledFooterKeepsItsStateAndRunsNothing) {
    auto footer = addFooter();
    footer->setEnabled(false);
    pullPastTheEnd();
    // Pull and release both pass while the footer is disabled, so it neither arms nor loads.
    fingerUp();
    advance(1);
    EXPECT_EQ(footer->state(), Footer::StateStopped);
    EXPECT_EQ(loads, 0);

    // Armed, then disabled before the release: it stays armed and loads on the first event once enabled.
    footer->setEnabled(true);
    pullPastTheEnd();
    ASSERT_EQ(footer->state(), Footer::StateTriggered);
    footer->setEnabled(false);
    fingerUp();
    advance(kStep);
    EXPECT_EQ(footer->state(), Footer::StateTriggered);
    footer->setEnabled(true);
    // 500 lies under the threshold, where a held drag would disarm. With the finger up, the armed
    // footer goes on to loading instead.
    scrollView->setContentOffset({0, 500});
    EXPECT_EQ(footer->state(), Footer::StateLoading);
    EXPECT_EQ(loads, 1);

    // A loading footer disabled keeps its spinner until stopped.
    footer->setEnabled(false);
    scrollView->setContentOffset({0, 100});
    EXPECT_TRUE(footer->activityIndicatorView()->isAnimating());
    // Stopping works on a disabled footer too; disabling only keeps scrolling from changing its
    // state.
    footer->stopAnimating();
    EXPECT_FALSE(footer->activityIndicatorView()->isAnimating());
}

TEST_F(KWInfiniteScrollingTest, AHiddenFooterKeepsItsRoomAndItsWatch) {
    auto footer = addFooter();
    advance(0.3);
    footer->setHidden(true);
    EXPECT_FALSE(showsInfiniteScrolling(*scrollView));
    EXPECT_TRUE(footer->isObserving());
    EXPECT_EQ(scrollView->contentInset().bottom, 50);
    scrollView->setContentSize({320, 1200});
    // The hidden footer still follows the content size, so it is in the right place when shown
    // again.
    EXPECT_EQ(footer->frame().y(), 1200);
    setShowsInfiniteScrolling(*scrollView, true);
    advance(0.3);
    EXPECT_TRUE(showsInfiniteScrolling(*scrollView));
    // The room was kept while hidden, so showing the footer must not add another 50 and make it
    // 100.
    EXPECT_EQ(scrollView->contentInset().bottom, 50);
}

}  // namespace
}  // namespace talvex
