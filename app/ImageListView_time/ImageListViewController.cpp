/*
 * Puts the session's wallpaper list on screen as a photo grid with banner, top bar, advertisement,
 * loading and error panels and end mark. Control goes out through showList, pull-down, load-more
 * and retry to the session, and comes back through the ImageListSession... callbacks, which reload
 * the grid from session_->contents(). The grid's data source reads those contents directly, so a
 * callback that changes what is shown has to reload. Taps on cells, day headers and the banner
 * become browser indexes passed to the hand-off, which can ask for further pages here. Bar slides
 * and the end mark's appearance run as delayed calls, cancelled when another list is shown.
 */
#include "ImageListViewController.h"

#include "AppNames.h"
#include "BannerView/BannerViewController.h"
#include "HTTPService/PingbackService.h"
#include "ImageListView_time/CollectionViewCell.h"
#include "ImageListView_time/FooterView.h"
#include "ImageListView_time/HeaderView.h"
#include "ImageListView_time/ImageListBrowserHandOff.h"
#include "ImageListView_time/ImageListSession.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "KWPullToRefresh/KWInfiniteScrolling.h"
#include "KWPullToRefresh/KWInfiniteScrollingView.h"
#include "KWPullToRefresh/KWPullToRefresh.h"
#include "KWPullToRefresh/KWPullToRefreshView.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"

#include "kit/base/Format.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace talvex {
namespace {

// The three reuse identifiers must be the same at registration in init and at dequeuing in the
// data source methods.
constexpr const char* kCellId = "TestCell";
constexpr const char* kHeaderId = "Test Header View";
constexpr const char* kFooterId = "Test Footer View";
constexpr const char* kLoadFailed = "加载失败,请检查网络连接";
// Besides timing the slide, this is the delay before the bar is called back after a load, so the
// bar starts to return one second after the content settles.
constexpr double kSlideDuration = 1.0;
constexpr double kFadeDuration = 0.2;
constexpr double kTipSeconds = 2.0;
// Bottom space for the end mark; a search list has it from the start because it is a single page
// that ends with its results.
constexpr float kEndInset = 80;
constexpr float kLoadMoreInset = 50;
constexpr float kAdHeight = 80;

}  // namespace

// ---- Structure, content switching and life cycle

