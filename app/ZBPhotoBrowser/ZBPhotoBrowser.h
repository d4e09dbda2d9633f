#pragma once

#include "ZBPhotoBrowser/ZBPhotoBrowserDataSource.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDelegate.h"

#include "kit/base/Geometry.h"
#include "kit/runtime/Notification.h"
#include "kit/ui/ScrollViewDelegate.h"
#include "kit/ui/ViewController.h"

#include <limits>
#include <memory>
#include <vector>

namespace kit {
class Image;
class ScrollView;
}  // namespace kit

namespace talvex {

class ZBBrowserNavBarView;
class ZBBrowserToolBarView;
class ZBPhotoProtocol;
class ZBZoomingScrollView;

// The paging photo browser: pulls its photos one by one from the data source, lays them side by side
// in a horizontally paging scroll view (pages tagged index + 1000, only those intersecting the visible
// area alive, at most two kept for reuse), keeps the images of the current photo and its neighbours
// (loading the neighbours once the current one has its image) and releases the others, and shows the
// photos' load notifications on their pages. Scrolled left of the first page it says "已是第一张了";
// right of the last it asks the delegate for the next page of pictures. The photos are the data source's
// and outlive the browser: when it goes, the images it had them keep go with it.
//
// The data source and delegate are held weakly: the list that opens the browser keeps it for re-use, so
// a strong hold back would keep both alive for good. The current photo may be none
// (no photos, an index past the end, a paging view without width yet): then no page is laid out, no
// index is computed and nothing is announced.
class ZBPhotoBrowser : public kit::ViewController, public kit::ScrollViewDelegate {
  public:
    static constexpr int PageTagOffset = 1000;
    static constexpr unsigned NotCounted = std::numeric_limits<unsigned>::max();
    static constexpr float DefaultNavigationBarHeight = 44;
    static constexpr float DefaultToolBarHeight = 100;
    static constexpr double BarFadeDuration = 0.35;

    ZBPhotoBrowser(std::shared_ptr<ZBPhotoBrowserDataSource> dataSource,
                   std::shared_ptr<ZBPhotoBrowserDelegate> delegate);
    ~ZBPhotoBrowser() override;
    void init() override;

    std::shared_ptr<ZBPhotoBrowserDataSource> dataSource() const { return dataSource_.lock(); }
    std::shared_ptr<ZBPhotoBrowserDelegate> delegate() const { return delegate_.lock(); }

    // An index at or past the count becomes the last; with no photos it stays 0. Moves there at once
    // when the view is loaded.
    void setInitialPageIndex(unsigned index);
    // Asks the data source again for everything; every image is released.
    void reloadData();
    // Jumps to the page without animation and announces it; an index past the photos does nothing.
    virtual void changeToPageAtIndex(unsigned index);
    // Scrolls to the page, animated; the scroll moves the current index. Nothing past the photos.
    void ScrollToPageAtIndex(unsigned index);
    // The photo count, asked of the data source when not counted since the last reloadData.
    unsigned numberOfPhotos();
    // The photo at index, asked of the data source when not held; none past the photos.
    std::shared_ptr<ZBPhotoProtocol> photoAtIndex(unsigned index);
    // The photo's image, or none after starting its load.
    std::shared_ptr<const kit::Image> imageForPhoto(const std::shared_ptr<ZBPhotoProtocol>& photo);

    unsigned currentPageIndex() const { return currentPageIndex_; }
    // NotCounted until counted.
    unsigned photoCount() const { return photoCount_; }
    // One entry per index: the photo, or null where none is held.
    const std::vector<std::shared_ptr<ZBPhotoProtocol>>& photos() const { return photos_; }
    const std::shared_ptr<kit::ScrollView>& pagingScrollView() const { return pagingScrollView_; }
    // Pages now in the paging view, and pages kept for reuse.
    const std::vector<std::shared_ptr<ZBZoomingScrollView>>& visiblePages() const { return visiblePages_; }
    const std::vector<std::shared_ptr<ZBZoomingScrollView>>& recycledPages() const { return recycledPages_; }
    bool isDisplayingPageForIndex(unsigned index) const;
    std::shared_ptr<ZBZoomingScrollView> pageDisplayingPhoto(const ZBPhotoProtocol* photo) const;
    bool supportReload() const { return supportReload_; }
    bool isViewActive() const { return viewIsActive_; }

    const std::shared_ptr<ZBBrowserNavBarView>& navigationBarView() const { return navigationBarView_; }
    const std::shared_ptr<ZBBrowserToolBarView>& toolBarView() const { return toolBarView_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    void setToolBarHidden(bool hidden, bool animated);
    void setToolBarViewsHidden(bool hidden, bool animated);

    // Sent by a page 0.2 s after a single tap; does nothing.
    virtual void toggleControls(kit::Point point);
    void doneButtonPressed();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

    // A page became current: far photos are released, and once its photo has its image the
    // neighbours load.
    virtual void didStartViewingPageAtIndex(unsigned index);

    virtual void handleZBPhotoImageDidStartLoad(const kit::Notification& notification);
    virtual void handleZBPhotoImageDidFinishLoad(const kit::Notification& notification);
    virtual void handleZBPhotoImageDidFailLoadWithError(const kit::Notification& notification);
    virtual void handleZBPhotoImageDidStartReload(const kit::Notification& notification);

  protected:
    // Geometry: pages edge to edge, each the paging view's size.
    kit::Rect frameForPagingScrollView() const;
    kit::Rect frameForPageAtIndex(unsigned index) const;
    kit::Size contentSizeForPagingScrollView();
    kit::Point contentOffsetForPageAtIndex(unsigned index) const;

  private:
    void performLayout();
    void tilePages();
    void configurePage(ZBZoomingScrollView& page, unsigned index);
    void currentPageDidUpdated();
    void loadAdjacentPhotosIfNecessary(const std::shared_ptr<ZBPhotoProtocol>& photo);
    // The page showing the photo a load notification is about shows its image when the photo has one,
    // else what withoutImage shows.
    void showLoad(const kit::Notification& notification, void (ZBZoomingScrollView::*withoutImage)());
    void reloadCurrentPhoto();
    void releasePhotoAtIndex(std::size_t index);
    bool shouldUseDefaultUINavigationBar() const;
    // Below 7.0 a full-screen browser lies under the status bar, whose style and presence it manages.
    bool managesStatusBar() const;
    bool isRootOfNavigationController() const;
    void resetCustomlizeBrowserNavigationBarView();
    void resetCustomlizeBrowserToolBarView();
    float navigationBarHeight() const;
    float toolBarHeight() const;

    std::weak_ptr<ZBPhotoBrowserDataSource> dataSource_;
    std::weak_ptr<ZBPhotoBrowserDelegate> delegate_;
    unsigned photoCount_ = NotCounted;
    std::vector<std::shared_ptr<ZBPhotoProtocol>> photos_;
    std::shared_ptr<kit::ScrollView> pagingScrollView_;
    std::vector<std::shared_ptr<ZBZoomingScrollView>> visiblePages_;
    std::vector<std::shared_ptr<ZBZoomingScrollView>> recycledPages_;
    unsigned currentPageIndex_ = 0;
    bool performingLayout_ = false;
    bool viewIsActive_ = false;
    bool useDefaultNavigationBar_ = false;
    bool supportReload_ = true;
    std::shared_ptr<ZBBrowserNavBarView> navigationBarView_;
    std::shared_ptr<ZBBrowserToolBarView> toolBarView_;
};

}  // namespace talvex
