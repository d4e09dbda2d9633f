/*
 * Shows one photo per page and keeps it scaled and centred. Setting a photo leads to displayImage,
 * which asks the browser for the picture and then either sizes the image view and the zoom limits
 * to it or puts the photo's own loading view in its place. Both outcomes request a layout pass,
 * where the image's origin is worked out from the frame and the zoom scale. Single taps on the
 * image reach the browser after a delay, through the main run loop, so that a double tap can still
 * withdraw them.
 */
#include "ZBPhotoBrowser/ZBZoomingScrollView.h"

#include "ZBPhotoBrowser/ZBPhotoBrowser.h"
#include "ZBPhotoBrowser/ZBPhotoLoadingView.h"
#include "ZBPhotoBrowser/ZBPhotoLoadingViewProtocol.h"
#include "ZBPhotoBrowser/ZBPhotoProtocol.h"
#include "ZBPhotoBrowser/ZBTapDetectingImageView.h"
#include "ZBPhotoBrowser/ZBTapDetectingView.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Touch.h"

#include <cmath>

namespace talvex {

void ZBZoomingScrollView::init() {
    ScrollView::init();
    tapView_ = kit::make<ZBTapDetectingView>(bounds());
    // Only the image view's tap methods are overridden here, so the background's would run the
    // empty defaults.
    tapView_->setTapDelegate(self<ZBTapDetectingViewDelegate>());
    tapView_->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
    tapView_->setBackgroundColor(kit::Color::black());
    addSubview(tapView_);

    photoImageView_ = kit::make<ZBTapDetectingImageView>(kit::Rect{});
    photoImageView_->setTapDelegate(self<ZBTapDetectingImageViewDelegate>());
    photoImageView_->setContentMode(kit::ContentMode::Center);
    photoImageView_->setBackgroundColor(kit::Color::black());
    addSubview(photoImageView_);

    setBackgroundColor(kit::Color::black());
    setDelegate(self<kit::ScrollViewDelegate>());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setDecelerationRate(DecelerationRateFast);
    setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
}

// The old image has to go first: displayImage returns at once while the image view still holds
// one. With a null photo the page stays empty.
void ZBZoomingScrollView::setPhoto(std::shared_ptr<ZBPhotoProtocol> photo) {
    photoImageView_->setImage(nullptr);
    photo_ = std::move(photo);
    if (photo_) displayImage();
}

void ZBZoomingScrollView::prepareForReuse() {
    setPhoto(nullptr);
}

void ZBZoomingScrollView::displayImage() {
    if (!photo_ || photoImageView_->image()) return;
    // Undoes the touch refusal left by layoutPhotoLoadingView, and drops the previous picture's
    // zoom before new sizes are set.
    setUserInteractionEnabled(true);
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setContentSize({0, 0});

    auto browser = photoBrowser_.lock();
    // Null when the browser is gone as well as when it has no image yet; both lead to the loading
    // view.
    std::shared_ptr<const kit::Image> image = browser ? browser->imageForPhoto(photo_) : nullptr;
    if (image) {
        if (photoLoadingView_) photoLoadingView_->removeFromSuperview();
        photoImageView_->setImage(image);
        photoImageView_->setHidden(false);
        photoImageView_->setFrame({{0, 0}, image->size()});
        setContentSize(image->size());
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        layoutPhotoLoadingView();
        photoImageView_->setHidden(true);
    }
    setNeedsLayout();
}

void ZBZoomingScrollView::layoutPhotoLoadingView() {
    if (photoLoadingView_) photoLoadingView_->removeFromSuperview();
    auto view = photo_ ? photo_->photoLoadingView() : nullptr;
    if (!view) return;
    photoLoadingView_ = view;
    // Only this concrete class takes the reload setting; a photo may supply another kind of view,
    // which is used as it is.
    if (auto loading = std::dynamic_pointer_cast<ZBPhotoLoadingView>(view))
        loading->setSupportReload(isPhotoSupportedReload_);
    view->setTag(LoadingViewTag);
    auto browser = photoBrowser_.lock();
    kit::Size size = browser ? browser->view()->bounds().size : bounds().size;
    view->setFrame({{0, 0}, size});
    view->setAutoresizingMask(kit::AutoresizingFlexibleLeftMargin | kit::AutoresizingFlexibleRightMargin |
                              kit::AutoresizingFlexibleTopMargin | kit::AutoresizingFlexibleBottomMargin);
    // Touches stay refused until displayImage runs past its guard or displayImageFailure is
    // called.
    setUserInteractionEnabled(false);
    addSubview(view);
}

void ZBZoomingScrollView::displayImageStartLoading() {
    if (auto loading = std::dynamic_pointer_cast<ZBPhotoLoadingViewProtocol>(photoLoadingView_))
        loading->displayLoading();
}

void ZBZoomingScrollView::displayImageFailure() {
    setUserInteractionEnabled(true);
    if (auto loading = std::dynamic_pointer_cast<ZBPhotoLoadingViewProtocol>(photoLoadingView_))
        loading->displayFailure();
}

void ZBZoomingScrollView::setMaxMinZoomScalesForCurrentBounds() {
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    if (!photoImageView_->image()) return;
    float screenScale = kit::Screen::mainScreen().scale();
    // At screen scale 2 the maximum becomes 0.5, below the minimum of 1, so a 640 x 1136 point
    // image is drawn at 320 x 568.
    setMaximumZoomScale(screenScale > 0 ? 1 / screenScale : 1);
    setMinimumZoomScale(1);
    // The scroll view resolves the maximum below the minimum to the maximum: 1/screen scale.
    setZoomScale(minimumZoomScale());
    photoImageView_->setFrame({{0, 0}, photoImageView_->frame().size});
    setNeedsLayout();
}

void ZBZoomingScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    tapView_->setFrame(bounds());
    // The image view draws its frame's size times the zoom scale, from its frame's origin.
    kit::Size page = bounds().size;
    // The frame keeps the unzoomed size, so the drawn size is computed here. On a 320 x 568 page,
    // a 640 x 960 image at zoom 0.5 covers 320 x 480 and gets the origin (0, 44).
    kit::Rect frame = photoImageView_->frame();
    float width = frame.width() * zoomScale(), height = frame.height() * zoomScale();
    kit::Point origin{width < page.width ? std::floor((page.width - width) / 2) : 0,
                      height < page.height ? std::floor((page.height - height) / 2) : 0};
    if (origin != frame.origin) photoImageView_->setFrame({origin, frame.size});
}

std::shared_ptr<kit::View> ZBZoomingScrollView::viewForZoomingInScrollView(kit::ScrollView&) {
    return photoImageView_;
}

void ZBZoomingScrollView::singleTapDetected(ZBTapDetectingImageView& imageView, const kit::Touch& touch) {
    auto browser = photoBrowser_.lock();
    if (!browser) return;
    // The browser is the target of the delayed call, which is how doubleTapDetected finds it to
    // cancel. The touch's location is read now, not when the call runs.
    kit::RunLoop::main().performAfter(ToggleControlsDelay, browser, &ZBPhotoBrowser::toggleControls,
                                      touch.locationInView(&imageView));
}

void ZBZoomingScrollView::doubleTapDetected(ZBTapDetectingImageView&, const kit::Touch&) {
    if (auto browser = photoBrowser_.lock()) kit::RunLoop::main().cancelPerforms(browser.get());
}

}  // namespace talvex
