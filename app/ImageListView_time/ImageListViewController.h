#pragma once

#include "AppNames.h"
#include "BannerView/BannerViewControllerDelegate.h"
#include "ImageListView_time/HeaderViewDelegate.h"
#include "ImageListView_time/ImageListContents.h"
#include "ImageListView_time/TopNavigationView/TopNavigationDelegate.h"
#include "ListChoice.h"
#include "PhotoBrowser/VelkZBPhotoBrowserDelegate.h"
#include "SearchView/SearchDataErrorViewControllerDelegate.h"
#include "WallpaperModel/WallpaperModelDelegrate.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDataSource.h"
#include "ZBPhotoBrowser/ZBPhotoBrowserDelegate.h"

#include "kit/base/Value.h"
#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewDelegateFlowLayout.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class CollectionView;
class ImageView;
struct Notification;
class View;
}  // namespace kit

namespace talvex {

class BannerViewController;
class LastpageViewController;
class SearchDataErrorViewController;
class TopNavigationViewController;
class VelkZBPhotoBrowser;
class VelkZBphoto;
class WallpaperModel;

// The one wallpaper list of the frame's centre panel: the daily list (one grid section per day), a
// category's list under its banner, or a search result. showList points it at a list and restarts it.
// Each content gets its own model, so answers for content the list no longer shows never reach it; one
// update cycle or page request runs at a time.
class ImageListViewController : public kit::ViewController,
                                public kit::CollectionViewDataSource,
                                public kit::CollectionViewDelegateFlowLayout,
                                public kit::GestureRecognizerDelegate,
                                public WallpaperModelDelegrate,
                                public TopNavigationDelegate,
                                public BannerViewControllerDelegate,
                                public HeaderViewDelegate,
                                public SearchDataErrorViewControllerDelegate,
                                public ZBPhotoBrowserDataSource,
                                public ZBPhotoBrowserDelegate,
                                public VelkZBPhotoBrowserDelegate {
  public:
    // The banner's height, a day header's height and a category grid's top inset.
    static constexpr float defaultY = 255;

    void init() override;

    // Shows choice from its start: the title, then everything of the list shown before goes and the
    // first request of the new one leaves.
    void showList(const ListChoice& choice);
    ListKind listKind() const { return kind_; }
    const std::string& cate_id() const { return cate_id_; }
    // As received: a category's name may carry GB 18030 escapes, which only the title removes; a
    // search word is kept as typed.
    const std::string& cate_name() const { return cate_name_; }
    // The title on the list's bar: a category's name decoded, a word as typed.
    std::string topTitle() const;

    // The pull-down: a new update check of a category or daily list.
    void refresh();
    void goGetSearchData();
    void applicationDidBecomeActive(const kit::Notification& notification);
    void applicationDidEnterBackground();
    // The sister application's picture at the bottom of the daily list; gone for other lists.
    void showOrHideADWebView();
    void pravikADTaped();
    void showLoadingActivityIndicatior();
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(kit::GestureRecognizer&,
                                                                           kit::GestureRecognizer&) override;

    // Update check and first page.
    void updateFirstPageData();
    void WallpaperModelUpdateWallpaperNeeded(const std::string& time) override;
    void WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& time) override;
    void WallpaperModelUpdateWallpaperListError() override;
    void WallpaperModelUpdateWallpaperListComplete(const kit::Value& answer,
                                                   const std::string& time) override;
    // A number from low to high inclusive.
    static int getRandomNumber(int low, int high);

    // Further pages.
    void showNextPageData();
    void WallpaperModelGetWallpaperListComplete(const kit::Value& answer) override;
    void WallpaperModelGetWallpaperListError() override;

    // Search results and error states.
    void WallpaperModelGetSearchWordComplete(const kit::Value& answer) override;
    void WallpaperModelGetSearchWordError() override;
    void showNoSearchDataView();
    void removeNoSearchDataView();
    void showNetRequestError();
    void removeNetRequestError();
    void SearchDataErrorViewRefreshBtnOnClick() override;

