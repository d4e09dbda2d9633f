#pragma once

#include "ZBPhotoBrowser/ZBTapDetectingViewDelegate.h"

#include "kit/ui/View.h"

#include <memory>

namespace talvex {

// A page's background. It keeps a tap delegate but detects no taps.
class ZBTapDetectingView : public kit::View {
  public:
    using View::View;

    std::shared_ptr<ZBTapDetectingViewDelegate> tapDelegate() const { return tapDelegate_.lock(); }
    void setTapDelegate(std::weak_ptr<ZBTapDetectingViewDelegate> d) { tapDelegate_ = std::move(d); }

  private:
    std::weak_ptr<ZBTapDetectingViewDelegate> tapDelegate_;
};

}  // namespace talvex
