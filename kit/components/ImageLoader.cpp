/*
 * Finds pictures by address in memory, then on disk, then over the network. load gives each
 * request an id and attaches it to a job shared by requests for the same address and view pixels;
 * the job passes from the disk answer through a limited set of transfers to finish, which hands
 * its waiters to deliver for the main loop. mutex_ guards this state and is released before
 * operations start or stop and before callbacks run. Later steps recheck whether jobs_ still holds
 * the job, so a cancelled one answers nobody.
 */
#include "kit/components/ImageLoader.h"

#include "kit/base/Url.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

#include <cmath>
#include <utility>

namespace kit {

namespace {

std::mutex sharedMutex;
// Call with sharedMutex held; the returned reference is read and replaced under it.
std::shared_ptr<ImageLoader>& sharedLoader() {
    static std::shared_ptr<ImageLoader> loader;
    // A fresh loader remembers no failed address. The loads of the one forgotten stop: their
    // completions hold it, and would keep it for good once nothing is left to finish them.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] {
        std::shared_ptr<ImageLoader> forgotten;
        {
            std::lock_guard lock(sharedMutex);
            forgotten = std::exchange(sharedLoader(), nullptr);
        }
        // After sharedMutex is released, so that whatever the cancelling sets off can call
        // shared() without locking the same mutex twice.
        if (forgotten) forgotten->cancelAll();
    });
    return loader;
}

// Failures worth remembering: the address itself is at fault, not the moment. Without a network the
// host neither resolves nor answers, and a server error (5xx) is the server's trouble, so those
// failures pass.
bool isLasting(const Error& error, const std::optional<HttpResponse>& response) {
    // Tested before the error code: a 503 passes whatever code comes with it, while a 404 is
    // judged by its code below.
    if (response && response->statusCode() >= 500) return false;
    switch (error.code) {
        case ErrorCode::kCancelled:
        case ErrorCode::kTimedOut:
        case ErrorCode::kCannotFindHost:
        case ErrorCode::kCannotConnectToHost:
        case ErrorCode::kConnectionLost:
            return false;
        default:
            return true;
    }
}

// The pixels view draws a picture at: none for a view without a size or that draws its picture at
// its own size.
std::optional<ImageCache::ViewPixels> viewPixelsOf(const ImageView& view) {
    ImageFit fit;
    switch (view.contentMode()) {
        case ContentMode::ScaleToFill:
            fit = ImageFit::Fill;
            break;
        case ContentMode::ScaleAspectFit:
            fit = ImageFit::AspectFit;
            break;
        case ContentMode::ScaleAspectFill:
            fit = ImageFit::AspectFill;
            break;
        default:
            return std::nullopt;
    }
    float scale = Screen::mainScreen().scale();
    Size size = view.bounds().size;
    // Rounds to whole pixels: a side of 33.5 at scale 3 is 100.5 and becomes 101.
    double width = std::round(double(size.width) * scale), height = std::round(double(size.height) * scale);
    // Written as a negated condition so that a NaN side, which fails every comparison, is refused
    // too and never reaches the cast to int.
    if (!(width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide))
        return std::nullopt;
    return ImageCache::ViewPixels{{int(width), int(height), fit}, scale};
}

// A picture made for a view is kept apart from the whole one; a URL holds no line break.
std::string memoryKey(const std::string& url, const std::optional<ImageCache::ViewPixels>& view) {
    // Views with the same box, fit and scale get the same key and so share one decoded picture and
    // one job.
    if (!view) return url;
    return url + '\n' + std::to_string(view->box.width) + 'x' + std::to_string(view->box.height) + ' ' +
           std::to_string(int(view->box.fit)) + ' ' + std::to_string(view->scale);
}

}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedLoader()) sharedLoader() = std::make_shared<ImageLoader>();
    return sharedLoader();
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
    std::lock_guard lock(sharedMutex);
    sharedLoader() = std::move(loader);
}

ImageLoader::ImageLoader(std::shared_ptr<ImageCache> cache, std::shared_ptr<Transport> transport)
    : cache_(std::move(cache)), transport_(std::move(transport)) {}