    // The grid.
    int numberOfSectionsInCollectionView(kit::CollectionView& collectionView) override;
    int numberOfItemsInSection(kit::CollectionView& collectionView, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& collectionView,
                                                                    const kit::IndexPath& indexPath) override;
    std::shared_ptr<kit::CollectionReusableView> viewForSupplementaryElementOfKind(
        kit::CollectionView& collectionView, std::string_view kind, const kit::IndexPath& indexPath) override;
    std::optional<kit::Size> referenceSizeForHeaderInSection(kit::CollectionView& collectionView,
                                                             kit::CollectionViewFlowLayout& layout,
                                                             int section) override;
    void didSelectItemAtIndexPath(kit::CollectionView& collectionView,
                                  const kit::IndexPath& indexPath) override;
    void userSelectedOneImageAtImageList();
    void headViewOnClicked(int section, const std::string& pID) override;
    void BannerViewControllerOnClick() override;
    // Opens the full-screen browser at a picture (the index into photoDataSource; none opens when it
    // lies outside the photos); the index is kept. indexPath is not read: the index alone places it.
    void showPhotoBrowserAtIndex(int index, std::optional<kit::IndexPath> indexPath);
    std::optional<int> openedPhotoIndex() const { return openedPhotoIndex_; }

    // The browser's hand-off: its photos, the next page at its end, its closing and the scroll-back.
    unsigned numberOfPhotosInPhotoBrowser(ZBPhotoBrowser& browser) override;
    std::shared_ptr<ZBPhotoProtocol> photoAtIndex(ZBPhotoBrowser& browser, unsigned index) override;
    std::optional<float> heightForNavigationBarInInterfaceOrientation(kit::InterfaceOrientation) override;
    std::optional<float> heightForToolBarInInterfaceOrientation(kit::InterfaceOrientation) override;
    void photoBrowserNextPagePictureData() override;
    void VelkZBPhotoBrowserWantNextPagePictureData() override;
    void VelkZBPhotoBrowserDismissFromRow(int row, int section) override;
    void scrollToShowingPicture(const kit::IndexPath& indexPath);
    const std::shared_ptr<VelkZBPhotoBrowser>& photoBrowser() const { return photoBrowser_; }
    bool nowShowBigPicture() const { return nowShowBigPicture_; }
    // A next page asked for by the browser is awaited under the masked HUD.
    bool nextPagePending() const { return nextPagePending_; }

    void toSearchBtnOnClick() override;
    void toCatalogBtnOnClick() override;
    void showTopNavigationBar();
    void hideTopNavigationBar();
    void showendPage();
    void hideendPage();
    void removeEndPage();
    void setEndviewVisible();
    void showLoadingView();
    void hideLoadingView();

    // Snapshot, scroll position and counts.
    // Keeps the grid position of a category or daily list under its id in "imagelistPositionByCate".
    void ThisCateSaveScrollPosition();
    void ThisCateSaveScrollPositionToZero();
    void saveImageListDataToLocal();
    // Restores the stored list of cate_id, or shows the error panel.
    void checkLocalData();
    // Restores a stored list; false (and nothing changed) when it cannot stand for cate_id.
    bool parseLocalData(const kit::Value& snapshot);
    void resetImageListToDefaultPosition();
    // The stored count of a category; -100 when none is stored.
    static int getPicCountByCateID(const std::string& cateId);
    void savePicCountByCateID(const std::string& cateId);

