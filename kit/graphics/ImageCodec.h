#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kit/graphics/PixelAllocator.h"

namespace kit {

// The largest picture decoded or made. Checked against a header before anything is allocated, so a
// hostile header cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 100'000'000;
bool isAcceptableImageSize(int width, int height);

// How a picture fills a box of pixels: stretched to it, inside it, or covering it, keeping its shape.
enum class ImageFit { Fill, AspectFit, AspectFill };
struct PixelBox {
    int width = 0;
    int height = 0;
    ImageFit fit = ImageFit::Fill;
    bool operator==(const PixelBox&) const = default;
};
// The pixels a picture of width x height takes when drawn into box (at least one each way).
std::pair<int, int> drawnPixelSize(int width, int height, const PixelBox& box);

// How much of a picture to decode.
struct DecodeLimits {
    // Most pixels decoded: a JPEG above it decodes at the largest scale that fits, other pictures
    // above it fail.
    std::int64_t maxPixels = kMaxImagePixels;
    // Where the picture will be drawn, when not whole: a JPEG then decodes at the smallest scale
    // that still covers what it is drawn at.
    std::optional<PixelBox> drawnInto;
};

// Pixels as Image keeps them: premultiplied ARGB32 in native byte order, rows packed.
struct Bitmap {
    int width = 0;
    int height = 0;
    Pixels pixels;
    // The picture's own size, before any scaling at decode time.
    int originalWidth = 0;
    int originalHeight = 0;
};

// Whether bytes begin as a JPEG or a PNG file does: the formats decodeImage reads.
bool hasPictureSignature(std::string_view bytes);

// JPEG or PNG, told apart by signature. No value for anything that does not decode whole: another
// format, truncated or corrupt data, a size above the limits (the codec's, whatever limits say).
std::optional<Bitmap> decodeImage(std::string_view bytes, const DecodeLimits& limits = {});

// Encoders of premultiplied pixels (width * height of them); no value when the encoder refuses.
// Quality runs from 0 (smallest) to 1 (best).
std::optional<std::string> encodeJpeg(std::span<const std::uint32_t> pixels, int width, int height,
                                      float quality);
std::optional<std::string> encodePng(std::span<const std::uint32_t> pixels, int width, int height);

// One pixel from straight-alpha components to premultiplied ARGB32, and back.
std::uint32_t premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
Rgba unpremultiplied(std::uint32_t argb);

}  // namespace kit
