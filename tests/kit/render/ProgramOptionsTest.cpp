/*
 * Checks how command-line arguments turn into program options and what those options then do to
 * the process. Parsing gives back either a set of options or an error with a description. The
 * later tests also apply the options, which changes state shared by the whole process, such as the
 * device profile, the home folder, the simulated network and the log level. They read that state
 * back through its own accessors, and the pictures folder and the simulated network are put back
 * by hand.
 */
#include "kit/render/ProgramOptions.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Log.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace kit {
namespace {

using ProgramOptionsTest = testing::Environment;

// Here a value follows its option as the next argument. The lone dash after --script is taken as
// that option's value, although it begins like an option.
TEST_F(ProgramOptionsTest, ReadsEveryOption) {
    auto options = ProgramOptions::parse(
        {"--home", "/tmp/h", "--settings", "s.json", "--device", "iphone4", "--system-version", "6.1.4",
         "--scale", "1.5", "--headless", "--script", "-", "--pictures", "/tmp/p", "--launch-push",
         R"({"acForza0": "search", "acForza2": "星空"})", "--network", "wwan"});
    ASSERT_TRUE(options) << options.error().description;
    EXPECT_EQ(options->home, "/tmp/h");
    EXPECT_EQ(options->settings, "s.json");
    EXPECT_FALSE(options->is4Inch);
    EXPECT_EQ(options->systemVersion, "6.1.4");
    EXPECT_FLOAT_EQ(options->windowScale, 1.5f);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->pictures, "/tmp/p");
    EXPECT_EQ(options->network, NetworkStatus::ReachableViaWWAN);
    // The payload is not the launch options itself: it sits one level down, under the remote
    // notification key.
    EXPECT_EQ(
        text(get(options->launchOptions(), Application::LaunchOptionsRemoteNotificationKey), "acForza2"),
        "星空");
    EXPECT_FALSE(options->help);
}

// An abbreviation works when a single option begins with it: --verb and --vers are just long
// enough to tell --verbose from --version. The argument is split at its first equals sign, so the
// second one, inside the push payload, stays part of the value.
TEST_F(ProgramOptionsTest, TakesValuesAfterAnEqualsSignAndUnambiguousAbbreviations) {
    auto options = ProgramOptions::parse({"--home=/tmp/h", "--sca=1.5", "--head", "--verb", "--net", "none",
                                          "--launch-push={\"a\": \"=\"}", "--vers"});
    ASSERT_TRUE(options) << options.error().description;
    EXPECT_EQ(options->home, "/tmp/h");
    EXPECT_FLOAT_EQ(options->windowScale, 1.5f);
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->verbose);
    EXPECT_TRUE(options->version);
    EXPECT_EQ(options->network, NetworkStatus::NotReachable);
    EXPECT_EQ(text(*options->launchPush, "a"), "=");
    // Parsing again starts afresh.
    options = ProgramOptions::parse({"--script", "-"});
    ASSERT_TRUE(options) << options.error().description;
    EXPECT_EQ(options->script, "-");
    EXPECT_FALSE(options->headless);
}

TEST_F(ProgramOptionsTest, SaysWhyAnArgumentIsRefused) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The full wording is compared, so a change to a message has to be made here too. An ambiguous
    // abbreviation names its candidates, and a flag given a value is told apart from an unknown
    // option.
    const Case cases[] = {
        {{"--frobnicate=3"}, "unknown option --frobnicate"},
        {{"--ver"}, "ambiguous option --ver (--verbose, --version)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--home"}, "--home needs a value"},
        {{"-x"}, "unknown option -x"},
        {{"--headless", "stray"}, "unexpected argument stray"},
        {{"--scale=9"}, "--scale must be a number above 0 and at most 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        auto options = ProgramOptions::parse(c.arguments);
        EXPECT_FALSE(options);
        EXPECT_EQ(options.error().description, c.error);
    }
}

// GDK_SCALE gives the scale when --scale is absent, and --scale wins over it. A bad variable is
// not an error as a bad option is: "0", "huge" and "9" quietly give 1.
TEST_F(ProgramOptionsTest, TheDesktopScaleIsTheDefault) {
    const char* saved = std::getenv("GDK_SCALE");
    // The text is copied because setenv below may overwrite or release what getenv pointed to.
    std::optional<std::string> kept = saved ? std::optional<std::string>(saved) : std::nullopt;
    const std::pair<const char*, float> cases[] = {{"2", 2}, {"1.5", 1.5f}, {"0", 1}, {"huge", 1}, {"9", 1}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        ::setenv("GDK_SCALE", value, 1);
        EXPECT_FLOAT_EQ(ProgramOptions::parse({})->windowScale, expected);
        EXPECT_FLOAT_EQ(ProgramOptions::parse({"--scale", "3"})->windowScale, 3);
    }
    // A variable that was not set before has to be removed again, since an empty one is not the
    // same as none.
    if (kept)
        ::setenv("GDK_SCALE", kept->c_str(), 1);
    else
        ::unsetenv("GDK_SCALE");
}

