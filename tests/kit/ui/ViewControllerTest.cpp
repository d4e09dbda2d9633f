/*
 * Checks when view controllers load their views, which appearance calls they get and in what
 * order, and how presenting, dismissing and navigation containers change what the window shows.
 * Pages write their lifecycle calls into one shared log; a test acts on the fixture's window, then
 * takes the log and compares it with the exact expected sequence, which also empties it for the
 * next step. Transitions without animation are expected to have logged everything when the call
 * returns. Completion blocks and the ends of animated transitions need drain() or advance() first.
 */
#include "kit/testing/ScreenEnvironment.h"

#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

using Log = std::vector<std::string>;

// A screen that writes what happens to it into a shared log, each line prefixed with its name.
class Page : public ViewController {
  public:
    // The log is shared, not owned by one page, so lines from several pages land in a single list
    // and their relative order can be compared.
    Page(std::string name, std::shared_ptr<Log> log, bool touchViewInInit = false)
        : name_(std::move(name)), log_(std::move(log)), touchViewInInit_(touchViewInInit) {}
    // No test calls init() itself: its lines are expected in the log as soon as make returns.
    void init() {
        log("init");
        // Asking for the view here forces it to load in the middle of init(), so the load lines
        // must fall between "init" and "init done". The tag lets the test check later that this
        // same view was kept.
        if (touchViewInInit_) view()->setTag(5);
        log("init done");
    }
    void loadView() override {
        log("loadView");
        // The base version makes the view, so the log line above is written while there is none
        // yet.
        ViewController::loadView();
    }
    void viewDidLoad() override {
        log("viewDidLoad");
        EXPECT_EQ(view(), view());  // the view is there (and not made again) while it loads
    }
    // The animated flag is left out of the log, so animated and plain transitions can be compared
    // with the same lines.
    void viewWillAppear(bool) override { log("willAppear"); }
    void viewDidAppear(bool) override { log("didAppear"); }
    void viewWillDisappear(bool) override { log("willDisappear"); }
    void viewDidDisappear(bool) override { log("didDisappear"); }

  private:
    // A page named "modal" logging "didAppear" adds "modal didAppear", the form used in the
    // expected lists.
    void log(const std::string& what) { log_->push_back(name_ + " " + what); }

    std::string name_;
    std::shared_ptr<Log> log_;
    bool touchViewInInit_;
};

