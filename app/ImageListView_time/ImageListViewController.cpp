#include "ImageListViewController.h"

#include "BannerView/BannerViewController.h"
#include "HTTPService/PingbackService.h"
#include "ImageListView_time/CollectionViewCell.h"
#include "ImageListView_time/FooterView.h"
#include "ImageListView_time/HeaderView.h"
#include "ImageListView_time/ImageListContents.h"
#include "ImageListView_time/LastpageViewController.h"
#include "ImageListView_time/TopNavigationView/TopNavigationViewController.h"
#include "KWPullToRefresh/KWInfiniteScrolling.h"
#include "KWPullToRefresh/KWInfiniteScrollingView.h"
#include "KWPullToRefresh/KWPullToRefresh.h"
#include "KWPullToRefresh/KWPullToRefreshView.h"
#include "PhotoBrowser/VelkZBPhotoBrowser.h"
#include "PhotoBrowser/VelkZBphoto.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "VELKAppDelegate.h"
#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "WallpaperModel/WallpaperModel.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Format.h"
#include "kit/base/Gb18030.h"
#include "kit/base/Make.h"
#include "kit/base/Random.h"
#include "kit/base/Settings.h"
#include "kit/components/ImageLoader.h"
#include "kit/components/SidePanelController.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AnimationOptions.h"
#include "kit/ui/Application.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace talvex {
namespace {

constexpr const char* kCellId = "TestCell";
constexpr const char* kHeaderId = "Test Header View";
constexpr const char* kFooterId = "Test Footer View";
constexpr const char* kLoadFailed = "加载失败,请检查网络连接";
constexpr int kNoStoredCount = -100;
constexpr double kSlideDuration = 1.0;
constexpr double kFadeDuration = 0.2;
constexpr double kTipSeconds = 2.0;
constexpr float kEndInset = 80;
constexpr float kLoadMoreInset = 50;
constexpr float kAdHeight = 80;

std::string textOf(const kit::Value& v, std::string_view key) {
    return kit::text(v, key).value_or("");
}

int clampCount(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// ---- Structure, content switching and life cycle

void ImageListViewController::init() {
    kit::ViewController::init();
    myWallpaperModel_ = kit::make<WallpaperModel>();
    myWallpaperModel_->setDelegrate(self<WallpaperModelDelegrate>());

    const kit::Rect bounds = view()->bounds();
    const float width = bounds.width();
    auto background = kit::make<kit::ImageView>(bounds);
    background->setImage(kit::Image::named("testbg"));
    view()->addSubview(background);
    view()->setBackgroundColor(kit::Color::white());
    defaultfootViewSize_ = {width, defaultY};

    auto layout = std::make_shared<kit::CollectionViewFlowLayout>();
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
    myBannerVC_->view()->setFrame({0, -defaultY, width, defaultY});
    myBannerVC_->view()->setHidden(true);
    collectionView_->addSubview(myBannerVC_->view());
    view()->addSubview(collectionView_);

    topNavigationVC_ = kit::make<TopNavigationViewController>();
    auto bar = topNavigationVC_->view();
    bar->setFrame({0, 0, width, topBarHeight()});
    bar->setClipsToBounds(true);
    topNavigationVC_->setDelegate(self<TopNavigationDelegate>());
    view()->addSubview(bar);

    auto& center = kit::NotificationCenter::defaultCenter();
    auto me = self<ImageListViewController>();
    center.addObserver(me, &ImageListViewController::applicationDidBecomeActive,
                       VELKAppDelegate::RemoteNotificationOpenedNotification);
    center.addObserver(me, &ImageListViewController::applicationDidEnterBackground,
                       VELKAppDelegate::DidEnterBackgroundNotification);

    loadingActivityIndicatior_ =
        kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::WhiteLarge);
    loadingActivityIndicatior_->setColor(kit::Color::gray());
    loadingActivityIndicatior_->setCenter({width / 2, bounds.height() / 2});
    view()->addSubview(loadingActivityIndicatior_);
}

void ImageListViewController::showList(const ListChoice& choice) {
    kind_ = choice.kind;
    cate_id_ = choice.id;
    cate_name_ = choice.name;
    showTitle();
    initNewCateShow();
}

std::string ImageListViewController::topTitle() const {
    // A category's name may arrive escaped; a search word is shown as typed, and a name that does not
    // decode as received.
    if (kind_ == ListKind::Search) return cate_name_;
    return kit::Gb18030::unescape(cate_name_).value_or(cate_name_);
}

void ImageListViewController::showTitle() {
    topNavigationVC_->setTopTitle(topTitle());
}

float ImageListViewController::topBarHeight() const {
    return topNavigationVC_->topArea() + topNavigationVC_->tipViewHeight();
}

bool ImageListViewController::appBegining() const {
    auto delegate = std::dynamic_pointer_cast<VELKAppDelegate>(kit::Application::shared().delegate());
    return delegate && delegate->appBegining();
}

void ImageListViewController::initNewCateShow() {
    // Nothing of the content shown so far may reach the new one: its model, its delayed calls and its
    // waiting states go.
    ++content_;
    kit::RunLoop::main().cancelPerforms(this);
    myWallpaperModel_->setDelegrate({});
    myWallpaperModel_->cancelAll();
    myWallpaperModel_ = kit::make<WallpaperModel>();
    myWallpaperModel_->setDelegrate(self<WallpaperModelDelegrate>());
    cycleRunning_ = false;
    nextPageRunning_ = false;
    endNextPageWait();
    barHiddenByCycle_ = false;
    updateTime_.clear();
    contents_.clearBanner();

    collectionView_->setAlpha(0);
    myBannerVC_->view()->setAlpha(0);
    myBannerVC_->bannerImageTxtViewURL("");
    myBannerVC_->bannerImageViewURL("");
    myBannerVC_->setBannerID("");
    removeNetRequestError();
    removeNoSearchDataView();
    showLoadingView();
    showLoadingActivityIndicatior();

    const float bottom = firstShow_ ? kLoadMoreInset : 0;
    const kit::Rect frame{0, 0, view()->frame().width(), view()->frame().height()};
    if (kind_ == ListKind::Category) {
        collectionView_->setFrame(frame);
        collectionView_->setContentInset({defaultY, 0, bottom, 0});
    } else if (kind_ == ListKind::Daily) {
        myBannerVC_->view()->setHidden(true);
        collectionView_->setFrame(frame);
        collectionView_->setContentInset({0, 0, bottom, 0});
    } else if (kind_ == ListKind::Search) {
        myBannerVC_->view()->setHidden(true);
        collectionView_->setFrame(frame);
        collectionView_->setContentInset({topNavigationVC_->topArea(), 0, kEndInset, 0});
    }

    removePullToRefresh(*collectionView_);
    std::weak_ptr<ImageListViewController> weak = self<ImageListViewController>();
    if (kind_ == ListKind::Daily || kind_ == ListKind::Category) {
        addPullToRefreshWithActionHandler(*collectionView_, [weak] {
            if (auto list = weak.lock()) list->refresh();
        });
        setPaddingHeight(*collectionView_, defaultY, kind_ == ListKind::Daily ? 0 : 1);
    }
    if (!firstShow_) {
        addInfiniteScrollingWithActionHandler(*collectionView_, [weak] {
            if (auto list = weak.lock()) list->showNextPageData();
        });
        firstShow_ = true;
    }
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->stopAnimating();
        footer->setEnabled(true);
    }
    hideendPage();

