#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kit/graphics/Image.h"
#include "kit/runtime/Dispatch.h"

namespace kit {

// Pictures by key (their absolute URL text): decoded ones in memory, bounded by their decoded bytes
// with the least recently used going first, and the bytes as downloaded on disk under
// Library/Caches, one file per key named by a digest of the key. Disk work runs on the cache's own
// serial queue. Safe from any thread.
class ImageCache : public std::enable_shared_from_this<ImageCache> {
  public:
    static constexpr std::size_t kDefaultMemoryLimit = 64u << 20;
    // The most pixels a picture is decoded to: a larger JPEG decodes scaled down to fit, any other
    // larger picture fails. The codec's own limit (kMaxImagePixels) still holds for what is sent.
    static constexpr std::int64_t kMaxDecodedPixels = 16'000'000;

    // A picture bound to a view: the box it is drawn into, in pixels, and the screen's scale.
    struct ViewPixels {
        PixelBox box;
        float scale = 1;
        bool operator==(const ViewPixels&) const = default;
    };
    // Files older than this go when the disk is cleaned.
    static constexpr double kMaxAge = 7 * 24 * 3600;

    // The program's cache; it cleans its disk when the application enters the background and when it ends.
    static std::shared_ptr<ImageCache> shared();
    explicit ImageCache(std::size_t memoryLimitBytes = kDefaultMemoryLimit);
    ~ImageCache();

    std::shared_ptr<const Image> imageFromMemoryCacheForKey(const std::string& key);
    void storeImageInMemory(const std::string& key, std::shared_ptr<const Image> image);
    // Decoded bytes held in memory now.
    std::size_t memoryCost() const;

    // On the cache's queue: the picture of key decoded from its file (for view, when given), or none
    // (no file, or one that does not decode, which is then removed). done runs on that queue.
    void queryDiskCacheForKey(const std::string& key, const std::optional<ViewPixels>& view,
                              std::function<void(std::shared_ptr<const Image>)> done);
    // On the cache's queue: the downloaded bytes of key, written whole.
    void storeData(const std::string& key, std::string bytes);

    // Where the file of key lies, whether or not it exists.
    std::filesystem::path diskCachePathForKey(const std::string& key) const;
    std::filesystem::path diskCacheFolder() const;
    // Bytes of all files on disk.
    std::uint64_t diskSize() const;
    // diskSize summed on the cache's queue, after the disk work asked for before; done gets it on the
    // main loop.
    void calculateSize(std::function<void(std::uint64_t)> done);

    // Disk clearing runs on the cache's queue; done (may be empty) runs on the main loop afterwards.
    void cleanDisk(std::function<void()> done = nullptr);
    void clearDisk(std::function<void()> done = nullptr);
    void clearMemory();

    // Decodes downloaded or stored bytes, whole (at scale 1) or at the pixels view draws them at;
    // none when they are not a whole picture or too large.
    static std::shared_ptr<const Image> decode(std::string_view bytes, const std::string& key,
                                               const std::optional<ViewPixels>& view = std::nullopt);

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<const Image> image;
        std::size_t cost;
    };
    std::size_t limit_;
    mutable std::mutex mutex_;
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
    std::size_t cost_ = 0;
    // Disk work, run in order by one job of the queue at a time: a burst of look-ups wakes one
    // thread, not one per picture.
    void enqueue(std::function<void()> task);
    std::shared_ptr<DispatchQueue> queue_;
    std::mutex workMutex_;
    std::deque<std::function<void()>> work_;
    bool draining_ = false;
};

}  // namespace kit
