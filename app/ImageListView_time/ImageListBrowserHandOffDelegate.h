#pragma once

namespace talvex {

// What the wallpaper list's browser hand-off asks of the list's screen.
class ImageListBrowserHandOffDelegate {
  public:
    virtual ~ImageListBrowserHandOffDelegate() = default;

    // The browser reached its last picture: the next page, as the grid's load-more asks for it.
    virtual void ImageListBrowserHandOffWantsNextPage() {}
};

}  // namespace talvex