    if (kind_ == ListKind::Daily || kind_ == ListKind::Category) {
        contents_.clearGrid();
        collectionView_->reloadData();
    }
    slideTopBar(2, 0, kit::AnimationOptionNone);
    showOrHideADWebView();

    // Asked last: the restart is complete whenever the model answers.
    if (kind_ == ListKind::Search || kind_ == ListKind::Daily || kind_ == ListKind::Category) {
        cycleRunning_ = true;
        if (kind_ == ListKind::Search)
            myWallpaperModel_->wallpaperSearchWord(cate_name_);
        else
            myWallpaperModel_->wallpaperDataCheckUpdateTimeByCate(cate_id_, true);
    }
}

void ImageListViewController::refresh() {
    if (kind_ == ListKind::Search) return;
    if (isRequestRunning()) {
        stopPullToRefresh();
        return;
    }
    hideTopNavigationBar();
    barHiddenByCycle_ = true;
    ThisCateSaveScrollPositionToZero();
    isPullDownUpdate_ = true;
    PingbackService::sharedPingbackService()->doPingback_slideupdate(cate_id_);
    updateFirstPageData();
}

void ImageListViewController::goGetSearchData() {
    if (isRequestRunning()) return;
    cycleRunning_ = true;
    myWallpaperModel_->wallpaperSearchWord(cate_name_);
}

void ImageListViewController::applicationDidBecomeActive(const kit::Notification& notification) {
    endNextPageWait();  // the push closes an open browser
    auto& application = kit::Application::shared();
    application.setStatusBarHidden(false, kit::StatusBarAnimation::Fade);
    const kit::Value& payload = notification.userInfo;
    const std::string type = textOf(payload, "notiType");
    if (type == "cate")
        showList(ListChoice::category(textOf(payload, "notiID"), textOf(payload, "notiName")));
    else if (type == "search")  // the word stands under the id of the list shown before
        showList({ListKind::Search, cate_id_, textOf(payload, "notiName")});
    auto container = kit::SidePanelController::sidePanelController(*this);
    if (container &&
        (container->state() != kit::SidePanelState::CenterVisible || container->isCenterPanelHidden()))
        container->showCenterPanelAnimated(false);
}

