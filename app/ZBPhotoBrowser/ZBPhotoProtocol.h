#pragma once

#include "kit/runtime/Notification.h"

#include <memory>

namespace kit {
class Image;
class View;
struct Error;
}  // namespace kit

namespace talvex {

// What a photo posts about its loads, on the main thread. The object is the photo as a
// std::shared_ptr<ZBPhotoProtocol> (photoOfNotification reads it); a failure carries its kit::Error as
// the extra entry "error".
inline constexpr char kZBPhotoImageDidStartLoad[] = "NFZBPhotoImageDidStartLoad";
inline constexpr char kZBPhotoImageDidFinishLoad[] = "NFZBPhotoImageDidFinishLoad";
inline constexpr char kZBPhotoImageDidFailLoadWithError[] = "NFZBPhotoImageDidFailLoadWithError";
inline constexpr char kZBPhotoImageDidStartReload[] = "NFZBPhotoImageDidStartReload";

// One photo of the paging browser, as the browser and its pages use it.
class ZBPhotoProtocol {
  public:
    virtual ~ZBPhotoProtocol() = default;

    // The loaded image, or none.
    virtual std::shared_ptr<const kit::Image> underlyingImage() const = 0;
    // Main thread: makes the image available and says how that went by notification.
    virtual void loadUnderlyingImageAndNotify() = 0;
    // Drops the loaded image to save memory.
    virtual void unloadUnderlyingImage() = 0;

    // The view (adopting ZBPhotoLoadingViewProtocol) a page shows while the image is missing; none:
    // the photo has no loading view.
    virtual std::shared_ptr<kit::View> photoLoadingView() { return nullptr; }
    virtual void notifyImageDidStartLoad() {}
    virtual void notifyImageDidFinishLoad() {}
    virtual void notifyImageDidFailLoadWithError(const kit::Error& /*error*/) {}
    virtual void notifyImageDidStartReload() {}
};

// The photo a load notification is about.
inline std::shared_ptr<ZBPhotoProtocol> photoOfNotification(const kit::Notification& notification) {
    return notification.objectAs<ZBPhotoProtocol>();
}

}  // namespace talvex
