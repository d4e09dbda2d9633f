/*
 * Checks the path of a picture from its address through the memory cache, the disk cache and the
 * transport to a completion or an image view. The fixture's scripted transport holds each request
 * until the test answers or fails it. Work is queued, so the tests alternate between asking,
 * drain(), which lets the queued work run, and answer(). Result counts the completions, as several
 * rules are about how often one is called. The global new and delete are replaced as well, so that
 * one test can count large allocations.
 */
#include "kit/components/ImageLoader.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>

#include "kit/base/Date.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/CapturedLog.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"

#include "tests/kit/graphics/Fixtures.h"

// Counts large allocations while a test asks, to show that a memory-cache hit makes no pixels.
namespace {
// The replaced operator new reads these, possibly before other globals are set up, so their
// initial values have to be constants. They are atomic because an allocation may happen on any
// thread.
std::atomic<bool> countingAllocations{false};
std::atomic<std::size_t> largeAllocations{0};
// 64 x 64 pixels at four bytes each are 16,384 bytes, exactly this limit, so one copy of the test
// picture's pixels is counted.
constexpr std::size_t kLargeAllocation = 16 * 1024;
}  // namespace

// Every plain form of new and delete goes through malloc and free, so that they always pair up
// (the aligned forms keep the library's own pair).
namespace {
void* allocate(std::size_t size) noexcept {
    if (countingAllocations && size >= kLargeAllocation) ++largeAllocations;
    // malloc(0) may return null, which the callers would take for a failure, so at least one byte
    // is asked for.
    return std::malloc(size ? size : 1);
}
void* allocateOrThrow(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing these operators applies to the whole program that this file is linked into, not just
// to these tests. No other source file of that program may replace the same forms.
void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace kit {
namespace {

// The count tells a completion that has not come from one that came without a picture.
struct Result {
    int calls = 0;
    std::shared_ptr<const Image> image;
    std::optional<Error> error;
};

class ImageLoaderTest : public testing::Environment {
  protected:
    // Some tests end with transfers still open, and their completions refer to Result objects on a
    // stack frame that is gone. Cancelling drops them uncalled before the members are destroyed.
    ~ImageLoaderTest() override { loader_->cancelAll(); }

    // Each loader gets an empty memory cache but shares the transport, and the caches within one
    // test use the same files, so a fresh loader shows what comes from the disk.
    std::shared_ptr<ImageLoader> freshLoader() {
        return std::make_shared<ImageLoader>(std::make_shared<ImageCache>(), transport_);
    }

    // The completion keeps a reference, so the Result must live until the load has ended or been
    // cancelled.
    ImageLoader::Completion record(Result& result) {
        return [&result](std::shared_ptr<const Image> image, const std::optional<Error>& error) {
            ++result.calls;
            result.image = std::move(image);
            result.error = error;
        };
    }

    // Answers the transfer of url with the test JPEG unless a body is given, then lets the result
    // travel to the completions. The transfer must already have been sent, so tests call drain()
    // first. The ASSERT leaves only this helper, not the calling test.
    void answer(const std::string& url, int status = 200, std::optional<std::string> body = std::nullopt) {
        auto index = transport_->find(url);
        ASSERT_TRUE(index) << url;
        transport_->respond(*index, status, {{"Content-Type", "image/jpeg"}}, body.value_or(jpeg_));
        drain();
    }

    // Makes the cached file of key look written days ago.
    static void age(const ImageCache& cache, const std::string& key, double days) {
        // Date::now() is taken as seconds since the epoch of system_clock; 8 days back is 691,200
        // seconds less. The file clock may count from another epoch, hence the conversion by
        // from_sys().
        auto when = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(Date::now() - days * 24 * 3600)));
        std::filesystem::last_write_time(cache.diskCachePathForKey(key),
                                         std::chrono::file_clock::from_sys(when));
    }

    std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
    // Must come after transport_: members are initialised in the order of declaration, and
    // freshLoader() reads transport_.
    std::shared_ptr<ImageLoader> loader_ = freshLoader();
    std::string jpeg_ = test::jpegOf(test::gradientRgb(64, 64), 64, 64);
    std::shared_ptr<const Image> placeholder_ = Image::fromPixels(1, 1, {0xff000000u});
    std::shared_ptr<ImageView> view_ = std::make_shared<ImageView>();
    const std::string a_ = "http://img.example.com/a.jpg?r=1";
    const std::string b_ = "http://img.example.com/b.jpg?r=1";
};

TEST_F(ImageLoaderTest, PlaceholderShowsAtOnceThenThePicture) {
    Result result;
    loader_->setImageWithURL(view_, a_, placeholder_, ImageLoader::kRetryFailed, record(result));
    EXPECT_EQ(view_->image(), placeholder_);
    EXPECT_TRUE(loader_->isRunning());
    // This drain sends the request but brings no answer, so the placeholder must still stand.
    drain();
    EXPECT_EQ(view_->image(), placeholder_);
    answer(a_);
    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(result.error);
    ASSERT_TRUE(view_->image());
    EXPECT_EQ(view_->image(), result.image);
    EXPECT_EQ(view_->image()->pixelWidth(), 64);
    EXPECT_FALSE(loader_->isRunning());
    // The disk gets the bytes as received, not a picture encoded again.
    EXPECT_EQ(AppHome::readFile(loader_->cache()->diskCachePathForKey(a_)), jpeg_);
}

TEST_F(ImageLoaderTest, NewCallOnTheSameViewReplacesTheRunningOne) {
    Result first, second;
    loader_->setImageWithURL(view_, a_, placeholder_, 0, record(first));
    drain();
    // The second call passes no placeholder, so the view is emptied at once, and the old load is
    // cancelled without calling its completion.
    loader_->setImageWithURL(view_, b_, nullptr, 0, record(second));
    EXPECT_EQ(view_->image(), nullptr);
    EXPECT_EQ(transport_->state(*transport_->find(a_)), ScriptedTransport::State::Cancelled);
    drain();
    answer(b_);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(view_->image(), second.image);
}

TEST_F(ImageLoaderTest, MissingOrUnparseableUrlLeavesThePlaceholderAndCallsNothing) {
    for (const std::string url : {"", "not a url", "http://img.example.com/a b.jpg"}) {
        Result result;
        loader_->setImageWithURL(view_, url, placeholder_, ImageLoader::kRetryFailed, record(result));
        drain();
        EXPECT_EQ(view_->image(), placeholder_) << url;
        EXPECT_EQ(result.calls, 0) << url;
    }
    EXPECT_EQ(transport_->count(), 0u);
}

// A 404 makes the loader remember the address as failed. With option 0 the next call then fails
// without a transfer and with another error code; kRetryFailed sends a new transfer all the same,
// and its success clears the mark.
TEST_F(ImageLoaderTest, FailedAddressFailsAtOnceUnlessRetried) {
    Result failed, again, retried;
    loader_->downloadWithURL(a_, 0, nullptr, record(failed));
    drain();
    answer(a_, 404, "missing");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, ErrorCode::kBadServerResponse);

    loader_->downloadWithURL(a_, 0, nullptr, record(again));
    drain();
    EXPECT_EQ(transport_->count(), 1u);
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->code, ErrorCode::kFileDoesNotExist);

