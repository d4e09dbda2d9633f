/*
 * Shows photos as pages side by side in a horizontal scroll view, with page views only for those
 * on screen. reloadData counts the photos anew, releases the old ones and rebuilds the pages;
 * after that scrollViewDidScroll tiles pages, derives currentPageIndex_ from the offset and has
 * photos further than one page away released. Images arrive by notification: the page showing the
 * photo displays it, and once the current page has its image the neighbours are loaded. Layout
 * code sets performingLayout_ so that offset changes of its own making are not taken for paging by
 * the user.
 */
#include "ZBPhotoBrowser/ZBPhotoBrowser.h"

#include "WallpaperKWProgressHUD/WallpaperKWProgressHUD.h"
#include "ZBPhotoBrowser/ZBBrowserNavBarView.h"
#include "ZBPhotoBrowser/ZBBrowserToolBarView.h"
#include "ZBPhotoBrowser/ZBPhotoProtocol.h"
#include "ZBPhotoBrowser/ZBZoomingScrollView.h"

#include "kit/base/Error.h"
#include "kit/base/Format.h"
#include "kit/base/Log.h"
#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>

namespace talvex {

ZBPhotoBrowser::ZBPhotoBrowser(std::shared_ptr<ZBPhotoBrowserDataSource> dataSource,
                               std::shared_ptr<ZBPhotoBrowserDelegate> delegate)
    : dataSource_(std::move(dataSource)), delegate_(std::move(delegate)) {}

ZBPhotoBrowser::~ZBPhotoBrowser() {
    // Kept by no one any more, a picture would stay decoded beside the image cache's own copies.
    for (const auto& photo : photos_)
        if (photo) photo->unloadUnderlyingImage();
}

void ZBPhotoBrowser::init() {
    ViewController::init();
    if (!kit::Device::currentDevice().fromSeven()) setWantsFullScreenLayout(true);
    setHidesBottomBarWhenPushed(true);
    auto& center = kit::NotificationCenter::defaultCenter();
    auto me = self<ZBPhotoBrowser>();
    // The handlers look up the page by the photo in the notification, so start, finish and failure
    // of a photo that no visible page shows have no effect here.
    center.addObserver(me, &ZBPhotoBrowser::handleZBPhotoImageDidStartLoad, kZBPhotoImageDidStartLoad);
    center.addObserver(me, &ZBPhotoBrowser::handleZBPhotoImageDidFinishLoad, kZBPhotoImageDidFinishLoad);
    center.addObserver(me, &ZBPhotoBrowser::handleZBPhotoImageDidFailLoadWithError,
                       kZBPhotoImageDidFailLoadWithError);
    center.addObserver(me, &ZBPhotoBrowser::handleZBPhotoImageDidStartReload, kZBPhotoImageDidStartReload);
}

// Geometry.

kit::Rect ZBPhotoBrowser::frameForPagingScrollView() const {
    return const_cast<ZBPhotoBrowser*>(this)->view()->bounds();
}

kit::Rect ZBPhotoBrowser::frameForPageAtIndex(unsigned index) const {
    // Only the size of the bounds is used, as their origin moves with the scrolling. With a width
    // of 320, page 2 lies at x = 640.
    kit::Rect bounds = pagingScrollView_->bounds();
    return {bounds.width() * float(index), 0, bounds.width(), bounds.height()};
}

kit::Size ZBPhotoBrowser::contentSizeForPagingScrollView() {
    kit::Rect bounds = pagingScrollView_->bounds();
    return {bounds.width() * float(numberOfPhotos()), bounds.height()};
}

kit::Point ZBPhotoBrowser::contentOffsetForPageAtIndex(unsigned index) const {
    return {pagingScrollView_->bounds().width() * float(index), 0};
}

// Life cycle.

void ZBPhotoBrowser::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::black());
    pagingScrollView_ = kit::make<kit::ScrollView>(frameForPagingScrollView());
    pagingScrollView_->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
    pagingScrollView_->setPagingEnabled(true);
    pagingScrollView_->setDelegate(self<kit::ScrollViewDelegate>());
    pagingScrollView_->setShowsHorizontalScrollIndicator(false);
    pagingScrollView_->setShowsVerticalScrollIndicator(false);
    pagingScrollView_->setBackgroundColor(kit::Color::black());
    // The width decides how far the user can page: 5 photos at 320 make 1600. It is set again in
    // viewWillLayoutSubviews, when the size or the number of photos may have changed.
    pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
    view()->addSubview(pagingScrollView_);
}

