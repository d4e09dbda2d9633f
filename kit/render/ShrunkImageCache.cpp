#include "kit/render/ShrunkImageCache.h"

#include "kit/graphics/Image.h"

namespace kit {
namespace {

// Copies are pictures beside the picture cache's own and outside its count: a frame keeps those it
// uses, and those it does not go once all take more than a few screens of thumbnails.
constexpr std::size_t kMaxBytes = 4u << 20;

std::size_t bytesOf(const Image& image) {
    return std::size_t(image.stride()) * std::size_t(image.pixelHeight());
}

}  // namespace

ShrunkImageCache& ShrunkImageCache::shared() {
    static ShrunkImageCache cache;
    return cache;
}

std::shared_ptr<const Image> ShrunkImageCache::copyOf(const std::shared_ptr<const Image>& image, int width,
                                                      int height) {
    auto key = std::tuple{image.get(), width, height};
    auto it = copies_.find(key);
    // The same address may be a new picture once the old one has gone.
    if (it != copies_.end() && it->second.source.lock() != image) {
        erase(it);
        it = copies_.end();
    }
    if (it == copies_.end()) {
        auto copy = image->scaledTo({float(width), float(height)}, 1);
        if (!copy) return nullptr;
        bytes_ += bytesOf(*copy);
        it = copies_.emplace(key, Copy{image, std::move(copy), 0}).first;
    }
    it->second.frame = frame_;
    return it->second.copy;
}

void ShrunkImageCache::endFrame() {
    bool over = bytes_ > kMaxBytes;
    for (auto it = copies_.begin(); it != copies_.end();) {
        auto next = std::next(it);
        if (it->second.source.expired() || (over && it->second.frame != frame_)) erase(it);
        it = next;
    }
    ++frame_;
}

void ShrunkImageCache::erase(std::map<std::tuple<const Image*, int, int>, Copy>::iterator it) {
    bytes_ -= bytesOf(*it->second.copy);
    copies_.erase(it);
}

}  // namespace kit
