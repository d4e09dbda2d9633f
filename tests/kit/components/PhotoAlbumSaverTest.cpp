/*
 * Saves small images through PhotoAlbumSaver's static calls into a Pictures folder under the
 * test's home, then checks the callbacks and the files left on disk. A save has two steps: the
 * image goes into the Saved Photos folder and the completion callback reports it, then it goes
 * into the named album, where trouble arrives through a separate failure callback. The folder
 * setting is shared by the tests, so the fixture sets it and clears it again. Callbacks are
 * recorded in an Outcome, which is read after drain().
 */
#include "kit/components/PhotoAlbumSaver.h"

#include "kit/base/Log.h"

#include <cstdlib>

#include "kit/storage/AppHome.h"
#include "kit/testing/Environment.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// A missing folder gives an empty list, because the error_code overload reports the failure
// instead of throwing. The order of the entries is unspecified.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    return files;
}

class PhotoAlbumSaverTest : public testing::Environment {
  protected:
    // Members are initialised before this body runs, so pictures_ already holds its path here.
    PhotoAlbumSaverTest() { PhotoAlbumSaver::setPicturesFolder(pictures_); }
    ~PhotoAlbumSaverTest() override { PhotoAlbumSaver::setPicturesFolder(std::nullopt); }

    struct Outcome {
        int completions = 0, failures = 0;
        std::string path;
        std::optional<Error> error, failure;
    };

    // Both callbacks write into the local outcome by reference, so drain() has to come before the
    // return.
    Outcome save(const std::string& album) {
        Outcome outcome;
        PhotoAlbumSaver::saveImage(
            image_, album,
            [&](const std::string& path, const std::optional<Error>& error) {
                ++outcome.completions;
                outcome.path = path;
                outcome.error = error;
            },
            [&](const Error& error) {
                EXPECT_EQ(outcome.completions, 1);  // the album step only follows the first step
                ++outcome.failures;
                outcome.failure = error;
            });
        drain();
        return outcome;
    }

    fs::path pictures_ = home() / "Pictures";
    // The pixel count must match the size: 4 x 3 = 12.
    std::shared_ptr<const Image> image_ = Image::fromPixels(4, 3, Pixels(12, 0xff20a040u));
};

TEST_F(PhotoAlbumSaverTest, SavesIntoSavedPhotosThenIntoTheAlbumUnderNewNames) {
    auto first = save("Talvex壁纸");
    auto second = save("Talvex壁纸");
    for (const auto* outcome : {&first, &second}) {
        EXPECT_EQ(outcome->completions, 1);
        EXPECT_FALSE(outcome->error);
        EXPECT_EQ(outcome->failures, 0);
        EXPECT_EQ(fs::path(outcome->path).parent_path(), pictures_ / "Saved Photos");
        auto saved = Image::fromFile(outcome->path);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->pixelWidth(), 4);
    }
    // Saving the same image twice must not overwrite the first file, hence two names and two files
    // in each folder.
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(filesIn(pictures_ / "Saved Photos").size(), 2u);
    auto album = filesIn(pictures_ / "Talvex壁纸");
    ASSERT_EQ(album.size(), 2u);
    EXPECT_EQ(AppHome::readFile(album[0]).has_value(), true);
}

TEST_F(PhotoAlbumSaverTest, EncodedBytesAreStoredAsTheyAreUnderTheirOwnExtension) {
    struct Case {
        std::string bytes;
        const char* extension;  // none: refused
    };
    // Four inputs, two of them storable: the refused ones are bytes with a GIF signature and no
    // bytes at all.
    const Case cases[] = {
        {*image_->jpegData(0.5f), ".jpg"},
        {*image_->pngData(), ".png"},
        {"GIF89a not a picture we store", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        PhotoAlbumSaver::saveImageData(
            c.bytes, "Talvex壁纸",
            [&](const std::string& path, const std::optional<Error>& error) {
                ++outcome.completions;
                outcome.path = path;
                outcome.error = error;
            },
            [&](const Error&) { ++outcome.failures; });
        drain();
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.failures, 0);
        // A refusal ends at the first step: one completion carrying an error, and no report from
        // the album step.
        if (!c.extension) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, ErrorCode::kUnknown);
            continue;
        }
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(fs::path(outcome.path).extension(), c.extension);
        EXPECT_EQ(AppHome::readFile(outcome.path), c.bytes);  // not encoded a second time
    }
    EXPECT_EQ(filesIn(pictures_ / "Talvex壁纸").size(), 2u);
}