    loader_->downloadWithURL(a_, ImageLoader::kRetryFailed, nullptr, record(retried));
    drain();
    EXPECT_EQ(transport_->count(), 2u);
    answer(a_);
    EXPECT_FALSE(retried.error);
    EXPECT_TRUE(retried.image);

    // Once it has loaded, the address counts as failed no more.
    Result later;
    loader_->downloadWithURL(a_, 0, nullptr, record(later));
    drain();
    EXPECT_FALSE(later.error);
    // The same pointer as before: the picture was neither fetched nor decoded again.
    EXPECT_EQ(later.image, retried.image);
    EXPECT_EQ(transport_->count(), 2u);
}

TEST_F(ImageLoaderTest, OnlyFailuresOfTheAddressItselfAreRemembered) {
    struct Case {
        const char* name;
        std::optional<int> transportError;  // none: the server answers with status
        int status;
        bool remembered;
    };
    const Case cases[] = {
        {"not found", std::nullopt, 404, true},
        {"forbidden", std::nullopt, 403, true},
        {"server error", std::nullopt, 500, false},
        {"service unavailable", std::nullopt, 503, false},
        {"timed out", ErrorCode::kTimedOut, 0, false},
        {"no network: host not found", ErrorCode::kCannotFindHost, 0, false},
        {"no network: cannot connect", ErrorCode::kCannotConnectToHost, 0, false},
        {"connection lost", ErrorCode::kConnectionLost, 0, false},
        {"bad answer", ErrorCode::kBadServerResponse, 0, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Failures are remembered by address in the one loader, so each case needs an address of
        // its own.
        std::string url = "http://img.example.com/" + std::to_string(i) + ".jpg";
        Result failed, again;
        loader_->downloadWithURL(url, 0, nullptr, record(failed));
        drain();
        ASSERT_TRUE(transport_->find(url));
        if (c.transportError) {
            transport_->fail(*transport_->find(url), {*c.transportError, c.name});
            drain();
        } else {
            answer(url, c.status, "failed");
        }
        ASSERT_TRUE(failed.error);
        std::size_t sent = transport_->count();
        loader_->downloadWithURL(url, 0, nullptr, record(again));
        drain();
        // A remembered failure completes at once and sends nothing. One that is not remembered
        // sends a second transfer, whose completion is still waiting, hence 0 calls until answer()
        // below.
        EXPECT_EQ(transport_->count(), c.remembered ? sent : sent + 1);
        EXPECT_EQ(again.calls, c.remembered ? 1 : 0);
        if (!c.remembered) {
            answer(url);
            EXPECT_TRUE(again.image);
        }
    }
}

TEST_F(ImageLoaderTest, BodyThatDoesNotDecodeIsAnError) {
    Result result;
    loader_->downloadWithURL(a_, 0, nullptr, record(result));
    drain();
    // The status is 200, so it is the decoding of the half JPEG that fails; such a body must not
    // stay in the disk cache either.
    answer(a_, 200, jpeg_.substr(0, jpeg_.size() / 2));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, ErrorCode::kCannotDecodeContent);
    EXPECT_FALSE(AppHome::exists(loader_->cache()->diskCachePathForKey(a_)));
}

