#pragma once

#include "kit/base/Value.h"

#include <optional>
#include <string>

namespace talvex {

// What a WallpaperModel answers. Every callback is optional, comes on the main thread and goes only
// to a delegate that is set; answers are the server's parsed JSON, handed over unchanged.
class WallpaperModelDelegrate {
  public:
    virtual ~WallpaperModelDelegrate() = default;

    // Update check of a category: changed (the server's "date", or "0" when nothing was known) ...
    virtual void WallpaperModelUpdateWallpaperNeeded(const std::string& /*time*/) {}
    // ... or unchanged (the server's "date", "" or none).
    virtual void WallpaperModelUpdateWallpaperNoneed(const std::optional<std::string>& /*time*/) {}
    // The update check or a first page failed.
    virtual void WallpaperModelUpdateWallpaperListError() {}
    // A first page, and the time it was asked for (now stored for the category).
    virtual void WallpaperModelUpdateWallpaperListComplete(const kit::Value& /*answer*/,
                                                           const std::string& /*updateTime*/) {}
    // A further page, or its failure.
    virtual void WallpaperModelGetWallpaperListComplete(const kit::Value& /*answer*/) {}
    virtual void WallpaperModelGetWallpaperListError() {}

    // The categories ("cate_info") and the id the frame opens first.
    virtual void WallpaperModelGetCatalogListComplete(const kit::Value& /*array*/,
                                                      const std::string& /*defaultId*/) {}
    // Declared for symmetry; the category list always answers from the server, the stored or the preset copy.
    virtual void WallpaperModelGetCatalogListError() {}

    virtual void WallpaperModelGetSearchRecommondWordComplete(const kit::Value& /*answer*/) {}
    virtual void WallpaperModelGetSearchRecommondWordError() {}

    virtual void WallpaperModelGetSearchWordComplete(const kit::Value& /*answer*/) {}
    virtual void WallpaperModelGetSearchWordError() {}

    // A picture's description (possibly empty), or the failure of its request.
    virtual void wallpaperModelGetPicInforComplete(const std::string& /*content*/) {}
    virtual void wallpaperModelGetPicInforError() {}

    // The feedback reached the server (any 2xx answer), or did not.
    virtual void WallpaperModelSendFeedbackComplete() {}
    virtual void WallpaperModelSendFeedbackError() {}
};

}  // namespace talvex
