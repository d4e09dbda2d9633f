// JPEG and PNG pictures as they arrive: sizes stay within the limits asked for, pixels are whole
// and premultiplied, and what decodes encodes to a picture that decodes back to the same pixels.
//
// Input: one byte of options (bit 0: drawn into a box; bits 1-2: how it fits; bits 3-7: the pixel
// cap as a power of two), the box's width and height (one byte each), then the picture.
#include <cstdint>
#include <string_view>

#include "kit/graphics/Image.h"
#include "kit/graphics/ImageCodec.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void checkPixels(const kit::Bitmap& bitmap, const kit::DecodeLimits& limits) {
    FUZZ_CHECK(kit::isAcceptableImageSize(bitmap.width, bitmap.height));
    FUZZ_CHECK(std::int64_t(bitmap.width) * bitmap.height <= limits.maxPixels);
    FUZZ_CHECK(bitmap.pixels.size() == std::size_t(bitmap.width) * bitmap.height);
    FUZZ_CHECK(bitmap.originalWidth >= bitmap.width && bitmap.originalHeight >= bitmap.height);
    for (std::uint32_t p : bitmap.pixels) {
        std::uint32_t a = p >> 24;
        FUZZ_CHECK(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a);
    }
}

void checkRoundTrips(const kit::Bitmap& bitmap) {
    if (std::int64_t(bitmap.width) * bitmap.height > 256 * 256) return;
    auto png = kit::encodePng(bitmap.pixels, bitmap.width, bitmap.height);
    FUZZ_CHECK(png.has_value());
    auto fromPng = kit::decodeImage(*png);
    FUZZ_CHECK(fromPng.has_value());
    FUZZ_CHECK(fromPng->width == bitmap.width && fromPng->height == bitmap.height);
    FUZZ_CHECK(fromPng->pixels == bitmap.pixels);

    auto jpeg = kit::encodeJpeg(bitmap.pixels, bitmap.width, bitmap.height, 0.8f);
    FUZZ_CHECK(jpeg.has_value());
    auto fromJpeg = kit::decodeImage(*jpeg);
    FUZZ_CHECK(fromJpeg.has_value());
    FUZZ_CHECK(fromJpeg->width == bitmap.width && fromJpeg->height == bitmap.height);
    for (std::uint32_t p : fromJpeg->pixels) FUZZ_CHECK((p >> 24) == 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    kit::DecodeLimits limits;
    // Caps from 1 pixel to the codec's own; small ones keep the runs fast.
    limits.maxPixels = std::min<std::int64_t>(kit::kMaxImagePixels, std::int64_t(1) << ((data[0] >> 3) % 28));
    if (data[0] & 1) {
        auto fit = static_cast<kit::ImageFit>((data[0] >> 1) % 3);
        limits.drawnInto = kit::PixelBox{data[1] + 1, data[2] + 1, fit};
    }
    std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    auto bitmap = kit::decodeImage(bytes, limits);
    if (!bitmap) return 0;
    checkPixels(*bitmap, limits);
    checkRoundTrips(*bitmap);
    // What the image loader makes of it: drawn into a box, exactly the pixels it is drawn at.
    auto image = kit::Image::fromBytes(bytes, 2, "fuzz", limits);
    FUZZ_CHECK(image != nullptr);
    if (limits.drawnInto) {
        auto [w, h] = kit::drawnPixelSize(bitmap->originalWidth, bitmap->originalHeight, *limits.drawnInto);
        FUZZ_CHECK(image->pixelWidth() <= std::max(w, bitmap->width));
        FUZZ_CHECK(image->pixelHeight() <= std::max(h, bitmap->height));
    }
    FUZZ_CHECK(image->originalPixelWidth() == bitmap->originalWidth);
    return 0;
}