    // State, read by tests and the browser.
    const std::shared_ptr<kit::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<BannerViewController>& myBannerVC() const { return myBannerVC_; }
    const std::shared_ptr<TopNavigationViewController>& topNavigationVC() const { return topNavigationVC_; }
    const std::shared_ptr<WallpaperModel>& myWallpaperModel() const { return myWallpaperModel_; }
    const std::shared_ptr<LastpageViewController>& endview() const { return endview_; }
    const std::shared_ptr<kit::View>& loadingView() const { return loadingView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& loadingActivityIndicatior() const {
        return loadingActivityIndicatior_;
    }
    const std::shared_ptr<SearchDataErrorViewController>& searchDataErrorVC() const {
        return searchDataErrorVC_;
    }
    const std::shared_ptr<kit::ImageView>& noSearchDateTip() const { return noSearchDateTip_; }
    const std::shared_ptr<kit::ImageView>& pravikImageView() const { return pravikImageView_; }
    const ImageListContents& contents() const { return contents_; }
    int pageIndex() const { return pageIndex_; }
    bool endPage() const { return endPage_; }
    const std::string& updateTime() const { return updateTime_; }
    bool isListDataUpdate() const { return isListDataUpdate_; }
    bool isPullDownUpdate() const { return isPullDownUpdate_; }
    int allWallpaperCount() const { return allWallpaperCount_; }
    int toolbarmoveDirection() const { return toolbarmoveDirection_; }
    float scrollviewPostion() const { return scrollviewPostion_; }
    const std::optional<kit::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
    // Whether an update check, search or page request of the list runs.
    bool isRequestRunning() const { return cycleRunning_ || nextPageRunning_; }

  private:
    void showTitle();
    void initNewCateShow();
    float topBarHeight() const;
    void slideTopBar(int direction, float y, unsigned options);
    void stopPullToRefresh();
    // A pull-down hid the top bar; it comes back when its cycle ends, however it ends.
    void endCycle();
    bool appBegining() const;
    void installFirstPage(ImageListContents page, std::optional<ListKind> kind, const kit::Value& answer,
                          int newCount);
    void decideEndOfFirstPage(const kit::Value& answer);
    void addListData(const kit::Value& answer);
    void fadeIn();
    std::optional<kit::Value> readSnapshot(const std::string& cateId);
    void parseLocalDataComplete();
    void enableLoadMore(bool enabled);

    ListKind kind_ = ListKind::Search;
    std::string cate_id_;
    std::string cate_name_;

    // What the list shows; built off the main thread and installed on it in one step.
    ImageListContents contents_;
    kit::Size defaultfootViewSize_;
    std::shared_ptr<BannerViewController> myBannerVC_;
    std::shared_ptr<WallpaperModel> myWallpaperModel_;
    std::shared_ptr<TopNavigationViewController> topNavigationVC_;
    int pageIndex_ = 0;
    bool endPage_ = false;
    std::shared_ptr<LastpageViewController> endview_;
    int toolbarmoveDirection_ = 0;
    float scrollviewPostion_ = 0;
    std::string updateTime_;
    bool isListDataUpdate_ = false;
    int allWallpaperCount_ = 0;
    bool isPullDownUpdate_ = false;
    std::shared_ptr<kit::ImageView> pravikImageView_;
    bool firstShow_ = false;
    std::shared_ptr<SearchDataErrorViewController> searchDataErrorVC_;
    std::shared_ptr<kit::ImageView> noSearchDateTip_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingActivityIndicatior_;
    std::shared_ptr<kit::View> loadingView_;
    std::optional<kit::IndexPath> selectedIndexPath_;
    std::shared_ptr<kit::CollectionView> collectionView_;

    // Counts restarts: a first page parsed for earlier content is never installed.
    std::uint64_t content_ = 0;
    bool cycleRunning_ = false;
    bool nextPageRunning_ = false;
    // The running cycle slid the top bar away.
    bool barHiddenByCycle_ = false;
    std::optional<int> openedPhotoIndex_;

    // The browser's hand-off.
    void browserPageArrived();
    void browserPageFailed();
    void endNextPageWait();
    void reloadVisibleThumbnails();
    // The browser's objects of the photos held, made when it asks for them.
    std::vector<std::shared_ptr<VelkZBphoto>> madePhotos_;
    // Kept while a browser shows, and after a push closed it without telling the list.
    std::shared_ptr<VelkZBPhotoBrowser> photoBrowser_;
    bool nowShowBigPicture_ = false;
    bool nextPagePending_ = false;
};

}  // namespace talvex
