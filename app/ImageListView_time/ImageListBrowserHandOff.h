#pragma once

#include "ImageListView_time/ImageListBrowserHandOffDelegate.h"
#include "PhotoBrowser/VelkZBPhotoBrowserDelegate.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDataSource.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDelegate.h"

#include "kit/ui/IndexPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class CollectionView;
class View;
class ViewController;
}  // namespace kit

namespace talvex {

class ImageListSession;
class TopNavigationViewController;
class VelkZBPhotoBrowser;
class VelkZBphoto;

// Between the wallpaper list and its full-screen browser: opens the browser at a picture over the
// list's screen, makes the browser's photo objects of the list's photo records (one per photo while
// the list holds it, as the browser and its actions tell photos apart by object), brings further pages
// to an open browser (the next page it asks for is awaited under the masked HUD), and on closing scrolls
// the grid back to the picture last shown. The browser is kept for the next opening. Main thread only.
class ImageListBrowserHandOff : public std::enable_shared_from_this<ImageListBrowserHandOff>,
                                public ZBPhotoBrowserDataSource,
                                public ZBPhotoBrowserDelegate,
                                public VelkZBPhotoBrowserDelegate {
  public:
    // The list's screen, which presents the browser, and the views its closing puts back.
    struct ListViews {
        std::weak_ptr<kit::ViewController> screen;
        std::weak_ptr<kit::CollectionView> grid;
        std::weak_ptr<kit::View> banner;
        std::weak_ptr<TopNavigationViewController> topBar;
    };

    ImageListBrowserHandOff(std::shared_ptr<ImageListSession> session, ListViews views);

    std::shared_ptr<ImageListBrowserHandOffDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageListBrowserHandOffDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Opens the browser at a picture (an index into the list's photos); none opens when there is no
    // index or it lies outside the photos. The index is kept.
    void showPhotoBrowserAtIndex(std::optional<int> index);
    std::optional<int> openedPhotoIndex() const { return openedPhotoIndex_; }

    // A further page of the list arrived (whoever asked for it), or failed.
    void pageArrived();
    void pageFailed();
    // The masked wait for a next page ends (the list restarts, a push closed the browser).
    void endNextPageWait();
    // The list restarts: nothing the hand-off still has to do for the content before stays.
    void restart();

    unsigned numberOfPhotosInPhotoBrowser(ZBPhotoBrowser& browser) override;
    std::shared_ptr<ZBPhotoProtocol> photoAtIndex(ZBPhotoBrowser& browser, unsigned index) override;
    std::optional<float> heightForNavigationBarInInterfaceOrientation(kit::InterfaceOrientation) override;
    std::optional<float> heightForToolBarInInterfaceOrientation(kit::InterfaceOrientation) override;
    void photoBrowserNextPagePictureData() override;
    void VelkZBPhotoBrowserWantNextPagePictureData() override;
    // The browser closes on grid row row of section (a category's photo row, one more than its grid
    // row): the list comes back and scrolls to that picture.
    void VelkZBPhotoBrowserDismissFromRow(int row, int section) override;

    // Kept while a browser shows, and after a push closed it without telling the list.
    const std::shared_ptr<VelkZBPhotoBrowser>& photoBrowser() const { return photoBrowser_; }
    bool nowShowBigPicture() const { return nowShowBigPicture_; }
    // A next page asked for by the browser is awaited under the masked HUD.
    bool nextPagePending() const { return nextPagePending_; }

  private:
    void scrollToShowingPicture(const kit::IndexPath& indexPath);
    void reloadVisibleThumbnails();

    std::shared_ptr<ImageListSession> session_;
    ListViews views_;
    std::weak_ptr<ImageListBrowserHandOffDelegate> delegate_;
    std::shared_ptr<VelkZBPhotoBrowser> photoBrowser_;
    bool nowShowBigPicture_ = false;
    bool nextPagePending_ = false;
    std::optional<int> openedPhotoIndex_;
    // The objects made of the photos, and the set of photos they were made of.
    std::vector<std::shared_ptr<VelkZBphoto>> madePhotos_;
    std::uint64_t madeOf_ = 0;
};

}  // namespace talvex
