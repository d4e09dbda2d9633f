#pragma once

#include <optional>

namespace talvex {

class ZBPhotoBrowser;

// What the paging browser tells its owner.
class ZBPhotoBrowserDelegate {
  public:
    virtual ~ZBPhotoBrowserDelegate() = default;

    // The current page was announced.
    virtual void didChangedToPageAtIndex(ZBPhotoBrowser& /*browser*/, unsigned /*index*/) {}
    // The paging view was scrolled right of the last page (sent at every scroll while it stays there).
    virtual void photoBrowserNextPagePictureData() {}
    // Whether loading views offer a reload; none: they do.
    virtual std::optional<bool> supportReload() { return std::nullopt; }
};

}  // namespace talvex