// Flat grey pictures of this size, one byte a pixel: cheap enough at wallpaper sizes.
std::string greyJpegOf(int width, int height) {
    // The cast comes before the multiplication so that the size is computed as size_t; 6000 x 6000
    // gives 36,000,000 bytes.
    return test::jpegOf(std::vector<unsigned char>(std::size_t(width) * height, 0x80), width, height,
                        TJSAMP_GRAY, 0, 80, TJPF_GRAY);
}
std::string greyPngOf(int width, int height) {
    return test::pngOf(
        std::uint32_t(width), std::uint32_t(height), 8, test::kGrey,
        std::vector<std::string>(std::size_t(height), std::string(std::size_t(width), '\x80')));
}

// Loads without a view give the whole picture as long as it is small enough; 4000 x 4000, or
// 16,000,000 pixels, still is. A larger JPEG is scaled while decoding: 6/8 of 6000 would be 4500 a
// side and 20,250,000 pixels, so 5/8 is taken, 3750 a side and 14,062,500 pixels. The larger PNG
// fails instead.
TEST_F(ImageLoaderTest, WholePictureIsDecodedWithinTheBound) {
    struct Case {
        const char* name;
        std::string body;
        int original;
        int width, height;  // 0: fails
    };
    std::vector<Case> cases;
    cases.push_back(
        {"6000 x 6000 JPEG: scaled by 5/8 while decoding", greyJpegOf(6000, 6000), 6000, 3750, 3750});
    cases.push_back({"4000 x 4000 JPEG: whole", greyJpegOf(4000, 4000), 4000, 4000, 4000});
    cases.push_back({"400 x 400 PNG: whole", greyPngOf(400, 400), 400, 400, 400});
    // 16,004,000 pixels; a PNG cannot be scaled while decoding.
    cases.push_back({"4001 x 4000 PNG", greyPngOf(4001, 4000), 4001, 0, 0});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string url = "http://img.example.com/wallpaper" + std::to_string(i) + ".jpg";
        Result result;
        loader_->downloadWithURL(url, 0, nullptr, record(result));
        drain();
        answer(url, 200, c.body);
        ASSERT_EQ(result.calls, 1);
        if (c.width == 0) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, ErrorCode::kCannotDecodeContent);
            EXPECT_FALSE(result.image);
            continue;
        }
        ASSERT_TRUE(result.image);
        EXPECT_EQ(result.image->pixelWidth(), c.width);
        EXPECT_EQ(result.image->pixelHeight(), c.height);
        EXPECT_EQ(result.image->scale(), 1);
        EXPECT_EQ(result.image->originalPixelWidth(), c.original);
        // The disk keeps the picture as it was sent.
        EXPECT_EQ(AppHome::readFile(loader_->cache()->diskCachePathForKey(url)), c.body);
        // At four bytes a pixel the 4000 x 4000 picture takes 64,000,000 bytes, so the cache lets
        // go of each picture before the next case.
        loader_->cache()->clearMemory();
    }
}