// Belongs on the main loop: views_ has no lock and is also changed by the completion below, which
// runs there. The newest call for a view wins, as it cancels the load before it.
void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                  std::shared_ptr<const Image> placeholder, Options options,
                                  Completion completion) {
    // Serves only as a map key and is not dereferenced, since the view may be gone by the time the
    // load answers.
    const ImageView* key = view.get();
    if (auto it = views_.find(key); it != views_.end()) {
        // An expired entry belongs to an earlier view that lay at the same address. Its load is
        // left to run and only the entry is dropped.
        if (!it->second.view.expired()) cancelLoad(it->second.id);
        views_.erase(it);
    }
    view->setImage(std::move(placeholder));
    // An address that does not parse leaves the placeholder showing, and completion is not called.
    if (!Url::parse(url)) return;
    // Read once, now: a view that gets its size later is given the whole picture, and a resize
    // does not load again.
    std::optional<ViewPixels> pixels = viewPixelsOf(*view);
    // A picture in memory is set within this call, before the placeholder can be drawn, and
    // completion then runs before the method returns.
    if (auto image = cache_->imageFromMemoryCacheForKey(memoryKey(url, pixels))) {
        view->setImage(image);
        if (completion) completion(image, std::nullopt);
        return;
    }
    std::weak_ptr<ImageView> weakView = view;
    // load returns the id only after it has taken the completion that needs it, so both share this
    // cell. The answer comes in a later turn of the main loop, when the cell and the entry in
    // views_ are filled.
    auto id = std::make_shared<std::uint64_t>(0);
    *id = load(url, pixels, options, nullptr,
               [self = shared_from_this(), weakView, key, id, completion](std::shared_ptr<const Image> image,
                                                                          const std::optional<Error>& error) {
                   auto shown = weakView.lock();
                   // The entry may by now belong to a newer load for the same address, which must
                   // stay cancellable; only the load's own entry is removed.
                   if (auto it = self->views_.find(key); it != self->views_.end() && it->second.id == *id) {
                       self->views_.erase(it);
                   }
                   // Once the view is gone, completion is not called either. A failed load leaves
                   // the placeholder in place.
                   if (!shown) return;
                   if (image) shown->setImage(image);
                   if (completion) completion(image, error);
               });
    views_[key] = ViewLoad{weakView, *id};
}

void ImageLoader::downloadWithURL(const std::string& url, Options options, Progress progress,
                                  Completion completion) {
    // Without a view the picture is decoded whole. The id is not handed out, so the caller has
    // nothing to cancel this one load with.
    load(url, std::nullopt, options, std::move(progress), std::move(completion));
}

std::uint64_t ImageLoader::load(const std::string& url, const std::optional<ViewPixels>& view,
                                Options options, Progress progress, Completion completion) {
    std::uint64_t id;
    bool failedBefore;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        // The id stays in live_ until its answer is delivered or the load is cancelled; deliver
        // relies on that.
        live_.insert(id);
        failedBefore = failed_.contains(url);
    }
    // These early answers also go through deliver, so the caller hears on the main loop whether or
    // not a job was needed.
    if (!Url::parse(url)) {
        deliver(id, completion, nullptr, Error{ErrorCode::kBadUrl, "unsupported URL: " + url});
        return id;
    }
    // Failures are remembered by address, not by view size. With kRetryFailed the load goes ahead,
    // and a success makes finish forget the failure.
    if (failedBefore && !(options & kRetryFailed)) {
        deliver(id, completion, nullptr, Error{ErrorCode::kFileDoesNotExist, "the address failed before"});
        return id;
    }
    std::string key = memoryKey(url, view);
    if (auto image = cache_->imageFromMemoryCacheForKey(key)) {
        deliver(id, completion, std::move(image), std::nullopt);
        return id;
    }
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        // Looks up and fills the slot under one lock, so two threads asking for the same picture
        // cannot both create a job.
        auto& slot = jobs_[key];
        if (slot) {
            // Joins the work under way. The job keeps the options of the load that created it, so
            // those of later ones do not change how it is stored.
            slot->waiters.push_back({id, std::move(progress), std::move(completion)});
            return id;
        }
        slot = job = std::make_shared<Job>(
            Job{key, url, view, options, {{id, std::move(progress), std::move(completion)}}, nullptr});
    }
    // Asks by the plain address, not the job's key: one file of downloaded bytes serves each size
    // a view may need.
    cache_->queryDiskCacheForKey(url, view,
                                 [self = shared_from_this(), job](std::shared_ptr<const Image> image) {
                                     self->diskAnswered(job, std::move(image));
                                 });
    return id;
}

