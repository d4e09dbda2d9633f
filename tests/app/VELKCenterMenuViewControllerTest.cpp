/*
 * Plays touches on the strip menu overlay and checks where its four strips stand, what its
 * delegate hears and which reports go out. makeOverlay() builds a new overlay for each test or
 * table case and wires it to the one recording delegate the fixture holds. A tap starts a movement
 * at once, and advance() then carries the clock past it, so checks made before and after advance()
 * see the moving and the settled state. The strips' frames are the main evidence, and stripXs(),
 * stripYs() and rangesShown() read them in item order, sorted or not.
 */
#include "CenterMenuView/VELKCenterMenuViewController.h"
#include "PanelsFixture.h"

#include "kit/testing/Recorder.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

using Direction = kit::TouchSynthesizer::Direction;

// Turns both callbacks into text entries in one list, so a test can compare what was called, with
// which enum value and in which order, in a single expectation.
class RecordingMenuDelegate : public VELKCenterMenuViewControllerDelegate, public kit::testing::Recorder {
  public:
    void VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem item) override {
        record("item " + std::to_string(int(item)));
    }
    void VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection direction) override {
        record("swipe " + std::to_string(int(direction)));
    }
};

class VELKCenterMenuViewControllerTest : public PanelsFixture {
  protected:
    // The overlay over a stand-in browser, sized to height as the browser sizes it.
    void makeOverlay(float height = 568) {
        overlay = kit::make<VELKCenterMenuViewController>();
        overlay->setDelegate(delegate);
        overlay->setWpid("7");
        layOver(overlay);
        // The height matters to the tests: the strips open around the tap, but are kept inside
        // this frame.
        overlay->view()->setFrame({0, 0, 320, height});
        drain();
    }
    std::vector<float> stripXs() const {
        std::vector<float> xs;
        for (const auto& strip : overlay->menuItems()) xs.push_back(strip->frame().x());
        return xs;
    }
    std::vector<float> stripYs() const {
        std::vector<float> ys;
        for (const auto& strip : overlay->menuItems()) ys.push_back(strip->frame().y());
        return ys;
    }
    // How far each strip sticks out, rounded down to its range's low end, sorted.
    std::vector<float> rangesShown() const {
        std::vector<float> lows;
        for (auto x : stripXs()) {
            // A strip is 320 wide, so its visible part is x + 320 when it comes from the left and
            // 320 - x from the right. At x = -235 on the left, 85 points show.
            float length = overlay->isLeft() ? x + 320 : 320 - x;
            // Takes the highest low end that the length reaches, so 85 becomes 80. The check after
            // it allows at most 15 points above that low end: 95 passes, 96 fails.
            lows.push_back(length >= 140 ? 140 : length >= 110 ? 110 : length >= 80 ? 80 : 50);
            EXPECT_LE(length - lows.back(), 15) << length;
        }
        // The ranges are dealt to the strips in varying order. Sorting drops that order, so
        // callers can compare with one fixed list.
        std::sort(lows.begin(), lows.end());
        return lows;
    }

    std::shared_ptr<RecordingMenuDelegate> delegate = std::make_shared<RecordingMenuDelegate>();
    std::shared_ptr<VELKCenterMenuViewController> overlay;
};