TEST_F(PhotoAlbumSaverTest, PicturesFolderThatCannotBeWrittenFailsTheFirstStep) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it is removed straight after the save, before an
    // ASSERT could leave the test early.
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) lines.emplace_back(line);
    });
    // A regular file stands where a parent folder is needed, so creating anything below it fails
    // whatever the permissions are.
    AppHome::writeAtomically(home() / "blocked", "a file, not a folder");
    PhotoAlbumSaver::setPicturesFolder(home() / "blocked" / "Pictures");
    auto outcome = save("Talvex壁纸");
    setLogSink(nullptr);
    EXPECT_EQ(outcome.completions, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, ErrorCode::kAccessDeniedGlobally);
    EXPECT_EQ(outcome.failures, 0);
    // Said once, with the system's reason and the folder.
    const std::string folder =
        (home() / "blocked" / "Pictures" / PhotoAlbumSaver::kSavedPhotosFolder).string();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("the pictures folder cannot be written: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("directory (" + folder + ")")) << lines[0];
}

TEST_F(PhotoAlbumSaverTest, AlbumThatCannotBeWrittenFailsOnlyTheAlbumStep) {
    AppHome::makeDirectories(pictures_);
    // The file takes the album's name while Saved Photos beside it can still be created, which
    // separates the two steps.
    AppHome::writeAtomically(pictures_ / "Talvex壁纸", "a file where the album should be");
    auto outcome = save("Talvex壁纸");
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(AppHome::exists(outcome.path));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.failure->code, ErrorCode::kAccessDeniedByUser);
    EXPECT_GT(outcome.failure->description.size(), std::string("the album cannot be written: ").size())
        << outcome.failure->description;
}

TEST_F(PhotoAlbumSaverTest, AlbumNameIsOnePathComponentOnly) {
    // Each name is empty, a dot entry or contains a slash. The image still reaches Saved Photos;
    // the album step alone refuses.
    for (const char* album : {"", ".", "..", "../outside", "a/b"}) {
        auto outcome = save(album);
        EXPECT_FALSE(outcome.error) << album;
        EXPECT_EQ(outcome.failures, 1) << album;
    }
    // Joined unchecked, "../outside" would resolve from Pictures to home()/outside, and "a/b"
    // would create Pictures/a.
    EXPECT_FALSE(AppHome::exists(home() / "outside"));
    EXPECT_FALSE(AppHome::exists(pictures_ / "a"));
}

TEST_F(PhotoAlbumSaverTest, PicturesFolderFollowsTheUserDirectories) {
    // Drops the fixture's override so that the folder is worked out from the environment.
    PhotoAlbumSaver::setPicturesFolder(std::nullopt);
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv and unsetenv may invalidate the pointer from getenv; afterwards
    // oldConfig serves just as a was-it-set flag.
    std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PhotoAlbumSaver::picturesFolder(), home() / "Pictures");
    AppHome::makeDirectories(home() / ".config");
    AppHome::writeAtomically(home() / ".config" / "user-dirs.dirs",
                             "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The same call now answers differently, so the file written in between is taken into account,
    // with $HOME expanded.
    EXPECT_EQ(PhotoAlbumSaver::picturesFolder(), home() / "Bilder");
    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

}  // namespace
}  // namespace kit
