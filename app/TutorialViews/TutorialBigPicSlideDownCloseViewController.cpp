/*
 * Shows a tutorial picture that a downward swipe or the accessibility escape takes away, both
 * through dismiss(), and reports the end to its delegate.
 */
#include "TutorialViews/TutorialBigPicSlideDownCloseViewController.h"

#include "kit/base/Make.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/View.h"

namespace talvex {

void TutorialBigPicSlideDownCloseViewController::init() {
    TutorialSlideDownCloseViewController::init();
    makePicture("slidedown");
    auto swipe = kit::make<kit::SwipeGestureRecognizer>();
    swipe->setDirection(kit::SwipeDirectionDown);
    swipe->addTarget(self<TutorialBigPicSlideDownCloseViewController>(),
                     &TutorialBigPicSlideDownCloseViewController::swipeDownHandler);
    view()->addGestureRecognizer(swipe);
}

void TutorialBigPicSlideDownCloseViewController::swipeDownHandler(kit::GestureRecognizer& recognizer) {
    auto swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
    // The cast gives access to the direction; a recognizer of another kind or another direction is
    // ignored.
    if (swipe && swipe->direction() == kit::SwipeDirectionDown) dismiss();
}

bool TutorialBigPicSlideDownCloseViewController::accessibilityPerformEscape() {
    dismiss();
    return true;
}

// The user defaults are written to disk before the delegate is told, so its reaction comes after
// the save. A delegate that no longer exists is skipped.
void TutorialBigPicSlideDownCloseViewController::dismissed() {
    kit::UserDefaults::standard().synchronize();
    if (auto delegate = delegate_.lock())
        delegate->TutorialBigPicSlideDownCloseViewControllerSlideDownComplete();
}

}  // namespace talvex