void ImageListViewController::applicationDidEnterBackground() {
    saveImageListDataToLocal();
}

void ImageListViewController::showOrHideADWebView() {
    if (kind_ != ListKind::Daily) {
        if (pravikImageView_) pravikImageView_->removeFromSuperview();
        pravikImageView_ = nullptr;
        return;
    }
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
    kit::ImageLoader::shared()->setImageWithURL(pravikImageView_, contents_.advertisement().value_or(""),
                                                kit::Image::named("tuiguang_banner"),
                                                kit::ImageLoader::kCacheMemoryOnly);
}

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

void ImageListViewController::showLoadingActivityIndicatior() {
    view()->bringSubviewToFront(loadingActivityIndicatior_);
    loadingActivityIndicatior_->startAnimating();
}

// ---- Update check and first page

void ImageListViewController::updateFirstPageData() {
    if (isRequestRunning()) return;
    cycleRunning_ = true;
    myWallpaperModel_->wallpaperDataCheckUpdateTimeByCate(cate_id_, true);
}

void ImageListViewController::stopPullToRefresh() {
    if (auto header = pullToRefreshView(*collectionView_)) header->stopAnimating();
}

void ImageListViewController::endCycle() {
    cycleRunning_ = false;
    if (!std::exchange(barHiddenByCycle_, false)) return;
    kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                      &ImageListViewController::showTopNavigationBar);
}

void ImageListViewController::WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& time) {
    updateTime_ = time.value_or("");
    isListDataUpdate_ = false;
    if (isPullDownUpdate_) topNavigationVC_->showTip("暂无更新", float(kTipSeconds));
    isPullDownUpdate_ = false;
    if (!contents_.isEmpty()) {
        stopPullToRefresh();
        kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                          &ImageListViewController::showTopNavigationBar);
        endCycle();
        return;
    }
    if (auto snapshot = readSnapshot(cate_id_); snapshot && parseLocalData(*snapshot)) {
        endCycle();
        return;
    }
    // Nothing to show and nothing stored: ask for the first page rather than wait for good.
    stopPullToRefresh();
    const std::string pageTime =
        updateTime_.empty() ? myWallpaperModel_->getPicUpdateTimeByCateID(cate_id_) : updateTime_;
    myWallpaperModel_->wallpaperDataByCate(cate_id_, 1, pageTime, 0);
}

void ImageListViewController::WallpaperModelUpdateWallpaperNeeded(const std::string& time) {
    isListDataUpdate_ = true;
    updateTime_ = time;
    if (!appBegining()) showLoadingActivityIndicatior();
    isPullDownUpdate_ = false;
}

void ImageListViewController::WallpaperModelUpdateWallpaperListError() {
    if (!appBegining()) WallpaperKWProgressHUD::showErrorWithStatus(kLoadFailed);
    stopPullToRefresh();
    checkLocalData();
    endCycle();
}

int ImageListViewController::getRandomNumber(int low, int high) {
    return kit::Random::between(low, high);
}

void ImageListViewController::WallpaperModelUpdateWallpaperListComplete(const kit::Value& answer,
                                                                        const std::string& time) {
    stopPullToRefresh();
    removeNetRequestError();
    removeNoSearchDataView();
    updateTime_ = time;
    pageIndex_ = 1;

    const auto count = ImageListContents::pageCount(answer);
    std::int64_t stored = getPicCountByCateID(cate_id_);
    allWallpaperCount_ = int(stored);
    if (!count) {
        showNoSearchDataView();
        endCycle();
        return;
    }
    const std::int64_t server = clampCount(*count);
    if (stored == kNoStoredCount) stored = server;
    const int newCount = server > stored ? clampCount(server - stored) : getRandomNumber(14, 41);
    allWallpaperCount_ = int(server);
    savePicCountByCateID(cate_id_);

    // Parsed off the main thread into containers of its own; installed on it in one step, unless the
    // list has moved on, when it is only kept as the snapshot of the content it was asked for.
    kit::Dispatch::global().async([list = self<ImageListViewController>(), answer, newCount,
                                   content = content_, model = myWallpaperModel_, id = cate_id_,
                                   name = cate_name_,
                                   tail = PingbackService::sharedPingbackService()->getHRV()] {
        auto kind = ImageListContents::pageKind(answer);
        auto page = ImageListContents::firstPage(answer, tail);
        kit::Dispatch::main().async(
            [list, answer, newCount, content, model, id, name, kind, page = std::move(page)]() mutable {
                if (content == list->content_) {
                    list->installFirstPage(std::move(page), kind, answer, newCount);
                    return;
                }
                if (!kind) return;
                ImageListContents::Place place;
                place.pageIndex = 1;
                place.kind = *kind;
                place.name = name;
                place.id = id;
                place.offset = kind == ListKind::Daily ? 0.0f : -defaultY;
                place.ended = ImageListContents::pageEnd(answer) != PageEnd::More;
                if (!id.empty() && !page.isEmpty())
                    model->wallpaperWriteListData(page.snapshotValue(place), id);
            });
    });
}