void ImageListViewController::init() {
    kit::ViewController::init();
    session_ = kit::make<ImageListSession>();
    session_->setDelegate(self<ImageListSessionDelegate>());

    // The sizes below are taken from the view's bounds once, here; initNewCateShow later refits
    // only the grid to the view's frame.
    const kit::Rect bounds = view()->bounds();
    const float width = bounds.width();
    auto background = kit::make<kit::ImageView>(bounds);
    background->setImage(kit::Image::named("testbg"));
    view()->addSubview(background);
    view()->setBackgroundColor(kit::Color::white());
    // Despite its name this is the size of the section headers: the layout takes it below and
    // referenceSizeForHeaderInSection returns it for daily lists, so it must be set before either
    // uses it.
    defaultfootViewSize_ = {width, defaultY};

    auto layout = std::make_shared<kit::CollectionViewFlowLayout>();
    // Three cells with their two gaps fill a width of 320 exactly: 3 * 106 + 2 * 1 = 320. Changing
    // the cell width or the spacing changes how many fit in a row.
    layout->setItemSize({106, 162});
    layout->setFooterReferenceSize({width, 0});
    layout->setHeaderReferenceSize(defaultfootViewSize_);
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(1);
    layout->setSectionInset({1, 0, 1, 0});
    collectionView_ = kit::make<kit::CollectionView>(kit::Rect{0, 0, width, bounds.height()}, layout);
    collectionView_->setContentInset({defaultY, 0, 25, 0});
    collectionView_->setDataSource(self<kit::CollectionViewDataSource>());
    collectionView_->setDelegate(self<kit::CollectionViewDelegateFlowLayout>());
    collectionView_->setAutoresizingMask(kit::AutoresizingFlexibleLeftMargin |
                                         kit::AutoresizingFlexibleRightMargin |
                                         kit::AutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(kit::Color::clear());
    collectionView_->registerClassForCellWithReuseIdentifier<CollectionViewCell>(kCellId);
    collectionView_->registerClassForSupplementaryViewOfKind<HeaderView>(
        kit::CollectionView::ElementKindSectionHeader, kHeaderId);
    collectionView_->registerClassForSupplementaryViewOfKind<FooterView>(
        kit::CollectionView::ElementKindSectionFooter, kFooterId);

    myBannerVC_ = kit::make<BannerViewController>();
    myBannerVC_->setDelegate(self<BannerViewControllerDelegate>());
    // The banner sits above the grid's origin, in the strip that a top inset of defaultY opens. As
    // a subview of the grid it scrolls with the photos without taking up a section.
    myBannerVC_->view()->setFrame({0, -defaultY, width, defaultY});
    myBannerVC_->view()->setHidden(true);
    collectionView_->addSubview(myBannerVC_->view());
    view()->addSubview(collectionView_);

    // Added after the grid, so that the bar lies over the photos and they scroll beneath it.
    topNavigationVC_ = kit::make<TopNavigationViewController>();
    auto bar = topNavigationVC_->view();
    bar->setFrame({0, 0, width, topBarHeight()});
    bar->setClipsToBounds(true);
    topNavigationVC_->setDelegate(self<TopNavigationDelegate>());
    view()->addSubview(bar);

    // Made once the grid, banner and top bar exist, because the hand-off is given all of them
    // along with the session.
    handOff_ = kit::make<ImageListBrowserHandOff>(
        session_, ImageListBrowserHandOff::ListViews{self<kit::ViewController>(), collectionView_,
                                                     myBannerVC_->view(), topNavigationVC_});
    handOff_->setDelegate(self<ImageListBrowserHandOffDelegate>());

    // Despite its name, applicationDidBecomeActive is bound to the opening of a push notification,
    // not to the app becoming active.
    auto& center = kit::NotificationCenter::defaultCenter();
    auto me = self<ImageListViewController>();
    center.addObserver(me, &ImageListViewController::applicationDidBecomeActive,
                       kRemoteNotificationOpenedNotification);
    center.addObserver(me, &ImageListViewController::applicationDidEnterBackground,
                       kDidEnterBackgroundNotification);

    loadingActivityIndicatior_ =
        kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::WhiteLarge);
    loadingActivityIndicatior_->setColor(kit::Color::gray());
    loadingActivityIndicatior_->setCenter({width / 2, bounds.height() / 2});
    view()->addSubview(loadingActivityIndicatior_);
}

// The choice must be set first: the title and the whole layout of the new list are read back from
// the session.
void ImageListViewController::showList(const ListChoice& choice) {
    session_->setChoice(choice);
    showTitle();
    initNewCateShow();
}

void ImageListViewController::showTitle() {
    topNavigationVC_->setTopTitle(session_->title());
}

// The bar's full height is its permanent area plus the strip for tips. Hiding the bar moves it up
// by this sum, so with parts of 44 and 30 it goes to y = -74.
float ImageListViewController::topBarHeight() const {
    return topNavigationVC_->topArea() + topNavigationVC_->tipViewHeight();
}