void ZBPhotoBrowser::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (managesStatusBar())
        kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::BlackTranslucent, animated);
    if (navigationBarView_) navigationBarView_->removeFromSuperview();
    // Decided before reloadData below, because currentPageDidUpdated reads this flag to know
    // whether the page number goes into the title.
    useDefaultNavigationBar_ = shouldUseDefaultUINavigationBar();
    if (useDefaultNavigationBar_ && isRootOfNavigationController()) {
        auto done = std::make_shared<kit::BarButtonItem>(kit::Bundle::main().localizedStringForKey("Done"),
                                                         kit::BarButtonItemStyle::Plain);
        done->setAction(self<ZBPhotoBrowser>(), &ZBPhotoBrowser::doneButtonPressed);
        navigationItem()->setRightBarButtonItem(done);
    } else if (!useDefaultNavigationBar_) {
        resetCustomlizeBrowserNavigationBarView();
        view()->addSubview(navigationBarView_);
    }
    resetCustomlizeBrowserToolBarView();
    view()->addSubview(toolBarView_);
    // Comes after both bars are in place, since it reports the current page to the delegate, which
    // may want to update them.
    reloadData();
    if (auto navigation = navigationController()) {
        const auto& bar = navigation->navigationBar();
        bar->setTintColor(std::nullopt);
        bar->setBarStyle(kit::BarStyle::BlackTranslucent);
        bar->setBackgroundImage(nullptr, kit::BarMetrics::Default);
        bar->setBackgroundImage(nullptr, kit::BarMetrics::LandscapePhone);
    }
}

void ZBPhotoBrowser::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Until now scrollViewDidScroll ignores every call, so offsets set while the view is being
    // prepared cannot change the current page.
    viewIsActive_ = true;
}

void ZBPhotoBrowser::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    auto navigation = navigationController();
    bool onStack = false;
    if (navigation) {
        auto stack = navigation->viewControllers();
        onStack = std::find(stack.begin(), stack.end(), self<kit::ViewController>()) != stack.end();
    }
    // Pushing another controller on top leaves the browser on the stack, and it stays active for
    // the return. A popped browser is no longer on the stack and stops following the scroll view;
    // so does one without a navigation controller.
    if (!isRootOfNavigationController() && !onStack) viewIsActive_ = false;
    if (navigation) navigation->navigationBar()->layer().removeAllAnimations();
    kit::RunLoop::main().cancelPerforms(this);
    // Bars are hidden by their alpha, and the navigation bar belongs to the navigation controller,
    // so it is made visible again before other screens use it.
    setToolBarViewsHidden(false, false);
    if (managesStatusBar())
        kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::Default, animated);
}

bool ZBPhotoBrowser::managesStatusBar() const {
    // init asks for the full-screen layout only on systems before seven, so on later ones the
    // status bar is left alone throughout.
    return wantsFullScreenLayout() && !kit::Device::currentDevice().fromSeven();
}

bool ZBPhotoBrowser::isRootOfNavigationController() const {
    auto navigation = navigationController();
    if (!navigation) return false;
    auto stack = navigation->viewControllers();
    return !stack.empty() && stack.front().get() == this;
}