void ImageListViewController::installFirstPage(ImageListContents page, std::optional<ListKind> kind,
                                               const kit::Value& answer, int newCount) {
    if (kind) {
        const auto banner = page.banner();
        contents_.replaceWith(std::move(page), *kind);
        madePhotos_.clear();
        kind_ = *kind;
        if (banner) {
            myBannerVC_->bannerImageViewURL(banner->imageUrl);
            myBannerVC_->setBannerID(banner->id);
            myBannerVC_->bannerImageTxtViewURL(banner->caption);
        }
    }
    showOrHideADWebView();
    collectionView_->reloadData();
    fadeIn();
    hideLoadingView();
    if (kind_ == ListKind::Category) myBannerVC_->view()->setHidden(false);
    if (isListDataUpdate_)
        topNavigationVC_->showTip(kit::format("更新了%i张壁纸", newCount), float(kTipSeconds));
    resetImageListToDefaultPosition();
    decideEndOfFirstPage(answer);
    if (!appBegining()) loadingActivityIndicatior_->stopAnimating();
    endCycle();
    saveImageListDataToLocal();
}

void ImageListViewController::decideEndOfFirstPage(const kit::Value& answer) {
    auto me = self<ImageListViewController>();
    const PageEnd end = ImageListContents::pageEnd(answer);
    if (end == PageEnd::Failed) {
        endPage_ = true;
        kit::RunLoop::main().performAfter(0, me, &ImageListViewController::showendPage);
    } else if (end == PageEnd::More) {
        removeEndPage();
    } else {
        PingbackService::sharedPingbackService()->doPingback_slideend(cate_id_);
        endPage_ = true;
        kit::RunLoop::main().performAfter(0, me, &ImageListViewController::showendPage);
    }
}

void ImageListViewController::fadeIn() {
    for (const auto& v : {myBannerVC_->view(), std::static_pointer_cast<kit::View>(collectionView_)})
        if (v->alpha() == 0) kit::View::animate(kFadeDuration, [&v] { v->setAlpha(1); });
}

// ---- Further pages

void ImageListViewController::enableLoadMore(bool enabled) {
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->setEnabled(enabled);
        footer->setHidden(!enabled);
    }
}

void ImageListViewController::showNextPageData() {
    if (endPage_) return;
    auto footer = infiniteScrollingView(*collectionView_);
    if (!footer || !footer->enabled()) return;
    if (isRequestRunning()) {
        footer->stopAnimating();
        return;
    }
    const int page = clampCount(std::int64_t(pageIndex_) + 1);
    myWallpaperModel_->wallpaperDataByCate(cate_id_, page, updateTime_, 1);
    footer->setEnabled(false);
    nextPageRunning_ = true;
}

void ImageListViewController::WallpaperModelGetWallpaperListComplete(const kit::Value& answer) {
    nextPageRunning_ = false;
    removeNetRequestError();
    removeNoSearchDataView();
    const bool endedAlready = endPage_;
    addListData(answer);
    collectionView_->reloadData();
    auto footer = infiniteScrollingView(*collectionView_);
    if (footer) footer->stopAnimating();
    auto me = self<ImageListViewController>();
    const PageEnd end = ImageListContents::pageEnd(answer);
    if (endPage_ && !endedAlready) {
        // An empty daily page ended the list already.
    } else if (end == PageEnd::Failed) {
        PingbackService::sharedPingbackService()->doPingback_slideend(cate_id_);
        endPage_ = true;
        kit::RunLoop::main().performAfter(0, me, &ImageListViewController::showendPage);
    } else if (end == PageEnd::More) {
        pageIndex_ = clampCount(std::int64_t(pageIndex_) + 1);
        endPage_ = false;
        if (footer) footer->setEnabled(true);
    } else {
        PingbackService::sharedPingbackService()->doPingback_slideend(cate_id_);
        endPage_ = true;
        kit::RunLoop::main().performAfter(0, me, &ImageListViewController::showendPage);
    }
    browserPageArrived();
    saveImageListDataToLocal();
}

void ImageListViewController::addListData(const kit::Value& answer) {
    // A page of another list type adds nothing to this one.
    const auto type = ImageListContents::pageKind(answer);
    if (type == ListKind::Daily && kind_ == ListKind::Daily) {
        if (!ImageListContents::hasEntries(answer)) {
            PingbackService::sharedPingbackService()->doPingback_slideend(cate_id_);
            endPage_ = true;
            kit::RunLoop::main().performAfter(0, self<ImageListViewController>(),
                                              &ImageListViewController::showendPage);
            return;
        }
    }
    contents_.appendPage(answer, kind_);
}

