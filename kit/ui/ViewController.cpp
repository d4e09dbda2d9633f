/*
 * Loads a controller's view on first use, keeps the parent and child links, and shows controllers
 * full screen over the window and takes them away again. Presenting and dismissing both start from
 * the outermost parent, change the view tree, begin the appearance change, and leave the rest to a
 * finish step. The animation's end calls that step, or the method itself when nothing is animated.
 * One static slot shared by all controllers holds the transition under way, and a new request
 * first brings that one to its end. Appearance moves through four states, with a begin call before
 * each end call.
 */
#include "kit/ui/ViewController.h"

#include "kit/base/Make.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <algorithm>

namespace kit {
namespace {

// How long a modal screen takes to slide up or down.
constexpr double kModalTransitionDuration = 0.4;

// Posting to the run loop keeps the caller's completion out of the transition's own call stack. An
// empty one is dropped here, so callers need not check.
void postCompletion(std::function<void()> completion) {
    if (completion) RunLoop::main().post(std::move(completion));
}

}  // namespace

// A presentation or dismissal on its way: finish brings it to its end (once).
struct ViewController::Transition {
    std::function<void()> finish;
    std::weak_ptr<View> movingView;
    // Both the animation's completion and finishRunningTransition can call finish; the second call
    // sees this flag and does nothing.
    bool done = false;
};

std::shared_ptr<ViewController::Transition>& ViewController::runningTransition() {
    static std::shared_ptr<Transition> running;
    // A static initialiser runs once, so the reset is registered on the first call only.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] { running.reset(); });
    return running;
}

// The local copy keeps the transition alive while finish clears the shared slot. A call made from
// inside finish, say by an appearance callback, returns at once because done is already set.
void ViewController::finishRunningTransition() {
    auto running = runningTransition();
    if (!running || running->done) return;
    if (auto view = running->movingView.lock()) view->layer().removeAllAnimations();
    running->finish();
}

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// The view.

std::shared_ptr<View> ViewController::view() {
    // Asked for inside loadView before it set one: there is none yet.
    if (!view_ && !loadingView_) {
        // While this is set, a loadView override that calls view() gets null instead of calling
        // itself without end.
        loadingView_ = true;
        loadView();
        // An override that set no view falls back to the default one, so viewDidLoad has a view to
        // work with.
        if (!view_) ViewController::loadView();
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view must lose its link back, or it would still name this controller as its own.
    if (view_) view_->viewController_.reset();
    view_ = std::move(view);
    if (view_) view_->viewController_ = self<ViewController>();
}

void ViewController::loadView() {
    auto view = make<View>(Screen::mainScreen().bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(std::move(view));
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

// Containment.

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller does not find itself here.
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent)) return navigation;
    return nullptr;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parentViewController().get() == this) return;
    // Leaving the old parent first keeps the child in one children list at a time.
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = self<ViewController>();
    children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last strong reference; without this one, the erase could
    // destroy the controller in the middle of its own method.
    auto keep = self<ViewController>();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<ViewController> ViewController::outermost() {
    auto controller = self<ViewController>();
    while (auto parent = controller->parentViewController()) controller = parent;
    return controller;
}

std::shared_ptr<const ViewController> ViewController::outermost() const {
    return const_cast<ViewController*>(this)->outermost();
}

// Modal presentation.

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    return outermost()->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // Starts with this controller, then goes up, because only the controller that was itself
    // presented carries the link.
    for (const ViewController* c = this; c; c = c->parentViewController().get())
        if (auto presenting = c->presenting_.lock()) return presenting;
    return nullptr;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    present(std::move(controller), animated, std::move(completion), false);
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated) {
    present(std::move(controller), animated, {}, true);
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion, bool modalCall) {
    if (!controller) return;
    // This has to come before the checks below: a dismissal still sliding keeps presented_ set
    // until its finish, and the new presentation would be refused.
    finishRunningTransition();
    auto presenter = outermost();
    // A controller presents one controller at a time, and a controller is presented once.
    if (presenter->presented_ || controller == presenter || controller->presenting_.lock() ||
        controller->parentViewController())
        return;
    auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) return;  // nothing on screen to present over

    // Both links are set before view() may load the view, so viewDidLoad can already ask who
    // presents it.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->presentedByModalCall_ = modalCall;
    auto view = controller->view();
    Rect full = window->bounds();
    // In a 320 by 480 window the view starts at y = 480, just below the edge, and slides to y = 0.
    view->setFrame(animated ? full.offsetBy(0, full.height()) : full);
    window->addSubview(view);
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    auto transition = std::make_shared<Transition>();
    transition->movingView = view;
    // The lambda captures a raw pointer because the transition owns the lambda; a shared one would
    // be a cycle that is never freed.
    transition->finish = [transition = transition.get(), presenter, controller,
                          completion = std::move(completion)] {
        if (transition->done) return;
        transition->done = true;
        // The covered screen leaves the window until it shows again.
        if (auto covered = presenter->view_; covered && covered->superview()) {
            auto superview = covered->superview();
            const auto& siblings = superview->subviews();
            // Taken before the removal. With the siblings {covered, presented} the index is 0, so
            // the dismissal puts the view back underneath the one sliding away.
            presenter->coveredIndex_ =
                std::size_t(std::find(siblings.begin(), siblings.end(), covered) - siblings.begin());
            presenter->coveredSuperview_ = superview;
            covered->removeFromSuperview();
        }
        presenter->endAppearanceTransition();
        controller->endAppearanceTransition();
        postCompletion(completion);
        // An appearance callback above may have started another transition, whose entry in the
        // slot must stay.
        if (runningTransition().get() == transition) runningTransition().reset();
    };
    // Stored before finish can run, since the unanimated path calls it at once and it clears the
    // slot.
    runningTransition() = transition;
    if (animated)
        View::animate(
            kModalTransitionDuration, [&] { view->setFrame(full); },
            [transition](bool) { transition->finish(); });
    else
        transition->finish();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    finishRunningTransition();
    auto root = outermost();
    // If A presents B and B presents C, a call on A closes B and C, a call on B closes C, and a
    // call on C, which presents nothing, closes C itself.
    std::shared_ptr<ViewController> target = root->presented_;
    if (!target && root->presenting_.lock()) target = root;
    if (!target) {
        postCompletion(std::move(completion));
        return;
    }
    auto presenter = target->presenting_.lock();
    std::vector<std::shared_ptr<ViewController>> closing;
    for (auto c = target; c; c = c->presented_) closing.push_back(c);
    // Only the topmost controller slides and gets appearance calls; the views below it left the
    // window when they were covered.
    auto top = closing.back();
    auto topView = top->view_;

    // The screen under the closing ones comes back where it stood.
    if (auto superview = presenter ? presenter->coveredSuperview_.lock() : nullptr;
        superview && presenter->view_) {
        superview->insertSubviewAtIndex(presenter->view_, presenter->coveredIndex_);
        presenter->coveredSuperview_.reset();
    }
    top->beginAppearanceTransition(false, animated);
    if (presenter) presenter->beginAppearanceTransition(true, animated);

    auto transition = std::make_shared<Transition>();
    transition->movingView = topView;
    transition->finish = [transition = transition.get(), presenter, closing, top,
                          completion = std::move(completion)] {
        if (transition->done) return;
        transition->done = true;
        // The captured list holds the controllers while their links to each other are cut. This
        // comes before the appearance callbacks, so a viewDidAppear that presents again finds
        // presented_ empty.
        for (const auto& c : closing) {
            if (c->view_) c->view_->removeFromSuperview();
            c->coveredSuperview_.reset();
            c->presented_.reset();
            c->presenting_.reset();
        }
        if (presenter) presenter->presented_.reset();
        top->endAppearanceTransition();
        if (presenter) presenter->endAppearanceTransition();
        postCompletion(completion);
        if (runningTransition().get() == transition) runningTransition().reset();
    };
    runningTransition() = transition;
    if (animated && topView) {
        // Outside a window the view moves down by its own height; inside one, by the window's.
        Rect away = topView->frame().offsetBy(0, topView->bounds().height());
        if (auto window = topView->window()) away = window->bounds().offsetBy(0, window->bounds().height());
        View::animate(
            kModalTransitionDuration, [&] { topView->setFrame(away); },
            [transition](bool) { transition->finish(); });
    } else {
        transition->finish();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    dismissViewControllerAnimated(animated);
}

// Appearance.

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated call stops here and does not reach the children either. A call in the
        // opposite direction is accepted halfway, so Disappearing can turn straight into
        // Appearing.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        // Kept for endAppearanceTransition, which is not told whether the change was animated.
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (const auto& child : childViewControllersForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // Without a begin call there is nothing to end, and the children are not asked.
        return;
    }
    for (const auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

// Reads view_ directly so that asking loads no view. The returned copy lets callbacks change
// children_ during the caller's loop.
std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> visible;
    for (const auto& child : children_)
        if (child->view_ && view_ && child->view_->isDescendantOfView(view_.get())) visible.push_back(child);
    return visible;
}

// Goes to the superview of the controller's view, not to the view itself; null while no view is
// loaded or it has no superview.
std::shared_ptr<Responder> ViewController::nextResponder() const {
    return view_ ? view_->superview() : nullptr;
}

}  // namespace kit