TEST_F(ImageLoaderTest, PictureForAViewIsMadeAtThePixelsTheViewDrawsIt) {
    const std::string photo = greyJpegOf(1280, 1920);
    view_->setFrame({0, 0, 106, 162});  // a grid cell: 212 x 324 pixels at scale 2
    // This mode uses the larger of the two ratios, 212/1280 = 0.165625 and 324/1920 = 0.16875, so
    // the width becomes 1280 x 0.16875 = 216 and overhangs the cell by 4 pixels.
    view_->setContentMode(ContentMode::ScaleAspectFill);
    Result shown;
    loader_->setImageWithURL(view_, a_, placeholder_, 0, record(shown));
    drain();
    answer(a_, 200, photo);
    ASSERT_TRUE(shown.image);
    // Covering 212 x 324 keeping its shape takes 216 x 324 of the picture.
    EXPECT_EQ(shown.image->pixelWidth(), 216);
    EXPECT_EQ(shown.image->pixelHeight(), 324);
    EXPECT_EQ(shown.image->scale(), 2);
    EXPECT_EQ(shown.image->originalPixelWidth(), 1280);
    EXPECT_EQ(shown.image->originalPixelHeight(), 1920);
    EXPECT_EQ(view_->image(), shown.image);
    EXPECT_EQ(AppHome::readFile(loader_->cache()->diskCachePathForKey(a_)), photo);

    // The same address loaded whole is the whole picture, from the disk.
    Result whole;
    // The reduced copy made for the view must not be handed out here, although the address is the
    // same.
    loader_->downloadWithURL(a_, 0, nullptr, record(whole));
    drain();
    ASSERT_TRUE(whole.image);
    EXPECT_EQ(whole.image->pixelWidth(), 1280);
    EXPECT_EQ(transport_->count(), 1u);

    // Other views: another size, and a new loader reading the disk.
    auto stretched = std::make_shared<ImageView>(Rect{0, 0, 50, 40});
    Result other;
    // This view keeps its default content mode, which stretches: 50 x 40 points at scale 2 give
    // 100 x 80 pixels, without regard to the picture's shape.
    loader_->setImageWithURL(stretched, a_, nullptr, 0, record(other));
    drain();
    ASSERT_TRUE(other.image);
    EXPECT_EQ(other.image->pixelWidth(), 100);
    EXPECT_EQ(other.image->pixelHeight(), 80);
    auto again = std::make_shared<ImageView>(Rect{0, 0, 106, 162});
    again->setContentMode(ContentMode::ScaleAspectFill);
    Result fromDisk;
    freshLoader()->setImageWithURL(again, a_, nullptr, 0, record(fromDisk));
    drain();
    ASSERT_TRUE(fromDisk.image);
    EXPECT_EQ(fromDisk.image->pixelWidth(), 216);
    EXPECT_EQ(transport_->count(), 1u);
}

