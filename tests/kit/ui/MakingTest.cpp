/*
 * Checks that make() throws std::logic_error when an init() override leaves out a base's init()
 * that matters, and lets the object through when the base has nothing to set up. A table pairs a
 * way of making with whether it must fail, so calling and forgetful subclasses run through the
 * same loop. The scroll view is tested apart on a real screen, because its forgetful subclass must
 * still be made and still scroll.
 */
#include "kit/base/Make.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kit {
namespace {

// Subclasses as screens write them; the forgetful ones leave out their base's init().
struct ForgetfulCell : TableViewCell {
    using TableViewCell::TableViewCell;
    void init() override {}
};
struct Cell : TableViewCell {
    using TableViewCell::TableViewCell;
    void init() override { TableViewCell::init(); }
};
struct ForgetfulNavigation : NavigationController {
    using NavigationController::NavigationController;
    void init() override {}
};
struct ForgetfulWindow : Window {
    void init() override {}
};
// A screen's base sets nothing up, so leaving its init() out loses nothing.
struct PlainScreen : ViewController {
    void init() override { view(); }
};
// No friend is declared here, so make() can reach this override only through a base's virtual
// init(), not through PrivateScreen itself.
class PrivateScreen : public ViewController {
    void init() override { view(); }
};
struct ForgetfulScroller : ScrollView {
    void init() override {}
};

TEST(Making, AnInitThatForgetsItsBasesFailsAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> make;
        bool fails;
    };
    const Case cases[] = {
        {"table cell", [] { make<ForgetfulCell>(TableViewCellStyle::Default, "cell"); }, true},
        {"table cell calling its base", [] { make<Cell>(TableViewCellStyle::Default, "cell"); }, false},
        {"navigation controller", [] { make<ForgetfulNavigation>(make<PlainScreen>()); }, true},
        {"window", [] { make<ForgetfulWindow>(); }, true},
        {"screen", [] { make<PlainScreen>(); }, false},
        {"screen keeping its init() private", [] { EXPECT_TRUE(make<PrivateScreen>()->isViewLoaded()); },
         false},
    };
    // Both kinds of case are needed: the failing ones show that the omission is noticed, the
    // others that a proper init() is not mistaken for one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails)
            EXPECT_THROW(c.make(), std::logic_error);
        else
            EXPECT_NO_THROW(c.make());
    }
}

using MakingScreens = testing::ScreenEnvironment;

TEST_F(MakingScreens, AScrollViewWhoseSubclassForgetsItsBaseStillScrolls) {
    auto scroller = make<ForgetfulScroller>();
    scroller->setFrame(window->bounds());
    scroller->setContentSize({320, 2000});
    window->addSubview(scroller);
    drain();
    ASSERT_NE(scroller->panGestureRecognizer(), nullptr);
    finger.drag({160, 400}, {160, 200}, 0.2);
    // The finger travels 200 points up; asking for just over 100 leaves room for the part of the
    // drag spent on recognising the pan.
    EXPECT_GT(scroller->contentOffset().y, 100);
}

}  // namespace
}  // namespace kit
