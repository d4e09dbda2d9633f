/*
 * Decides whether a hint may show, places its picture and slides it away. The user defaults link
 * the two ends: dismiss raises the count under the subclass's counterKey, and claimShowing reads
 * that count before the next showing. The picture has to exist before the view loads, because
 * viewDidLoad is where it is centred vertically.
 */
#include "TutorialViews/TutorialSlideDownCloseViewController.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/ImageView.h"

namespace talvex {

bool TutorialSlideDownCloseViewController::claimShowing(const std::string& counterKey,
                                                        const std::string& launchFlagKey) {
    auto& defaults = kit::UserDefaults::standard();
    // Stored counts 0, 1 and 2 still allow a showing; 3 ends the hint for good.
    if (defaults.integerForKey(counterKey) >= MaxDismissals || defaults.boolForKey(launchFlagKey))
        return false;
    defaults.setBool(true, launchFlagKey);
    return true;
}

void TutorialSlideDownCloseViewController::makePicture(const std::string& picture) {
    auto image = kit::Image::named(picture);
    auto size = image ? image->size() : kit::Size{};
    myimageview_ = kit::make<kit::ImageView>(kit::Rect{0, 0, size.width, size.height});
    myimageview_->setImage(image);
    view()->addSubview(myimageview_);
}

void TutorialSlideDownCloseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (!myimageview_) return;
    auto frame = myimageview_->frame();
    myimageview_->setFrame(
        {0, (view()->frame().height() - frame.height()) / 2, frame.width(), frame.height()});
}

// Needs the picture from makePicture, as its frame is read without a check.
void TutorialSlideDownCloseViewController::dismiss() {
    if (closing_) return;
    closing_ = true;
    view()->setUserInteractionEnabled(false);
    auto frame = myimageview_->frame();
    const float below = view()->frame().height() + 100;
    // The completion holds this shared pointer, so the controller outlives the half-second slide
    // even if its owner lets go.
    auto self = this->self<TutorialSlideDownCloseViewController>();
    kit::View::animate(
        SlideDuration, 0, kit::AnimationOptionCurveEaseOut,
        [&] {
            myimageview_->setFrame({0, below, frame.width(), frame.height()});
        },
        [self](bool) {
            self->view()->setUserInteractionEnabled(true);
            auto& defaults = kit::UserDefaults::standard();
            auto key = self->counterKey();
            defaults.setInteger(defaults.integerForKey(key) + 1, key);
            // Called after the count is raised, so an override that saves the defaults includes
            // this dismissal.
            self->dismissed();
            self->view()->removeFromSuperview();
            self->closing_ = false;
        });
}

}  // namespace talvex
