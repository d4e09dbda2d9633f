#pragma once

#include "kit/ui/ViewController.h"

#include <memory>

namespace kit {
class ImageView;
}

namespace talvex {

// The end of a list: the picture "lastPage", which the list lays under its last row. The view takes
// the picture's size; the picture sits 10 points down, centred on the screen's width (it was placed
// while the view still had the screen's width), so it reaches 10 points past the view's bottom.
class LastpageViewController : public kit::ViewController {
  public:
    void init() override;
    void viewDidLoad() override;

    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }

  private:
    std::shared_ptr<kit::ImageView> imageView_;
};

}  // namespace talvex
