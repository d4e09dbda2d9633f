#pragma once

#include "kit/graphics/ImageCodec.h"
#include "kit/ui/ViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Image;
class ImageView;
}  // namespace kit

namespace talvex {

// The start-up cover: a full-screen picture laid over the window at launch until the category list
// has arrived. It shows the welcome picture an earlier run downloaded (see WallpaperModel), else the
// built-in cover for the screen's pixel height, decoded off the main thread (the application's first
// frame waits for it, a bounded while); until the picture comes the cover is plain white. It has no
// timing of its own; the application fades it.
class WelcomeViewController : public kit::ViewController {
  public:
    void viewDidLoad() override;

    const std::shared_ptr<kit::ImageView>& myImageView() const { return myImageView_; }

  private:
    // Documents/welcomePics/<stored name>; none when the stored name would leave the folder.
    static std::optional<std::filesystem::path> welcomePicturePath();
    // Any thread: the downloaded picture (at box's pixels) from file, else the built-in one; none when the
    // file is no picture, which is then set aside.
    static std::shared_ptr<const kit::Image> decodePicture(const std::optional<std::filesystem::path>& file,
                                                           const std::string& builtIn, kit::PixelBox box,
                                                           float scale);

    std::shared_ptr<kit::ImageView> myImageView_;
};

}  // namespace talvex