void ImageListViewController::WallpaperModelGetWallpaperListError() {
    nextPageRunning_ = false;
    browserPageFailed();
    WallpaperKWProgressHUD::showErrorWithStatus(kLoadFailed);
    if (auto footer = infiniteScrollingView(*collectionView_)) {
        footer->stopAnimating();
        footer->setEnabled(true);
    }
}

// ---- Search results and error states

void ImageListViewController::WallpaperModelGetSearchWordComplete(const kit::Value& answer) {
    endCycle();
    removeNetRequestError();
    removeNoSearchDataView();
    contents_.clearGrid();
    collectionView_->reloadData();
    if (!ImageListContents::hasEntries(answer)) {
        showNoSearchDataView();
        PingbackService::sharedPingbackService()->doPingback_searchReturnNull(cate_name_);
        return;
    }
    contents_.replaceWith(ImageListContents::fromSearch(answer), ListKind::Search);
    madePhotos_.clear();
    collectionView_->reloadData();
    kind_ = ListKind::Search;
    fadeIn();
    enableLoadMore(false);
    resetImageListToDefaultPosition();
    hideLoadingView();
    showendPage();
}

void ImageListViewController::WallpaperModelGetSearchWordError() {
    endCycle();
    showNetRequestError();
}

void ImageListViewController::showNoSearchDataView() {
    auto picture = kit::Image::named("nosearchdata");
    if (!noSearchDateTip_) {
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
    if (panel->superview()) return;
    view()->addSubview(panel);
    searchDataErrorVC_->showAtCenter();
    view()->bringSubviewToFront(topNavigationVC_->view());
}

void ImageListViewController::removeNetRequestError() {
    if (searchDataErrorVC_ && searchDataErrorVC_->view()->superview())
        searchDataErrorVC_->view()->removeFromSuperview();
}

void ImageListViewController::SearchDataErrorViewRefreshBtnOnClick() {
    if (isRequestRunning()) return;
    if (kind_ == ListKind::Search)
        goGetSearchData();
    else if (kind_ == ListKind::Daily || kind_ == ListKind::Category)
        updateFirstPageData();
}

// ---- The grid

int ImageListViewController::numberOfSectionsInCollectionView(kit::CollectionView&) {
    return contents_.sectionCount();
}

int ImageListViewController::numberOfItemsInSection(kit::CollectionView&, int section) {
    return contents_.imageCount(section);
}

std::shared_ptr<kit::CollectionViewCell> ImageListViewController::cellForItemAtIndexPath(
    kit::CollectionView& collectionView, const kit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellId, indexPath));
    if (!cell) return nullptr;
    if (auto address = contents_.thumbnailAt(indexPath.section, indexPath.row))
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
    if (kind_ != ListKind::Daily) return header;
    if (auto day = contents_.dayHeader(indexPath.section)) {
        header->setSmallImage(day->pictureUrl);
        header->setSectionNum(std::max(indexPath.section, 0));
        header->setPID(day->id);
        header->setSmallImageTxt(day->captionUrl);
    }
    return header;
}

std::optional<kit::Size> ImageListViewController::referenceSizeForHeaderInSection(
    kit::CollectionView&, kit::CollectionViewFlowLayout&, int) {
    if (kind_ == ListKind::Daily) return defaultfootViewSize_;
    return kit::Size{view()->frame().width(), 0};
}

void ImageListViewController::didSelectItemAtIndexPath(kit::CollectionView&,
                                                       const kit::IndexPath& indexPath) {
    selectedIndexPath_ = indexPath;
    userSelectedOneImageAtImageList();
}

void ImageListViewController::userSelectedOneImageAtImageList() {
    if (!selectedIndexPath_) return;
    const auto index =
        contents_.browserIndexOfCell(kind_, selectedIndexPath_->section, selectedIndexPath_->row);
    if (!index) {
        openedPhotoIndex_.reset();
        return;
    }
    showPhotoBrowserAtIndex(*index, selectedIndexPath_);
}

void ImageListViewController::headViewOnClicked(int section, const std::string& pID) {
    PingbackService::sharedPingbackService()->doPingback_dailyqualityFirst(pID);
    const auto index = contents_.browserIndexOfHeader(kind_, section);
    if (!index) {
        openedPhotoIndex_.reset();
        return;
    }
    showPhotoBrowserAtIndex(*index, std::nullopt);
}

void ImageListViewController::BannerViewControllerOnClick() {
    showPhotoBrowserAtIndex(0, std::nullopt);
}

// The browser's hand-off.

