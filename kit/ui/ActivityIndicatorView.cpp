/*
 * Keeps a spinner's state for whoever draws it: starting records the clock time the turning counts
 * from, and visibility follows the animation while hidesWhenStopped_ is set.
 */
#include "kit/ui/ActivityIndicatorView.h"

#include "kit/runtime/Clock.h"

namespace kit {
namespace {

float sideOf(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect{0, 0, sideOf(style), sideOf(style)}), style_(style) {
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While it animates the spinner stays visible; stopAnimating applies the setting later.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    // A repeated start keeps startTime_, so the turning does not jump back.
    if (animating_) return;
    animating_ = true;
    startTime_ = Clock::current().now();
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

}  // namespace kit
