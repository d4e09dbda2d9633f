/*
 * Keeps a process-wide record of windows, from which the visible ones are read back in stacking
 * order, and ties a window's visibility to its root controller's appearance calls. init() enters a
 * window in the record, and makeKeyAndVisible() stamps it from a shared counter, which windows()
 * uses to order windows of equal level. The record holds weak pointers, so being listed or being
 * key keeps no window alive.
 */
#include "kit/ui/Window.h"

#include "kit/runtime/ProcessState.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

#include <algorithm>

namespace kit {
namespace {

struct Windows {
    std::vector<std::weak_ptr<Window>> all;
    std::weak_ptr<Window> key;
    unsigned long shown = 0;
};

// The reset is registered once, on the first call, and replaces the whole record, so the list, the
// key window and the counter start over together.
Windows& windowList() {
    static Windows list;
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] { list = Windows{}; });
    return list;
}

}  // namespace

Window::Window() : View(Screen::mainScreen().bounds()) {}

Window::Window(Rect frame) : View(frame) {}

void Window::init() {
    setHidden(true);
    auto& list = windowList();
    std::erase_if(list.all, [](const auto& w) { return w.expired(); });
    list.all.push_back(self<Window>());
    initCheck_.done();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    bool visible = !isHidden();
    // The old view leaves between its two disappearance calls, and a hidden window sends neither.
    if (auto old = rootViewController_; old && old->isViewLoaded()) {
        if (visible) old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    auto view = rootViewController_->view();
    view->setFrame(bounds());
    if (visible) rootViewController_->beginAppearanceTransition(true, false);
    insertSubviewAtIndex(view, 0);
    if (visible) rootViewController_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    bool wasHidden = isHidden();
    setHidden(false);
    shownOrder_ = ++windowList().shown;
    makeKeyWindow();
    // A window already visible is only restamped and made key, since repeating the appearance
    // calls would report a second appearance.
    if (wasHidden && rootViewController_) {
        rootViewController_->beginAppearanceTransition(true, false);
        rootViewController_->endAppearanceTransition();
    }
}

void Window::makeKeyWindow() {
    windowList().key = self<Window>();
}

bool Window::isKeyWindow() const {
    return windowList().key.lock().get() == this;
}

std::vector<std::shared_ptr<Window>> Window::windows() {
    std::vector<std::shared_ptr<Window>> visible;
    for (const auto& weak : windowList().all)
        if (auto window = weak.lock(); window && !window->isHidden()) visible.push_back(window);
    // Windows at level 0 stamped 1 and 3 and one at level 2000 stamped 2 come out as 1, 3, 2.
    std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
        if (a->level_ != b->level_) return a->level_ < b->level_;
        return a->shownOrder_ < b->shownOrder_;
    });
    return visible;
}

std::shared_ptr<Window> Window::keyWindow() {
    return windowList().key.lock();
}

}  // namespace kit