void ZBPhotoBrowser::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    performingLayout_ = true;
    // Remembered because a new frame and content size can move the offset; the page viewed before
    // the layout has to be the one viewed after it.
    unsigned index = currentPageIndex_;
    pagingScrollView_->setFrame(frameForPagingScrollView());
    pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
    for (const auto& page : visiblePages_) {
        // A page's tag is its index plus PageTagOffset. When the width goes from 320 to 480, page
        // 2 moves from x = 640 to x = 960, and its zoom limits are worked out for the new size.
        page->setFrame(frameForPageAtIndex(unsigned(page->tag() - PageTagOffset)));
        page->setMaxMinZoomScalesForCurrentBounds();
    }
    // The old offset would point between pages after a change of width, so it is derived again
    // from the index.
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(index));
    didStartViewingPageAtIndex(currentPageIndex_);
    currentPageIndex_ = index;
    performingLayout_ = false;
}

// Data.

void ZBPhotoBrowser::reloadData() {
    // Forgets the cached count, so that the next line using numberOfPhotos asks the data source
    // again.
    photoCount_ = NotCounted;
    if (auto d = delegate()) {
        if (auto support = d->supportReload()) supportReload_ = *support;
    }
    unsigned count = numberOfPhotos();
    // Runs over the old array before it is resized, so that photos beyond a smaller new count are
    // unloaded as well.
    for (std::size_t i = 0; i < photos_.size(); ++i) releasePhotoAtIndex(i);
    // The slots start empty; photoAtIndex fills each one when it is first needed.
    photos_.assign(count, nullptr);
    // Without a loaded view there is no scroll view to lay out; viewWillAppear calls this method
    // again.
    if (!isViewLoaded()) return;
    performLayout();
    // performLayout leaves the content size alone; the layout pass requested here sets it for the
    // new count.
    view()->setNeedsLayout();
}

unsigned ZBPhotoBrowser::numberOfPhotos() {
    if (photoCount_ == NotCounted) {
        auto source = dataSource();
        // Without a data source the count is 0, and that answer too is kept until reloadData or
        // setInitialPageIndex resets it.
        photoCount_ = source ? source->numberOfPhotosInPhotoBrowser(*this) : 0;
    }
    return photoCount_;
}

std::shared_ptr<ZBPhotoProtocol> ZBPhotoBrowser::photoAtIndex(unsigned index) {
    // photos_ gets its size in reloadData alone, so before the first reload, or for an index past
    // the last one, there is no photo even if the data source has counted more.
    if (index >= photos_.size()) return nullptr;
    // A null answer from the data source leaves the slot empty, and the next call asks again.
    if (auto source = dataSource(); !photos_[index] && source)
        photos_[index] = source->photoAtIndex(*this, index);
    return photos_[index];
}

std::shared_ptr<const kit::Image> ZBPhotoBrowser::imageForPhoto(
    const std::shared_ptr<ZBPhotoProtocol>& photo) {
    if (!photo) return nullptr;
    if (auto image = photo->underlyingImage()) return image;
    // The caller gets null for now; the picture follows through the finish notification, which
    // reaches the page by way of showLoad.
    photo->loadUnderlyingImageAndNotify();
    return nullptr;
}

void ZBPhotoBrowser::releasePhotoAtIndex(std::size_t index) {
    if (!photos_[index]) return;
    photos_[index]->unloadUnderlyingImage();
    // Emptying the slot as well means that the next photoAtIndex gets the photo from the data
    // source afresh. The index must lie within photos_.
    photos_[index].reset();
}

// Paging.

void ZBPhotoBrowser::setInitialPageIndex(unsigned index) {
    // A browser opened again may stand for more photos than it counted last time.
    photoCount_ = NotCounted;
    unsigned count = numberOfPhotos();
    if (count == 0) return;
    // An index past the end opens the last photo: 9 with 5 photos becomes 4. The early return
    // above keeps count - 1 from wrapping round at 0.
    currentPageIndex_ = std::min(index, count - 1);
    if (!isViewLoaded()) return;
    changeToPageAtIndex(currentPageIndex_);
    // While the browser is inactive scrollViewDidScroll returns at once, so the pages for the new
    // offset have to be tiled here.
    if (!viewIsActive_) tilePages();
}

