#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/base/Geometry.h"
#include "kit/graphics/ImageCodec.h"

namespace kit {

// A picture. Immutable once made, so one image is shared by any number of views and threads.
// Pixels are premultiplied ARGB32 in native byte order with rows packed (stride = width * 4): the
// layout of cairo's CAIRO_FORMAT_ARGB32, so a surface can wrap them without copying. Its size in
// points is its size in pixels divided by its scale.
class Image {
    struct Private {
        explicit Private() = default;
    };

  public:
    // The largest picture file read: what a download may bring. A larger one counts as unreadable.
    static constexpr std::uint64_t kMaxFileBytes = 50 << 20;

    // The picture resource of that name in the main bundle: "name@2x.png" at scale 2, else "name.png"
    // at scale 1. Resolved images are kept, so asking again is cheap and gives the same image; asked
    // while another thread decodes it, the picture is waited for rather than decoded again.
    static std::shared_ptr<const Image> named(const std::string& name);
    // Decodes the picture resource of that name on the global queue, so that the first named() finds it
    // ready (or being decoded); returns at once.
    static void preloadNamed(const std::string& name);
    // A JPEG or PNG file; none when it cannot be read, is larger than kMaxFileBytes or does not decode.
    static std::shared_ptr<const Image> fromFile(const std::filesystem::path& path, float scale = 1);
    // JPEG or PNG bytes decoded within limits; none when they do not decode. origin says where they
    // came from (a URL). A picture drawn smaller into a box comes out at exactly the pixels it is drawn
    // at there (resampled after decoding).
    static std::shared_ptr<const Image> fromBytes(std::string_view bytes, float scale = 1,
                                                  std::string origin = {}, const DecodeLimits& limits = {});
    // Premultiplied ARGB32 pixels, row by row; none when their count is not width * height or the size
    // is empty or above the limits.
    static std::shared_ptr<const Image> fromPixels(int pixelWidth, int pixelHeight, Pixels pixels,
                                                   float scale = 1);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // The picture's own size in pixels, as it was sent: a picture decoded or copied smaller keeps it.
    int originalPixelWidth() const { return originalWidth_; }
    int originalPixelHeight() const { return originalHeight_; }
    int stride() const { return width_ * 4; }
    float scale() const { return scale_; }
    Size size() const { return {width_ / scale_, height_ / scale_}; }
    std::span<const std::uint32_t> pixels() const { return *pixels_; }
    std::uint32_t pixelAt(int x, int y) const { return (*pixels_)[std::size_t(y) * width_ + x]; }
    // Whether every pixel is fully opaque (worked out once, on the first call).
    bool isOpaque() const;

    // The ends that keep their size when the image is drawn stretched, in points; all zero for an image
    // that scales as a whole.
    const EdgeInsets& capInsets() const { return capInsets_; }
    bool isStretchable() const { return capInsets_ != EdgeInsets{}; }
    // The same pixels with these caps.
    std::shared_ptr<const Image> stretchable(EdgeInsets capInsets) const;

    // Where the picture came from, for the view dump: resource name, file path or URL; empty for
    // pixels made by the program.
    const std::string& origin() const { return origin_; }

    // The image drawn into a new one of this size in points at this scale, averaging the pixels each
    // new pixel covers (keeping the original size). A size that is not whole in pixels rounds up. None when
    // the new size is empty or above the limits.
    std::shared_ptr<const Image> scaledTo(Size size, float scale = 1) const;
    // The image drawn into a new one of its size times factor at one pixel per point.
    std::shared_ptr<const Image> scaledBy(float factor) const;

    // JPEG of the pixels (alpha dropped) at quality 0 (smallest) to 1 (best), and PNG; none when
    // the encoder refuses.
    std::optional<std::string> jpegData(float quality) const;
    std::optional<std::string> pngData() const;

    Image(Private, int width, int height, std::shared_ptr<const Pixels> pixels, float scale,
          EdgeInsets capInsets, std::string origin, int originalWidth, int originalHeight);

  private:
    static std::shared_ptr<const Image> make(int width, int height, Pixels pixels, float scale,
                                             std::string origin, int originalWidth, int originalHeight);

    int width_;
    int height_;
    int originalWidth_;
    int originalHeight_;
    std::shared_ptr<const Pixels> pixels_;
    float scale_;
    EdgeInsets capInsets_;
    std::string origin_;
    // -1 until isOpaque has looked, then 0 or 1.
    mutable std::atomic<int> opaque_{-1};
};

}  // namespace kit