void ImageListViewController::initNewCateShow() {
    // Nothing of the content shown so far may reach the new one: its requests, its delayed calls and
    // its waiting states go.
    session_->restart();
    // The hand-off and the delayed calls are reset together with the session. A bar slide or end
    // mark still scheduled for the old list would otherwise run against the new one.
    handOff_->restart();
    kit::RunLoop::main().cancelPerforms(this);
    barHiddenByCycle_ = false;

    // Grid and banner turn transparent but stay in place; fadeIn later animates just the views
    // whose alpha is 0, so this is what makes the new content fade in.
    collectionView_->setAlpha(0);
    myBannerVC_->view()->setAlpha(0);
    // Emptied so that the previous category's banner cannot appear under the new list before its
    // own banner arrives.
    myBannerVC_->bannerImageTxtViewURL("");
    myBannerVC_->bannerImageViewURL("");
    myBannerVC_->setBannerID("");
    removeNetRequestError();
    removeNoSearchDataView();
    showLoadingView();
    showLoadingActivityIndicatior();

    const ListKind kind = session_->kind();
    // firstShow_ is set once the load-more footer has been attached further down. Until then no
    // bottom space is reserved; on later calls the inset is written whole, so the footer's 50
    // points must be part of it.
    const float bottom = firstShow_ ? kLoadMoreInset : 0;
    const kit::Rect frame{0, 0, view()->frame().width(), view()->frame().height()};
    collectionView_->setFrame(frame);
    if (kind == ListKind::Category) {
        collectionView_->setContentInset({defaultY, 0, bottom, 0});
    } else {
        // Without a banner the top inset differs by kind: a daily list starts at 0 because its day
        // headers scroll with it, a search list starts below the bar's permanent area.
        // resetImageListToDefaultPosition relies on these same values.
        myBannerVC_->view()->setHidden(true);
        collectionView_->setContentInset(kind == ListKind::Daily
                                             ? kit::EdgeInsets{0, 0, bottom, 0}
                                             : kit::EdgeInsets{topNavigationVC_->topArea(), 0, kEndInset, 0});
    }

    // The pull-down header is rebuilt for every list because its padding depends on the kind, and
    // a search list has none. The handlers hold the controller weakly, so the grid's views do not
    // keep it alive.
    removePullToRefresh(*collectionView_);
    std::weak_ptr<ImageListViewController> weak = self<ImageListViewController>();
    if (kind != ListKind::Search) {
        addPullToRefreshWithActionHandler(*collectionView_, [weak] {
            if (auto list = weak.lock()) list->refresh();
        });
        setPaddingHeight(*collectionView_, defaultY, kind == ListKind::Daily ? 0 : 1);
    }
    // The load-more footer is attached once and then serves all later lists; its handler asks the
    // session at the time of the call, so it needs no renewal.
    if (!firstShow_) {
        addInfiniteScrollingWithActionHandler(*collectionView_, [weak] {
            if (auto list = weak.lock()) list->showNextPageData();
        });
        firstShow_ = true;
    }
    // The previous list may have left the footer spinning or disabled, waiting for a page whose
    // answer will no longer come after the restart. Without this reset the new list could not load
    // more.
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->stopAnimating();
        footer->setEnabled(true);
    }
    hideendPage();

    // Daily and category contents were dropped by the restart, so the grid is emptied now. A
    // search grid waits, transparent, for ImageListSessionReceivedSearchResult to reload it.
    if (kind != ListKind::Search) collectionView_->reloadData();
    slideTopBar(2, 0, kit::AnimationOptionNone);
    showOrHideADWebView();
    // Asked last: the restart is complete whenever the model answers.
    session_->start();
}

// The session refuses for a search list or while a request runs; then just the pull-down spinner
// has to be stopped. Otherwise the bar slides away for the length of the check, and
// barHiddenByCycle_ records that ImageListSessionCycleEnded has to bring it back.
void ImageListViewController::refresh() {
    if (!session_->refresh()) {
        stopPullToRefresh();
        return;
    }
    hideTopNavigationBar();
    barHiddenByCycle_ = true;
}

// Called both by the footer and by the hand-off when an open browser runs out of photos. The
// footer's enabled flag works as a lock: it is cleared once a page has been asked for and set
// again by ImageListSessionGoesOn or a failure, while the end of the list hides the footer
// altogether.
void ImageListViewController::showNextPageData() {
    if (session_->endPage()) return;
    auto footer = infiniteScrollingView(*collectionView_);
    if (!footer || !footer->enabled()) return;
    // Refused because another request runs: the footer stops spinning but stays enabled, so a
    // later scroll can ask again.
    if (!session_->showNextPage()) {
        footer->stopAnimating();
        return;
    }
    footer->setEnabled(false);
}

void ImageListViewController::ThisCateSaveScrollPosition() {
    session_->savePosition(collectionView_->contentOffset().y);
}

// Runs when a push is opened. A "cate" payload shows the category it names, a "search" payload
// searches for the name it carries, and another type leaves the current list as it is. In each
// case the centre panel is brought back if a side panel covers it.
void ImageListViewController::applicationDidBecomeActive(const kit::Notification& notification) {
    handOff_->endNextPageWait();  // the push closes an open browser
    auto& application = kit::Application::shared();
    application.setStatusBarHidden(false, kit::StatusBarAnimation::Fade);
    const kit::Value& payload = notification.userInfo;
    const std::string type = kit::textOf(payload, kOpenedPushTypeKey);
    if (type == "cate")
        showList(ListChoice::category(kit::textOf(payload, kOpenedPushIdKey),
                                      kit::textOf(payload, kOpenedPushNameKey)));
    else if (type == "search")  // the word stands under the id of the list shown before
        showList({ListKind::Search, session_->id(), kit::textOf(payload, kOpenedPushNameKey)});
    auto container = kit::SidePanelController::sidePanelController(*this);
    if (container &&
        (container->state() != kit::SidePanelState::CenterVisible || container->isCenterPanelHidden()))
        container->showCenterPanelAnimated(false);
}