TEST_F(VELKCenterMenuViewControllerTest, StripsWaitBeyondTheRightEdgeInItemOrder) {
    makeOverlay();
    EXPECT_EQ(overlay->view()->backgroundColor(), kit::Color::clear());
    const std::vector<std::pair<std::string, kit::Color>> items{
        {"返回", kit::Color::fromRGB(10, 219, 73, 0.75f)},
        {"预览", kit::Color::fromRGB(49, 221, 221, 0.75f)},
        {"分享", kit::Color::fromRGB(245, 182, 36, 0.75f)},
        {"下载", kit::Color::fromRGB(255, 95, 66, 0.75f)},
    };
    ASSERT_EQ(overlay->menuItems().size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& strip = overlay->menuItems()[i];
        SCOPED_TRACE(items[i].first);
        // x = 320 is the full width of the view, so the strips wait just outside it. They are
        // stacked 50 apart from y = 150, which puts the fourth at 300.
        EXPECT_EQ(strip->frame(), (kit::Rect{320, 150 + 50.0f * i, 320, 50}));
        EXPECT_EQ(strip->tag(), 100 + int(i));
        EXPECT_EQ(strip->backgroundColor(), items[i].second);
        auto label = std::dynamic_pointer_cast<kit::Label>(strip->viewWithTag(88));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), (kit::Rect{10, 4, 300, 40}));
        EXPECT_EQ(label->text(), items[i].first);
        EXPECT_EQ(label->textColor(), kit::Color::white());
    }
    EXPECT_TRUE(overlay->stripsHidden());
    // The side flag starts as true although the strips are parked at the right; the first tap that
    // opens them sets it afresh.
    EXPECT_TRUE(overlay->isLeft());
}

TEST_F(VELKCenterMenuViewControllerTest, ATapFansTheStripsFromTheNearerSideAtItsHeight) {
    struct Case {
        std::string name;
        float height;
        kit::Point tap;
        bool fromLeft;
        float top;
    };
    // The four strips are 200 high together and centre on the tap, so the top is the tap's y less
    // 100, held between 0 and height - 200. A tap at y 20 gives -80, raised to 0; at 460 in a
    // height of 480 it gives 360, lowered to 280. An x of 160 still counts as left, 161 as right.
    const std::vector<Case> cases{
        {"near the top", 480, {100, 20}, true, 0},
        {"near the bottom", 480, {200, 460}, false, 280},
        {"on the centre line", 568, {160, 300}, true, 200},
        {"right of centre", 568, {161, 300}, false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeOverlay(c.height);
        // Clears whatever was reported before the tap, so that the comparison at the end of the
        // case sees the opening alone.
        takePings();
        finger.tapAt(c.tap);
        EXPECT_TRUE(overlay->isMoving());
        EXPECT_EQ(overlay->isLeft(), c.fromLeft);
        EXPECT_EQ(stripYs(), (std::vector<float>{c.top, c.top + 50, c.top + 100, c.top + 150}));
        advance(VELKCenterMenuViewController::OpenDuration);
        EXPECT_FALSE(overlay->isMoving());
        EXPECT_FALSE(overlay->stripsHidden());
        // Every range once, each strip showing at its side.
        EXPECT_EQ(rangesShown(), (std::vector<float>{50, 80, 110, 140}));
        for (const auto& strip : overlay->menuItems()) {
            auto label = std::dynamic_pointer_cast<kit::Label>(strip->viewWithTag(88));
            // Only the inner end of a strip is in view: its right end when it comes from the left,
            // its left end otherwise. The text has to sit at that end to be readable.
            EXPECT_EQ(label->textAlignment(),
                      c.fromLeft ? kit::TextAlignment::Right : kit::TextAlignment::Left);
        }
        EXPECT_EQ(takePings(), std::vector<std::string>{"petal.gif?wp_id=7&t=open"});
    }
}

TEST_F(VELKCenterMenuViewControllerTest, OpeningsDealTheRangesInNewOrders) {
    makeOverlay();
    std::vector<std::vector<float>> orders;
    for (int i = 0; i < 6; ++i) {
        finger.tapAt({100, 300});
        advance(1);
        auto xs = stripXs();
        std::vector<float> order;
        // Reduces each strip to the number of its range, 0 to 3. Small differences of length
        // within a range therefore don't count as a new order. The tap at x = 100 opens from the
        // left, hence x + 320.
        for (auto x : xs) order.push_back(x + 320 >= 140 ? 3 : x + 320 >= 110 ? 2 : x + 320 >= 80 ? 1 : 0);
        orders.push_back(order);
        finger.tapAt({250, 100});  // beside the strips: they go back
        advance(1);
    }
    std::sort(orders.begin(), orders.end());
    // unique() needs equal orders side by side, which the sort provides; the distance is then the
    // number of different orders among the six openings.
    EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1);
}

