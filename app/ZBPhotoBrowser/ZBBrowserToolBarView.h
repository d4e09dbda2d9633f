#pragma once

#include "ZBPhotoBrowser/ZBBrowserBarView.h"

namespace talvex {

// The paging browser's custom tool bar.
class ZBBrowserToolBarView : public ZBBrowserBarView {
  public:
    using ZBBrowserBarView::ZBBrowserBarView;
};

}  // namespace talvex
