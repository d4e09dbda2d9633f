/*
 * Handles the controls of the full-screen picture browser on top of the base class's paging. The
 * overlay, detail panel, preview and tutorial hints are built once, kept, and shown by adding
 * their views to this one, so whether a panel is open is read from its view having a superview.
 * Their delegate calls arrive here and turn into paging, closing, sharing or saving, with usage
 * pings sent on the way; sharing and saving go on to the actions object. init() has to run first,
 * because it creates that object and loads the view. Delayed calls wait on the main run loop and
 * are dropped when the browser disappears.
 */
#include "VelkZBPhotoBrowser.h"

#include "AppNames.h"
#include "CenterMenuView/VELKCenterMenuViewController.h"
#include "DetailView/DetailViewController.h"
#include "HTTPService/PingbackService.h"
#include "PhotoBrowser/ScreenPreview/PreviewViewController.h"
#include "PhotoBrowser/VelkZBPhotoBrowserActions.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "ShareViews/SinaWeiboShareViewController.h"
#include "TutorialViews/TutorialBigPicSlideDownCloseViewController.h"
#include "TutorialViews/TutorialPreviewSlideDownCloseViewController.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "kit/components/ImageLoader.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/View.h"

namespace talvex {

namespace {

std::shared_ptr<PingbackService> pingback() {
    return PingbackService::sharedPingbackService();
}

}  // namespace

void VelkZBPhotoBrowser::init() {
    ZBPhotoBrowser::init();
    // Set before the first view() call, because composerShows() and didStartViewingPageAtIndex()
    // use actions_ without a null check.
    actions_ = kit::make<VelkZBPhotoBrowserActions>();
    // A recognizer is made for both directions with one shared handler, which acts on the downward
    // swipe alone; an upward one is recognized and has no effect.
    for (unsigned direction : {kit::SwipeDirectionDown, kit::SwipeDirectionUp}) {
        auto swipe = kit::make<kit::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self<VelkZBPhotoBrowser>(), &VelkZBPhotoBrowser::handleSwipeUPandDown);
        view()->addGestureRecognizer(swipe);  // builds the view: the overlay is there from now on
    }
    // The handler is tied to the opening of a remote notification, not to the app becoming active,
    // and it dismisses the browser.
    kit::NotificationCenter::defaultCenter().addObserver(self<VelkZBPhotoBrowser>(),
                                                         &VelkZBPhotoBrowser::applicationDidBecomeActive,
                                                         kRemoteNotificationOpenedNotification);
}

