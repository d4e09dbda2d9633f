/*
 * Connects the picture list with the full-screen browser. Opening presents the browser, which then
 * asks this object for the photo count and for photo objects made on demand from the session's
 * contents. A request for more goes to the delegate, and pageArrived or pageFailed must follow to
 * end the wait. Closing restores the list's views, drops the browser and scrolls the grid back to
 * the picture last shown. The views are held weakly and locked at each use, as they may go before
 * this object does.
 */
#include "ImageListView_time/ImageListBrowserHandOff.h"

#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "PhotoBrowser/VelkZBPhotoBrowser.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Make.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"

namespace talvex {
namespace {

// Copies section and row along with the id, which ties the photo object to its place in the list.
std::shared_ptr<VelkZBphoto> makePhoto(const ImageListContents::Photo& photo) {
    auto made = std::make_shared<VelkZBphoto>(photo.id);
    made->setIsHeader(photo.isHeader);
    made->setPhotoSection(photo.section);
    made->setPhotoRow(photo.row);
    return made;
}

}  // namespace

ImageListBrowserHandOff::ImageListBrowserHandOff(std::shared_ptr<ImageListSession> session, ListViews views)
    : session_(std::move(session)), views_(std::move(views)) {}

// Cancels a thumbnail reload still waiting from the last closing, then takes down the mask if it
// is ours.
void ImageListBrowserHandOff::restart() {
    kit::RunLoop::main().cancelPerforms(this);
    endNextPageWait();
}

// ---- Opening

void ImageListBrowserHandOff::showPhotoBrowserAtIndex(std::optional<int> index) {
    auto screen = views_.screen.lock();
    // Valid indexes run from 0 to the photo count less one. With no screen, no index or one out of
    // range, the remembered index is cleared too, so it does not keep pointing at an earlier
    // picture.
    if (!screen || !index || *index < 0 || *index >= int(session_->contents().photos().size())) {
        openedPhotoIndex_.reset();
        return;
    }
    openedPhotoIndex_ = index;
    if (screen->presentedViewController()) return;  // the browser covers the list already
    // The browser is kept in photoBrowser_ until it is dismissed, and one that is still there is
    // used again with its detail panel hidden. Making one calls shared_from_this, so this object
    // must already be owned by a shared_ptr.
    if (!photoBrowser_) {
        photoBrowser_ = kit::make<VelkZBPhotoBrowser>(
            shared_from_this(), std::static_pointer_cast<ZBPhotoBrowserDelegate>(shared_from_this()));
        photoBrowser_->setVelkDelegate(
            std::static_pointer_cast<VelkZBPhotoBrowserDelegate>(shared_from_this()));
    } else {
        photoBrowser_->hideDetailView();
    }
    nowShowBigPicture_ = true;
    // The start page and list kind are set before presentation, on a new browser and a reused one
    // alike.
    photoBrowser_->setInitialPageIndex(unsigned(*index));
    photoBrowser_->setParentListType(session_->kind());
    kit::Application::shared().setStatusBarHidden(true, kit::StatusBarAnimation::Fade);
    auto navigation = kit::make<kit::NavigationController>(photoBrowser_);
    navigation->setModalTransitionStyle(kit::ModalTransitionStyle::CoverVertical);
    navigation->setModalInPopover(true);
    navigation->setModalPresentationStyle(kit::ModalPresentationStyle::FullScreen);
    navigation->setNavigationBarHidden(true);
    // The comparison is strict, so version 6.0 itself still takes the older modal call.
    if (kit::Device::currentDevice().systemVersionNumber() > 6.0)
        screen->presentViewController(navigation, true);
    else
        screen->presentModalViewController(navigation, true);
}

unsigned ImageListBrowserHandOff::numberOfPhotosInPhotoBrowser(ZBPhotoBrowser&) {
    return unsigned(session_->contents().photos().size());
}

// Makes each photo object on first request and returns the same one for that index as long as the
// photo set is unchanged. An index past the end gives null.
std::shared_ptr<ZBPhotoProtocol> ImageListBrowserHandOff::photoAtIndex(ZBPhotoBrowser&, unsigned index) {
    const auto& photos = session_->contents().photos();
    if (index >= photos.size()) return nullptr;
    // Objects made of photos since replaced are not the list's any more; a grown list keeps its own.
    if (madeOf_ != session_->photoSet()) {
        madePhotos_.clear();
        madeOf_ = session_->photoSet();
    }
    // Growing the vector keeps the objects already made; the new places are null until they are
    // asked for.
    if (madePhotos_.size() < photos.size()) madePhotos_.resize(photos.size());
    auto& made = madePhotos_[index];
    if (!made) made = makePhoto(photos[index]);
    return made;
}

std::optional<float> ImageListBrowserHandOff::heightForNavigationBarInInterfaceOrientation(
    kit::InterfaceOrientation) {
    return 0.0f;
}

std::optional<float> ImageListBrowserHandOff::heightForToolBarInInterfaceOrientation(
    kit::InterfaceOrientation) {
    return 0.0f;
}

// ---- Further pages

void ImageListBrowserHandOff::photoBrowserNextPagePictureData() {
    VelkZBPhotoBrowserWantNextPagePictureData();
}

void ImageListBrowserHandOff::VelkZBPhotoBrowserWantNextPagePictureData() {
    // At the last page nothing is requested; the user is only told that there are no more
    // pictures.
    if (session_->endPage()) {
        WallpaperKWProgressHUD::showErrorWithStatus("已是最后一张了");
        return;
    }
    // A second request during the wait neither asks the delegate again nor shows a second mask.
    if (nextPagePending_) return;
    if (auto d = delegate()) d->ImageListBrowserHandOffWantsNextPage();
    // The mask only while a request of ours runs: it takes every touch until the page or its error.
    if (!session_->isNextPageRunning()) return;
    nextPagePending_ = true;
    WallpaperKWProgressHUD::showWithMaskType(kit::ProgressHUDMaskTypeBlack);
}

void ImageListBrowserHandOff::pageArrived() {
    // Whoever asked for the page, an open browser gets its pictures; only our own mask goes.
    endNextPageWait();
    // With no browser open there is nothing to refresh here; the wait has been ended by then in
    // either case.
    if (!photoBrowser_ || !nowShowBigPicture_) return;
    photoBrowser_->reloadData();
    photoBrowser_->showCurrentPage();
    if (auto grid = views_.grid.lock()) grid->layoutSubviews();
}

// Clears the flag without dismissing, so a later endNextPageWait does nothing and cannot remove
// the error message.
void ImageListBrowserHandOff::pageFailed() {
    // The error message that follows replaces the mask.
    nextPagePending_ = false;
}

void ImageListBrowserHandOff::endNextPageWait() {
    if (!nextPagePending_) return;
    nextPagePending_ = false;
    WallpaperKWProgressHUD::dismiss();
}

// ---- Closing

void ImageListBrowserHandOff::VelkZBPhotoBrowserDismissFromRow(int row, int section) {
    // The status bar comes back before the views are checked, so it returns even when the list's
    // views are already gone.
    const bool system7 = kit::Device::currentDevice().fromSeven();
    kit::Application::shared().setStatusBarHidden(
        false, system7 ? kit::StatusBarAnimation::Fade : kit::StatusBarAnimation::None);
    auto grid = views_.grid.lock();
    auto banner = views_.banner.lock();
    auto topBar = views_.topBar.lock();
    if (!grid || !banner || !topBar) return;
    grid->setAlpha(1);
    banner->setAlpha(1);
    nowShowBigPicture_ = false;
    // Dropping the browser makes the next opening build a new one.
    photoBrowser_.reset();
    session_->model()->savePhotoDetaiInfo();
    endNextPageWait();
    // The browser cancels every picture transfer after this call, the thumbnails' too.
    kit::RunLoop::main().performAfter(0, shared_from_this(),
                                      &ImageListBrowserHandOff::reloadVisibleThumbnails);
    const float statusBar = system7 ? 20 : 0;
    const float topArea = topBar->topArea();
    const ListKind kind = session_->kind();
    // Category rows are one ahead of the grid's: row 5 scrolls to item 4. Row 0 would give -1,
    // which is no item, so it goes to the fixed top position and resets the top bar.
    if (kind == ListKind::Category && row - 1 == -1) {
        grid->setContentOffset({0, ImageListSession::CategoryTop + statusBar});
        topBar->reset();
    } else if (kind == ListKind::Category) {
        scrollToShowingPicture(kit::IndexPath::forRow(row - 1, section));
    } else if (kind == ListKind::Search && row >= 0 && row <= 2) {
        // Rows 0 to 2 scroll to the top instead of to an item. With a status bar of 20 and a top
        // area of 64 the offset is 20 - 64 = -44.
        grid->setContentOffset({0, statusBar - topArea});
    } else if (kind == ListKind::Daily && row == -1 && section == 0) {
        // Covers row -1 of the first section only; row -1 of a later section goes to the general
        // case below, so scrollBackOffset has to accept that row.
        grid->setContentOffset({0, statusBar});
    } else {
        scrollToShowingPicture(kit::IndexPath::forRow(row, section));
    }
}

void ImageListBrowserHandOff::reloadVisibleThumbnails() {
    if (auto grid = views_.grid.lock()) grid->reloadData();
}

// Takes the offset from the session's contents, adds 20 from system 7 on, and then limits it near
// the end of the content.
void ImageListBrowserHandOff::scrollToShowingPicture(const kit::IndexPath& indexPath) {
    auto grid = views_.grid.lock();
    auto screen = views_.screen.lock();
    auto topBar = views_.topBar.lock();
    if (!grid || !screen || !topBar) return;
    const bool system7 = kit::Device::currentDevice().fromSeven();
    float y = session_->contents().scrollBackOffset(session_->kind(), indexPath.row, indexPath.section,
                                                    topBar->topArea(), system7);
    if (system7) y += 20;
    const float viewHeight = screen->view()->frame().height();
    // Raises the content to at least the view's height, so that contentHeight - viewHeight below
    // cannot be negative.
    if (grid->contentSize().height < viewHeight)
        grid->setContentSize({grid->contentSize().width, viewHeight});
    const float contentHeight = grid->contentSize().height;
    // Applies when the view would reach past the content. With y 600, a view of 480 and content of
    // 1000, 1080 exceeds 1000, so y becomes 520 plus e: 600 at the last page, otherwise 540, or
    // 520 on a screen 960 pixels high, such as 480 points at scale 2.
    if (y + viewHeight > contentHeight) {
        const auto profile = kit::DeviceProfile::current();
        const float e =
            session_->endPage() ? 80 : (profile.screenBounds().height() * profile.scale() == 960 ? 0 : 20);
        y = contentHeight - viewHeight + e;
    }
    grid->setContentOffset({0, y});
}

}  // namespace talvex