void ImageListViewController::showPhotoBrowserAtIndex(int index, std::optional<kit::IndexPath>) {
    if (index < 0 || index >= int(contents_.photos().size())) {
        openedPhotoIndex_.reset();
        return;
    }
    openedPhotoIndex_ = index;
    if (presentedViewController()) return;  // the browser covers the list already
    if (!photoBrowser_) {
        photoBrowser_ =
            kit::make<VelkZBPhotoBrowser>(self<ZBPhotoBrowserDataSource>(), self<ZBPhotoBrowserDelegate>());
        photoBrowser_->setVelkDelegate(self<VelkZBPhotoBrowserDelegate>());
    } else {
        photoBrowser_->hideDetailView();
    }
    nowShowBigPicture_ = true;
    photoBrowser_->setInitialPageIndex(unsigned(index));
    photoBrowser_->setParentListType(kind_);
    kit::Application::shared().setStatusBarHidden(true, kit::StatusBarAnimation::Fade);
    auto navigation = kit::make<kit::NavigationController>(photoBrowser_);
    navigation->setModalTransitionStyle(kit::ModalTransitionStyle::CoverVertical);
    navigation->setModalInPopover(true);
    navigation->setModalPresentationStyle(kit::ModalPresentationStyle::FullScreen);
    navigation->setNavigationBarHidden(true);
    if (kit::DeviceProfile::current().systemVersionNumber() > 6.0)
        presentViewController(navigation, true);
    else
        presentModalViewController(navigation, true);
}

unsigned ImageListViewController::numberOfPhotosInPhotoBrowser(ZBPhotoBrowser&) {
    return unsigned(contents_.photos().size());
}

std::shared_ptr<ZBPhotoProtocol> ImageListViewController::photoAtIndex(ZBPhotoBrowser&, unsigned index) {
    const auto& photos = contents_.photos();
    if (index >= photos.size()) return nullptr;
    // One object per photo while the contents hold it, as the browser and its actions tell photos apart
    // by object.
    if (madePhotos_.size() < photos.size()) madePhotos_.resize(photos.size());
    auto& made = madePhotos_[index];
    if (!made) {
        const auto& photo = photos[index];
        made = std::make_shared<VelkZBphoto>(photo.id);
        made->setIsHeader(photo.isHeader);
        made->setPhotoSection(photo.section);
        made->setPhotoRow(photo.row);
    }
    return made;
}

std::optional<float> ImageListViewController::heightForNavigationBarInInterfaceOrientation(
    kit::InterfaceOrientation) {
    return 0.0f;
}

std::optional<float> ImageListViewController::heightForToolBarInInterfaceOrientation(
    kit::InterfaceOrientation) {
    return 0.0f;
}

void ImageListViewController::photoBrowserNextPagePictureData() {
    VelkZBPhotoBrowserWantNextPagePictureData();
}

void ImageListViewController::VelkZBPhotoBrowserWantNextPagePictureData() {
    if (endPage_) {
        WallpaperKWProgressHUD::showErrorWithStatus("已是最后一张了");
        return;
    }
    if (nextPagePending_) return;
    showNextPageData();
    // The mask only while a request of ours runs: it takes every touch until the page or its error.
    if (!nextPageRunning_) return;
    nextPagePending_ = true;
    WallpaperKWProgressHUD::showWithMaskType(kit::ProgressHUDMaskTypeBlack);
}

void ImageListViewController::browserPageArrived() {
    // Whoever asked for the page, an open browser gets its pictures; only our own mask goes.
    endNextPageWait();
    if (!photoBrowser_ || !nowShowBigPicture_) return;
    photoBrowser_->reloadData();
    photoBrowser_->showCurrentPage();
    collectionView_->layoutSubviews();
}

void ImageListViewController::browserPageFailed() {
    // The error message that follows replaces the mask.
    nextPagePending_ = false;
}

void ImageListViewController::endNextPageWait() {
    if (!nextPagePending_) return;
    nextPagePending_ = false;
    WallpaperKWProgressHUD::dismiss();
}

void ImageListViewController::VelkZBPhotoBrowserDismissFromRow(int row, int section) {
    const bool system7 = kit::DeviceProfile::current().systemVersionNumber() >= 7.0;
    kit::Application::shared().setStatusBarHidden(
        false, system7 ? kit::StatusBarAnimation::Fade : kit::StatusBarAnimation::None);
    collectionView_->setAlpha(1);
    myBannerVC_->view()->setAlpha(1);
    nowShowBigPicture_ = false;
    photoBrowser_.reset();
    myWallpaperModel_->savePhotoDetaiInfo();
    endNextPageWait();
    // The browser cancels every picture transfer after this call, the thumbnails' too.
    kit::RunLoop::main().performAfter(0, self<ImageListViewController>(),
                                      &ImageListViewController::reloadVisibleThumbnails);
    const float statusBar = system7 ? 20 : 0;
    const float topArea = topNavigationVC_->topArea();
    if (kind_ == ListKind::Category && row - 1 == -1) {
        collectionView_->setContentOffset({0, -defaultY + statusBar});
        topNavigationVC_->reset();
    } else if (kind_ == ListKind::Category) {
        scrollToShowingPicture(kit::IndexPath::forRow(row - 1, section));
    } else if (kind_ == ListKind::Search && row >= 0 && row <= 2) {
        collectionView_->setContentOffset({0, statusBar - topArea});
    } else if (kind_ == ListKind::Daily && row == -1 && section == 0) {
        collectionView_->setContentOffset({0, statusBar});
    } else {
        scrollToShowingPicture(kit::IndexPath::forRow(row, section));
    }
}