VelkZBPhotoBrowser::~VelkZBPhotoBrowser() {
    kit::NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

void VelkZBPhotoBrowser::viewDidLoad() {
    ZBPhotoBrowser::viewDidLoad();
    centerMenu_ = kit::make<VELKCenterMenuViewController>();
    centerMenu_->setDelegate(self<VELKCenterMenuViewControllerDelegate>());
    centerMenu_->view()->setFrame({0, 0, view()->bounds().width(), view()->bounds().height()});
    view()->addSubview(centerMenu_->view());
    // Comes last so that the hint's view is added after the overlay's and lies over it.
    checkTutorialSlideToCloseShouldShow();
}

void VelkZBPhotoBrowser::checkTutorialSlideToCloseShouldShow() {
    if (!TutorialBigPicSlideDownCloseViewController::shouldShowNow()) return;
    if (!slideDownHint_) {
        slideDownHint_ = kit::make<TutorialBigPicSlideDownCloseViewController>();
        slideDownHint_->setDelegate(self<TutorialBigPicSlideDownCloseViewControllerDelegate>());
    }
    // The hint object is reused, and the superview test keeps a second call from adding its view
    // again while it is showing.
    if (!slideDownHint_->view()->superview()) view()->addSubview(slideDownHint_->view());
}

// Called at the end of showScreenPreview(), once the preview is in place, so the hint lies over
// it. closeTopmost() then takes the hint away before the preview.
void VelkZBPhotoBrowser::checkPreviewTutorialShouldShow() {
    if (!TutorialPreviewSlideDownCloseViewController::shouldShowNow()) return;
    if (!previewHint_) previewHint_ = kit::make<TutorialPreviewSlideDownCloseViewController>();
    if (!previewHint_->view()->superview()) view()->addSubview(previewHint_->view());
}

void VelkZBPhotoBrowser::viewDidAppear(bool animated) {
    ZBPhotoBrowser::viewDidAppear(animated);
    // A browser can be presented again after closing. Without this reset closeBrowser() would
    // return at once on the second showing.
    closing_ = false;
    // Below 6.0 the pages are reloaded, from 7.0 on the promotion alert is considered, and a
    // version in between, such as 6.1, gets neither.
    double version = kit::Device::currentDevice().systemVersionNumber();
    if (version < 6.0)
        reloadData();
    else if (version >= 7.0)
        actions_->checkPravikAlertShow(parentListType_);
}

void VelkZBPhotoBrowser::viewWillDisappear(bool animated) {
    ZBPhotoBrowser::viewWillDisappear(animated);
    // No delayed close or refill may reach a browser that has gone.
    kit::RunLoop::main().cancelPerforms(this);
}

std::shared_ptr<VelkZBphoto> VelkZBPhotoBrowser::currentPhoto() {
    // The cast gives null for a missing photo and for one of another class, so callers have to
    // test the result.
    return std::dynamic_pointer_cast<VelkZBphoto>(photoAtIndex(currentPageIndex()));
}

void VelkZBPhotoBrowser::didStartViewingPageAtIndex(unsigned index) {
    ZBPhotoBrowser::didStartViewingPageAtIndex(index);
    auto photo = currentPhoto();
    if (!photo) return;
    centerMenu_->setWpid(photo->pID());
    // An open panel follows the page. It is emptied at once, then filled only if the picture is
    // already loaded; otherwise it stays empty until handleZBPhotoImageDidFinishLoad() arranges a
    // refill.
    if (detailShows()) {
        detailView_->resetDetailInfo();
        showDetailViewWithBrief(photo->underlyingImage() != nullptr);
    }
    if (previewShows()) previewVC_->setPicID(photo->pID());
    actions_->photoBecameCurrent(photo);
}

void VelkZBPhotoBrowser::changeToPageAtIndex(unsigned index) {
    // An index past the end is ignored, so with no photos nothing scrolls.
    if (index < numberOfPhotos()) ScrollToPageAtIndex(index);
}

void VelkZBPhotoBrowser::showCurrentPage() {
    if (currentPageIndex() < numberOfPhotos()) ScrollToPageAtIndex(currentPageIndex());
}

void VelkZBPhotoBrowser::handleZBPhotoImageDidFinishLoad(const kit::Notification& notification) {
    ZBPhotoBrowser::handleZBPhotoImageDidFinishLoad(notification);
    // The object arrives with its type erased. The static cast holds only if the sender posted a
    // ZBPhotoProtocol pointer, so a sender must not post a pointer to another type; the dynamic
    // cast then gives null for other photo classes.
    auto loaded = std::dynamic_pointer_cast<VelkZBphoto>(
        std::static_pointer_cast<ZBPhotoProtocol>(std::const_pointer_cast<void>(notification.object)));
    auto photo = currentPhoto();
    // Photos are matched by id, so a picture that finishes loading for another page leaves the
    // panel alone.
    if (!detailShows() || !loaded || !photo || loaded->pID() != photo->pID()) return;
    // Held weakly and compared again after the delay, since the user may page on or close the
    // panel within that half second.
    refillPhoto_ = photo;
    kit::RunLoop::main().performAfter(RefillDelay, self<VelkZBPhotoBrowser>(),
                                      &VelkZBPhotoBrowser::refillDetailAfterLoad);
}

void VelkZBPhotoBrowser::refillDetailAfterLoad() {
    // Only a panel that still shows the picture that loaded.
    auto photo = currentPhoto();
    // Testing photo first matters: an expired refillPhoto_ also locks to null, and two nulls would
    // compare equal.
    if (photo && photo == refillPhoto_.lock() && detailShows()) showDetailViewYESBrief();
}

// Paging.

void VelkZBPhotoBrowser::swipeToDirection(SwipeDirection direction, bool withReports) {
    auto photo = currentPhoto();
    // Sent before the page changes, so the ping carries the id of the picture being left. It goes
    // out at either end of the list too, where no page change follows.
    if (withReports && photo) {
        if (direction == SwipeDirection::Left)
            pingback()->doPingback_detailleft(photo->pID());
        else
            pingback()->doPingback_detailright(photo->pID());
    }
    const unsigned index = currentPageIndex();
    if (direction == SwipeDirection::Left) {
        // With 5 photos, index 3 moves on to 4; at index 4 the test 5 < 5 fails and the list is
        // asked for more instead.
        if (index + 1 < numberOfPhotos())
            changeToPageAtIndex(index + 1);
        else if (auto delegate = velkDelegate())
            delegate->VelkZBPhotoBrowserWantNextPagePictureData();
        return;
    }
    // Tested before subtracting because index is unsigned: 0 - 1 would wrap to a huge number,
    // which changeToPageAtIndex() would drop without telling the user.
    if (index == 0)
        WallpaperKWProgressHUD::showErrorWithStatus("已是第一张了");
    else
        changeToPageAtIndex(index - 1);
}

void VelkZBPhotoBrowser::VELKCenterMenuViewControllerSwipeToDirection(SwipeDirection direction) {
    swipeToDirection(direction, true);
}

void VelkZBPhotoBrowser::DetailViewControllerSwipeToDirection(SwipeDirection direction) {
    swipeToDirection(direction, true);
}

void VelkZBPhotoBrowser::PreviewViewControllerSwipToDirection(SwipeDirection direction) {
    // Paging under the preview sends no detail pings, unlike swipes on the overlay or the detail
    // panel.
    swipeToDirection(direction, false);
}

// Closing.

void VelkZBPhotoBrowser::handleSwipeUPandDown(kit::GestureRecognizer& recognizer) {
    auto swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
    if (swipe && swipe->direction() == kit::SwipeDirectionDown) closeTopmost();
}

bool VelkZBPhotoBrowser::accessibilityPerformEscape() {
    closeTopmost();
    // Reports the gesture as handled even when an open composer made closeTopmost() do nothing.
    return true;
}

void VelkZBPhotoBrowser::closeTopmost() {
    // One call closes one layer, tested from the top down. The photo may be null; layers still
    // close then, only the pings that need its id are left out.
    auto photo = currentPhoto();
    if (previewShows() && previewHint_ && previewHint_->view()->superview()) {
        previewHint_->closeTutorialView();
        return;
    }
    if (previewShows()) {
        // A mock-up counts as the one on show only at full alpha. If neither is at exactly 1, the
        // preview closes without a ping.
        if (photo && previewVC_->desktopView()->alpha() == 1.0f)
            pingback()->doPingback_exitmainscreen(photo->pID());
        else if (photo && previewVC_->lockView()->alpha() == 1.0f)
            pingback()->doPingback_exitlockscreen(photo->pID());
        // The closures hold the view itself, so it outlives the fade whatever happens to the
        // controller. The view is left at alpha 0, which showScreenPreview() has to undo.
        auto preview = previewVC_->view();
        kit::View::animate(
            SwipeCloseDuration, [preview] { preview->setAlpha(0); },
            [preview](bool) {
                if (preview->superview()) preview->removeFromSuperview();
            });
        return;
    }
    // Sharing hides the panel but leaves it in the view tree, so detailShows() stays true under
    // the composer and the swipe ends here instead of closing the browser.
    if (detailShows() && composerShows()) return;
    if (detailShows()) {
        auto panel = detailView_->view();
        std::weak_ptr<VelkZBPhotoBrowser> weakSelf = self<VelkZBPhotoBrowser>();
        kit::Rect frame = panel->frame();
        kit::View::animate(
            SwipeCloseDuration,
            [panel, frame] {
                // Slides down by the panel's own height: one 568 high ends with its top at 568.
                panel->setFrame({0, frame.height(), frame.width(), frame.height()});
            },
            [panel, weakSelf](bool) {
                // A second swipe during the slide starts another animation, and hideDetailView()
                // may remove the panel meanwhile. Whichever completion comes late finds no
                // superview and sends no second ping.
                if (!panel->superview()) return;
                panel->removeFromSuperview();
                auto browser = weakSelf.lock();
                if (auto shown = browser ? browser->currentPhoto() : nullptr)
                    pingback()->doPingback_detailslideclose(shown->pID());
            });
        return;
    }
    closeBrowser(false);
}

void VelkZBPhotoBrowser::dismissMe() {
    closeBrowser(true);
}

void VelkZBPhotoBrowser::closeBrowser(bool byBackItem) {
    // The back item's delayed close and a swipe may both come: the list hears of one closing.
    if (closing_) return;
    // Stays set until viewDidAppear(), so a close that comes during the dismissal has no effect.
    closing_ = true;
    auto photo = currentPhoto();
    auto delegate = velkDelegate();
    // Without a photo there is no row to report, so the list is not told and no ping is sent, but
    // the browser is still dismissed.
    if (delegate && photo) {
        delegate->VelkZBPhotoBrowserDismissFromRow(photo->photoRow(), photo->photoSection());
        if (byBackItem)
            pingback()->doPingback_previewbuttonback(photo->pID());
        else
            pingback()->doPingback_previewdownslideback(photo->pID());
    }
    kit::ImageLoader::shared()->cancelAll();
    dismissViewControllerAnimated(true);
}

void VelkZBPhotoBrowser::applicationDidBecomeActive() {
    // Goes around closeBrowser(): the list is not told, no ping is sent and closing_ stays as it
    // was.
    dismissViewControllerAnimated(true);
}

void VelkZBPhotoBrowser::hideDetailView() {
    // A browser presented again shows the list's current picture cleanly; an open composer stays.
    for (const auto& panel :
         {detailView_ ? detailView_->view() : nullptr, previewVC_ ? previewVC_->view() : nullptr,
          slideDownHint_ ? slideDownHint_->view() : nullptr, previewHint_ ? previewHint_->view() : nullptr})
        if (panel && panel->superview()) panel->removeFromSuperview();
}

// Overlay items.

void VelkZBPhotoBrowser::VELKCenterMenuViewControllerBtnOnClick(CenterMenuItem item) {
    auto photo = currentPhoto();
    switch (item) {
        case CenterMenuItem::Back:
            // If a downward swipe closes the browser within this delay, closing_ turns the late
            // call into a no-op, and viewWillDisappear() cancels it if it is still waiting.
            kit::RunLoop::main().performAfter(CloseDelay, self<VelkZBPhotoBrowser>(),
                                              &VelkZBPhotoBrowser::dismissMe);
            return;
        case CenterMenuItem::Preview:
            return showScreenPreview();
        case CenterMenuItem::Share:
            if (!photo) return;
            pingback()->doPingback_petal_share(photo->pID());
            // Built here as well as in showDetailViewWithBrief(), because the reset below needs a
            // panel. The reset keeps a reused panel from showing the previous picture's details.
            if (!detailView_) {
                detailView_ = kit::make<DetailViewController>();
                detailView_->setDelegate(self<DetailViewControllerDelegate>());
            }
            detailView_->resetDetailInfo();
            return showDetailViewWithBrief(photo->underlyingImage() != nullptr);
        case CenterMenuItem::Download:
            if (!photo) return;
            pingback()->doPingback_petal_download(photo->pID());
            return savePhoto();
    }
}

void VelkZBPhotoBrowser::showDetailViewWithBrief(bool fill) {
    // Paging or a late refill must not bring up or change the panel while the composer is open.
    if (composerShows()) return;
    if (!detailView_) {
        detailView_ = kit::make<DetailViewController>();
        detailView_->setDelegate(self<DetailViewControllerDelegate>());
    }
    auto panel = detailView_->view();
    // Only a panel that is not yet on screen slides in, from just below the view up to 0; a refill
    // of an open one skips this and does not replay the animation.
    if (!panel->superview()) {
        kit::Rect frame = panel->frame();
        panel->setFrame({0, view()->frame().height(), frame.width(), frame.height()});
        view()->addSubview(panel);
        kit::View::animate(DetailSlideDuration, 0, kit::AnimationOptionCurveEaseIn, [panel, frame] {
            panel->setFrame({0, 0, frame.width(), frame.height()});
        });
    }
    auto photo = currentPhoto();
    // With fill false the panel comes up without details, for a picture that has not loaded.
    if (!fill || !photo) return;
    const unsigned index = currentPageIndex();
    auto neighbour = [this](unsigned at) {
        auto other = std::dynamic_pointer_cast<VelkZBphoto>(photoAtIndex(at));
        return other ? other->pID() : std::string();
    };
    // An empty id stands for no neighbour. With 3 photos at index 0, the previous id is empty and
    // the next is that of photo 1.
    detailView_->showDetailViewInfo(photo, index > 0 ? neighbour(index - 1) : std::string(),
                                    index + 1 < numberOfPhotos() ? neighbour(index + 1) : std::string(),
                                    true);
}

void VelkZBPhotoBrowser::DetailViewControllerHided() {
    if (auto photo = currentPhoto()) pingback()->doPingback_detailclickclose(photo->pID());
}

void VelkZBPhotoBrowser::DetailViewControllerShareBtnOnClick(int platform) {
    auto photo = currentPhoto();
    if (!photo || !detailView_) return;
    // The image may still be null here; share() answers that with a message to the user.
    actions_->share(platform, photo, photo->underlyingImage(),
                    {view(), detailView_->view(), detailView_->briefLabel()->text()});
}

void VelkZBPhotoBrowser::savePhoto() {
    auto photo = currentPhoto();
    // A missing photo is passed on as null, and the actions object returns on it.
    actions_->savePhoto(photo, photo ? photo->underlyingImage() : nullptr);
}

void VelkZBPhotoBrowser::showScreenPreview() {
    auto photo = currentPhoto();
    if (!photo) return;
    pingback()->doPingback_petal(photo->pID(), "preview");
    if (!previewVC_) {
        previewVC_ = kit::make<PreviewViewController>();
        previewVC_->view()->setTag(PreviewTag);
        previewVC_->setDelegate(self<PreviewViewControllerDelegate>());
    }
    previewVC_->setPicID(photo->pID());
    if (!previewShows()) view()->addSubview(previewVC_->view());
    // Undoes the alpha 0 left by the closing fade. The two calls after it bring a reused preview
    // back to the home screen, whichever mock-up it was closed on.
    previewVC_->view()->setAlpha(1);
    previewVC_->showDesktopView(true, false);
    previewVC_->showlockView(false, false);
    checkPreviewTutorialShouldShow();
}

bool VelkZBPhotoBrowser::detailShows() const {
    return detailView_ && detailView_->view()->superview();
}

bool VelkZBPhotoBrowser::previewShows() const {
    // A preview that is fading out still counts as showing until its completion removes the view.
    return previewVC_ && previewVC_->view()->superview();
}

bool VelkZBPhotoBrowser::composerShows() const {
    // The composer belongs to the actions object and is null until the first Weibo share.
    auto composer = actions_->shareComposer();
    return composer && composer->view()->superview();
}

}  // namespace talvex