void ImageLoader::deliver(std::uint64_t id, const Completion& completion, std::shared_ptr<const Image> image,
                          std::optional<Error> error) {
    auto call = [self = shared_from_this(), id, completion, image = std::move(image),
                 error = std::move(error)] {
        {
            std::lock_guard lock(self->mutex_);
            // Whoever removes the id first decides: after a cancel the answer is dropped, and
            // after a delivery a cancel comes too late. Either way completion runs at most once.
            if (!self->live_.erase(id)) return;  // cancelled meanwhile
        }
        if (completion) completion(image, error);
    };
    {
        std::lock_guard lock(mutex_);
        deliveries_.push_back(std::move(call));
        // Only the first answer of a batch posts a turn, and later ones ride along. That turn
        // empties the list, so the next answer posts again.
        if (deliveries_.size() > 1) return;  // a turn is already on its way
    }
    RunLoop::main().post([self = shared_from_this()] {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(self->mutex_);
            // Taken out in one step so that the calls run without the lock and may start or cancel
            // loads. A load cancelled by one call is still stopped if its own comes later in the
            // batch, as each call checks live_ for itself.
            calls.swap(self->deliveries_);
        }
        for (const auto& call : calls) call();
    });
}

// Call with mutex_ held. Compares the job and not just the key, because after a cancel the same
// key may already stand for a newer job.
bool ImageLoader::isCurrent(const std::shared_ptr<Job>& job) {
    auto it = jobs_.find(job->key);
    return it != jobs_.end() && it->second == job;
}

void ImageLoader::cancelLoad(std::uint64_t id) {
    std::shared_ptr<HttpOperation> stop;
    {
        std::lock_guard lock(mutex_);
        // Also stops an answer that has left its job and is waiting in deliveries_.
        live_.erase(id);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            auto& waiters = it->second->waiters;
            if (std::erase_if(waiters, [id](const Waiter& w) { return w.id == id; }) == 0) continue;
            // The transfer stops only when nobody else waits for the picture. Before the transfer
            // begins, operation is null and removing the job is enough.
            if (waiters.empty()) {
                stop = it->second->operation;
                jobs_.erase(it);
            }
            // An id waits in one job at most. Leaving the loop here also avoids advancing an
            // iterator that was just erased.
            break;
        }
    }
    // Without the lock, since the operation's callbacks take mutex_ themselves.
    if (stop) stop->cancel();
}

void ImageLoader::cancelAll() {
    std::vector<std::shared_ptr<HttpOperation>> stop;
    // Declared ahead of the lock, as is deliveries, so that jobs and callbacks are destroyed after
    // it is released; what they hold may run code of its own on going away.
    std::map<std::string, std::shared_ptr<Job>> jobs;
    std::vector<std::function<void()>> deliveries;  // each would find its load cancelled
    {
        std::lock_guard lock(mutex_);
        live_.clear();
        for (auto& [key, job] : jobs_) {
            if (job->operation) stop.push_back(job->operation);
        }
        jobs.swap(jobs_);
        queued_.clear();
        deliveries.swap(deliveries_);
    }
    for (auto& operation : stop) operation->cancel();
}

// Answers waiting for the main loop do not count, as finish removes a job before it delivers.
bool ImageLoader::isRunning() const {
    std::lock_guard lock(mutex_);
    return !jobs_.empty();
}

void ImageLoader::diskAnswered(const std::shared_ptr<Job>& job, std::shared_ptr<const Image> image) {
    if (image) {
        // Stored before finish removes the job: in the other order a load arriving in between
        // would find neither a job nor a picture and start over.
        cache_->storeImageInMemory(job->key, image);
        finish(job, std::move(image), std::nullopt);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!isCurrent(job)) return;
        queued_.push_back(job);
    }
    startTransfers();
}

