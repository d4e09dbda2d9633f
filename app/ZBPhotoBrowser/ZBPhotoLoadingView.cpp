/*
 * Switches one view between two states, loading and failed, by swapping a spinner and a button
 * that share its centre. The button is created once in init, which must therefore run before
 * either display method, and each call undoes what the other showed.
 */
#include "ZBPhotoBrowser/ZBPhotoLoadingView.h"

#include "ZBPhotoBrowser/ZBPhoto.h"

#include "kit/base/Make.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

namespace talvex {

void ZBPhotoLoadingView::init() {
    View::init();
    reloadButton_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // The target is bound only here, so a photo already gone by now leaves the button without an
    // action.
    if (auto photo = photo_.lock())
        reloadButton_->addTarget(photo, &ZBPhoto::reloadImage, kit::ControlEventTouchUpInside);
}

void ZBPhotoLoadingView::displayLoading() {
    reloadButton_->removeFromSuperview();
    if (!indicator_) {
        indicator_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::WhiteLarge);
        indicator_->setCenter(center());
        indicator_->setHidesWhenStopped(true);
        addSubview(indicator_);
    }
    indicator_->startAnimating();
}

void ZBPhotoLoadingView::displayFailure() {
    // A failure can come before any displayLoading, when there is no spinner yet.
    if (indicator_) indicator_->stopAnimating();
    reloadButton_->titleLabel()->setFont(kit::Font::boldSystemFontOfSize(12));
    reloadButton_->setTitle(kit::Bundle::main().localizedStringForKey("Reload"), kit::ControlStateNormal);
    kit::Point middle = center();
    // Half the size is taken off the centre: a middle of (160, 240) gives an origin of (110, 225).
    reloadButton_->setFrame({middle.x - ReloadButtonWidth / 2, middle.y - ReloadButtonHeight / 2,
                             ReloadButtonWidth, ReloadButtonHeight});
    reloadButton_->layer().setMasksToBounds(true);
    reloadButton_->layer().setCornerRadius(4);
    reloadButton_->layer().setBorderWidth(1);
    reloadButton_->layer().setBorderColor(kit::Color::white());
    reloadButton_->setAutoresizingMask(kit::AutoresizingFlexibleLeftMargin |
                                       kit::AutoresizingFlexibleRightMargin |
                                       kit::AutoresizingFlexibleTopMargin);
    addSubview(reloadButton_);
    // Read only here, so setSupportReload has to be called before the failure is displayed.
    reloadButton_->setHidden(!supportReload_);
}

}  // namespace talvex
