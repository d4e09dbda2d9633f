/*
 * Keeps pictures in two tiers, each with its own lock. Decoded ones sit in a list ordered by use,
 * with a map of iterators into it, and leave from the tail when the byte limit is reached;
 * downloaded bytes lie in files. Work passed to enqueue runs one task after another in the order
 * asked, with no lock held during a task. Neither tier fills the other: a caller that gets a
 * picture from disk stores it in memory itself, under whatever key it chooses.
 */
#include "kit/components/ImageCache.h"

#include "kit/base/Date.h"
#include "kit/base/Log.h"
#include "kit/base/Text.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/security/Crypto.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/Application.h"

namespace kit {

namespace {

// Four bytes a pixel. Widening the first factor makes the whole product a size_t. A picture of
// 4000 by 4000 costs 64,000,000 bytes, just under the default limit of 67,108,864.
std::size_t costOf(const Image& image) {
    return std::size_t(image.pixelWidth()) * image.pixelHeight() * 4;
}

}  // namespace

std::shared_ptr<ImageCache> ImageCache::shared() {
    static std::mutex mutex;
    static std::shared_ptr<ImageCache> cache;
    // A static initializer runs once, so the reset is registered once however many caches follow.
    // After a reset the next call makes a new cache and adds observers for it.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] {
        std::lock_guard lock(mutex);
        cache.reset();
    });
    std::lock_guard lock(mutex);
    if (!cache) {
        // The cache has to be owned by a shared_ptr: its disk methods call shared_from_this, which
        // throws for an object without such an owner.
        cache = std::make_shared<ImageCache>();
        // As a platform's picture cache does: expired files go whenever the application leaves the
        // screen, on the cache's own queue (at the end, the queues run out before the process does).
        for (const char* name :
             {Application::DidEnterBackgroundNotification, Application::WillTerminateNotification})
            NotificationCenter::defaultCenter().addObserver(
                cache, [shared = cache.get()](const Notification&) { shared->cleanDisk(); }, name);
    }
    return cache;
}

ImageCache::ImageCache(std::size_t memoryLimitBytes)
    : limit_(memoryLimitBytes), queue_(Dispatch::makeSerial("image-cache")) {}

std::shared_ptr<const Image> ImageCache::imageFromMemoryCacheForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // splice moves the node itself, so the iterators kept in entries_ stay valid.
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->image;
}

void ImageCache::storeImageInMemory(const std::string& key, std::shared_ptr<const Image> image) {
    if (!image) return;
    std::size_t cost = costOf(*image);
    std::lock_guard lock(mutex_);
    // The old picture goes even when the new one then proves too large to keep, so a key does not
    // go on answering with what was replaced.
    if (auto it = entries_.find(key); it != entries_.end()) {
        cost_ -= it->second->cost;
        recent_.erase(it->second);
        entries_.erase(it);
    }
    if (cost > limit_) return;
    // Ends at the latest with an empty list, where cost_ is 0 and cost alone fits. With a limit of
    // 100, pictures of 40 (oldest) and 50 held and 30 coming in, dropping the 40 leaves 50 + 30 =
    // 80.
    while (cost_ + cost > limit_) {
        cost_ -= recent_.back().cost;
        // Before pop_back, since the key is read from the node about to go.
        entries_.erase(recent_.back().key);
        recent_.pop_back();
    }
    recent_.push_front(Entry{key, std::move(image), cost});
    entries_[key] = recent_.begin();
    cost_ += cost;
}

std::size_t ImageCache::memoryCost() const {
    std::lock_guard lock(mutex_);
    return cost_;
}

ImageCache::~ImageCache() {
    clearMemory();
}

void ImageCache::clearMemory() {
    std::list<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(recent_);
        entries_.clear();
        cost_ = 0;
    }
    // Oldest first, outside the lock: the allocator then hands the pixel memory back in one piece when
    // the newest goes, rather than picture by picture, which costs several milliseconds a hundred.
    while (!dropped.empty()) dropped.pop_back();
}

std::filesystem::path ImageCache::diskCacheFolder() const {
    return AppHome::caches() / "ImageCache";
}