TEST_F(VELKCenterMenuViewControllerTest, ATapOnAStripReportsItsItemAndSendsItAcross) {
    struct Case {
        kit::Point open;
        int item;
        float chosenX, othersX;
    };
    // From the left the chosen strip leaves at the right; from the right, at the left.
    const std::vector<Case> cases{{{100, 300}, 2, 320, -320}, {{250, 300}, 0, -320, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        makeOverlay();
        finger.tapAt(c.open);
        advance(1);
        takePings();
        // Ten points in from the open side hits a strip whatever range it was dealt, since even
        // the shortest range begins at 50. The y of the tap is the middle of the strip: item 2
        // gives 200 + 100 + 25 = 325.
        float x = overlay->isLeft() ? 10 : 310;
        finger.tapAt({x, 200 + 50.0f * c.item + 25});
        // The item is reported by the tap itself; the clock has not yet moved through the closing.
        EXPECT_EQ(delegate->take(), std::vector<std::string>{"item " + std::to_string(c.item)});
        EXPECT_EQ(takePings(), std::vector<std::string>{"petal.gif?wp_id=7&t=close"});
        advance(VELKCenterMenuViewController::CloseDuration);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(stripXs()[i], i == c.item ? c.chosenX : c.othersX) << i;
        EXPECT_TRUE(overlay->stripsHidden());
        EXPECT_FALSE(overlay->isMoving());
    }
}

TEST_F(VELKCenterMenuViewControllerTest, ATapBesideOpenStripsSendsThemBackAndTapsWhileMovingAreIgnored) {
    makeOverlay();
    finger.tapAt({250, 300});
    // Still fanning out: ignored, unreported.
    finger.tapAt({250, 300});
    EXPECT_EQ(takePings(), std::vector<std::string>{"petal.gif?wp_id=7&t=open"});
    advance(1);
    ASSERT_FALSE(overlay->stripsHidden());

    // Left of centre, yet the strips go back to the right where they came from.
    finger.tapAt({20, 30});
    EXPECT_EQ(takePings(),
              (std::vector<std::string>{"petal.gif?wp_id=7&t=open", "petal.gif?wp_id=7&t=close"}));
    EXPECT_FALSE(overlay->isLeft());
    finger.tapAt({20, 30});  // closing: ignored
    advance(VELKCenterMenuViewController::CloseDuration);
    EXPECT_EQ(stripXs(), (std::vector<float>{320, 320, 320, 320}));
    EXPECT_TRUE(overlay->stripsHidden());
    EXPECT_EQ(takePings(), std::vector<std::string>{});
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});

    // No picture beneath yet: the reporter sends nothing.
    overlay->setWpid(std::nullopt);
    // The strips are hidden again, so this tap opens them as usual; only the report is left out.
    finger.tapAt({20, 30});
    advance(1);
    EXPECT_EQ(takePings(), std::vector<std::string>{});
}

TEST_F(VELKCenterMenuViewControllerTest, SwipesPageAndLeaveTheStripsAsTheyAre) {
    makeOverlay();
    finger.tapAt({100, 300});
    advance(1);
    // The positions before the swipes are kept for an exact comparison, as they differ from one
    // opening to the next.
    auto open = stripXs();
    takePings();
    finger.swipe(Direction::Left, {250, 100});
    advance(1);
    finger.swipe(Direction::Right, {50, 100});
    advance(1);
    finger.swipe(Direction::Down, {160, 50});
    advance(1);
    // Left arrives as 0 and right as 1, in the order they were made. The downward swipe adds no
    // entry.
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"swipe 0", "swipe 1"}));
    EXPECT_EQ(stripXs(), open);
    EXPECT_EQ(takePings(), std::vector<std::string>{});

    // The fixture still holds the recorder, so an empty list shows that the overlay has let go of
    // it, and that a swipe without a delegate passes quietly.
    overlay->setDelegate({});
    finger.swipe(Direction::Left, {250, 100});
    advance(1);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvex::test
