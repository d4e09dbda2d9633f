#pragma once

#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class ImageView;
}

namespace talvex {

// The start-up cover: one full-screen picture, the downloaded welcome picture when there is one,
// otherwise the cover shipped for the screen's height.
class WelcomeViewController : public kit::ViewController {
  public:
    void viewDidLoad() override;
    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }

  private:
    std::shared_ptr<kit::ImageView> imageView_;
};

}  // namespace talvex