// The digest gives each name 96 hexadecimal digits, whatever the length of the key and whatever
// slashes it holds.
std::filesystem::path ImageCache::diskCachePathForKey(const std::string& key) const {
    return diskCacheFolder() / lowerHex(Crypto::sha384(key));
}

std::uint64_t ImageCache::diskSize() const {
    return AppHome::folderSize(diskCacheFolder());
}

void ImageCache::calculateSize(std::function<void(std::uint64_t)> done) {
    enqueue([self = shared_from_this(), done = std::move(done)] {
        std::uint64_t size = self->diskSize();
        RunLoop::main().post([done, size] { done(size); });
    });
}

std::shared_ptr<const Image> ImageCache::decode(std::string_view bytes, const std::string& key,
                                                const std::optional<ViewPixels>& view) {
    DecodeLimits limits{kMaxDecodedPixels, std::nullopt};
    if (view) limits.drawnInto = view->box;
    return Image::fromBytes(bytes, view ? view->scale : 1, key, limits);
}

void ImageCache::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(workMutex_);
        work_.push_back(std::move(task));
        if (draining_) return;
        draining_ = true;
    }
    // The job holds the cache, so work already accepted is finished even if everyone else lets go
    // of it.
    queue_->async([self = shared_from_this()] {
        while (true) {
            std::function<void()> next;
            {
                std::lock_guard lock(self->workMutex_);
                // The test and the clearing of draining_ share one lock. Otherwise a task added
                // between them would see draining_ still true, start no job and be left lying.
                if (self->work_.empty()) {
                    self->draining_ = false;
                    return;
                }
                next = std::move(self->work_.front());
                self->work_.pop_front();
            }
            // Runs without workMutex_, so a task may call enqueue itself.
            next();
        }
    });
}

void ImageCache::queryDiskCacheForKey(const std::string& key, const std::optional<ViewPixels>& view,
                                      std::function<void(std::shared_ptr<const Image>)> done) {
    enqueue([self = shared_from_this(), key, view, done = std::move(done)] {
        auto path = self->diskCachePathForKey(key);
        auto bytes = AppHome::readFile(path, Image::kMaxFileBytes);
        std::shared_ptr<const Image> image = bytes ? decode(*bytes, key, view) : nullptr;
        // A truncated, damaged or oversized file counts as missing and is fetched again.
        if (!image && AppHome::exists(path)) {
            AppHome::removeAll(path);
            logWarning("cached picture " + path.string() + " cannot be used; removed");
        }
        // Runs inside the task: the next disk work waits until done returns, so it should be
        // quick.
        done(std::move(image));
    });
}

void ImageCache::storeData(const std::string& key, std::string bytes) {
    enqueue([self = shared_from_this(), key, bytes = std::move(bytes)] {
        // Repeated for each file because clearDisk removes the folder itself.
        AppHome::makeDirectories(self->diskCacheFolder());
        AppHome::writeAtomically(self->diskCachePathForKey(key), bytes);
    });
}

void ImageCache::clearDisk(std::function<void()> done) {
    enqueue([self = shared_from_this(), done = std::move(done)] {
        AppHome::removeAll(self->diskCacheFolder());
        if (done) RunLoop::main().post(done);
    });
}

void ImageCache::cleanDisk(std::function<void()> done) {
    enqueue([self = shared_from_this(), done = std::move(done)] {
        namespace fs = std::filesystem;
        double oldest = Date::now() - kMaxAge;
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty range instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(self->diskCacheFolder(), ec)) {
            auto written = fs::last_write_time(entry.path(), ec);
            // A file whose time cannot be read is left in place.
            if (ec) continue;
            // The file clock may count from an epoch of its own, so the time is converted to the
            // system clock's before it is compared. Age runs from the last write; reading a
            // picture does not renew it.
            auto seconds =
                std::chrono::duration<double>(std::chrono::file_clock::to_sys(written).time_since_epoch());
            if (seconds.count() < oldest) AppHome::removeAll(entry.path());
        }
        if (done) RunLoop::main().post(done);
    });
}

}  // namespace kit
