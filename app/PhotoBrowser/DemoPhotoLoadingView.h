#pragma once

#include "ZBPhotoBrowser/ZBPhotoLoadingView.h"

#include <cstdint>
#include <memory>

namespace kit {
class Image;
class ImageView;
}  // namespace kit

namespace talvex {

// A wallpaper's page while its picture loads: the placeholder picture stretched over the page with a
// grey spinner; after a failure, the error picture. It offers no reload.
class DemoPhotoLoadingView : public ZBPhotoLoadingView {
  public:
    using ZBPhotoLoadingView::ZBPhotoLoadingView;
    void init() override;

    void displayLoading() override;
    void displayFailure() override;
    void layoutSubviews() override;
    // Progress is not shown.
    void loadWithReceivedSize(std::int64_t /*received*/, std::int64_t /*expected*/) {}

    const std::shared_ptr<kit::ImageView>& loadingImageView() const { return loadingImageView_; }
    const std::shared_ptr<const kit::Image>& tempImage() const { return tempImage_; }

  private:
    std::shared_ptr<kit::ImageView> loadingImageView_;
    std::shared_ptr<const kit::Image> tempImage_;
};

}  // namespace talvex
