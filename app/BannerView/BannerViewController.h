#pragma once

#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class GestureRecognizer;
class ImageView;
}  // namespace kit

namespace talvex {

class BannerViewControllerDelegate;

// The banner above a category's grid: one wallpaper's picture (320 x 255) with a caption picture over
// all but its top 43.5 points. A tap is reported to the ping server with the banner's id, then to the
// delegate.
class BannerViewController : public kit::ViewController {
  public:
    void init() override;
    void viewDidLoad() override;

    // The banner picture's address, used unchanged.
    void bannerImageViewURL(const std::string& address);
    // The caption picture's address, used unchanged.
    void bannerImageTxtViewURL(const std::string& address);
    void handleSingleTap(kit::GestureRecognizer& recognizer);

    std::shared_ptr<BannerViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BannerViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& bannerID() const { return bannerID_; }
    void setBannerID(std::string id) { bannerID_ = std::move(id); }
    const std::shared_ptr<kit::ImageView>& bannerImageView() const { return bannerImageView_; }
    const std::shared_ptr<kit::ImageView>& bannerImageTxtView() const { return bannerImageTxtView_; }

  private:
    std::shared_ptr<kit::ImageView> bannerImageView_;
    std::shared_ptr<kit::ImageView> bannerImageTxtView_;
    std::weak_ptr<BannerViewControllerDelegate> delegate_;
    std::string bannerID_;
};

}  // namespace talvex
