#pragma once

#include "ZBPhotoBrowser/ZBPhotoProtocol.h"

#include <cstdint>
#include <memory>
#include <string>

namespace talvex {

// A photo of the paging browser: an image held in memory, or a file path or URL it loads from on
// demand, on a background thread. Photos loaded from a path or URL hold their image only between a
// finished load and the next unload.
//
// Safe to make on any thread; everything else runs on the main thread, except the loaders.
class ZBPhoto : public ZBPhotoProtocol, public std::enable_shared_from_this<ZBPhoto> {
  public:
    static std::shared_ptr<ZBPhoto> photoWithImage(std::shared_ptr<const kit::Image> image);
    static std::shared_ptr<ZBPhoto> photoWithFilePath(std::string path);
    static std::shared_ptr<ZBPhoto> photoWithURL(std::string url);

    const std::string& photoPath() const { return photoPath_; }
    const std::string& photoURL() const { return photoURL_; }

    std::shared_ptr<const kit::Image> underlyingImage() const override { return underlyingImage_; }
    // Present image: finished at once (announced on the next turn). Otherwise a load from the path,
    // else from the URL, starts on a background thread; a photo with neither finishes without image.
    // Every call on a photo without image starts a further load.
    void loadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;
    // A new ZBPhotoLoadingView for this photo on every call.
    std::shared_ptr<kit::View> photoLoadingView() override;
    // The default loading view's reload button.
    void reloadImage();

    // Each posts its notification on the main queue and returns at once.
    void notifyImageDidStartLoad() override;
    void notifyImageDidFinishLoad() override;
    void notifyImageDidFailLoadWithError(const kit::Error& error) override;
    void notifyImageDidStartReload() override;

  protected:
    // Which load a loader runs: the photo's releases when it started.
    using LoadId = std::uint64_t;

    ZBPhoto(std::shared_ptr<const kit::Image> image, std::string path, std::string url);

    // The loaders, on a background thread. A replacement may announce the start first and must end
    // with finishLoad or failLoad.
    virtual void loadImageFromFileAsync(const std::string& path, LoadId load);
    // Reads the whole answer (15 s without traffic fails it) and decodes it whole, within the
    // decoded-pixel limit.
    virtual void loadImageFromURLAsync(const std::string& url, LoadId load);

    // Any thread (at once on the main thread, else through the main queue): the image becomes the
    // photo's and the finish is announced; a load of a photo released after it started keeps nothing
    // and announces nothing, so a picture paged past is not held again.
    void finishLoad(LoadId load, std::shared_ptr<const kit::Image> image);
    // Any thread, as finishLoad: the failure is announced, unless the photo was released since.
    void failLoad(LoadId load, const kit::Error& error);

  private:
    void post(const char* name, const kit::Error* error);

    std::shared_ptr<const kit::Image> underlyingImage_;
    const std::string photoPath_;
    const std::string photoURL_;
    // Main thread: how often the photo was released.
    LoadId releases_ = 0;
};

}  // namespace talvex