TEST_F(ProgramOptionsTest, DefaultsToAFourInchPhoneInAWindowWithoutPush) {
    auto options = ProgramOptions::parse({});
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->is4Inch);
    EXPECT_FALSE(options->headless);
    EXPECT_FLOAT_EQ(options->windowScale, 1);
    // Without a push the launch options are an empty object, not a null value.
    EXPECT_EQ(options->launchOptions(), Value::object());
    EXPECT_TRUE(ProgramOptions::parse({"--help"})->help);
}

// Near misses of valid input. "7." and "2x" begin well but leave something over, "WIFI" differs in
// case alone, and "[1]" is sound JSON but not an object. A NaN compares false with both limits of
// the scale, so a plain range test could let it through.
TEST_F(ProgramOptionsTest, RefusesWhatItCannotUse) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},           {"--home"},
        {"--device", "ipad"},       {"--system-version", "seven"},
        {"--system-version", "7."}, {"--scale", "0"},
        {"--scale", "-2"},          {"--scale", "nan"},
        {"--scale", "2x"},          {"--scale", "100"},
        {"--launch-push", "[1]"},   {"--launch-push", "{\"acForza0\":"},
        {"--network", "lte"},       {"--network", "WIFI"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
        auto options = ProgramOptions::parse(arguments);
        EXPECT_FALSE(options);
        EXPECT_FALSE(options.error().description.empty());
    }
}

TEST_F(ProgramOptionsTest, SetsTheKitUp) {
    auto options = ProgramOptions::parse({"--device", "iphone4", "--system-version", "6.1", "--home",
                                          (home() / "elsewhere").string(), "--pictures",
                                          (home() / "album").string(), "--network", "none"});
    ASSERT_TRUE(options);
    ASSERT_TRUE(options->apply());
    DeviceProfile profile = DeviceProfile::current();
    // The device name decides both the screen and the machine: iphone4 gives the 480 point screen
    // together with "iPhone4,1".
    EXPECT_EQ(profile.screenBounds(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(profile.machine(), "iPhone4,1");
    EXPECT_EQ(profile.systemVersion(), "6.1");
    EXPECT_EQ(AppHome::root(), home() / "elsewhere");
    EXPECT_EQ(PhotoAlbumSaver::picturesFolder(), home() / "album");
    // On loopback the monitor would find Wi-Fi.
    auto monitor = NetworkStatusMonitor::reachabilityWithHostName("127.0.0.1");
    monitor->startNotifier();
    drain();
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::NotReachable);
    // Both settings belong to the process, so a later test would otherwise still see this album
    // folder and no network.
    PhotoAlbumSaver::setPicturesFolder(std::nullopt);
    NetworkStatusMonitor::setSimulatedStatus(std::nullopt);
}

TEST_F(ProgramOptionsTest, VerboseLogsInformationToo) {
    ASSERT_TRUE(ProgramOptions::parse({"--verbose"})->apply());
    EXPECT_EQ(logLevel(), LogLevel::Info);
    // Applying options without --verbose sets the level back to Warning, so the level follows the
    // latest options and does not stay raised.
    ASSERT_TRUE(ProgramOptions::parse({})->apply());
    EXPECT_EQ(logLevel(), LogLevel::Warning);
}

// Parsing takes the path as plain text and succeeds; the folder is tried when the options are
// applied. One path is itself a file, and the next has that file as its parent.
TEST_F(ProgramOptionsTest, AHomeThatCannotBeUsedStopsTheStart) {
    ASSERT_TRUE(AppHome::writeAtomically(home() / "a-file", "x"));
    std::vector<std::filesystem::path> unusables{home() / "a-file", home() / "a-file" / "below"};
    // A folder where nothing can be made, even by root.
    if (std::filesystem::is_directory("/sys/kernel")) unusables.emplace_back("/sys/kernel");
    for (const auto& unusable : unusables) {
        auto options = ProgramOptions::parse({"--home", unusable.string()});
        ASSERT_TRUE(options);
        auto applied = options->apply();
        EXPECT_FALSE(applied) << unusable;
        const std::string& error = applied.error().description;
        // The message has to name the folder, so that the user can tell which path was refused.
        EXPECT_NE(error.find(unusable.string()), std::string::npos) << error;
    }
}

// bad.json is well-formed, but its contentServer is a number, so this covers a value of the wrong
// type as well as a file that is not there.
TEST_F(ProgramOptionsTest, SettingsFileThatCannotBeReadStopsTheStart) {
    ASSERT_TRUE(AppHome::writeAtomically(home() / "bad.json", "{\"contentServer\": 5}"));
    for (const char* file : {"bad.json", "missing.json"}) {
        auto options = ProgramOptions::parse({"--settings", (home() / file).string()});
        ASSERT_TRUE(options);
        auto applied = options->apply();
        EXPECT_FALSE(applied) << file;
        EXPECT_FALSE(applied.error().description.empty());
    }
}

}  // namespace
}  // namespace kit
