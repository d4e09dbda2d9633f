/*
 * Supplies one picture, either held from the start or read on demand from a file or over HTTP.
 * loadUnderlyingImageAndNotify, called on the main thread, hands the reading to a background
 * queue; the loader ends in finishLoad or failLoad, which return to the main thread to store the
 * image or report the error. The outcome reaches the browser as a notification, not as a return
 * value. releases_ ties the two ends together: it is read when a load starts and compared when it
 * ends, so an unload in between makes the late answer void.
 */
#include "ZBPhotoBrowser/ZBPhoto.h"

#include "ZBPhotoBrowser/ZBPhotoLoadingView.h"

#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/components/ImageCache.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpOperation.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"

#include <cassert>
#include <functional>

namespace talvex {
namespace {

constexpr double kURLTimeout = 15;
// As much as an answer may hold.
constexpr std::uint64_t kMaxFileBytes = 50u << 20;

// A loader that already delivers on the main loop (the image loader, an HTTP operation) is answered
// there at once; the notification is then the one post to the main queue.
void onMainThread(std::function<void()> work) {
    if (kit::RunLoop::main().isMainThread())
        work();
    else
        kit::Dispatch::main().async(std::move(work));
}

}  // namespace

ZBPhoto::ZBPhoto(std::shared_ptr<const kit::Image> image, std::string path, std::string url)
    : underlyingImage_(std::move(image)), photoPath_(std::move(path)), photoURL_(std::move(url)) {}

std::shared_ptr<ZBPhoto> ZBPhoto::photoWithImage(std::shared_ptr<const kit::Image> image) {
    return std::shared_ptr<ZBPhoto>(new ZBPhoto(std::move(image), {}, {}));
}

std::shared_ptr<ZBPhoto> ZBPhoto::photoWithFilePath(std::string path) {
    return std::shared_ptr<ZBPhoto>(new ZBPhoto(nullptr, std::move(path), {}));
}

std::shared_ptr<ZBPhoto> ZBPhoto::photoWithURL(std::string url) {
    return std::shared_ptr<ZBPhoto>(new ZBPhoto(nullptr, {}, std::move(url)));
}

void ZBPhoto::loadUnderlyingImageAndNotify() {
    assert(kit::RunLoop::main().isMainThread() && "This method must be called on the main thread.");
    if (underlyingImage_) {
        notifyImageDidFinishLoad();
        return;
    }
    auto self = shared_from_this();
    // The number is taken here, on the main thread, before any background work. With releases_ at
    // 0 the load carries 0; an unload raises the field to 1, and the answer that arrives with 0 is
    // dropped. Two loads with no unload between them carry the same number, so both are delivered.
    LoadId load = releases_;
    if (!photoPath_.empty()) {
        kit::Dispatch::global().async([self, load] { self->loadImageFromFileAsync(self->photoPath_, load); });
    } else if (!photoURL_.empty()) {
        kit::Dispatch::global().async([self, load] { self->loadImageFromURLAsync(self->photoURL_, load); });
    } else {
        notifyImageDidFinishLoad();
    }
}

void ZBPhoto::unloadUnderlyingImage() {
    // A photo made from an image keeps it for good.
    if (photoPath_.empty() && photoURL_.empty()) return;
    underlyingImage_.reset();
    // Counted even when no image was held, because a load may still be running and its answer has
    // to be refused.
    ++releases_;
}

std::shared_ptr<kit::View> ZBPhoto::photoLoadingView() {
    return kit::make<ZBPhotoLoadingView>(shared_from_this());
}

void ZBPhoto::reloadImage() {
    notifyImageDidStartReload();
}

void ZBPhoto::loadImageFromFileAsync(const std::string& path, LoadId load) {
    std::optional<std::string> bytes = kit::AppHome::readFile(path, kMaxFileBytes);
    if (!bytes) {
        failLoad(load, kit::Error{kit::ErrorCode::kFileDoesNotExist, "the file cannot be read: " + path});
        return;
    }
    // Whatever decode returns goes to finishLoad, so a null image would be announced as a finish;
    // listeners must look at underlyingImage before they take a finish for a success.
    finishLoad(load, kit::ImageCache::decode(*bytes, path));
}

void ZBPhoto::loadImageFromURLAsync(const std::string& url, LoadId load) {
    // Queued before the transfer starts, so the start is announced ahead of the outcome. Loads
    // from a file announce no start.
    notifyImageDidStartLoad();
    kit::HttpRequest request(url);
    request.setTimeoutInterval(kURLTimeout);
    auto transfer = std::make_shared<kit::HttpOperation>(std::move(request));
    // The callbacks hold the photo, which therefore stays alive until the transfer is over even if
    // the browser has dropped it.
    auto self = shared_from_this();
    transfer->setCompletion(
        [self, load, url](const kit::HttpResponse&, const std::string& body) {
            // Decoding a large picture takes a while: off the main thread.
            kit::Dispatch::global().async(
                [self, load, url, body] { self->finishLoad(load, kit::ImageCache::decode(body, url)); });
        },
        [self, load](const std::optional<kit::HttpResponse>&, const kit::Error& error) {
            self->failLoad(load, error);
        });
    transfer->start();
}

void ZBPhoto::finishLoad(LoadId load, std::shared_ptr<const kit::Image> image) {
    onMainThread([self = shared_from_this(), load, image = std::move(image)] {
        // Compared on the main thread, where unloadUnderlyingImage also changes the count, so no
        // release can slip in between this check and the assignment below.
        if (load != self->releases_) return;
        self->underlyingImage_ = image;
        self->notifyImageDidFinishLoad();
    });
}

void ZBPhoto::failLoad(LoadId load, const kit::Error& error) {
    onMainThread([self = shared_from_this(), load, error] {
        if (load != self->releases_) return;
        self->notifyImageDidFailLoadWithError(error);
    });
}

void ZBPhoto::notifyImageDidStartLoad() {
    post(kZBPhotoImageDidStartLoad, nullptr);
}

void ZBPhoto::notifyImageDidFinishLoad() {
    post(kZBPhotoImageDidFinishLoad, nullptr);
}

void ZBPhoto::notifyImageDidFailLoadWithError(const kit::Error& error) {
    post(kZBPhotoImageDidFailLoadWithError, &error);
}

void ZBPhoto::notifyImageDidStartReload() {
    post(kZBPhotoImageDidStartReload, nullptr);
}

void ZBPhoto::post(const char* name, const kit::Error* error) {
    std::map<std::string, std::any, std::less<>> extras;
    // The error is copied now, since the caller's reference may be gone by the time the queued
    // block runs.
    if (error) extras.emplace("error", *error);
    std::shared_ptr<ZBPhotoProtocol> photo = shared_from_this();
    // Queued even when already on the main thread: observers run only after the caller has
    // returned, so a page that asks for a load is not called back in the middle of its own call.
    kit::Dispatch::main().async([name, photo, extras = std::move(extras)]() mutable {
        kit::NotificationCenter::defaultCenter().post(name, photo, kit::Value(), std::move(extras));
    });
}

}  // namespace talvex
