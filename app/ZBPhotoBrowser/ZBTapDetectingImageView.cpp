/*
 * Turns finished touches into single, double or triple tap calls on a weakly held delegate.
 * Without a delegate the taps are dropped, yet the touches still reach the base class.
 */
#include "ZBPhotoBrowser/ZBTapDetectingImageView.h"

#include "kit/base/Make.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Touch.h"

namespace talvex {

void ZBTapDetectingImageView::init() {
    ImageView::init();
    setUserInteractionEnabled(true);
    auto press = kit::make<kit::LongPressGestureRecognizer>();
    press->setNumberOfTouchesRequired(1);
    press->setMinimumPressDuration(1.0);
    press->addTarget(self<ZBTapDetectingImageView>(), &ZBTapDetectingImageView::longPressed);
    addGestureRecognizer(press);
}

void ZBTapDetectingImageView::touchesEnded(const kit::Touches& touches) {
    if (!touches.empty()) {
        // Only the first touch is looked at, so several fingers lifted together count as one tap.
        const kit::Touch& touch = *touches.front();
        if (auto d = tapDelegate_.lock()) {
            switch (touch.tapCount()) {
                case 1:
                    d->singleTapDetected(*this, touch);
                    break;
                case 2:
                    d->doubleTapDetected(*this, touch);
                    break;
                case 3:
                    d->tripleTapDetected(*this, touch);
                    break;
                // Counts of 0 or above 3 are reported to no one; a fourth quick tap adds nothing
                // after the triple.
                default:
                    break;
            }
        }
    }
    ImageView::touchesEnded(touches);
}

}  // namespace talvex
