/*
 * Loads a ZBPhoto from an image in memory, a file or a faked network answer, and checks what it
 * keeps and which notifications it posts. Each test puts one photo in the fixture's list, starts
 * or ends a load and calls drain() so that queued work runs. For an address, the test itself
 * answers or fails the last request. PhotoNotes records the notifications meanwhile, and take()
 * hands over those that came since the previous take(), so a check sees just its own step.
 */
#include "ZBPhotoBrowserFixture.h"

#include "kit/base/Error.h"
#include "kit/storage/AppHome.h"

namespace talvex::test {
namespace {

class ZBPhotoTest : public PhotoBrowserEnvironment {
  protected:
    ZBPhotoTest() { notes->listen(); }

    // The photo as the list's only one, so that its notifications read "<name> 0".
    std::shared_ptr<ZBPhoto> only(std::shared_ptr<ZBPhoto> photo) {
        // Replaces whatever the list held, so in the table test below each case's photo takes
        // index 0 in turn.
        list->photos = {photo};
        return photo;
    }

    std::shared_ptr<PhotoNotes> notes = std::make_shared<PhotoNotes>(*list);
};

TEST_F(ZBPhotoTest, APresentImageFinishesOnTheNextTurnWithoutALoad) {
    auto image = kit::Image::fromPixels(2, 2, kit::Pixels(4, 0xff000000u));
    auto photo = only(ZBPhoto::photoWithImage(image));
    photo->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(notes->events.empty());  // posted from the main queue, never inside the call
    drain();
    EXPECT_EQ(notes->take(), (std::vector<std::string>{"DidFinishLoad 0"}));
    EXPECT_TRUE(requestedAddresses().empty());
    // Made from an image, it keeps it.
    photo->unloadUnderlyingImage();
    EXPECT_EQ(photo->underlyingImage(), image);
}

TEST_F(ZBPhotoTest, AURLPhotoLoadsAgainAfterItWasReleased) {
    auto photo = only(ZBPhoto::photoWithURL(photoAddress(0)));
    photo->loadUnderlyingImageAndNotify();
    drain();
    EXPECT_EQ(notes->take(), (std::vector<std::string>{"DidStartLoad 0"}));
    answerLast(pictureBytes(64, 32), 200, "image/png");
    EXPECT_EQ(notes->take(), (std::vector<std::string>{"DidFinishLoad 0"}));
    ASSERT_NE(photo->underlyingImage(), nullptr);
    EXPECT_EQ(photo->underlyingImage()->size(), (kit::Size{64, 32}));

    photo->unloadUnderlyingImage();
    EXPECT_EQ(photo->underlyingImage(), nullptr);
    photo->loadUnderlyingImageAndNotify();
    drain();
    // The request record is not cleared between the loads, so the address listed twice proves that
    // the second load asked again instead of finding the released image.
    EXPECT_EQ(requestedAddresses(), (std::vector<std::string>{photoAddress(0), photoAddress(0)}));
}

TEST_F(ZBPhotoTest, LoadOutcomesAndTheirNotifications) {
    kit::AppHome::writeAtomically(home() / "picture.png", pictureBytes(10, 20));
    kit::AppHome::writeAtomically(home() / "junk.png", "not a picture");
    // make runs inside the loop, so each case gets a fresh photo after the files are written. An
    // empty answer marks a photo that needs no request.
    struct Case {
        std::string name;
        std::function<std::shared_ptr<ZBPhoto>()> make;
        std::function<void()> answer;
        std::vector<std::string> notes;
        bool image;
    };
    // Among these cases only an address announces a start. Failure means that no bytes came, as
    // with the missing file or the timeout; bytes that cannot be decoded still finish, with a null
    // image.
    const std::vector<Case> cases{
        {"a file",
         [&] { return ZBPhoto::photoWithFilePath((home() / "picture.png").string()); },
         {},
         {"DidFinishLoad 0"},
         true},
        {"a missing file",
         [&] { return ZBPhoto::photoWithFilePath((home() / "none.png").string()); },
         {},
         {"DidFailLoadWithError 0"},
         false},
        {"a file that is no picture",
         [&] { return ZBPhoto::photoWithFilePath((home() / "junk.png").string()); },
         {},
         {"DidFinishLoad 0"},
         false},
        {"neither path nor address",
         [] { return ZBPhoto::photoWithImage(nullptr); },
         {},
         {"DidFinishLoad 0"},
         false},
        {"a failed transfer",
         [] { return ZBPhoto::photoWithURL(photoAddress(0)); },
         [this] { failLast(kit::ErrorCode::kTimedOut); },
         {"DidStartLoad 0", "DidFailLoadWithError 0"},
         false},
        {"an answer that is no picture",
         [] { return ZBPhoto::photoWithURL(photoAddress(0)); },
         [this] { answerLast("<html>", 200, "text/html"); },
         {"DidStartLoad 0", "DidFinishLoad 0"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = only(c.make());
        photo->loadUnderlyingImageAndNotify();
        drain();
        if (c.answer) c.answer();
        EXPECT_EQ(notes->take(), c.notes);
        EXPECT_EQ(photo->underlyingImage() != nullptr, c.image);
    }
}

TEST_F(ZBPhotoTest, AFailureCarriesItsErrorAndAReloadIsAnnounced) {
    kit::Error error;
    kit::NotificationCenter::defaultCenter().addObserver(
        notes,
        [&](const kit::Notification& n) {
            // The pointer is null when the notification has no such extra; copying the value keeps
            // the error for the checks after the callback has returned.
            if (const auto* e = n.extra<kit::Error>("error")) error = *e;
        },
        kZBPhotoImageDidFailLoadWithError);
    auto photo = only(ZBPhoto::photoWithURL(photoAddress(0)));
    photo->loadUnderlyingImageAndNotify();
    drain();
    failLast(kit::ErrorCode::kCannotFindHost);
    EXPECT_EQ(error.code, kit::ErrorCode::kCannotFindHost);
    // Discards the start and failure lines of the first load, so the next take() holds the reload
    // alone.
    notes->take();
    photo->reloadImage();
    drain();
    EXPECT_EQ(notes->take(), (std::vector<std::string>{"DidStartReload 0"}));
}

TEST_F(ZBPhotoTest, ALoadEndedOnTheMainThreadIsTakenAtOnceAndAnnouncedByOnePost) {
    // A loader whose outcome reaches it on the main loop, as the image loader's does.
    struct MainLoopLoad : ZBPhoto {
        MainLoopLoad() : ZBPhoto(nullptr, {}, photoAddress(0)) {}
        using ZBPhoto::failLoad;
        using ZBPhoto::finishLoad;
    };
    auto image = kit::Image::fromPixels(2, 2, kit::Pixels(4, 0xff000000u));
    auto photo = std::make_shared<MainLoopLoad>();
    only(photo);
    // Nothing has been released yet, so an outcome numbered 0 is accepted. The image is set inside
    // the call, while the notification waits for drain().
    photo->finishLoad(0, image);
    EXPECT_EQ(photo->underlyingImage(), image);
    EXPECT_TRUE(notes->events.empty());
    drain();
    EXPECT_EQ(notes->take(), (std::vector<std::string>{"DidFinishLoad 0"}));

    // A load of a photo released since it started keeps nothing and announces nothing.
    photo->unloadUnderlyingImage();
    // The same 0 is now out of date, because the photo was unloaded since; a late success and a
    // late failure must both be dropped.
    photo->finishLoad(0, image);
    photo->failLoad(0, kit::Error{kit::ErrorCode::kTimedOut, "late"});
    drain();
    EXPECT_EQ(photo->underlyingImage(), nullptr);
    EXPECT_TRUE(notes->take().empty());
}

}  // namespace
}  // namespace talvex::test
