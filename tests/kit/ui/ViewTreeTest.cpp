/*
 * Checks how views are parented, converted between coordinate systems, found by tag or touch,
 * resized with their superview and laid out. Questions about structure and geometry are mostly put
 * to small trees outside a window and answered at once. Layout is different: it needs the view to
 * be in the fixture's window and the run loop to turn, so those tests call drain() and then read
 * what a probe view recorded.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/runtime/RunLoop.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kit {
namespace {

using ViewTree = testing::ScreenEnvironment;

// Records its layout passes and what it saw of its own size then.
class LayoutProbe : public View {
  public:
    using View::View;
    // One entry is added per pass, so the length of sizes is the number of passes. The entry is
    // made before the callback runs, so a callback already sees the current pass counted.
    void layoutSubviews() override {
        sizes.push_back(bounds().size);
        // The callback is optional, and calling an empty std::function would throw.
        if (onLayout) onLayout();
    }
    std::vector<Size> sizes;
    std::function<void()> onLayout;
};

TEST_F(ViewTree, AddingTakesTheViewFromItsOldSuperviewAndRefusesCycles) {
    auto a = make<View>(), b = make<View>(), child = make<View>();
    a->addSubview(child);
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), b);

    // A view cannot hold itself or an ancestor.
    child->addSubview(b);
    // child is inside b, so taking b in would close a loop. Both refused calls must leave the tree
    // as it was, with b still at its top.
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(b->superview(), nullptr);

    auto second = make<View>();
    b->addSubview(second);
    // Subviews are kept from back to front. The order goes from child, second to second, child, so
    // the front view is the last one.
    b->bringSubviewToFront(child);
    EXPECT_EQ(b->subviews().back(), child);
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(b->subviews().size(), 1u);
}

TEST_F(ViewTree, ConvertsPointsThroughFramesAndScrolledBounds) {
    auto outer = make<View>(Rect{10, 20, 300, 300});
    auto inner = make<View>(Rect{5, 5, 100, 100});
    window->addSubview(outer);
    outer->addSubview(inner);
    // Moving the origin of the bounds shifts the content without moving the view's own frame.
    outer->setBounds({0, 50, 300, 300});  // scrolled down by 50

    Point inWindow = inner->convertPointToView({1, 2}, nullptr);
    // With nullptr the target is the window. Point (1, 2) plus inner's origin (5, 5) is (6, 7) in
    // outer; less the scrolled origin (0, 50) it is (6, -43); plus outer's origin (10, 20) it is
    // (16, -23).
    EXPECT_EQ(inWindow, (Point{16, -23}));
    EXPECT_EQ(inner->convertPointFromView(inWindow, nullptr), (Point{1, 2}));
    // Between a view and its superview the scroll offset plays no part, as both points are in
    // outer's scrolled coordinates; only inner's origin (5, 5) counts.
    EXPECT_EQ(inner->convertPointToView({0, 0}, outer.get()), (Point{5, 5}));
    EXPECT_EQ(outer->convertPointFromView({0, 0}, inner.get()), (Point{5, 5}));
    EXPECT_EQ(inner->window(), window);
}

TEST_F(ViewTree, FindsTagsDepthFirstAndNamesClasses) {
    auto root = make<View>(), first = make<View>(), later = make<View>();
    auto nested = make<Label>();
    root->addSubview(first);
    first->addSubview(nested);
    root->addSubview(later);
    nested->setTag(7);
    later->setTag(7);
    // Depth first visits root, first, nested, later. A search level by level would meet later
    // before nested and fail here.
    EXPECT_EQ(root->viewWithTag(7), nested);
    // The search begins with the receiver itself, and a view nobody has tagged has tag 0.
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(9), nullptr);
    EXPECT_EQ(nested->className(), "Label");
    EXPECT_EQ(root->className(), "View");
    // The probe lives in an unnamed namespace, yet only the bare class name is expected.
    EXPECT_EQ(make<LayoutProbe>()->className(), "LayoutProbe");
}

// Two views of the same size lie on top of each other and the change is applied to the upper one.
// If it can no longer be touched, the point must fall through to the view below, not to nothing.
TEST_F(ViewTree, HitTestingSkipsWhatCannotBeTouched) {
    struct Case {
        const char* name;
        std::function<void(View& top)> change;
        bool hitsTop;
    };
    // The two alpha cases enclose the limit: 0.005 is skipped and 0.02 is still hit.
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"nearly transparent", [](View& v) { v.setAlpha(0.005f); }, false},
        {"faint but visible", [](View& v) { v.setAlpha(0.02f); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
        {"moved away",
         [](View& v) {
             v.setFrame({200, 200, 50, 50});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = make<View>(Rect{0, 0, 300, 300});
        auto below = make<View>(Rect{0, 0, 100, 100});
        auto top = make<View>(Rect{0, 0, 100, 100});
        container->addSubview(below);
        container->addSubview(top);
        c.change(*top);
        EXPECT_EQ(container->hitTest({50, 50}), c.hitsTop ? top : below);
    }
}

TEST_F(ViewTree, ASubviewOutsideItsSuperviewIsNotHit) {
    auto container = make<View>(Rect{0, 0, 100, 100});
    auto sticking = make<View>(Rect{50, 50, 100, 100});
    container->addSubview(sticking);
    EXPECT_EQ(container->hitTest({60, 60}), sticking);
    // The point lies within the subview, which reaches from 50 to 150, but outside the container,
    // which ends at 100. The search stops at the container.
    EXPECT_EQ(container->hitTest({120, 120}), nullptr);
}

struct AutoresizeCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    unsigned mask;
    Rect expected;
};

class Autoresizing : public testing::ScreenEnvironment,
                     public ::testing::WithParamInterface<AutoresizeCase> {};

// The superview grows by 100 points in width and 50 in height. The view starts with margins of 10
// left, 60 right, 20 top and 40 bottom.
TEST_P(Autoresizing, FollowsTheSuperviewsSize) {
    auto superview = make<View>(Rect{0, 0, 100, 100});
    auto view = make<View>(Rect{10, 20, 30, 40});
    view->setAutoresizingMask(GetParam().mask);
    superview->addSubview(view);
    // The view must already be a subview here, because the mask acts when the superview's size
    // changes.
    superview->setFrame({0, 0, 200, 150});
    Rect f = view->frame();
    Rect e = GetParam().expected;
    // Shared-out changes are not whole numbers (10 + 1000 / 70 is about 24.29), so the values are
    // compared with a tolerance.
    EXPECT_NEAR(f.x(), e.x(), 1e-3);
    EXPECT_NEAR(f.y(), e.y(), 1e-3);
    EXPECT_NEAR(f.width(), e.width(), 1e-3);
    EXPECT_NEAR(f.height(), e.height(), 1e-3);
}

// A single flexible part takes the whole change: width 30 + 100 = 130, or left margin 10 + 100 =
// 110. A flexible right margin looks the same as no mask, since the growth lands outside the view.
// In the vertical case 50 points are split 20:40:40, which moves the top to 30 and makes the
// height 60.
INSTANTIATE_TEST_SUITE_P(
    Masks, Autoresizing,
    ::testing::Values(AutoresizeCase{"none", AutoresizingNone, {10, 20, 30, 40}},
                      AutoresizeCase{"width", AutoresizingFlexibleWidth, {10, 20, 130, 40}},
                      AutoresizeCase{"leftMargin", AutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
                      AutoresizeCase{"rightMargin", AutoresizingFlexibleRightMargin, {10, 20, 30, 40}},
                      // Two flexible margins share the change in proportion: 10 and 60 points.
                      AutoresizeCase{"bothMargins",
                                     AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
                                     {10 + 100 * 10.0f / 70, 20, 30, 40}},
                      // Top margin 20, height 40, bottom margin 40 share 50 points.
                      AutoresizeCase{"verticalAll",
                                     AutoresizingFlexibleTopMargin | AutoresizingFlexibleHeight |
                                         AutoresizingFlexibleBottomMargin,
                                     {10, 30, 30, 60}},
                      AutoresizeCase{"widthAndHeight",
                                     AutoresizingFlexibleWidth | AutoresizingFlexibleHeight,
                                     {10, 20, 130, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTree, LayoutRunsAtTheTurnsEndBeforeTheNextTurnsDelayedCalls) {
    auto grid = make<LayoutProbe>(Rect{0, 0, 100, 100});
    window->addSubview(grid);
    // Gets the first layout out of the way, so the count below starts at 1.
    drain();
    ASSERT_EQ(grid->sizes.size(), 1u);  // a view is laid out once it is in a window

    std::size_t passesSeenByDelayedCall = 0;
    RunLoop::main().post([&] {
        // The new frame and the explicit request fall in the same turn and must lead to one pass,
        // not two.
        grid->setFrame({0, 0, 320, 200});
        grid->setNeedsLayout();
        // Even with no delay this call belongs to the next turn, so it must find the first pass
        // and the new one: 2.
        RunLoop::main().performAfter(0, grid, [&] { passesSeenByDelayedCall = grid->sizes.size(); });
        EXPECT_EQ(grid->sizes.size(), 1u);  // not inside the turn that asked
    });
    drain();
    EXPECT_EQ(passesSeenByDelayedCall, 2u);
    EXPECT_EQ(grid->sizes.back(), (Size{320, 200}));
}

TEST_F(ViewTree, LayoutWaitsForAWindowAndLaysParentsOutBeforeChildren) {
    auto parent = make<LayoutProbe>(Rect{0, 0, 100, 100});
    auto child = make<LayoutProbe>(Rect{0, 0, 10, 10});
    parent->addSubview(child);
    std::vector<std::string> order;
    parent->onLayout = [&] {
        order.push_back("parent");
        // The child is resized while its parent is being laid out. As children come afterwards, it
        // sees 50 by 50 in the same round and needs no second pass.
        child->setFrame({0, 0, 50, 50});
    };
    child->onLayout = [&] { order.push_back("child"); };
    drain();
    EXPECT_TRUE(order.empty());  // not on screen: nothing to lay out

    window->addSubview(parent);
    drain();
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
    ASSERT_FALSE(child->sizes.empty());
    EXPECT_EQ(child->sizes.back(), (Size{50, 50}));  // one pass, with the size the parent gave

    order.clear();
    // With nothing changed, another drain must not lay anything out again.
    drain();
    EXPECT_TRUE(order.empty());
}

TEST_F(ViewTree, AControllerHearsOfItsViewsLayout) {
    struct Controller : ViewController {
        int willLayout = 0;
        void viewWillLayoutSubviews() override { ++willLayout; }
    };
    auto controller = make<Controller>();
    window->setRootViewController(controller);
    drain();
    // One call for the first layout; resizing the controller's view then brings exactly one more.
    EXPECT_EQ(controller->willLayout, 1);
    controller->view()->setFrame({0, 0, 320, 400});
    drain();
    EXPECT_EQ(controller->willLayout, 2);
}

}  // namespace
}  // namespace kit
