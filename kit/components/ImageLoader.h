#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/base/Error.h"
#include "kit/components/ImageCache.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpOperation.h"
#include "kit/net/Transport.h"

namespace kit {

class ImageView;

// Loads pictures by URL through the image cache: memory first, then disk, then the network, at most
// kMaxConcurrentDownloads transfers at once; callers asking for a URL already on its way share its
// transfer. Bodies are decoded off the main thread, no larger than needed: a picture for an image view
// comes out at the pixels the view draws it at (when that is smaller), any other whole up to
// ImageCache::kMaxDecodedPixels (see there). The disk keeps the bytes as sent. Completions run on the
// main loop.
class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
  public:
    using Options = unsigned;
    // Try again an address that failed before in this run (without it such an address fails at once).
    static constexpr Options kRetryFailed = 1;
    // Keep the picture in memory only.
    static constexpr Options kCacheMemoryOnly = 2;
    static constexpr int kMaxConcurrentDownloads = 6;

    using Completion =
        std::function<void(std::shared_ptr<const Image> image, const std::optional<Error>& error)>;
    // Any thread: bytes received so far and the length announced (-1: unknown).
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;

    static std::shared_ptr<ImageLoader> shared();
    // Test seam: the loader shared() gives.
    static void setShared(std::shared_ptr<ImageLoader> loader);

    // Without a transport, every transfer takes the shared one.
    explicit ImageLoader(std::shared_ptr<ImageCache> cache = ImageCache::shared(),
                         std::shared_ptr<Transport> transport = nullptr);

    const std::shared_ptr<ImageCache>& cache() const { return cache_; }

    // Main thread. Shows placeholder at once, then the picture of url when it has loaded, made for the
    // view's size and content mode as they are now (a view without a size, or that centres its picture,
    // gets it whole); a new call for the same view replaces this one, whose completion is then not
    // called. The view is held weakly. A missing or unparseable url leaves the placeholder and calls no
    // completion.
    void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                         std::shared_ptr<const Image> placeholder, Options options = 0,
                         Completion completion = nullptr);

    // Any thread. The whole picture; the caches answer without a transfer.
    void downloadWithURL(const std::string& url, Options options, Progress progress, Completion completion);

    bool isRunning() const;
    // Stops every load; their completions are not called, and image views keep what they show.
    void cancelAll();

  private:
    struct Waiter {
        std::uint64_t id;
        Progress progress;
        Completion completion;
    };
    using ViewPixels = ImageCache::ViewPixels;
    struct Job {
        std::string key;  // in the memory cache
        std::string url;
        std::optional<ViewPixels> view;
        Options options;
        std::vector<Waiter> waiters;
        std::shared_ptr<HttpOperation> operation;
    };
    struct ViewLoad {
        std::weak_ptr<ImageView> view;
        std::uint64_t id;
    };

    std::uint64_t load(const std::string& url, const std::optional<ViewPixels>& view, Options options,
                       Progress progress, Completion completion);
    void cancelLoad(std::uint64_t id);
    void deliver(std::uint64_t id, const Completion& completion, std::shared_ptr<const Image> image,
                 std::optional<Error> error);
    bool isCurrent(const std::shared_ptr<Job>& job);
    void diskAnswered(const std::shared_ptr<Job>& job, std::shared_ptr<const Image> image);
    void startTransfers();
    std::shared_ptr<HttpOperation> makeTransfer(const std::shared_ptr<Job>& job);
    void transferEnded();
    // A lasting failure is remembered for the address (see kRetryFailed).
    void finish(const std::shared_ptr<Job>& job, std::shared_ptr<const Image> image,
                std::optional<Error> error, bool lasting = false);

    std::shared_ptr<ImageCache> cache_;
    std::shared_ptr<Transport> transport_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    std::deque<std::shared_ptr<Job>> queued_;
    int transfers_ = 0;
    std::set<std::string> failed_;  // URLs
    std::set<std::uint64_t> live_;
    std::uint64_t nextId_ = 1;
    // Completions waiting for the main loop, handed over in one turn.
    std::vector<std::function<void()>> deliveries_;
    // Main thread only.
    std::unordered_map<const ImageView*, ViewLoad> views_;
};

}  // namespace kit
