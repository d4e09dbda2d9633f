#pragma once

#include "ZBPhotoBrowser/ZBPhotoLoadingViewProtocol.h"

#include "kit/ui/View.h"

#include <memory>

namespace kit {
class ActivityIndicatorView;
class Button;
}  // namespace kit

namespace talvex {

class ZBPhoto;

// What a page shows while its photo loads: a large white spinner; after a failure, a "Reload" button
// (when supportReload) that asks the photo to load again.
class ZBPhotoLoadingView : public kit::View, public ZBPhotoLoadingViewProtocol {
  public:
    static constexpr float ReloadButtonWidth = 100;
    static constexpr float ReloadButtonHeight = 30;

    explicit ZBPhotoLoadingView(std::weak_ptr<ZBPhoto> photo) : photo_(std::move(photo)) {}
    void init() override;

    void displayLoading() override;
    void displayFailure() override;

    std::shared_ptr<ZBPhoto> photo() const { return photo_.lock(); }
    bool supportReload() const { return supportReload_; }
    void setSupportReload(bool support) { supportReload_ = support; }
    // Made on the first displayLoading.
    const std::shared_ptr<kit::ActivityIndicatorView>& indicator() const { return indicator_; }
    const std::shared_ptr<kit::Button>& reloadButton() const { return reloadButton_; }

  protected:
    void setIndicator(std::shared_ptr<kit::ActivityIndicatorView> indicator) {
        indicator_ = std::move(indicator);
    }

  private:
    std::weak_ptr<ZBPhoto> photo_;
    std::shared_ptr<kit::Button> reloadButton_;
    std::shared_ptr<kit::ActivityIndicatorView> indicator_;
    bool supportReload_ = false;
};

}  // namespace talvex