TEST_F(ImageLoaderTest, CancelAllStopsEveryLoadWithoutCompletions) {
    Result viewLoad, download;
    auto other = std::make_shared<ImageView>();
    loader_->setImageWithURL(view_, a_, placeholder_, 0, record(viewLoad));
    loader_->downloadWithURL(b_, 0, nullptr, record(download));
    drain();
    ASSERT_EQ(transport_->count(), 2u);
    loader_->cancelAll();
    EXPECT_FALSE(loader_->isRunning());
    EXPECT_EQ(transport_->pendingCount(), 0u);
    // Draining after the cancellation would bring out a completion that was already queued.
    drain();
    EXPECT_EQ(viewLoad.calls + download.calls, 0);
    EXPECT_EQ(view_->image(), placeholder_);

    // Cancelled addresses are not remembered as failed.
    loader_->downloadWithURL(a_, 0, nullptr, record(download));
    drain();
    answer(a_);
    // One call in all: the cancelled load of b_ recorded into the same Result and must have added
    // nothing.
    EXPECT_EQ(download.calls, 1);
    EXPECT_FALSE(download.error);
}

// At the end of the program nothing is left to finish a load: the loader must not be kept by its own
// transfers and answers on their way.
TEST_F(ImageLoaderTest, TheSharedLoaderForgottenWithLoadsUnderWayGoesAway) {
    auto shared = freshLoader();
    ImageLoader::setShared(shared);
    std::weak_ptr<ImageLoader> watch = shared;
    Result viewLoad, download, refused;
    shared->setImageWithURL(view_, a_, placeholder_, 0, record(viewLoad));
    shared->downloadWithURL(b_, 0, nullptr, record(download));
    drain();
    ASSERT_EQ(transport_->count(), 2u);
    shared->downloadWithURL("not an address", 0, nullptr, record(refused));  // answered on the next turn
    // The test's own reference and the shared one both have to go; after that only the loads under
    // way could still hold the loader, which the weak pointer shows.
    shared.reset();
    ProcessState::reset();
    RunLoop::main().reset();  // the turn that would have answered never comes
    drain();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(transport_->pendingCount(), 0u);
    EXPECT_EQ(viewLoad.calls + download.calls + refused.calls, 0);
}

TEST_F(ImageLoaderTest, CallersOfOneUrlShareItsTransferAndProgress) {
    Result first, second;
    std::vector<std::int64_t> received;
    loader_->downloadWithURL(
        a_, 0, [&](std::int64_t r, std::int64_t) { received.push_back(r); }, record(first));
    loader_->downloadWithURL(a_, 0, nullptr, record(second));
    drain();
    EXPECT_EQ(transport_->count(), 1u);
    // The body goes out in pieces of at most half the size plus one byte, which makes two. With
    // plain half, an odd size such as 1001 would leave a third piece of one byte.
    transport_->respond(0, 200, {{"Content-Length", std::to_string(jpeg_.size())}}, jpeg_,
                        jpeg_.size() / 2 + 1);
    drain();
    // Progress counts the bytes received so far, not the size of the last piece.
    EXPECT_EQ(received,
              (std::vector<std::int64_t>{std::int64_t(jpeg_.size() / 2 + 1), std::int64_t(jpeg_.size())}));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.image, second.image);
}

// A finished transfer makes room for a waiting one, whether it succeeded or failed: the answer
// brings the count from 6 to 7, the timeout from 7 to 8. count() includes transfers that have
// ended.
TEST_F(ImageLoaderTest, AtMostSixTransfersAtOnce) {
    std::vector<Result> results(8);
    for (int i = 0; i < 8; ++i) {
        loader_->downloadWithURL("http://img.example.com/" + std::to_string(i) + ".jpg", 0, nullptr,
                                 record(results[i]));
    }
    drain();
    EXPECT_EQ(transport_->count(), 6u);
    answer("http://img.example.com/0.jpg");
    EXPECT_EQ(transport_->count(), 7u);
    transport_->fail(1, {ErrorCode::kTimedOut, "timed out"});
    drain();
    EXPECT_EQ(transport_->count(), 8u);
}

