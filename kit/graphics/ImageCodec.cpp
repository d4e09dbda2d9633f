#include "kit/graphics/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>

namespace kit {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// The byte order of a native ARGB32 word in memory, as each library names it.
constexpr int kTurboFormat = kLittleEndian ? TJPF_BGRA : TJPF_ARGB;
constexpr png_uint_32 kPngFormat = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Rounded c * a / 255, exact for all 8-bit inputs.
std::uint32_t mul255(std::uint32_t c, std::uint32_t a) {
    std::uint32_t t = c * a + 0x80;
    return ((t >> 8) + t) >> 8;
}

// A new TurboJPEG handle for every picture: it costs a few percent of decoding a thumbnail, and a
// handle that has failed must not be reused (after a failed header read the decompressor is left
// mid-stream and would refuse the next good picture).
using TurboHandle = std::unique_ptr<void, int (*)(tjhandle)>;

bool isJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF";
}

bool isPng(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8);
}

// The scale a JPEG of width x height decodes at: the largest of TurboJPEG's (at most 1) that fits
// limits.maxPixels and, for a picture drawn into a box, the smallest of those that still covers what
// is drawn. None when no scale fits.
std::optional<tjscalingfactor> decodeScale(int width, int height, const DecodeLimits& limits) {
    int count = 0;
    const tjscalingfactor* all = tjGetScalingFactors(&count);
    if (!all) return std::nullopt;
    std::vector<tjscalingfactor> factors;
    std::copy_if(all, all + count, std::back_inserter(factors),
                 [](const tjscalingfactor& f) { return f.num > 0 && f.num <= f.denom; });
    std::sort(factors.begin(), factors.end(), [](const tjscalingfactor& a, const tjscalingfactor& b) {
        return a.num * b.denom > b.num * a.denom;
    });
    std::optional<std::pair<int, int>> needed;
    if (limits.drawnInto) needed = drawnPixelSize(width, height, *limits.drawnInto);
    std::optional<tjscalingfactor> chosen;
    for (const tjscalingfactor& factor : factors) {
        int w = TJSCALED(width, factor), h = TJSCALED(height, factor);
        if (std::int64_t(w) * h > limits.maxPixels) continue;
        bool covers = needed && w >= needed->first && h >= needed->second;
        if (chosen && !covers) break;
        chosen = factor;
    }
    return chosen;
}

std::optional<Bitmap> decodeJpeg(std::string_view bytes, const DecodeLimits& limits) {
    TurboHandle turbo(tjInitDecompress(), tjDestroy);
    tjhandle handle = turbo.get();
    if (!handle) return std::nullopt;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0 ||
        !isAcceptableImageSize(width, height))
        return std::nullopt;
    std::optional<tjscalingfactor> scale = decodeScale(width, height, limits);
    if (!scale) return std::nullopt;
    const tjscalingfactor factor = *scale;
    int w = TJSCALED(width, factor), h = TJSCALED(height, factor);
    Bitmap bitmap{w, h, Pixels(std::size_t(w) * h), width, height};
    // A warning (truncated or corrupt data) counts as failure: such a body is no picture.
    if (tjDecompress2(handle, data, bytes.size(), reinterpret_cast<unsigned char*>(bitmap.pixels.data()), w,
                      w * 4, h, kTurboFormat, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return std::nullopt;
    return bitmap;
}

std::uint32_t bigEndian32(const char* p) {
    auto byte = [p](int i) { return std::uint32_t(static_cast<unsigned char>(p[i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Whether every chunk before the image data lies within the bytes. libpng allocates and clears the
// length a text or palette chunk declares before reading it, so a file of a few dozen bytes could
// otherwise cost gigabytes. (The chunks after the data are never read.)
bool headerChunksFit(std::string_view png) {
    for (std::size_t pos = 8; png.size() - pos >= 8;) {
        std::uint64_t length = bigEndian32(png.data() + pos);
        if (png.substr(pos + 4, 4) == "IDAT") break;
        if (length + 4 > png.size() - pos - 8) return false;  // its data and checksum
        pos += std::size_t(length) + 12;
    }
    return true;
}

std::optional<Bitmap> decodePng(std::string_view bytes, const DecodeLimits& limits) {
    if (!headerChunksFit(bytes)) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto freeImage = std::unique_ptr<png_image, void (*)(png_imagep)>(&image, png_image_free);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.width > std::uint32_t(kMaxImageSide) || image.height > std::uint32_t(kMaxImageSide) ||
        !isAcceptableImageSize(int(image.width), int(image.height)) ||
        std::int64_t(image.width) * image.height > limits.maxPixels)
        return std::nullopt;
    image.format = kPngFormat;
    int width = int(image.width), height = int(image.height);
    Bitmap bitmap{width, height, Pixels(std::size_t(width) * height), width, height};
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), width * 4, nullptr))
        return std::nullopt;
    // libpng gives straight alpha in native ARGB32 order: premultiply in place.
    for (std::uint32_t& p : bitmap.pixels) {
        std::uint32_t a = p >> 24;
        if (a == 255) continue;
        p = premultiplied(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(a));
    }
    return bitmap;
}

// Straight-alpha copy of premultiplied pixels, in native ARGB32 order.
Pixels straightAlpha(std::span<const std::uint32_t> pixels) {
    Pixels out(pixels.size());
    std::transform(pixels.begin(), pixels.end(), out.begin(), [](std::uint32_t p) {
        if ((p >> 24) == 255) return p;
        Rgba c = unpremultiplied(p);
        return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    });
    return out;
}

bool fits(std::span<const std::uint32_t> pixels, int width, int height) {
    return isAcceptableImageSize(width, height) && pixels.size() == std::size_t(width) * height;
}

}  // namespace

bool hasPictureSignature(std::string_view bytes) {
    return isJpeg(bytes) || isPng(bytes);
}

bool isAcceptableImageSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           std::int64_t(width) * height <= kMaxImagePixels;
}

