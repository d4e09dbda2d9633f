#pragma once

#include "ZBPhotoBrowser/ZBTapDetectingImageViewDelegate.h"

#include "kit/ui/ImageView.h"

#include <memory>

namespace talvex {

// A page's image view: takes touches and tells its tap delegate of each tap by its count, then passes
// the touch on. A long press is recognised and does nothing, so it is not taken for a tap.
class ZBTapDetectingImageView : public kit::ImageView {
  public:
    using ImageView::ImageView;
    void init() override;

    std::shared_ptr<ZBTapDetectingImageViewDelegate> tapDelegate() const { return tapDelegate_.lock(); }
    void setTapDelegate(std::weak_ptr<ZBTapDetectingImageViewDelegate> d) { tapDelegate_ = std::move(d); }

    void touchesEnded(const kit::Touches& touches) override;

  private:
    void longPressed() {}

    std::weak_ptr<ZBTapDetectingImageViewDelegate> tapDelegate_;
};

}  // namespace talvex