TEST_F(ImageLoaderTest, DiskCacheAnswersANewLoaderWithoutATransfer) {
    Result first, second;
    loader_->downloadWithURL(a_, 0, nullptr, record(first));
    drain();
    answer(a_);
    auto later = freshLoader();
    later->downloadWithURL(a_, 0, nullptr, record(second));
    drain();
    EXPECT_EQ(transport_->count(), 1u);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.image->pixelHeight(), 64);
    // A picture read from disk is also put into the memory cache.
    EXPECT_EQ(later->cache()->imageFromMemoryCacheForKey(a_), second.image);
}

TEST_F(ImageLoaderTest, MemoryOnlyOptionWritesNoFile) {
    Result result;
    loader_->downloadWithURL(a_, ImageLoader::kCacheMemoryOnly, nullptr, record(result));
    drain();
    answer(a_);
    EXPECT_TRUE(result.image);
    EXPECT_EQ(loader_->cache()->imageFromMemoryCacheForKey(a_), result.image);
    EXPECT_FALSE(AppHome::exists(loader_->cache()->diskCachePathForKey(a_)));
}

TEST_F(ImageLoaderTest, TruncatedCacheFileCountsAsMissingAndIsFetchedAgain) {
    auto path = loader_->cache()->diskCachePathForKey(a_);
    AppHome::makeDirectories(path.parent_path());
    // Cutting the last 40 bytes leaves a file with a good start, so looking at the header alone
    // would accept it.
    AppHome::writeAtomically(path, jpeg_.substr(0, jpeg_.size() - 40));
    Result result;
    loader_->downloadWithURL(a_, 0, nullptr, record(result));
    drain();
    ASSERT_EQ(transport_->count(), 1u);
    answer(a_);
    EXPECT_TRUE(result.image);
    EXPECT_EQ(AppHome::readFile(path), jpeg_);
}

TEST_F(ImageLoaderTest, AnUnusableCacheFileIsRemovedWithOneLineAndFetchedAgain) {
    testing::CapturedLog log;
    auto path = loader_->cache()->diskCachePathForKey(a_);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"cut off", [&] { AppHome::writeAtomically(path, jpeg_.substr(0, jpeg_.size() - 40)); }},
        {"no picture", [&] { AppHome::writeAtomically(path, "<html>gone</html>"); }},
        // Refused from its size alone: reading it would take all memory.
        {"two tebibytes",
         [&] {
             AppHome::writeAtomically(path, jpeg_);
             // Only the length grows, to 2^41 bytes; on file systems with sparse files this takes
             // hardly any space.
             std::filesystem::resize_file(path, std::uintmax_t(1) << 41);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHome::makeDirectories(path.parent_path());
        c.make();
        log.clear();
        // A new loader has an empty memory cache; one kept from the first case would answer from
        // memory and not look at the file.
        auto loader = freshLoader();
        Result result;
        const auto before = transport_->count();
        loader->downloadWithURL(a_, 0, nullptr, record(result));
        drain();
        ASSERT_EQ(transport_->count(), before + 1);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"cached picture " + path.string() + " cannot be used; removed"});
        answer(a_);
        EXPECT_TRUE(result.image);
        EXPECT_EQ(AppHome::readFile(path), jpeg_);
    }
}

TEST_F(ImageLoaderTest, DiskSizeCleaningAndClearing) {
    auto cache = loader_->cache();
    EXPECT_EQ(cache->diskSize(), 0u);
    for (const auto& url : {a_, b_}) {
        loader_->downloadWithURL(url, 0, nullptr, nullptr);
        drain();
        answer(url);
    }
    EXPECT_EQ(cache->diskSize(), 2 * jpeg_.size());
    // Two pictures of 64 x 64 pixels at four bytes each: 32,768 bytes.
    EXPECT_EQ(cache->memoryCost(), 2u * 64 * 64 * 4);

    // The two ages lie on either side of one week, so the cleaning removes the first file and
    // keeps the second.
    age(*cache, a_, 8);
    age(*cache, b_, 6);
    int ended = 0;
    cache->cleanDisk([&] { ++ended; });
    // The cleaning is queued, so its callback must not have run before the drain.
    EXPECT_EQ(ended, 0);
    drain();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(AppHome::exists(cache->diskCachePathForKey(a_)));
    EXPECT_TRUE(AppHome::exists(cache->diskCachePathForKey(b_)));

    cache->clearDisk([&] { ++ended; });
    cache->clearMemory();
    drain();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(cache->diskSize(), 0u);
    EXPECT_EQ(cache->memoryCost(), 0u);
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey(b_));
}