void ZBPhotoBrowser::changeToPageAtIndex(unsigned index) {
    if (index >= numberOfPhotos()) return;
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(index));
    // Reports currentPageIndex_, not index, so the field must already be right;
    // setInitialPageIndex sets it before calling.
    currentPageDidUpdated();
}

void ZBPhotoBrowser::ScrollToPageAtIndex(unsigned index) {
    if (index >= numberOfPhotos()) return;
    // Only starts the slide. currentPageIndex_ follows in scrollViewDidScroll as the pages pass.
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(index), true);
}

void ZBPhotoBrowser::performLayout() {
    performingLayout_ = true;
    // The pages are thrown away rather than recycled, since they still refer to photos that
    // reloadData has just released.
    for (const auto& page : visiblePages_) page->removeFromSuperview();
    for (const auto& page : recycledPages_) page->removeFromSuperview();
    visiblePages_.clear();
    recycledPages_.clear();
    currentPageDidUpdated();
    // The offset must be set before tilePages, which reads from the bounds which pages are on
    // screen.
    pagingScrollView_->setContentOffset(contentOffsetForPageAtIndex(currentPageIndex_));
    tilePages();
    performingLayout_ = false;
}

void ZBPhotoBrowser::tilePages() {
    long count = long(numberOfPhotos());
    kit::Rect bounds = pagingScrollView_->bounds();
    // The test also guards the divisions below against a width of zero, as before the first
    // layout.
    if (count == 0 || !(bounds.width() > 0)) return;
    long first = long(std::floor(bounds.minX() / bounds.width()));
    // The right edge itself belongs to the next page, hence the - 1. At rest on page 1 with a
    // width of 320 the bounds run from 320 to 640: 639 / 320 gives 1, where 640 / 320 would also
    // tile the hidden page 2. Halfway, at 400, first is 1 and last is 719 / 320 = 2.
    long last = long(std::floor((bounds.maxX() - 1) / bounds.width()));
    // Bounds wholly past the photos (an index past the end after the photos shrank) show no page.
    if (first > count - 1 || last < 0) {
        // An empty range: every visible page is recycled below and the second loop makes none.
        first = 0;
        last = -1;
    }
    // Pulled past the left edge, at an offset of -50, first comes out as -1 and is brought back to
    // 0.
    first = std::clamp(first, 0L, count - 1);
    last = std::min(last, count - 1);

    std::vector<std::shared_ptr<ZBZoomingScrollView>> staying;
    for (const auto& page : visiblePages_) {
        long index = page->tag() - PageTagOffset;
        if (index >= first && index <= last) {
            staying.push_back(page);
            continue;
        }
        // Pages that left the screen are collected before new ones are needed, so one that scrolls
        // out on one side can serve the page coming in on the other.
        recycledPages_.push_back(page);
        page->prepareForReuse();
        page->removeFromSuperview();
    }
    visiblePages_ = std::move(staying);
    while (recycledPages_.size() > 2) recycledPages_.erase(recycledPages_.begin());

    for (long index = first; index <= last; ++index) {
        if (isDisplayingPageForIndex(unsigned(index))) continue;
        std::shared_ptr<ZBZoomingScrollView> page;
        if (!recycledPages_.empty()) {
            page = recycledPages_.back();
            recycledPages_.pop_back();
        } else {
            page = kit::make<ZBZoomingScrollView>(self<ZBPhotoBrowser>());
        }
        configurePage(*page, unsigned(index));
        visiblePages_.push_back(page);
        pagingScrollView_->addSubview(page);
    }
}

void ZBPhotoBrowser::configurePage(ZBZoomingScrollView& page, unsigned index) {
    page.setIsPhotoSupportedReload(supportReload_);
    page.setFrame(frameForPageAtIndex(index));
    // The tag is what the tiling and the neighbour loading read the index from, so a recycled page
    // must get its new one each time.
    page.setTag(int(index) + PageTagOffset);
    page.setPhoto(photoAtIndex(index));
}

