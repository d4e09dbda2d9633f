#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <tuple>

namespace kit {

class Image;

// Pictures drawn smaller than they are, kept shrunk (by area averaging) to the pixels they cover, so
// that a list drawn again and again does not filter its thumbnails every frame. Main thread only.
class ShrunkImageCache {
  public:
    static ShrunkImageCache& shared();

    // image shrunk to width x height pixels; none when no such copy can be made.
    std::shared_ptr<const Image> copyOf(const std::shared_ptr<const Image>& image, int width, int height);
    // After a frame: lets go of the copies of pictures that are gone and, while the copies take more
    // than the limit, of those the frame did not use.
    void endFrame();

  private:
    ShrunkImageCache() = default;

    struct Copy {
        std::weak_ptr<const Image> source;
        std::shared_ptr<const Image> copy;
        unsigned long frame = 0;
    };
    void erase(std::map<std::tuple<const Image*, int, int>, Copy>::iterator it);

    std::map<std::tuple<const Image*, int, int>, Copy> copies_;
    std::size_t bytes_ = 0;
    unsigned long frame_ = 0;
};

}  // namespace kit
