#pragma once

#include "kit/ui/View.h"

#include <memory>

namespace talvex {

class ZBPhotoBrowser;

// A custom bar of the paging browser: a plain view that knows the browser that installed it.
class ZBBrowserBarView : public kit::View {
  public:
    using View::View;

    std::shared_ptr<ZBPhotoBrowser> photoBrowser() const { return photoBrowser_.lock(); }
    void assignPhotoBrowser(std::weak_ptr<ZBPhotoBrowser> browser) { photoBrowser_ = std::move(browser); }

  private:
    std::weak_ptr<ZBPhotoBrowser> photoBrowser_;
};

}  // namespace talvex
