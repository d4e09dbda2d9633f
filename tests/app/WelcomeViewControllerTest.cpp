/*
 * Checks which picture the start-up cover shows and what it does while that picture is missing,
 * still decoding or unreadable. Each test prepares the screen profile, the files under Documents
 * and the "welcomePicture" setting first, and then makes the controller and asks for its view,
 * since these are what the cover chooses from. Decoding finishes in drain, so checks placed before
 * it see the waiting state and checks after it the final one. The profile, the settings and the
 * application are shared between rounds, which is why the loops set them up anew.
 */
#include "BaseView/WelcomeViewController.h"

#include "kit/base/DeviceProfile.h"
#include "kit/graphics/Image.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/CapturedLog.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::test {
namespace {

namespace fs = std::filesystem;

class WelcomeViewControllerTest : public kit::testing::ScreenEnvironment {
  protected:
    // Changes a copy of the current profile and installs it for the whole process, so it has to
    // run before the cover is made.
    static void useScreen(bool fourInch, float scale) {
        auto profile = kit::DeviceProfile::current();
        profile.setIs4Inch(fourInch);
        profile.setScale(scale);
        kit::DeviceProfile::set(profile);
    }
    static fs::path welcomeFolder() { return kit::AppHome::documents() / "welcomePics"; }
    // A small JPEG at path, with its folders.
    static void writePicture(const fs::path& path) {
        kit::AppHome::makeDirectories(path.parent_path());
        // The four pixels fill the 2 by 2 picture; their number has to match the width times the
        // height.
        auto image = kit::Image::fromPixels(2, 2, kit::Pixels(4, 0xFF3366CCu));
        // An ASSERT can stand here because the function returns void, but a failure leaves only
        // this helper and the calling test goes on.
        ASSERT_TRUE(kit::AppHome::writeAtomically(path, *image->jpegData(0.9f)));
    }
};

TEST_F(WelcomeViewControllerTest, TheCoverShowsTheDownloadedPictureElseTheBuiltInOneForTheScreen) {
    struct Case {
        std::string name;
        bool fourInch;
        float scale;
        // The stored "welcomePicture" entry; none leaves it unset.
        std::optional<kit::Value> stored;
        // Files to make, relative to Documents.
        std::vector<std::string> pictures;
        std::string shows;  // a picture name, a path relative to Documents, or "<none>"
    };
    // The tall built-in cover is for a screen 1136 pixels high, which is 568 points at scale 2. A
    // 3.5-inch screen has 480 * 2 = 960 pixels, and a 4-inch one at scale 1 only 568, so both take
    // the 960 cover. A downloaded picture is used whatever the screen.
    const std::vector<Case> cases{
        {"4-inch Retina", true, 2, std::nullopt, {}, "test_cover1136"},
        {"3.5-inch Retina", false, 2, std::nullopt, {}, "test_cover960"},
        {"3.5-inch", false, 1, std::nullopt, {}, "test_cover960"},
        {"4-inch at scale 1 (568 pixels)", true, 1, std::nullopt, {}, "test_cover960"},
        {"downloaded",
         true,
         2,
         kit::Value{{"time", "1393660800"}, {"name", "8812.jpg"}},
         {"welcomePics/8812.jpg"},
         "welcomePics/8812.jpg"},
        {"downloaded on a 3.5-inch screen",
         false,
         2,
         kit::Value{{"time", "1393660800"}, {"name", "8812.jpg"}},
         {"welcomePics/8812.jpg"},
         "welcomePics/8812.jpg"},
        {"stored but gone", true, 2, kit::Value{{"name", "8812.jpg"}}, {}, "test_cover1136"},
        {"no name stored", false, 2, kit::Value{{"time", "1393660800"}}, {}, "test_cover960"},
        {"stored entry of the wrong type", true, 2, kit::Value("8812.jpg"), {}, "test_cover1136"},
        // Names that would leave the folder are not followed.
        {"name climbing out",
         true,
         2,
         kit::Value{{"name", "../secret.jpg"}},
         {"secret.jpg", "welcomePics/8812.jpg"},
         "test_cover1136"},
        {"name with a folder",
         true,
         2,
         kit::Value{{"name", "a/b.jpg"}},
         {"welcomePics/a/b.jpg"},
         "test_cover1136"},
        {"name of the folder itself",
         true,
         2,
         kit::Value{{"name", ""}},
         {"welcomePics/x.jpg"},
         "test_cover1136"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.fourInch, c.scale);
        // Clears the pictures of the round before, which would otherwise still be there for rows
        // such as "stored but gone".
        kit::AppHome::removeAll(kit::AppHome::documents());
        for (const auto& picture : c.pictures) writePicture(kit::AppHome::documents() / picture);
        // The settings outlive a round, so a row without an entry has to remove the one left by
        // its predecessor.
        if (c.stored)
            kit::UserDefaults::standard().setObject(*c.stored, "welcomePicture");
        else
            kit::UserDefaults::standard().removeObjectForKey("welcomePicture");

        auto cover = kit::make<WelcomeViewController>();
        auto view = cover->view();
        auto imageView = cover->myImageView();
        if (!imageView) {
            // Reports the failure and moves on, so the remaining rows still run; an ASSERT would
            // end the whole test and a null pointer would crash it.
            ADD_FAILURE() << "no image view";
            continue;
        }
        // Decoded off the main thread; the first frame waits for it.
        EXPECT_FALSE(imageView->image());
        EXPECT_EQ(kit::Application::shared().firstFrameHolds(),
                  std::vector<std::string>{"the start-up cover"});
        drain();
        // The hold has to be gone once decoding is done, or the first frame would go on waiting.
        EXPECT_TRUE(kit::Application::shared().firstFrameHolds().empty());
        EXPECT_EQ(imageView->superview(), view);
        EXPECT_EQ(imageView->frame(), (kit::Rect{0, 0, 320, c.fourInch ? 568.0f : 480.0f}));
        EXPECT_EQ(imageView->contentMode(), kit::ContentMode::ScaleToFill);
        auto image = imageView->image();
        // The origin tells which picture was loaded: a bare name for a built-in one, a full path
        // for a file.
        std::string shows = image ? image->origin() : "<none>";
        // The slash at the end keeps a neighbouring folder whose name merely begins like Documents
        // from matching. The rest is cut down to a form such as welcomePics/8812.jpg, as the table
        // writes it.
        if (shows.starts_with(kit::AppHome::documents().string() + "/"))
            shows = fs::path(shows).lexically_relative(kit::AppHome::documents()).string();
        EXPECT_EQ(shows, c.shows);
    }
}

// Laid over the screen at launch, the cover hides it whole from the first frame on: while its picture is
// still decoding (a first frame that has waited its while) and when there is no picture to show.
TEST_F(WelcomeViewControllerTest, ACoverWithoutItsPictureStillHidesTheScreenBelow) {
    const struct {
        const char* what;
        bool decoded;
        const char* file;  // the downloaded picture's bytes; none: the built-in cover
    } cases[] = {
        {"built-in picture still decoding", false, nullptr},
        {"downloaded picture still decoding", false, "picture"},
        {"downloaded file that is no picture", true, "<html>not found</html>"},
    };
    auto below = kit::make<kit::ViewController>();
    auto title = kit::make<kit::Label>(kit::Rect{0, 100, 320, 40});
    // This text is the probe: if the cover let anything through, it would turn up among the texts
    // of the recorded frame.
    title->setText("每日精选");
    below->view()->addSubview(title);
    show(below);
    const kit::Rect screen = kit::Screen::mainScreen().bounds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::UserDefaults::standard().removeObjectForKey("welcomePicture");
        if (c.file) {
            kit::UserDefaults::standard().setObject(kit::Value{{"name", "8812.jpg"}}, "welcomePicture");
            // The word "picture" is a marker that asks for a real JPEG. Any other text is itself
            // written as the contents of the file.
            if (std::string_view(c.file) == "picture") {
                writePicture(welcomeFolder() / "8812.jpg");
            } else {
                kit::AppHome::makeDirectories(welcomeFolder());
                ASSERT_TRUE(kit::AppHome::writeAtomically(welcomeFolder() / "8812.jpg", c.file));
            }
        }
        auto cover = kit::make<WelcomeViewController>();
        window->addSubview(cover->view());
        // Without this call the decoding stays unfinished, so the frame recorded below is one
        // drawn before the picture arrived.
        if (c.decoded) drain();
        EXPECT_FALSE(cover->myImageView()->image());
        const kit::DisplayList frame = kit::DisplayListRecorder::recordScreen();
        EXPECT_TRUE(frame.shownTexts().empty());
        // Stops the test before front() is called on an empty list, which would be undefined.
        ASSERT_FALSE(frame.items().empty());
        // The first thing drawn has to be a white fill over the whole screen, so the cover hides
        // what is below without the help of any picture.
        EXPECT_EQ(frame.items().front().kind, kit::DisplayItem::Kind::Fill);
        EXPECT_EQ(frame.items().front().rect, screen);
        EXPECT_EQ(frame.items().front().color, kit::Color::white());
        cover->view()->removeFromSuperview();
        // Lets a decoding still under way finish here instead of in the next round.
        drain();
    }
}