bool ZBPhotoBrowser::isDisplayingPageForIndex(unsigned index) const {
    return std::any_of(visiblePages_.begin(), visiblePages_.end(),
                       [&](const auto& page) { return page->tag() == int(index) + PageTagOffset; });
}

std::shared_ptr<ZBZoomingScrollView> ZBPhotoBrowser::pageDisplayingPhoto(const ZBPhotoProtocol* photo) const {
    if (!photo) return nullptr;
    for (const auto& page : visiblePages_) {
        // Compared by address: two photo objects for the same picture count as different. A photo
        // that is not on screen gives null, which the notification handlers take as nothing to do.
        if (page->photo().get() == photo) return page;
    }
    return nullptr;
}

void ZBPhotoBrowser::scrollViewDidScroll(kit::ScrollView&) {
    // During a layout the offset passes through values that do not stand for a page the user
    // chose.
    if (!viewIsActive_ || performingLayout_) return;
    tilePages();
    unsigned count = numberOfPhotos();
    kit::Rect bounds = pagingScrollView_->bounds();
    if (count == 0 || !(bounds.width() > 0)) return;
    // The middle of the screen decides the page. With a width of 320 and an offset of 400 the
    // middle is 560, the ratio 1.75 and the page 1; from an offset of 480 on the ratio is 2 and
    // page 2 becomes current.
    float ratio = bounds.midX() / bounds.width();
    // At rest on the first page the ratio is exactly 0.5, so a smaller one means a pull to the
    // left of it.
    if (ratio < 0.5f) {
        WallpaperKWProgressHUD::showErrorWithStatus("已是第一张了");
        return;
    }
    // The counterpart at the end: with 3 photos the last page rests at 2.5, and anything above
    // asks the delegate for more pictures. This runs for each scroll step past the end, so the
    // delegate may be asked several times in one pull.
    if (ratio > float(count) - 0.5f) {
        if (auto d = delegate()) d->photoBrowserNextPagePictureData();
        return;
    }
    auto index = unsigned(std::clamp(long(std::floor(ratio)), 0L, long(count) - 1));
    // Many scroll steps fall on the same page; releasing and loading is done only when the page
    // changes.
    if (index == currentPageIndex_) return;
    currentPageIndex_ = index;
    didStartViewingPageAtIndex(index);
}

void ZBPhotoBrowser::scrollViewDidEndDecelerating(kit::ScrollView&) {
    // The delegate and the title hear of the new page once the movement has come to rest, not
    // while pages pass by.
    currentPageDidUpdated();
}

void ZBPhotoBrowser::didStartViewingPageAtIndex(unsigned index) {
    unsigned count = numberOfPhotos();
    if (index >= count) return;
    // Keeps the page and one neighbour on each side: at index 5 photos 0 to 3 go here, and those
    // from 7 on below. Writing i + 1 < index instead of i < index - 1 keeps the unsigned value
    // from wrapping at index 0.
    for (std::size_t i = 0; i + 1 < index && i < photos_.size(); ++i) releasePhotoAtIndex(i);
    if (index + 1 < count) {
        for (std::size_t i = std::size_t(index) + 2; i < photos_.size(); ++i) releasePhotoAtIndex(i);
    }
    auto photo = photoAtIndex(index);
    // Neighbours wait until the viewed picture is there, so they do not compete with it; if it is
    // still loading, showLoad starts them when it finishes.
    if (photo && photo->underlyingImage()) loadAdjacentPhotosIfNecessary(photo);
}

void ZBPhotoBrowser::loadAdjacentPhotosIfNecessary(const std::shared_ptr<ZBPhotoProtocol>& photo) {
    auto page = pageDisplayingPhoto(photo.get());
    if (!page) return;
    unsigned index = unsigned(page->tag() - PageTagOffset);
    // Only the current page passes loading on. Otherwise a neighbour that finishes while partly on
    // screen would load its own neighbour in turn.
    if (index != currentPageIndex_) return;
    auto load = [this](unsigned neighbour) {
        auto other = photoAtIndex(neighbour);
        // No page may be showing this photo when its load ends; the image then stays with the
        // photo, and imageForPhoto finds it at once.
        if (other && !other->underlyingImage()) other->loadUnderlyingImageAndNotify();
    };
    if (index > 0) load(index - 1);
    if (index + 1 < numberOfPhotos()) load(index + 1);
}

