#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The largest picture decoded or made. Checked against a header before anything is allocated, so a
// hostile header cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 100'000'000;
bool isAcceptableImageSize(int width, int height);

// Pixels as Image keeps them: premultiplied ARGB32 in native byte order, rows packed.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// JPEG or PNG, told apart by signature. No value for anything that does not decode whole: another
// format, truncated or corrupt data, a size above the limits.
std::optional<Bitmap> decodeImage(std::string_view bytes);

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