TEST_F(WelcomeViewControllerTest, ADownloadedFileThatIsNoPictureLeavesTheCoverEmpty) {
    kit::AppHome::makeDirectories(welcomeFolder());
    ASSERT_TRUE(kit::AppHome::writeAtomically(welcomeFolder() / "8812.jpg", "<html>not found</html>"));
    kit::UserDefaults::standard().setObject(kit::Value{{"name", "8812.jpg"}}, "welcomePicture");
    auto cover = kit::make<WelcomeViewController>();
    cover->view();
    drain();
    EXPECT_FALSE(cover->myImageView()->image());
    // A failed decoding must release the hold as well, otherwise a bad file would keep the first
    // frame waiting.
    EXPECT_TRUE(kit::Application::shared().firstFrameHolds().empty());
}

TEST_F(WelcomeViewControllerTest, AnUnusablePictureFileIsSetAsideSoTheNextLaunchShowsTheBuiltInCover) {
    kit::testing::CapturedLog log;
    const fs::path file = welcomeFolder() / "8812.jpg";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no picture", [&] { kit::AppHome::writeAtomically(file, "<html>not found</html>"); }},
        // Refused from its size alone: reading it would take all memory.
        {"two tebibytes",
         [&] {
             // The file starts as a valid JPEG and is then only lengthened, so its size is the one
             // reason to refuse it. 1 << 41 is 2199023255552 bytes; the shift needs the wide type
             // because it does not fit a 32-bit int.
             writePicture(file);
             fs::resize_file(file, std::uintmax_t(1) << 41);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::AppHome::makeDirectories(welcomeFolder());
        c.make();
        kit::UserDefaults::standard().setObject(kit::Value{{"name", "8812.jpg"}}, "welcomePicture");
        // Drops the lines of the round before, so that the count of one below belongs to this
        // cover alone.
        log.clear();
        auto cover = kit::make<WelcomeViewController>();
        cover->view();
        drain();
        EXPECT_FALSE(cover->myImageView()->image());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file.string() + " is not a picture that can be shown; moved aside"),
                  std::string::npos);
        // A second controller stands for the next launch. The test leaves the setting as it was,
        // so the built-in cover can appear only because the file is no longer under its name.
        auto next = kit::make<WelcomeViewController>();
        next->view();
        drain();
        EXPECT_TRUE(next->myImageView()->image());
        // The count is unchanged: with the file moved aside, the second cover has nothing to
        // report.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

}  // namespace
}  // namespace talvex::test
