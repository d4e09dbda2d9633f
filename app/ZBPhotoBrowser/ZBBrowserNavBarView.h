#pragma once

#include "ZBPhotoBrowser/ZBBrowserBarView.h"

namespace talvex {

// The paging browser's custom navigation bar.
class ZBBrowserNavBarView : public ZBBrowserBarView {
  public:
    using ZBBrowserBarView::ZBBrowserBarView;
};

}  // namespace talvex