void ImageListViewController::reloadVisibleThumbnails() {
    collectionView_->reloadData();
}

void ImageListViewController::scrollToShowingPicture(const kit::IndexPath& indexPath) {
    const bool system7 = kit::DeviceProfile::current().systemVersionNumber() >= 7.0;
    float y = contents_.scrollBackOffset(kind_, indexPath.row, indexPath.section, topNavigationVC_->topArea(),
                                         system7);
    if (system7) y += 20;
    const float viewHeight = view()->frame().height();
    if (collectionView_->contentSize().height < viewHeight)
        collectionView_->setContentSize({collectionView_->contentSize().width, viewHeight});
    const float contentHeight = collectionView_->contentSize().height;
    if (y + viewHeight > contentHeight) {
        const auto profile = kit::DeviceProfile::current();
        const float e = endPage_ ? 80 : (profile.screenBounds().height() * profile.scale() == 960 ? 0 : 20);
        y = contentHeight - viewHeight + e;
    }
    collectionView_->setContentOffset({0, y});
}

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

void ImageListViewController::showTopNavigationBar() {
    if (toolbarmoveDirection_ == 2) return;
    slideTopBar(2, 0, kit::AnimationOptionBeginFromCurrentState | kit::AnimationOptionCurveLinear);
}

void ImageListViewController::hideTopNavigationBar() {
    if (toolbarmoveDirection_ == 1) return;
    slideTopBar(1, -topBarHeight(),
                kit::AnimationOptionBeginFromCurrentState | kit::AnimationOptionCurveLinear);
}

void ImageListViewController::showendPage() {
    if (kind_ == ListKind::Daily || kind_ == ListKind::Category) enableLoadMore(false);
    endPage_ = true;
    if (!endview_) endview_ = kit::make<LastpageViewController>();
    kit::EdgeInsets inset = collectionView_->contentInset();
    inset.bottom = kEndInset;
    collectionView_->setContentInset(inset);
    auto end = endview_->view();
    const float contentHeight = collectionView_->collectionViewLayout()->collectionViewContentSize().height;
    end->setFrame({0, contentHeight, end->frame().width(), end->frame().height()});
    end->setHidden(true);
    collectionView_->addSubview(end);
    kit::RunLoop::main().performAfter(0, self<ImageListViewController>(),
                                      &ImageListViewController::setEndviewVisible);
}

void ImageListViewController::hideendPage() {
    if (kind_ == ListKind::Daily || kind_ == ListKind::Category) enableLoadMore(true);
    endPage_ = false;
    if (endview_) endview_->view()->removeFromSuperview();
    endview_ = nullptr;
}

void ImageListViewController::removeEndPage() {
    if (endview_ && endview_->view()->superview()) endview_->view()->removeFromSuperview();
    endPage_ = false;
    enableLoadMore(true);
}

void ImageListViewController::setEndviewVisible() {
    if (endview_) endview_->view()->setHidden(false);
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
    view()->addSubview(loadingView_);
}

void ImageListViewController::hideLoadingView() {
    if (loadingView_ && loadingView_->superview()) loadingView_->removeFromSuperview();
    loadingActivityIndicatior_->stopAnimating();
}

// ---- Snapshot, scroll position and counts

namespace {

void storePosition(const std::string& cateId, float offset) {
    auto& defaults = kit::UserDefaults::standard();
    kit::Value positions = defaults.objectForKey(kListPositionsKey);
    if (!positions.is_object()) positions = kit::Value::object();
    positions[cateId] = ImageListContents::positionText(offset);
    defaults.setObject(positions, kListPositionsKey);
}

}  // namespace

void ImageListViewController::ThisCateSaveScrollPosition() {
    if (kind_ == ListKind::Search || cate_id_.empty()) return;
    storePosition(cate_id_, collectionView_->contentOffset().y);
}

void ImageListViewController::ThisCateSaveScrollPositionToZero() {
    if (cate_id_.empty()) return;
    if (kind_ == ListKind::Category) storePosition(cate_id_, -defaultY);
    if (kind_ == ListKind::Daily) storePosition(cate_id_, 0);
}