void ImageLoader::startTransfers() {
    std::vector<std::shared_ptr<HttpOperation>> started;
    {
        std::lock_guard lock(mutex_);
        while (transfers_ < kMaxConcurrentDownloads && !queued_.empty()) {
            auto job = queued_.front();
            queued_.pop_front();
            // A job cancelled while it waited is passed over without using up a transfer.
            if (!isCurrent(job)) continue;
            ++transfers_;
            job->operation = makeTransfer(job);
            started.push_back(job->operation);
        }
    }
    // After unlocking, because an operation that ended at once would come back through
    // transferEnded, which locks mutex_.
    for (auto& operation : started) operation->start();
}

// Called with mutex_ held, so it only builds the operation; its callbacks take the lock later,
// when they run.
std::shared_ptr<HttpOperation> ImageLoader::makeTransfer(const std::shared_ptr<Job>& job) {
    auto operation =
        std::make_shared<HttpOperation>(HttpRequest(job->url), transport_ ? transport_ : Transport::shared());
    std::weak_ptr<ImageLoader> weakSelf = shared_from_this();
    std::weak_ptr<Job> weakJob = job;
    operation->setProgress([weakSelf, weakJob](std::int64_t received, std::int64_t expected) {
        auto self = weakSelf.lock();
        auto job = weakJob.lock();
        if (!self || !job) return;
        std::vector<Progress> progresses;
        {
            std::lock_guard lock(self->mutex_);
            // Copied under the lock and called after it, so a progress callback may use the
            // loader. Loads that joined late are included from the next report on.
            for (const auto& waiter : job->waiters) {
                if (waiter.progress) progresses.push_back(waiter.progress);
            }
        }
        for (const auto& progress : progresses) progress(received, expected);
    });
    // Weak: the job holds the operation, and a cancelled job or a loader that has gone needs no answer.
    operation->setCompletion(
        [weakSelf, weakJob](const HttpResponse&, const std::string& body) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Comes before the look at the job, since the transfer of a cancelled job took up a
            // slot as well.
            self->transferEnded();
            auto job = weakJob.lock();
            if (!job) return;
            // Decoding goes to the global queue so that it does not hold up the thread that
            // brought the answer.
            Dispatch::global().async([self, job, body] {
                auto image = ImageCache::decode(body, job->url, job->view);
                if (!image) {
                    // Counts as lasting: bytes that are no picture are blamed on the address, and
                    // later loads fail at once unless they ask to retry.
                    self->finish(job, nullptr,
                                 Error{ErrorCode::kCannotDecodeContent, "the answer is not a picture"}, true);
                    return;
                }
                self->cache_->storeImageInMemory(job->key, image);
                // Writes the bytes as received, under the plain address, so that another view can
                // decode them at its own size.
                if (!(job->options & kCacheMemoryOnly)) self->cache_->storeData(job->url, body);
                self->finish(job, std::move(image), std::nullopt);
            });
        },
        [weakSelf, weakJob](const std::optional<HttpResponse>& response, const Error& error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->transferEnded();
            if (auto job = weakJob.lock()) self->finish(job, nullptr, error, isLasting(error, response));
        });
    return operation;
}

void ImageLoader::transferEnded() {
    {
        std::lock_guard lock(mutex_);
        --transfers_;
    }
    startTransfers();
}

void ImageLoader::finish(const std::shared_ptr<Job>& job, std::shared_ptr<const Image> image,
                         std::optional<Error> error, bool lasting) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex_);
        // Noted before the check for a cancelled job, because the outcome says something about the
        // address even when nobody waits any more.
        if (!error) {
            failed_.erase(job->url);
        } else if (lasting) {
            failed_.insert(job->url);
        }
        if (!isCurrent(job)) return;
        // Removing the job and taking its waiters happen under one lock, so a later load makes a
        // new job instead of joining one that has already answered.
        jobs_.erase(job->key);
        waiters = std::move(job->waiters);
    }
    // After unlocking, since deliver locks mutex_ itself.
    for (const auto& waiter : waiters) deliver(waiter.id, waiter.completion, image, error);
}

}  // namespace kit