std::pair<int, int> drawnPixelSize(int width, int height, const PixelBox& box) {
    if (box.fit == ImageFit::Fill || width <= 0 || height <= 0)
        return {std::max(1, box.width), std::max(1, box.height)};
    double sx = double(box.width) / width, sy = double(box.height) / height;
    double factor = box.fit == ImageFit::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    return {std::max(1, int(std::lround(width * factor))), std::max(1, int(std::lround(height * factor)))};
}

std::optional<Bitmap> decodeImage(std::string_view bytes, const DecodeLimits& limits) {
    if (isJpeg(bytes)) return decodeJpeg(bytes, limits);
    if (isPng(bytes)) return decodePng(bytes, limits);
    return std::nullopt;
}

std::optional<std::string> encodeJpeg(std::span<const std::uint32_t> pixels, int width, int height,
                                      float quality) {
    if (!fits(pixels, width, height) || !std::isfinite(quality)) return std::nullopt;
    TurboHandle turbo(tjInitCompress(), tjDestroy);
    tjhandle handle = turbo.get();
    if (!handle) return std::nullopt;
    int q = std::clamp(int(std::lround(quality * 100)), 1, 100);
    Pixels straight = straightAlpha(pixels);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    int status = tjCompress2(handle, reinterpret_cast<const unsigned char*>(straight.data()), width,
                             width * 4, height, kTurboFormat, &out, &size, TJSAMP_420, q, 0);
    std::optional<std::string> jpeg;
    if (status == 0) jpeg.emplace(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return jpeg;
}

std::optional<std::string> encodePng(std::span<const std::uint32_t> pixels, int width, int height) {
    if (!fits(pixels, width, height)) return std::nullopt;
    Pixels straight = straightAlpha(pixels);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = kPngFormat;
    auto freeImage = std::unique_ptr<png_image, void (*)(png_imagep)>(&image, png_image_free);
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, straight.data(), width * 4, nullptr))
        return std::nullopt;
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, straight.data(), width * 4, nullptr))
        return std::nullopt;
    png.resize(size);
    return png;
}

std::uint32_t premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return std::uint32_t(a) << 24 | mul255(r, a) << 16 | mul255(g, a) << 8 | mul255(b, a);
}

Rgba unpremultiplied(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 0) return {};
    auto channel = [a](std::uint32_t c) {
        return std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {channel((argb >> 16) & 0xFF), channel((argb >> 8) & 0xFF), channel(argb & 0xFF), std::uint8_t(a)};
}

}  // namespace kit