void ImageListViewController::applicationDidEnterBackground() {
    session_->save();
}

// Only a daily list has the advertisement, an image view despite the method's name. It is called
// at the start of a list and again when a first page or a stored list is in the contents, since
// the picture's address comes from there.
void ImageListViewController::showOrHideADWebView() {
    if (session_->kind() != ListKind::Daily) {
        if (pravikImageView_) pravikImageView_->removeFromSuperview();
        pravikImageView_ = nullptr;
        return;
    }
    // The strip is raised by 20 when the status bar reports no height. In a view 568 high it then
    // starts at 568 - 80 - 20 = 468, otherwise at 488. This is worked out only when the view is
    // made, and leaving a daily list discards it.
    const float offset = kit::Application::shared().statusBarFrame().height() == 0 ? 20 : 0;
    if (!pravikImageView_) {
        const kit::Rect bounds = view()->frame();
        pravikImageView_ = kit::make<kit::ImageView>(
            kit::Rect{0, bounds.height() - kAdHeight - offset, bounds.width(), kAdHeight});
        pravikImageView_->setUserInteractionEnabled(true);
        auto tap = kit::make<kit::TapGestureRecognizer>();
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        tap->addTarget(self<ImageListViewController>(), &ImageListViewController::pravikADTaped);
        tap->setDelegate(self<kit::GestureRecognizerDelegate>());
        pravikImageView_->addGestureRecognizer(tap);
    }
    if (!pravikImageView_->superview())
        view()->addSubview(pravikImageView_);
    else
        view()->bringSubviewToFront(pravikImageView_);
    kit::ImageLoader::shared()->setImageWithURL(
        pravikImageView_, session_->contents().advertisement().value_or(""),
        kit::Image::named("tuiguang_banner"), kit::ImageLoader::kCacheMemoryOnly);
}

// An installed sister app is opened directly. Only the way through its store page is reported by a
// pingback.
void ImageListViewController::pravikADTaped() {
    auto& application = kit::Application::shared();
    const auto& settings = kit::Settings::current();
    if (application.canOpenURL(settings.sisterAppUrl())) {
        application.openURL(settings.sisterAppUrl());
        return;
    }
    application.openURL(settings.sisterAppStoreUrl());
    PingbackService::sharedPingbackService()->doPingback_openpravikappstore();
}

std::optional<bool> ImageListViewController::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    kit::GestureRecognizer&, kit::GestureRecognizer&) {
    return true;
}

// ---- What the session says to show

void ImageListViewController::ImageListSessionFoundNoUpdate(bool pulledDown, bool keepsList) {
    // The tip answers a user who pulled; a check the list made by itself stays silent. When the
    // list is kept, no reload follows that would bring the bar back, so it is scheduled here. In
    // the other case the first page or the stored list does that.
    if (pulledDown) topNavigationVC_->showTip("暂无更新", float(kTipSeconds));
    stopPullToRefresh();
    if (keepsList)
        kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                          &ImageListViewController::showTopNavigationBar);
}

// While appBegining_ is set, neither this spinner nor the failure message of
// ImageListSessionCheckFailed is shown.
void ImageListViewController::ImageListSessionFoundUpdate() {
    if (!appBegining_) showLoadingActivityIndicatior();
}

void ImageListViewController::ImageListSessionCheckFailed() {
    if (!appBegining_) WallpaperKWProgressHUD::showErrorWithStatus(kLoadFailed);
    stopPullToRefresh();
}

void ImageListViewController::ImageListSessionShowsError() {
    showNetRequestError();
}

// Error and no-result panels go before the page is shown, as they would otherwise lie over the new
// photos.
void ImageListViewController::ImageListSessionReceivedFirstPage() {
    stopPullToRefresh();
    removeNetRequestError();
    removeNoSearchDataView();
}