void ZBPhotoBrowser::currentPageDidUpdated() {
    unsigned count = numberOfPhotos();
    // Covers both an empty browser and an index left behind after the photos became fewer.
    if (currentPageIndex_ >= count) return;
    if (auto d = delegate()) d->didChangedToPageAtIndex(*this, currentPageIndex_);
    // The title counts from one: index 2 of 7 photos reads "3 of 7".
    if (useDefaultNavigationBar_) setTitle(kit::format("%i of %i", int(currentPageIndex_ + 1), int(count)));
}

// Load notifications.

void ZBPhotoBrowser::handleZBPhotoImageDidStartLoad(const kit::Notification& notification) {
    showLoad(notification, &ZBZoomingScrollView::displayImageStartLoading);
}

void ZBPhotoBrowser::handleZBPhotoImageDidFinishLoad(const kit::Notification& notification) {
    // A finish without an image is shown as a failure, as happens for a photo that has neither
    // path nor URL.
    showLoad(notification, &ZBZoomingScrollView::displayImageFailure);
}

void ZBPhotoBrowser::showLoad(const kit::Notification& notification,
                              void (ZBZoomingScrollView::*withoutImage)()) {
    auto photo = photoOfNotification(notification);
    auto page = pageDisplayingPhoto(photo.get());
    // A null photo finds no page either, so the photo is certain to exist when it is used below.
    if (!page) return;
    if (photo->underlyingImage()) {
        page->displayImage();
        loadAdjacentPhotosIfNecessary(photo);
    } else {
        ((*page).*withoutImage)();
    }
}

void ZBPhotoBrowser::handleZBPhotoImageDidFailLoadWithError(const kit::Notification& notification) {
    auto page = pageDisplayingPhoto(photoOfNotification(notification).get());
    // Comes before the logging, so the failure of a neighbour loaded ahead, off screen, leaves no
    // message.
    if (!page) return;
    const auto* error = notification.extra<kit::Error>("error");
    kit::logError(kit::format("error:%@", error ? error->description : std::string()));
    page->displayImageFailure();
}

void ZBPhotoBrowser::handleZBPhotoImageDidStartReload(const kit::Notification&) {
    reloadCurrentPhoto();
}

void ZBPhotoBrowser::reloadCurrentPhoto() {
    // If the image is already there, this only announces the finish again and the page displays it
    // once more.
    if (auto photo = photoAtIndex(currentPageIndex_)) photo->loadUnderlyingImageAndNotify();
}

// Bars.

bool ZBPhotoBrowser::shouldUseDefaultUINavigationBar() const {
    if (!navigationController()) return false;
    // A browser pushed onto the stack keeps the standard bar with its back button; as the root it
    // does so only if the data source offers no bar of its own.
    if (!isRootOfNavigationController()) return true;
    auto me = const_cast<ZBPhotoBrowser*>(this);
    auto source = dataSource();
    // The bar returned here is only tested for being there;
    // resetCustomlizeBrowserNavigationBarView asks again for the one it installs.
    return !(source && source->browserNavigationBarViewOfOfPhotoBrowser(
                           *me, {me->view()->bounds().width(), navigationBarHeight()}));
}

float ZBPhotoBrowser::navigationBarHeight() const {
    auto source = dataSource();
    auto answer =
        source ? source->heightForNavigationBarInInterfaceOrientation(interfaceOrientation()) : std::nullopt;
    // The default height stands in both for a missing data source and for one that gives no
    // height.
    return answer.value_or(DefaultNavigationBarHeight);
}

