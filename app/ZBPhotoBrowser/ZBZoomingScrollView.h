#pragma once

#include "ZBPhotoBrowser/ZBTapDetectingImageViewDelegate.h"
#include "ZBPhotoBrowser/ZBTapDetectingViewDelegate.h"

#include "kit/ui/ScrollView.h"
#include "kit/ui/ScrollViewDelegate.h"

#include <memory>

namespace talvex {

class ZBPhotoBrowser;
class ZBPhotoProtocol;
class ZBTapDetectingImageView;
class ZBTapDetectingView;

// One page of the paging browser: its photo's image, or the photo's loading view while the image is
// missing (touches are refused then, until the image shows or the failure does). The image is shown
// at 1/screen scale, so a picture whose size in points is the screen's size in pixels fills the page;
// a smaller one is centred, a larger one sits at the top left.
class ZBZoomingScrollView : public kit::ScrollView,
                            public kit::ScrollViewDelegate,
                            public ZBTapDetectingImageViewDelegate,
                            public ZBTapDetectingViewDelegate {
  public:
    static constexpr int LoadingViewTag = 35271;
    // How long after a single tap the browser toggles its controls (a double tap meanwhile cancels).
    static constexpr double ToggleControlsDelay = 0.2;

    explicit ZBZoomingScrollView(std::weak_ptr<ZBPhotoBrowser> browser) : photoBrowser_(std::move(browser)) {}
    void init() override;

    std::shared_ptr<ZBPhotoBrowser> photoBrowser() const { return photoBrowser_.lock(); }
    const std::shared_ptr<ZBPhotoProtocol>& photo() const { return photo_; }
    // Shows photo (none: an empty page).
    void setPhoto(std::shared_ptr<ZBPhotoProtocol> photo);
    bool isPhotoSupportedReload() const { return isPhotoSupportedReload_; }
    void setIsPhotoSupportedReload(bool supported) { isPhotoSupportedReload_ = supported; }

    // The image when the photo has it (else its load starts and the loading view shows).
    void displayImage();
    void displayImageStartLoading();
    void displayImageFailure();
    void layoutPhotoLoadingView();
    void setMaxMinZoomScalesForCurrentBounds();
    // Before the page is kept for reuse: no photo.
    void prepareForReuse();

    void layoutSubviews() override;
    std::shared_ptr<kit::View> viewForZoomingInScrollView(kit::ScrollView& scrollView) override;

    void singleTapDetected(ZBTapDetectingImageView& imageView, const kit::Touch& touch) override;
    void doubleTapDetected(ZBTapDetectingImageView& imageView, const kit::Touch& touch) override;

    const std::shared_ptr<ZBTapDetectingView>& tapView() const { return tapView_; }
    const std::shared_ptr<ZBTapDetectingImageView>& photoImageView() const { return photoImageView_; }
    const std::shared_ptr<kit::View>& photoLoadingView() const { return photoLoadingView_; }

  private:
    std::weak_ptr<ZBPhotoBrowser> photoBrowser_;
    std::shared_ptr<ZBPhotoProtocol> photo_;
    std::shared_ptr<ZBTapDetectingView> tapView_;
    std::shared_ptr<ZBTapDetectingImageView> photoImageView_;
    std::shared_ptr<kit::View> photoLoadingView_;
    bool isPhotoSupportedReload_ = true;
};

}  // namespace talvex