// Expired files go whenever the application leaves the screen, off the main thread, as from the
// settings' row; a picture of the last week stays.
TEST_F(ImageLoaderTest, TheSharedCacheDropsExpiredFilesInTheBackgroundAndAtTheEnd) {
    auto cache = ImageCache::shared();
    const std::vector<std::pair<std::string, std::function<void()>>> leaving = {
        {"background", [] { Application::shared().enterBackground(); }},
        {"end", [] { Application::shared().terminate(); }},
    };
    for (const auto& [moment, leave] : leaving) {
        SCOPED_TRACE(moment);
        // Stored again in each round, because the round before removed a_ and aged b_.
        cache->storeData(a_, jpeg_);
        cache->storeData(b_, jpeg_);
        drain();
        age(*cache, a_, 8);
        age(*cache, b_, 6);
        leave();
        EXPECT_TRUE(AppHome::exists(cache->diskCachePathForKey(a_)));  // not on the main thread
        drain();
        EXPECT_FALSE(AppHome::exists(cache->diskCachePathForKey(a_)));
        EXPECT_TRUE(AppHome::exists(cache->diskCachePathForKey(b_)));
        Application::shared().enterForeground();
    }
}

TEST_F(ImageLoaderTest, MemoryCacheDropsTheLeastRecentlyUsedBeyondItsBytes) {
    ImageCache cache(3 * 64 * 64 * 4);
    auto image = ImageCache::decode(jpeg_, "k");
    for (const char* key : {"1", "2", "3"}) cache.storeImageInMemory(key, image);
    // A lookup counts as use, so "2" is now the oldest and is dropped when the fourth picture
    // would bring the total from 49,152 to 65,536 bytes. The keys share one image, yet each is
    // charged in full.
    cache.imageFromMemoryCacheForKey("1");
    cache.storeImageInMemory("4", image);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("1"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("2"));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("4"));
    EXPECT_EQ(cache.memoryCost(), 3u * 64 * 64 * 4);
}

TEST_F(ImageLoaderTest, MemoryCacheHitAllocatesNoPixels) {
    Result first;
    loader_->downloadWithURL(a_, 0, nullptr, record(first));
    drain();
    answer(a_);
    ASSERT_TRUE(first.image);

    Result download, shown;
    largeAllocations = 0;
    // Counting covers the drain as well, since completions may be queued, and ends before the
    // checks; large allocations by any thread in between are counted.
    countingAllocations = true;
    loader_->downloadWithURL(a_, 0, nullptr, record(download));
    loader_->setImageWithURL(view_, a_, placeholder_, 0, record(shown));
    drain();
    countingAllocations = false;
    EXPECT_EQ(largeAllocations, 0u);
    EXPECT_EQ(download.image, first.image);
    EXPECT_EQ(shown.image, first.image);
    EXPECT_EQ(view_->image(), first.image);
    EXPECT_EQ(transport_->count(), 1u);
}

TEST_F(ImageLoaderTest, ViewThatWentAwayGetsNothing) {
    Result result;
    loader_->setImageWithURL(view_, a_, placeholder_, 0, record(result));
    drain();
    std::weak_ptr<ImageView> watch = view_;
    // The fixture holds the last strong reference, so this destroys the view; if the loader kept
    // one, watch would not expire.
    view_.reset();
    EXPECT_TRUE(watch.expired());
    answer(a_);
    EXPECT_EQ(result.calls, 0);
}

}  // namespace
}  // namespace kit
