/*
 * Makes immutable pictures from named resources, files, encoded bytes or raw pixels, and derives
 * resized, capped or encoded versions from them. Encoded input ends up in fromBytes, which decodes
 * it, may shrink it to its drawn size and hands the pixels to make, where size, scale and pixel
 * count are checked. Named pictures also pass through a process-wide cache shared by all threads.
 * Failure is reported as a null pointer or an empty optional.
 */
#include "kit/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "kit/graphics/ImageCodec.h"
#include "kit/graphics/Resample.h"
#include "kit/runtime/Dispatch.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"

namespace kit {

namespace {

bool isValidScale(float scale) {
    return std::isfinite(scale) && scale > 0;
}

// Pixels needed to cover a length in points; float noise (96.000004 for 640 * 0.15f) does not add a
// pixel.
int pixelsCovering(float points, float scale) {
    // A length under a thousandth of a pixel gives 0, which scaledTo then rejects as an empty
    // size.
    return int(std::ceil(double(points) * scale - 1e-3));
}

// Pictures resolved by name, keyed by the file found (so a changed resource folder finds its own).
struct NamedCache {
    // Guards both images and decoding; it is not held during a decode, so other names can be
    // looked up meanwhile.
    std::mutex mutex;
    std::condition_variable decoded;
    std::unordered_map<std::string, std::shared_ptr<const Image>> images;
    // Files being decoded now, on some thread: one decode a picture, however many ask for it at once.
    std::unordered_set<std::string> decoding;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

}  // namespace

Image::Image(Private, int width, int height, std::shared_ptr<const Pixels> pixels, float scale,
             EdgeInsets capInsets, std::string origin, int originalWidth, int originalHeight)
    : width_(width),
      height_(height),
      originalWidth_(originalWidth),
      originalHeight_(originalHeight),
      pixels_(std::move(pixels)),
      scale_(scale),
      capInsets_(capInsets),
      origin_(std::move(origin)) {}

std::shared_ptr<const Image> Image::make(int width, int height, Pixels pixels, float scale,
                                         std::string origin, int originalWidth, int originalHeight) {
    // The size is checked before the product, so width and height are positive and bounded when
    // multiplied.
    if (!isValidScale(scale) || !isAcceptableImageSize(width, height) ||
        pixels.size() != std::size_t(width) * height)
        return nullptr;
    return std::make_shared<const Image>(Private{}, width, height,
                                         std::make_shared<const Pixels>(std::move(pixels)), scale,
                                         EdgeInsets{}, std::move(origin), originalWidth, originalHeight);
}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(name, "png");
    if (!path) return nullptr;
    std::string key = path->string();
    NamedCache& cache = namedCache();
    {
        std::unique_lock lock(cache.mutex);
        // A waiter wakes to either a cached image or, after a failed decode, no entry; it then
        // marks the key and tries itself, since failures are not cached.
        cache.decoded.wait(lock, [&] { return !cache.decoding.contains(key); });
        if (auto it = cache.images.find(key); it != cache.images.end()) return it->second;
        cache.decoding.insert(key);
    }
    // Whatever the decode does, those waiting for the picture go on.
    struct Decoding {
        NamedCache& cache;
        const std::string& key;
        ~Decoding() {
            {
                std::lock_guard lock(cache.mutex);
                cache.decoding.erase(key);
            }
            cache.decoded.notify_all();
        }
    } decoding{cache, key};
    float scale = path->stem().string().ends_with("@2x") ? 2 : 1;
    std::optional<std::string> bytes = AppHome::readFile(*path, kMaxFileBytes);
    std::shared_ptr<const Image> image = bytes ? fromBytes(*bytes, scale, name) : nullptr;
    if (!image) return nullptr;
    // Declared after decoding, so it is destroyed first and frees the mutex before ~Decoding locks
    // it again; the reverse order would deadlock. The image is also cached before its key leaves
    // the decoding set, so no waiter finds neither.
    std::lock_guard lock(cache.mutex);
    return cache.images.emplace(key, std::move(image)).first->second;
}

void Image::preloadNamed(const std::string& name) {
    // The name is captured by value because the caller's string may be gone when the task runs.
    // The result is dropped; the cache keeps it.
    Dispatch::global().async([name] { named(name); });
}

std::shared_ptr<const Image> Image::fromFile(const std::filesystem::path& path, float scale) {
    std::optional<std::string> bytes = AppHome::readFile(path, kMaxFileBytes);
    if (!bytes) return nullptr;
    return fromBytes(*bytes, scale, path.string());
}

std::shared_ptr<const Image> Image::fromBytes(std::string_view bytes, float scale, std::string origin,
                                              const DecodeLimits& limits) {
    if (!isValidScale(scale)) return nullptr;
    std::optional<Bitmap> bitmap = decodeImage(bytes, limits);
    if (!bitmap) return nullptr;
    int width = bitmap->width, height = bitmap->height;
    if (limits.drawnInto) {
        // Shrunk to what it covers; a picture drawn larger is left for drawing to enlarge smoothly.
        auto [w, h] = drawnPixelSize(bitmap->originalWidth, bitmap->originalHeight, *limits.drawnInto);
        // For a 1000 x 500 JPEG fitted into 100 x 100, the target is 100 x 50; the decoder stops
        // at 1/8, 125 x 63, and this step brings it to the exact size.
        if (w <= width && h <= height && (w != width || h != height)) {
            bitmap->pixels = resampleArea(bitmap->pixels, width, height, w, h);
            width = w;
            height = h;
        }
    }
    return make(width, height, std::move(bitmap->pixels), scale, std::move(origin), bitmap->originalWidth,
                bitmap->originalHeight);
}

std::shared_ptr<const Image> Image::fromPixels(int pixelWidth, int pixelHeight, Pixels pixels, float scale) {
    return make(pixelWidth, pixelHeight, std::move(pixels), scale, {}, pixelWidth, pixelHeight);
}

bool Image::isOpaque() const {
    // Relaxed order is enough: the pixels never change, so threads racing here store the same
    // answer, and no other data depends on the flag.
    int known = opaque_.load(std::memory_order_relaxed);
    if (known < 0) {
        known =
            std::all_of(pixels_->begin(), pixels_->end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
        opaque_.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

std::shared_ptr<const Image> Image::stretchable(EdgeInsets capInsets) const {
    // Shares the pixel buffer instead of copying it; only opaque_ starts again as unknown.
    return std::make_shared<const Image>(Private{}, width_, height_, pixels_, scale_, capInsets, origin_,
                                         originalWidth_, originalHeight_);
}

std::shared_ptr<const Image> Image::scaledTo(Size size, float scale) const {
    // NaN must be caught here, as it would pass each comparison below.
    if (!isValidScale(scale) || !std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    // Checked in points first so that a huge size cannot overflow the conversion to pixels.
    if (size.width <= 0 || size.height <= 0 || double(size.width) * scale > kMaxImageSide ||
        double(size.height) * scale > kMaxImageSide)
        return nullptr;
    int width = pixelsCovering(size.width, scale), height = pixelsCovering(size.height, scale);
    // Each side may be within bounds while the product is not: 16384 x 16384 exceeds
    // kMaxImagePixels.
    if (!isAcceptableImageSize(width, height)) return nullptr;
    return make(width, height, resampleArea(*pixels_, width_, height_, width, height), scale, origin_,
                originalWidth_, originalHeight_);
}

std::shared_ptr<const Image> Image::scaledBy(float factor) const {
    // Works from points, not pixels: 200 pixels at scale 2 are 100 points, so a factor of 0.5
    // gives 50 pixels.
    Size points = size();
    return scaledTo({points.width * factor, points.height * factor}, 1);
}

std::optional<std::string> Image::jpegData(float quality) const {
    // Colours are un-premultiplied before alpha is dropped, so half-transparent red becomes full
    // red, not dark red.
    return encodeJpeg(*pixels_, width_, height_, quality);
}

std::optional<std::string> Image::pngData() const {
    return encodePng(*pixels_, width_, height_);
}

}  // namespace kit