void ImageListViewController::ImageListSessionShowsNoResult() {
    showNoSearchDataView();
}

void ImageListViewController::ImageListSessionShowsFirstPage(
    const std::optional<ImageListContents::Banner>& banner, std::optional<int> newPictures) {
    // A page without a banner leaves the values already set, so a refreshed category keeps its
    // banner.
    if (banner) {
        myBannerVC_->bannerImageViewURL(banner->imageUrl);
        myBannerVC_->setBannerID(banner->id);
        myBannerVC_->bannerImageTxtViewURL(banner->caption);
    }
    showOrHideADWebView();
    // Reloaded before the fade and before the scroll position is reset, so that both act on the
    // new contents.
    collectionView_->reloadData();
    fadeIn();
    hideLoadingView();
    if (session_->kind() == ListKind::Category) myBannerVC_->view()->setHidden(false);
    // The test is for presence, not for a number above zero: a count of 0 still gives a tip, and
    // no count gives none. With 12 the tip reads 更新了12张壁纸.
    if (newPictures)
        topNavigationVC_->showTip(kit::format("更新了%i张壁纸", *newPictures), float(kTipSeconds));
    resetImageListToDefaultPosition();
    if (!appBegining_) loadingActivityIndicatior_->stopAnimating();
}

// The spinner stops here, but the footer stays disabled until the session has decided whether the
// list goes on or ends, so that scrolling cannot ask for a page in between.
void ImageListViewController::ImageListSessionShowsNextPage() {
    removeNetRequestError();
    removeNoSearchDataView();
    collectionView_->reloadData();
    if (auto footer = infiniteScrollingView(*collectionView_)) footer->stopAnimating();
}

void ImageListViewController::ImageListSessionGoesOn() {
    if (auto footer = infiniteScrollingView(*collectionView_)) footer->setEnabled(true);
}

// Comes after the end has been decided, so an open browser receives the page with the list's final
// state already known.
void ImageListViewController::ImageListSessionDeliveredNextPage() {
    handOff_->pageArrived();
}

// The hand-off is told first so that a browser waiting for the page stops waiting. The footer,
// disabled when the page was asked for, is enabled again so that scrolling can repeat the request.
void ImageListViewController::ImageListSessionNextPageFailed() {
    handOff_->pageFailed();
    WallpaperKWProgressHUD::showErrorWithStatus(kLoadFailed);
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->stopAnimating();
        footer->setEnabled(true);
    }
}

// The old photos have just been cleared from the contents; this reload empties the grid, and
// ImageListSessionShowsSearchResult reloads it with the results.
void ImageListViewController::ImageListSessionReceivedSearchResult() {
    removeNetRequestError();
    removeNoSearchDataView();
    collectionView_->reloadData();
}

void ImageListViewController::ImageListSessionShowsSearchResult() {
    collectionView_->reloadData();
    fadeIn();
    // Needed here because showendPage leaves the footer alone for search lists.
    enableLoadMore(false);
    resetImageListToDefaultPosition();
    hideLoadingView();
}

void ImageListViewController::ImageListSessionShowsRestoredList(std::optional<float> storedPosition) {
    stopPullToRefresh();
    collectionView_->reloadData();
    if (const auto& banner = session_->contents().banner()) {
        // Only the parts that were stored replace the banner's values; an empty one keeps what is
        // there.
        if (!banner->captionUrl.empty()) myBannerVC_->bannerImageTxtViewURL(banner->captionUrl);
        if (!banner->imageUrl.empty()) myBannerVC_->bannerImageViewURL(banner->imageUrl);
        if (!banner->id.empty()) myBannerVC_->setBannerID(banner->id);
    }
    if (session_->kind() == ListKind::Category) myBannerVC_->view()->setHidden(false);
    fadeIn();
    showTitle();
    hideLoadingView();
    if (!storedPosition) {
        resetImageListToDefaultPosition();
    } else {
        // The floor is the offset of the list's top: 0 for a daily list, -defaultY for a category
        // under its banner. Only a position further down is restored: a daily list stored at 120
        // reopens at 120, one stored at 0 or above its top goes through the reset.
        const float floor = session_->kind() == ListKind::Daily ? 0 : -defaultY;
        if (*storedPosition > floor)
            collectionView_->setContentOffset({0, *storedPosition});
        else
            resetImageListToDefaultPosition();
        kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                          &ImageListViewController::showTopNavigationBar);
    }
    showOrHideADWebView();
}

