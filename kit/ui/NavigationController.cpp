/*
 * Shows the last child controller's view below a navigation bar. init creates the bar and adds the
 * root as first child, so it must run before the bar is used. loadView builds the container, and
 * placeViews then sets the frames again on each layout and whenever the bar is hidden or shown.
 */
#include "kit/ui/NavigationController.h"

#include "kit/base/Make.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

namespace kit {

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
    : root_(std::move(rootViewController)) {}

void NavigationController::init() {
    navigationBar_ = make<NavigationBar>();
    if (root_) addChildViewController(root_);
    initCheck_.done();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = childViewControllers();
    return stack.empty() ? nullptr : stack.back();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    navigationBar_->setHidden(hidden);
    placeViews();
}

void NavigationController::loadView() {
    auto view = make<View>(Screen::mainScreen().bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(view);
    if (auto top = topViewController()) view->addSubview(top->view());
    // Applied again here because the flag may have been set before the view was loaded.
    navigationBar_->setHidden(navigationBarHidden_);
    view->addSubview(navigationBar_);
    placeViews();
}

void NavigationController::viewWillLayoutSubviews() {
    placeViews();
}

void NavigationController::placeViews() {
    // Hiding the bar early must not go on to lay out a view that is not loaded.
    if (!isViewLoaded()) return;
    Rect bounds = view()->bounds();
    navigationBar_->setFrame({0, 0, bounds.width(), NavigationBar::Height});
    auto top = topViewController();
    if (!top) return;
    navigationBar_->setTopItem(top->navigationItem());
    float barHeight = navigationBarHidden_ ? 0 : NavigationBar::Height;
    // In bounds 480 high, a visible bar leaves the top view at y 44 with height 436; a hidden one
    // leaves all 480.
    top->view()->setFrame({0, barHeight, bounds.width(), bounds.height() - barHeight});
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childViewControllersForAppearance() const {
    auto top = topViewController();
    if (!top || !top->isViewLoaded() || !isViewLoaded()) return {};
    auto self = const_cast<NavigationController*>(this);
    // A loaded top view may not have been added to this controller's view, and then it is not
    // reported.
    if (!top->view()->isDescendantOfView(self->view().get())) return {};
    return {top};
}

}  // namespace kit
