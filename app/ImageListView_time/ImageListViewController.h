#pragma once

#include "BannerView/BannerViewControllerDelegate.h"
#include "ImageListView_time/HeaderViewDelegate.h"
#include "ImageListView_time/ImageListBrowserHandOffDelegate.h"
#include "ImageListView_time/ImageListSessionDelegate.h"
#include "ImageListView_time/TopNavigationView/TopNavigationDelegate.h"
#include "ListChoice.h"
#include "SearchView/SearchDataErrorViewControllerDelegate.h"

#include "kit/ui/CollectionViewDataSource.h"
#include "kit/ui/CollectionViewDelegateFlowLayout.h"
#include "kit/ui/GestureRecognizerDelegate.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ActivityIndicatorView;
class CollectionView;
class ImageView;
struct Notification;
class View;
}  // namespace kit

namespace talvex {

class BannerViewController;
class ImageListBrowserHandOff;
class ImageListSession;
class LastpageViewController;
class SearchDataErrorViewController;
class TopNavigationViewController;

// The one wallpaper list of the frame's centre panel: the daily list (one grid section per day), a
// category's list under its banner, or a search result. The screen holds the views: the grid, the
// banner, the top bar, the loading, error and no-result panels, the end of the list and the daily list's
// advertisement. What the list shows and asks for is its session's; the browser it opens is its
// hand-off's. showList points it at a list and restarts it.
class ImageListViewController : public kit::ViewController,
                                public kit::CollectionViewDataSource,
                                public kit::CollectionViewDelegateFlowLayout,
                                public kit::GestureRecognizerDelegate,
                                public ImageListSessionDelegate,
                                public ImageListBrowserHandOffDelegate,
                                public TopNavigationDelegate,
                                public BannerViewControllerDelegate,
                                public HeaderViewDelegate,
                                public SearchDataErrorViewControllerDelegate {
  public:
    // The banner's height, a day header's height and a category grid's top inset.
    static constexpr float defaultY = 255;

    void init() override;

    // Shows choice from its start: the title, then everything of the list shown before goes and the
    // first request of the new one leaves.
    void showList(const ListChoice& choice);
    // From the launch until the cover has faded no spinner turns for a change and no failure is said.
    void setAppBegining(bool beginning) { appBegining_ = beginning; }
    // The pull-down: a new update check of a category or daily list.
    void refresh();
    // The load-more: the next page, while the footer takes it.
    void showNextPageData();
    // Keeps the grid position of a category or daily list under its id in "imagelistPositionByCate".
    void ThisCateSaveScrollPosition();
    void applicationDidBecomeActive(const kit::Notification& notification);
    void applicationDidEnterBackground();
    // The sister application's picture at the bottom of the daily list; gone for other lists.
    void pravikADTaped();
    void showTopNavigationBar();
    void hideTopNavigationBar();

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
    // A cell, a day header or the banner opens the browser at its picture.
    void didSelectItemAtIndexPath(kit::CollectionView& collectionView,
                                  const kit::IndexPath& indexPath) override;
    void headViewOnClicked(int section, const std::string& pID) override;
    void BannerViewControllerOnClick() override;
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(kit::GestureRecognizer&,
                                                                           kit::GestureRecognizer&) override;

    void toSearchBtnOnClick() override;
    void toCatalogBtnOnClick() override;
    void SearchDataErrorViewRefreshBtnOnClick() override;

    // What the session says to show.
    void ImageListSessionFoundNoUpdate(bool pulledDown, bool keepsList) override;
    void ImageListSessionFoundUpdate() override;
    void ImageListSessionCheckFailed() override;
    void ImageListSessionShowsError() override;
    void ImageListSessionReceivedFirstPage() override;
    void ImageListSessionShowsNoResult() override;
    void ImageListSessionShowsFirstPage(const std::optional<ImageListContents::Banner>& banner,
                                        std::optional<int> newPictures) override;
    void ImageListSessionShowsNextPage() override;
    void ImageListSessionDeliveredNextPage() override;
    void ImageListSessionNextPageFailed() override;
    void ImageListSessionReceivedSearchResult() override;
    void ImageListSessionShowsSearchResult() override;
    void ImageListSessionShowsRestoredList(std::optional<float> storedPosition) override;
    void ImageListSessionShowsEnd() override;
    void ImageListSessionHidesEnd() override;
    void ImageListSessionGoesOn() override;
    void ImageListSessionCycleEnded() override;
    std::optional<float> gridOffsetForImageListSession() override;
    void ImageListBrowserHandOffWantsNextPage() override;

    const std::shared_ptr<ImageListSession>& session() const { return session_; }
    const std::shared_ptr<ImageListBrowserHandOff>& browserHandOff() const { return handOff_; }

    // Views, read by tests.
    const std::shared_ptr<kit::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<BannerViewController>& myBannerVC() const { return myBannerVC_; }
    const std::shared_ptr<TopNavigationViewController>& topNavigationVC() const { return topNavigationVC_; }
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
    // 1 while the top bar slides away, 2 while it slides back, else 0.
    int toolbarmoveDirection() const { return toolbarmoveDirection_; }
    const std::optional<kit::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

  private:
    void initNewCateShow();
    void showTitle();
    float topBarHeight() const;
    void slideTopBar(int direction, float y, unsigned options);
    void stopPullToRefresh();
    void showOrHideADWebView();
    void showLoadingActivityIndicatior();
    void showLoadingView();
    void hideLoadingView();
    void showNoSearchDataView();
    void removeNoSearchDataView();
    void showNetRequestError();
    void removeNetRequestError();
    void showendPage();
    void hideendPage();
    void setEndviewVisible();
    void enableLoadMore(bool enabled);
    void fadeIn();
    void resetImageListToDefaultPosition();

    std::shared_ptr<ImageListSession> session_;
    std::shared_ptr<ImageListBrowserHandOff> handOff_;
    bool appBegining_ = false;

    std::shared_ptr<kit::CollectionView> collectionView_;
    kit::Size defaultfootViewSize_;
    std::shared_ptr<BannerViewController> myBannerVC_;
    std::shared_ptr<TopNavigationViewController> topNavigationVC_;
    int toolbarmoveDirection_ = 0;
    // A pull-down slid the top bar away; it comes back when its cycle ends, however it ends.
    bool barHiddenByCycle_ = false;
    std::shared_ptr<LastpageViewController> endview_;
    std::shared_ptr<kit::ImageView> pravikImageView_;
    // The load-more footer is added at the first restart.
    bool firstShow_ = false;
    std::shared_ptr<SearchDataErrorViewController> searchDataErrorVC_;
    std::shared_ptr<kit::ImageView> noSearchDateTip_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingActivityIndicatior_;
    std::shared_ptr<kit::View> loadingView_;
    std::optional<kit::IndexPath> selectedIndexPath_;
};

}  // namespace talvex