void ImageListViewController::ImageListSessionShowsEnd() {
    showendPage();
}

void ImageListViewController::ImageListSessionHidesEnd() {
    hideendPage();
}

void ImageListViewController::ImageListSessionCycleEnded() {
    // The flag is read and cleared in one step, so one pull-down brings the bar back once. Cycles
    // begun by a new list or a retry did not hide the bar and leave it alone.
    if (!std::exchange(barHiddenByCycle_, false)) return;
    kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                      &ImageListViewController::showTopNavigationBar);
}

std::optional<float> ImageListViewController::gridOffsetForImageListSession() {
    return collectionView_->contentOffset().y;
}

void ImageListViewController::ImageListBrowserHandOffWantsNextPage() {
    showNextPageData();
}

// The error panel stays up while the retry runs; it is taken down when a first page or a search
// result arrives.
void ImageListViewController::SearchDataErrorViewRefreshBtnOnClick() {
    session_->retry();
}

// ---- The grid

int ImageListViewController::numberOfSectionsInCollectionView(kit::CollectionView&) {
    return session_->contents().sectionCount();
}

int ImageListViewController::numberOfItemsInSection(kit::CollectionView&, int section) {
    return session_->contents().imageCount(section);
}

std::shared_ptr<kit::CollectionViewCell> ImageListViewController::cellForItemAtIndexPath(
    kit::CollectionView& collectionView, const kit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellId, indexPath));
    if (!cell) return nullptr;
    // Cells are reused, so one without a thumbnail must have its image cleared, or it would go on
    // showing the photo of its former position.
    if (auto address = session_->contents().thumbnailAt(indexPath.section, indexPath.row))
        cell->setSmallImage(*address);
    else
        cell->image()->setImage(nullptr);
    return cell;
}

std::shared_ptr<kit::CollectionReusableView> ImageListViewController::viewForSupplementaryElementOfKind(
    kit::CollectionView& collectionView, std::string_view kind, const kit::IndexPath& indexPath) {
    if (kind != kit::CollectionView::ElementKindSectionHeader)
        return collectionView.dequeueReusableSupplementaryViewOfKind(kind, kFooterId, indexPath);
    auto header = std::dynamic_pointer_cast<HeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderId, indexPath));
    if (!header) return nullptr;
    header->setDelegate(self<HeaderViewDelegate>());
    // Other lists get an unfilled header, which never shows because
    // referenceSizeForHeaderInSection gives it no height.
    if (session_->kind() != ListKind::Daily) return header;
    if (auto day = session_->contents().dayHeader(indexPath.section)) {
        header->setSmallImage(day->pictureUrl);
        // The section number comes back through headViewOnClicked when the header is tapped, which
        // is how the tap finds its day.
        header->setSectionNum(std::max(indexPath.section, 0));
        header->setPID(day->id);
        header->setSmallImageTxt(day->captionUrl);
    }
    return header;
}

// Overrides the layout's header size set in init, which would otherwise leave an empty strip of
// defaultY above category and search photos.
std::optional<kit::Size> ImageListViewController::referenceSizeForHeaderInSection(
    kit::CollectionView&, kit::CollectionViewFlowLayout&, int) {
    if (session_->kind() == ListKind::Daily) return defaultfootViewSize_;
    return kit::Size{view()->frame().width(), 0};
}

// The browser counts photos in one flat sequence while the grid has sections and rows; the
// contents convert between them, depending on the kind of list.
void ImageListViewController::didSelectItemAtIndexPath(kit::CollectionView&,
                                                       const kit::IndexPath& indexPath) {
    selectedIndexPath_ = indexPath;
    handOff_->showPhotoBrowserAtIndex(
        session_->contents().browserIndexOfCell(session_->kind(), indexPath.section, indexPath.row));
}

void ImageListViewController::headViewOnClicked(int section, const std::string& pID) {
    PingbackService::sharedPingbackService()->doPingback_dailyqualityFirst(pID);
    handOff_->showPhotoBrowserAtIndex(session_->contents().browserIndexOfHeader(session_->kind(), section));
}