class Controllers : public testing::ScreenEnvironment {
  protected:
    std::shared_ptr<Page> screen(const std::string& name) { return make<Page>(name, log); }
    // The log since the last call.
    Log take() {
        // A moved-from vector has no guaranteed content, so it is cleared explicitly. The vector
        // object itself stays in place because the pages hold a pointer to it.
        Log taken = std::move(*log);
        log->clear();
        return taken;
    }
    bool inWindow(const std::shared_ptr<ViewController>& c) {
        // isViewLoaded() has to come first: view() would load a missing view, so merely asking
        // would change the screen and add lines to the log.
        return c->isViewLoaded() && c->view()->window() == window;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

// Making a screen must not make its view. The first view() call loads it, and the second finds it
// there and logs nothing more.
TEST_F(Controllers, TheViewLoadsOnFirstUseAlsoInsideInit) {
    auto lazy = screen("lazy");
    EXPECT_FALSE(lazy->isViewLoaded());
    EXPECT_EQ(take(), (Log{"lazy init", "lazy init done"}));
    EXPECT_EQ(lazy->view()->frame(), (Rect{0, 0, 320, 568}));
    lazy->view();
    EXPECT_EQ(take(), (Log{"lazy loadView", "lazy viewDidLoad"}));

    auto eager = make<Page>("eager", log, true);
    EXPECT_EQ(take(), (Log{"eager init", "eager loadView", "eager viewDidLoad", "eager init done"}));
    // The tag set during init() is still there and no further load is logged, so the view made
    // early was not replaced.
    EXPECT_EQ(eager->view()->tag(), 5);
    EXPECT_TRUE(take().empty());
}

TEST_F(Controllers, TheRootScreenAppearsWhenTheWindowShows) {
    auto hidden = make<Window>();
    auto root = screen("root");
    // Drops the init lines, so the comparisons below start from an empty log.
    take();
    hidden->setRootViewController(root);
    EXPECT_EQ(take(), (Log{"root loadView", "root viewDidLoad"}));
    hidden->makeKeyAndVisible();
    EXPECT_EQ(take(), (Log{"root willAppear", "root didAppear"}));
    // Showing a window that already shows must not report the appearance a second time.
    hidden->makeKeyAndVisible();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(root->view()->frame(), hidden->bounds());
}

// Both "will" calls come before both "did" calls, and in each pair the screen that leaves is told
// first. Dismissing gives the same pattern with the roles swapped.
TEST_F(Controllers, PresentingCoversTheScreenAndTellsBothInOrder) {
    auto root = screen("root"), modal = screen("modal");
    window->setRootViewController(root);
    take();
    bool completed = false;
    root->presentViewController(modal, false, [&] { completed = true; });
    EXPECT_EQ(take(), (Log{"modal loadView", "modal viewDidLoad", "root willDisappear", "modal willAppear",
                           "root didDisappear", "modal didAppear"}));
    EXPECT_FALSE(completed);  // on the next turn
    // The completion block is not run inside the presenting call; draining the run loop gives it
    // its turn.
    drain();
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_TRUE(inWindow(modal));
    EXPECT_FALSE(inWindow(root));  // covered, out of the window until it shows again
    EXPECT_EQ(modal->view()->frame(), window->bounds());

    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(),
              (Log{"modal willDisappear", "root willAppear", "modal didDisappear", "root didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_TRUE(inWindow(root));
    EXPECT_FALSE(inWindow(modal));
}

TEST_F(Controllers, ThePresentedScreenKnowsWhichCallPresentedIt) {
    auto root = screen("root"), modal = screen("modal");
    window->setRootViewController(root);
    root->presentModalViewController(modal, false);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_TRUE(modal->presentedByModalCall());
    // The modal has to be closed before it can be presented again, this time by the other call.
    root->dismissViewControllerAnimated(false);

    root->presentViewController(modal, false);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_FALSE(modal->presentedByModalCall());
    // A call that presents nothing changes nothing.
    root->presentModalViewController(modal, false);
    // The root is still presenting the modal, so the second request is refused and the flag keeps
    // the value set by the plain call.
    EXPECT_FALSE(modal->presentedByModalCall());
}

TEST_F(Controllers, AnAnimatedPresentationSlidesUpAndAppearsWhenItHasArrived) {
    auto root = screen("root"), modal = screen("modal");
    window->setRootViewController(root);
    root->presentViewController(modal, true);
    // Drops the load lines and the two "will" calls, which come at the start of the slide; only
    // the "did" calls are left to wait for.
    take();
    EXPECT_EQ(modal->view()->frame().y(), 0);
    // The frame holds the final place at once, while the presentation frame tells where the view
    // is during the animation: 568 points down, one full screen height below.
    EXPECT_EQ(modal->view()->presentationFrame().y(), 568);
    advance(0.2);
    EXPECT_GT(modal->view()->presentationFrame().y(), 0);
    EXPECT_TRUE(take().empty());
    // At 0.2 seconds the slide was still under way and silent; at 0.4 seconds in all it must have
    // ended.
    advance(0.2);
    EXPECT_EQ(take(), (Log{"root didDisappear", "modal didAppear"}));

    root->dismissViewControllerAnimated(true);
    EXPECT_EQ(take(), (Log{"modal willDisappear", "root willAppear"}));
    // The root is back in the window from the start of the dismissal, whereas the modal leaves
    // only at its end.
    EXPECT_TRUE(inWindow(root));
    advance(0.4);
    EXPECT_EQ(take(), (Log{"modal didDisappear", "root didAppear"}));
    EXPECT_FALSE(inWindow(modal));
}

// The middle screen is covered by b before and gone afterwards, so it never shows and must log
// nothing.
TEST_F(Controllers, DismissingFromTheMiddleClosesEverythingAbove) {
    auto root = screen("root"), a = screen("a"), b = screen("b");
    window->setRootViewController(root);
    root->presentViewController(a, false);
    a->presentViewController(b, false);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_EQ(a->presentedViewController(), b);
    take();

    root->dismissViewControllerAnimated(false);
    // Only what was on screen and what shows again hear of it.
    EXPECT_EQ(take(), (Log{"b willDisappear", "root willAppear", "b didDisappear", "root didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->presentingViewController(), nullptr);
    // Only the root's view may remain, so the views of both closed screens have left the window.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{root->view()}));
}

// What a dismissal closes depends on the receiver: while a presents b, it closes b; once it
// presents nothing, the same call closes a itself.
TEST_F(Controllers, APresenterClosesOnlyWhatItPresentedAndAPresentedScreenClosesItself) {
    auto root = screen("root"), a = screen("a"), b = screen("b");
    window->setRootViewController(root);
    root->presentViewController(a, false);
    a->presentViewController(b, false);
    take();

    a->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Log{"b willDisappear", "a willAppear", "b didDisappear", "a didAppear"}));
    EXPECT_EQ(root->presentedViewController(), a);

    a->dismissViewControllerAnimated(false);  // presents nothing now: it closes itself
    EXPECT_EQ(take(), (Log{"a willDisappear", "root willAppear", "a didDisappear", "root didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Controllers, ScreensInsideContainersPresentFromTheOutermostAndShowAgainThroughIt) {
    // The category menu in a navigation controller opens the settings screen in its own navigation
    // controller, which opens the feedback form in a third one.
    auto menu = screen("menu"), settings = screen("settings"), feedback = screen("feedback");
    auto frame = make<NavigationController>(menu);
    auto settingsNavigation = make<NavigationController>(settings);
    auto feedbackNavigation = make<NavigationController>(feedback);
    settingsNavigation->setNavigationBarHidden(true);
    take();
    window->setRootViewController(frame);
    // The navigation controller is the root, yet its appearance must reach the screen inside it.
    EXPECT_EQ(take(), (Log{"menu loadView", "menu viewDidLoad", "menu willAppear", "menu didAppear"}));

    menu->presentViewController(settingsNavigation, false);
    // The menu asked, but the outermost container does the presenting. The menu gives the same
    // answer when asked, and the settings screen names the container, not the menu, as its
    // presenter.
    EXPECT_EQ(frame->presentedViewController(), settingsNavigation);
    EXPECT_EQ(menu->presentedViewController(), settingsNavigation);
    EXPECT_EQ(settings->presentingViewController(), frame);
    EXPECT_EQ(settings->navigationController(), settingsNavigation);
    EXPECT_EQ(settings->view()->frame(), window->bounds());  // the hidden bar leaves it all
    settings->presentViewController(feedbackNavigation, false);
    take();

    // This navigation controller presents nothing, so it closes itself, and the settings screen
    // shows again through its own container.
    feedback->navigationController()->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Log{"feedback willDisappear", "settings willAppear", "feedback didDisappear",
                           "settings didAppear"}));

    // Closing everything over the menu, the way a pushed category does.
    settingsNavigation->presentViewController(feedbackNavigation, false);
    take();
    bool closed = false;
    ASSERT_EQ(menu->presentedViewController(), settingsNavigation);
    // Two steps: settingsNavigation presents the feedback form, so this call closes only that
    // form. The next call, made on the menu, then closes settingsNavigation.
    menu->presentedViewController()->dismissViewControllerAnimated(false);
    menu->dismissViewControllerAnimated(false, [&] { closed = true; });
    drain();
    EXPECT_TRUE(closed);
    EXPECT_EQ(menu->presentedViewController(), nullptr);
    auto events = take();
    // One appearance each: settings when the form closes, the menu when settings closes.
    EXPECT_EQ(std::count(events.begin(), events.end(), "menu willAppear"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "settings willAppear"), 1);
}

TEST_F(Controllers, AskingForATransitionWhileOneRunsFinishesTheRunningOneFirst) {
    auto root = screen("root"), modal = screen("modal");
    window->setRootViewController(root);
    bool presented = false, dismissed = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    // Stops partway through the slide, so the dismissal below meets a presentation that is still
    // running.
    advance(0.1);
    root->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    advance(0.5);
    // The interrupted presentation still has to run its completion block, not lose it.
    EXPECT_TRUE(presented);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(inWindow(root));
    EXPECT_FALSE(inWindow(modal));
    auto events = take();
    EXPECT_EQ(events.back(), "root didAppear");
}

// A screen outside the window cannot present. The request is dropped early enough that the modal's
// view is not even loaded.
TEST_F(Controllers, NothingIsPresentedFromAScreenThatIsNotShown) {
    auto offscreen = screen("offscreen"), modal = screen("modal");
    offscreen->presentViewController(modal, false);
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    EXPECT_FALSE(modal->isViewLoaded());
}

TEST_F(Controllers, TheNavigationBarGivesWayWhenHidden) {
    auto top = screen("top");
    auto navigation = make<NavigationController>(top);
    // Set after the navigation controller was made, so the bar's item must follow the screen's
    // title and not a copy taken at that moment.
    top->setTitle("设置");
    window->setRootViewController(navigation);
    EXPECT_EQ(navigation->topViewController(), top);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The bar takes the top 44 points, which leaves 568 - 44 = 524. Hiding it must give the screen
    // the full height again.
    EXPECT_EQ(top->view()->frame(), (Rect{0, 44, 320, 524}));
    EXPECT_EQ(navigation->navigationBar()->topItem()->title(), "设置");
    navigation->setNavigationBarHidden(true);
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    EXPECT_EQ(top->view()->frame(), (Rect{0, 0, 320, 568}));
}

}  // namespace
}  // namespace kit