float ZBPhotoBrowser::toolBarHeight() const {
    auto source = dataSource();
    auto answer =
        source ? source->heightForToolBarInInterfaceOrientation(interfaceOrientation()) : std::nullopt;
    return answer.value_or(DefaultToolBarHeight);
}

void ZBPhotoBrowser::resetCustomlizeBrowserNavigationBarView() {
    kit::Rect frame{0, 0, view()->bounds().width(), navigationBarHeight()};
    // Asked for only while there is none, so the same bar serves later appearances and is merely
    // fitted to the new frame. The tool bar, in contrast, is requested anew each time.
    if (auto source = dataSource(); !navigationBarView_ && source)
        navigationBarView_ = source->browserNavigationBarViewOfOfPhotoBrowser(*this, frame.size);
    if (navigationBarView_)
        navigationBarView_->setFrame(frame);
    else
        navigationBarView_ = kit::make<ZBBrowserNavBarView>(frame);
    navigationBarView_->assignPhotoBrowser(self<ZBPhotoBrowser>());
}

void ZBPhotoBrowser::resetCustomlizeBrowserToolBarView() {
    if (toolBarView_) toolBarView_->removeFromSuperview();
    float height = toolBarHeight();
    // Sits at the bottom edge: in a view 480 high, a bar of 44 starts at y = 436.
    kit::Rect frame{0, view()->bounds().height() - height, view()->bounds().width(), height};
    auto source = dataSource();
    toolBarView_ = source ? source->browserToolBarViewOfPhotoBrowser(*this, frame.size) : nullptr;
    if (toolBarView_)
        toolBarView_->setFrame(frame);
    else
        toolBarView_ = kit::make<ZBBrowserToolBarView>(frame);
    toolBarView_->assignPhotoBrowser(self<ZBPhotoBrowser>());
}

void ZBPhotoBrowser::setNavigationBarHidden(bool hidden, bool animated) {
    std::shared_ptr<kit::View> bar = navigationBarView_;
    if (useDefaultNavigationBar_) {
        // With the standard bar in use the fade applies to the navigation controller's bar, not to
        // a custom one kept from earlier.
        if (auto navigation = navigationController()) bar = navigation->navigationBar();
    }
    if (!bar) return;
    // Only the alpha changes; the bar stays in the view hierarchy and keeps its frame, so showing
    // it again needs no layout.
    float alpha = hidden ? 0 : 1;
    if (animated)
        kit::View::animate(BarFadeDuration, [bar, alpha] { bar->setAlpha(alpha); });
    else
        bar->setAlpha(alpha);
}

void ZBPhotoBrowser::setToolBarHidden(bool hidden, bool animated) {
    auto bar = toolBarView_;
    if (!bar) return;
    float alpha = hidden ? 0 : 1;
    if (animated)
        kit::View::animate(BarFadeDuration, [bar, alpha] { bar->setAlpha(alpha); });
    else
        bar->setAlpha(alpha);
}

void ZBPhotoBrowser::setToolBarViewsHidden(bool hidden, bool animated) {
    if (managesStatusBar()) {
        auto& application = kit::Application::shared();
        application.setStatusBarHidden(
            hidden, animated ? kit::StatusBarAnimation::Fade : kit::StatusBarAnimation::None);
        if (auto navigation = navigationController()) {
            const kit::Rect status = application.statusBarFrame();
            const auto& bar = navigation->navigationBar();
            const kit::Rect frame = bar->frame();
            // The shorter side is the height of the status bar whichever way the frame is turned:
            // both 320 by 20 and 20 by 480 give 20, and the navigation bar is placed right below
            // it.
            bar->setFrame(
                {frame.x(), std::min(status.width(), status.height()), frame.width(), frame.height()});
        }
    }
    setNavigationBarHidden(hidden, animated);
    setToolBarHidden(hidden, animated);
}

void ZBPhotoBrowser::toggleControls(kit::Point) {}

void ZBPhotoBrowser::doneButtonPressed() {
    dismissViewControllerAnimated(true);
}

}  // namespace talvex