void ImageListViewController::BannerViewControllerOnClick() {
    handOff_->showPhotoBrowserAtIndex(0);
}

// ---- The top bar, the panels and the end of the list

void ImageListViewController::toSearchBtnOnClick() {
    PingbackService::sharedPingbackService()->doPingback_tosearch();
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->showLeftPanelAnimated(true);
}

void ImageListViewController::toCatalogBtnOnClick() {
    PingbackService::sharedPingbackService()->doPingback_tolist();
    if (auto container = kit::SidePanelController::sidePanelController(*this))
        container->showRightPanelAnimated(true);
}

// toolbarmoveDirection_ holds the slide in progress: 2 towards shown, 1 towards hidden, 0 when
// none runs. It is set before the animation begins so that a second request in the same direction
// is dropped by the show and hide methods. The completion holds the controller weakly because the
// list may be gone by then.
void ImageListViewController::slideTopBar(int direction, float y, unsigned options) {
    toolbarmoveDirection_ = direction;
    auto bar = topNavigationVC_->view();
    const kit::Rect frame{0, y, bar->frame().width(), topBarHeight()};
    std::weak_ptr<ImageListViewController> weak = self<ImageListViewController>();
    kit::View::animate(
        kSlideDuration, 0, options, [&bar, frame] { bar->setFrame(frame); },
        [weak](bool) {
            if (auto list = weak.lock()) list->toolbarmoveDirection_ = 0;
        });
}

// Several paths may schedule this for the same load. A call during a slide into view returns at
// once, and one after it merely moves the bar to where it already is.
void ImageListViewController::showTopNavigationBar() {
    if (toolbarmoveDirection_ == 2) return;
    slideTopBar(2, 0, kit::AnimationOptionBeginFromCurrentState | kit::AnimationOptionCurveLinear);
}

void ImageListViewController::hideTopNavigationBar() {
    if (toolbarmoveDirection_ == 1) return;
    slideTopBar(1, -topBarHeight(),
                kit::AnimationOptionBeginFromCurrentState | kit::AnimationOptionCurveLinear);
}

// A search list has no pull-down header, hence the check.
void ImageListViewController::stopPullToRefresh() {
    if (auto header = pullToRefreshView(*collectionView_)) header->stopAnimating();
}

// Views already visible are left alone, so a refresh or a repeated call does not make the photos
// flicker.
void ImageListViewController::fadeIn() {
    for (const auto& v : {myBannerVC_->view(), std::static_pointer_cast<kit::View>(collectionView_)})
        if (v->alpha() == 0) kit::View::animate(kFadeDuration, [&v] { v->setAlpha(1); });
}

// The top of a list is the negative of its top inset: -defaultY under a category's banner, 0 for a
// daily list, minus the bar's permanent area for a search. If the insets in initNewCateShow
// change, these offsets must follow. It also schedules the bar's return, so callers need not do
// so.
void ImageListViewController::resetImageListToDefaultPosition() {
    const float y = collectionView_->contentOffset().y;
    const ListKind kind = session_->kind();
    if (kind == ListKind::Category) {
        if (y != -defaultY) collectionView_->setContentOffset({0, -defaultY});
    } else if (kind == ListKind::Daily) {
        if (y != 0) collectionView_->setContentOffset({0, 0});
        if (kit::Device::currentDevice().systemVersionNumber() < 6.0)
            collectionView_->scrollRectToVisible({0, -200, 320, 640}, false);
    } else {
        collectionView_->setContentOffset({0, -topNavigationVC_->topArea()});
    }
    kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                      &ImageListViewController::showTopNavigationBar);
}

// Hides the footer as well as disabling it, for a list that has ended. While a page is merely on
// its way, setEnabled alone is used and the footer remains visible.
void ImageListViewController::enableLoadMore(bool enabled) {
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->setEnabled(enabled);
        footer->setHidden(!enabled);
    }
}