void ImageListViewController::saveImageListDataToLocal() {
    // A search result is asked afresh every time, and its word could name a category's file.
    if (contents_.isEmpty() || kind_ == ListKind::Search || cate_id_.empty()) return;
    ImageListContents::Place place;
    place.pageIndex = pageIndex_;
    place.kind = kind_;
    place.name = cate_name_;
    place.id = cate_id_;
    place.offset = collectionView_->contentOffset().y;
    place.ended = endPage_;
    // The model's serial writer keeps the saves of one list in order.
    myWallpaperModel_->wallpaperWriteListData(contents_.snapshotValue(place), cate_id_);
}

std::optional<kit::Value> ImageListViewController::readSnapshot(const std::string& cateId) {
    if (cateId.empty()) return std::nullopt;
    auto snapshot = myWallpaperModel_->wallpaperReadListDataForKey(cateId);
    if (!snapshot || !snapshot->is_object()) return std::nullopt;
    return snapshot;
}

void ImageListViewController::checkLocalData() {
    if (auto snapshot = readSnapshot(cate_id_); snapshot && parseLocalData(*snapshot)) return;
    hideLoadingView();
    showNetRequestError();
}

bool ImageListViewController::parseLocalData(const kit::Value& snapshot) {
    auto restored = ImageListContents::fromSnapshot(snapshot);
    if (!restored) {
        myWallpaperModel_->wallpaperSetAsideListDataForKey(cate_id_);
        return false;
    }
    auto& [place, contents] = *restored;
    contents_ = std::move(contents);
    madePhotos_.clear();
    if (place.name) cate_name_ = *place.name;
    // The id stays the one the snapshot was read under.
    kind_ = place.kind;
    scrollviewPostion_ = place.offset;
    pageIndex_ = place.pageIndex;
    endPage_ = place.ended;
    updateTime_ = myWallpaperModel_->getPicUpdateTimeByCateID(cate_id_);
    parseLocalDataComplete();
    return true;
}

void ImageListViewController::parseLocalDataComplete() {
    stopPullToRefresh();
    collectionView_->reloadData();
    if (const auto& banner = contents_.banner()) {
        if (!banner->captionUrl.empty()) myBannerVC_->bannerImageTxtViewURL(banner->captionUrl);
        if (!banner->imageUrl.empty()) myBannerVC_->bannerImageViewURL(banner->imageUrl);
        if (!banner->id.empty()) myBannerVC_->setBannerID(banner->id);
    }
    if (kind_ == ListKind::Category) myBannerVC_->view()->setHidden(false);
    if (endPage_)
        kit::RunLoop::main().performAfter(0, self<ImageListViewController>(),
                                          &ImageListViewController::showendPage);
    else
        hideendPage();
    fadeIn();
    showTitle();
    hideLoadingView();

    const kit::Value positions = kit::UserDefaults::standard().objectForKey(kListPositionsKey);
    const kit::Value& position = kit::get(positions, cate_id_);
    if (position.is_null()) {
        resetImageListToDefaultPosition();
    } else {
        scrollviewPostion_ = float(kit::doubleValue(position));
        const float floor = kind_ == ListKind::Daily ? 0 : -defaultY;
        if (scrollviewPostion_ > floor)
            collectionView_->setContentOffset({0, scrollviewPostion_});
        else
            resetImageListToDefaultPosition();
        kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                          &ImageListViewController::showTopNavigationBar);
    }
    showOrHideADWebView();
}

void ImageListViewController::resetImageListToDefaultPosition() {
    const float y = collectionView_->contentOffset().y;
    if (kind_ == ListKind::Category) {
        if (y != -defaultY) collectionView_->setContentOffset({0, -defaultY});
    } else if (kind_ == ListKind::Daily) {
        if (y != 0) collectionView_->setContentOffset({0, 0});
        if (kit::Device::currentDevice().systemVersionNumber() < 6.0f)
            collectionView_->scrollRectToVisible({0, -200, 320, 640}, false);
    } else if (kind_ == ListKind::Search) {
        collectionView_->setContentOffset({0, -topNavigationVC_->topArea()});
    }
    kit::RunLoop::main().performAfter(kSlideDuration, self<ImageListViewController>(),
                                      &ImageListViewController::showTopNavigationBar);
}

int ImageListViewController::getPicCountByCateID(const std::string& cateId) {
    const kit::Value counts = kit::UserDefaults::standard().objectForKey(kWallpaperCountsKey);
    const kit::Value& entry = kit::get(counts, cateId);
    return entry.is_null() ? kNoStoredCount : kit::intValue(entry);
}

void ImageListViewController::savePicCountByCateID(const std::string& cateId) {
    if (cateId.empty()) return;
    auto& defaults = kit::UserDefaults::standard();
    kit::Value counts = defaults.objectForKey(kWallpaperCountsKey);
    if (!counts.is_object()) counts = kit::Value::object();
    counts[cateId] = kit::format("%i", allWallpaperCount_);
    // Readers see it at once and the defaults write it off this thread right away, so a first page
    // never waits for the disk on the main thread.
    defaults.setObject(counts, kWallpaperCountsKey);
}

}  // namespace talvex
