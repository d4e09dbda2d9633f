#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>

namespace talvex {

class ZBBrowserNavBarView;
class ZBBrowserToolBarView;
class ZBPhotoBrowser;
class ZBPhotoProtocol;

// Where the paging browser gets its photos and, optionally, its bars.
class ZBPhotoBrowserDataSource {
  public:
    virtual ~ZBPhotoBrowserDataSource() = default;

    virtual unsigned numberOfPhotosInPhotoBrowser(ZBPhotoBrowser& browser) = 0;
    // The photo at index, or none.
    virtual std::shared_ptr<ZBPhotoProtocol> photoAtIndex(ZBPhotoBrowser& browser, unsigned index) = 0;

    // Bar heights in points; none: the browser's defaults.
    virtual std::optional<float> heightForNavigationBarInInterfaceOrientation(kit::InterfaceOrientation) {
        return std::nullopt;
    }
    virtual std::optional<float> heightForToolBarInInterfaceOrientation(kit::InterfaceOrientation) {
        return std::nullopt;
    }
    // Bar views of the data source's own; none: the browser makes plain ones.
    virtual std::shared_ptr<ZBBrowserNavBarView> browserNavigationBarViewOfOfPhotoBrowser(ZBPhotoBrowser&,
                                                                                          kit::Size) {
        return nullptr;
    }
    virtual std::shared_ptr<ZBBrowserToolBarView> browserToolBarViewOfPhotoBrowser(ZBPhotoBrowser&,
                                                                                   kit::Size) {
        return nullptr;
    }
};

}  // namespace talvex