void ImageListViewController::showendPage() {
    if (session_->kind() != ListKind::Search) enableLoadMore(false);
    if (!endview_) endview_ = kit::make<LastpageViewController>();
    // Only the bottom edge is changed; the top inset carries the banner or the bar's space and has
    // to survive.
    kit::EdgeInsets inset = collectionView_->contentInset();
    inset.bottom = kEndInset;
    collectionView_->setContentInset(inset);
    auto end = endview_->view();
    // The mark is placed right under the last row by the layout's own height: with content 1200
    // high it starts at 1200. The grid must already have been reloaded with the last page, or the
    // mark would land among the photos.
    const float contentHeight = collectionView_->collectionViewLayout()->collectionViewContentSize().height;
    end->setFrame({0, contentHeight, end->frame().width(), end->frame().height()});
    end->setHidden(true);
    collectionView_->addSubview(end);
    // The mark stays hidden until a later turn of the run loop, when setEndviewVisible shows it.
    kit::RunLoop::main().performAfter(0, self<ImageListViewController>(),
                                      &ImageListViewController::setEndviewVisible);
}

void ImageListViewController::hideendPage() {
    if (session_->kind() != ListKind::Search) enableLoadMore(true);
    if (endview_) endview_->view()->removeFromSuperview();
    // Dropping the view also disarms a setEndviewVisible call still pending, which checks for it.
    endview_ = nullptr;
}

void ImageListViewController::setEndviewVisible() {
    if (endview_) endview_->view()->setHidden(false);
}

void ImageListViewController::showLoadingActivityIndicatior() {
    view()->bringSubviewToFront(loadingActivityIndicatior_);
    loadingActivityIndicatior_->startAnimating();
}

void ImageListViewController::showLoadingView() {
    if (!loadingView_) {
        const kit::Rect frame = view()->frame();
        loadingView_ =
            kit::make<kit::View>(kit::Rect{(frame.width() - 200) / 2, (frame.height() - 100) / 2, 200, 100});
        auto label = kit::make<kit::Label>(kit::Rect{0, 75, 200, 50});
        label->setText("加载中");
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clear());
        loadingView_->addSubview(label);
    }
    // Adding the panel again on each call puts it on top. The spinner must be brought forward
    // afterwards, as initNewCateShow does by calling showLoadingActivityIndicatior next.
    view()->addSubview(loadingView_);
}

void ImageListViewController::hideLoadingView() {
    if (loadingView_ && loadingView_->superview()) loadingView_->removeFromSuperview();
    loadingActivityIndicatior_->stopAnimating();
}

void ImageListViewController::showNoSearchDataView() {
    auto picture = kit::Image::named("nosearchdata");
    if (!noSearchDateTip_) {
        // The tip is centred by the picture's width: 200 wide in a view of 320 gives x = (320 -
        // 200) / 2 = 60. A picture that cannot be found gives an empty frame.
        const kit::Size size = picture ? picture->size() : kit::Size{};
        noSearchDateTip_ = kit::make<kit::ImageView>(
            kit::Rect{(view()->frame().width() - size.width) / 2, 100, size.width, size.height});
        noSearchDateTip_->setImage(picture);
    }
    if (!noSearchDateTip_->superview()) view()->addSubview(noSearchDateTip_);
    loadingActivityIndicatior_->stopAnimating();
    hideLoadingView();
}

void ImageListViewController::removeNoSearchDataView() {
    if (noSearchDateTip_ && noSearchDateTip_->superview()) noSearchDateTip_->removeFromSuperview();
}

void ImageListViewController::showNetRequestError() {
    // Never over a turning loading panel.
    hideLoadingView();
    if (!searchDataErrorVC_) {
        searchDataErrorVC_ = kit::make<SearchDataErrorViewController>();
        const kit::Rect bounds = view()->bounds();
        searchDataErrorVC_->view()->setFrame({0, 0, bounds.width(), bounds.height()});
        searchDataErrorVC_->setDelegate(self<SearchDataErrorViewControllerDelegate>());
    }
    auto panel = searchDataErrorVC_->view();
    // A panel already up is left as it is, so repeated failures do not place it again.
    if (panel->superview()) return;
    view()->addSubview(panel);
    searchDataErrorVC_->showAtCenter();
    // The panel covers the whole view, so the top bar is raised above it to keep the title and its
    // buttons within reach.
    view()->bringSubviewToFront(topNavigationVC_->view());
}

void ImageListViewController::removeNetRequestError() {
    if (searchDataErrorVC_ && searchDataErrorVC_->view()->superview())
        searchDataErrorVC_->view()->removeFromSuperview();
}

}  // namespace talvex
