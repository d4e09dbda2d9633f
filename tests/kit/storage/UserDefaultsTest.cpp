/*
 * Drives the shared settings object the way an app would, then judges it by what a second reading
 * from disk returns or by the property list file itself. Each test starts in a temporary home,
 * which gives the process-wide object an empty root. Writes reach the disk in three ways here: the
 * save queue works on its own and the test waits for it to go idle, a thread other than the main
 * one calls synchronize, or deterministic dispatch holds the queue until drainBackground. Failed
 * writes are provoked with a file size limit or with a plain file in the folder's place.
 */
#include "kit/storage/UserDefaults.h"

#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/PropertyList.h"
#include "kit/testing/CapturedLog.h"

#include "HandMadePlist.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace kit {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

// Leaves the current root and comes back, so that the settings are read again from disk.
void reload(const TempHome& home) {
    TempHome elsewhere;
    // The lookup has to come while the other root is set. With nothing between the two changes of
    // root, the shared object would get no call in which to meet the other root.
    UserDefaults::standard().objectForKey("x");
    // The root is set back by hand while elsewhere still exists; its destructor runs after this
    // line.
    AppHome::setRoot(home.path());
}

TEST(UserDefaults, EveryTypeSurvivesAReload) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    // The values are ones that a careless round trip would change: "0005" would lose its zeros as
    // a number, 1.0 could come back as the integer 1, and the empty string could be taken for a
    // missing entry.
    const std::pair<const char*, Value> cases[] = {
        {"string", Value("0005")},
        {"empty", Value("")},
        {"integer", Value(42)},
        {"negative", Value(-3)},
        {"real", Value(1.0)},
        {"bool", Value(true)},
        {"array", Value::array({"a", 1, 2.5, false})},
        {"dictionary", Value::object({{"appraised", true}, {"num", 3}, {"type", ""}})},
        {"nested", Value::object({{"200", Value::object({{"t", "1389000000.5"}})}})},
    };
    for (const auto& [key, value] : cases) EXPECT_TRUE(defaults.setObject(value, key));
    reload(home);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        Value back = defaults.objectForKey(key);
        EXPECT_EQ(back.dump(), value.dump());
        // Checked apart from the text, so that a real number which came back as an integer fails
        // here even if both print alike.
        EXPECT_EQ(back.is_number_float(), value.is_number_float());
    }
}

// At the end of the program the workers stop only once the writes queued before have reached the disk.
TEST(UserDefaults, AChangeMadeJustBeforeTheWorkersStopIsOnDisk) {
    // In this style the child process runs the test binary afresh instead of going on from a bare
    // fork, so it doesn't inherit a copy of a process whose worker threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process, since shutting the workers down would spoil them for later
    // tests. The inner scope ends before _Exit, which runs no destructors, so the temporary home
    // is still destroyed. The loop writes 0 to 19: finding 19 on disk means that the last change
    // was written, not just an earlier one. The exit code carries the answer to the parent.
    EXPECT_EXIT(
        {
            bool saved = false;
            {
                TempHome home;
                for (int i = 0; i < 20; ++i) UserDefaults::standard().setInteger(i, "last");
                Dispatch::shutDown();
                auto bytes = AppHome::readFile(UserDefaults::filePath());
                auto values = bytes ? PropertyList::fromBinaryData(*bytes) : std::nullopt;
                saved = values && intValue(get(*values, "last")) == 19;
            }
            std::_Exit(saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UserDefaults, TypedConveniences) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, "flag");
    defaults.setInteger(7, "count");
    defaults.setDouble(2.5, "ratio");
    defaults.setObject(Value("12abc"), "text");
    defaults.setObject(Value::array({1}), "list");
    reload(home);

    // The stored type is checked besides the converted value, so a flag that came back as a number
    // would be noticed.
    EXPECT_TRUE(defaults.objectForKey("flag").is_boolean());
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.integerForKey("count"), 7);
    EXPECT_EQ(defaults.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(defaults.stringForKey("count"), "7");  // numbers read as their text
    // The leading digits count and the rest is dropped: "12abc" reads as 12.
    EXPECT_EQ(defaults.integerForKey("text"), 12);
    // An array has no text form here, so the answer is nullopt and not a dump of the list.
    EXPECT_EQ(defaults.stringForKey("list"), std::nullopt);

    EXPECT_TRUE(defaults.objectForKey("missing").is_null());
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    // A missing entry and a stored 0 look the same through integerForKey; objectForKey tells them
    // apart, as it gives null for the missing one.
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
}

TEST(UserDefaults, RemovingPersistsAndNullRemoves) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(Value("token"), "SinaWeiboAuthData");
    defaults.setObject(Value("nick"), "sina_nick");
    defaults.setObject(Value("kept"), "rawR");
    defaults.removeObjectForKey("SinaWeiboAuthData");
    // A null value at the top counts as a removal and reports success, unlike a null inside a
    // dictionary, which is refused.
    EXPECT_TRUE(defaults.setObject(Value(), "sina_nick"));
    reload(home);
    EXPECT_TRUE(defaults.objectForKey("SinaWeiboAuthData").is_null());
    EXPECT_TRUE(defaults.objectForKey("sina_nick").is_null());
    // The third key shows that the two removals touched nothing but their own entries.
    EXPECT_EQ(defaults.stringForKey("rawR"), "kept");
}

TEST(UserDefaults, AValueItCannotKeepLeavesTheEarlierEntry) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(Value("old"), "welcomePicture");
    // The null sits inside the dictionary, so this is not a removal but a value that can't be
    // kept.
    EXPECT_FALSE(defaults.setObject(Value::object({{"time", nullptr}}), "welcomePicture"));
    // The length is passed so that the zero byte becomes part of the string; built from the
    // literal alone, it would end after "a". The key two lines down is built the same way.
    EXPECT_FALSE(defaults.setObject(Value(std::string("a\0b", 3)), "welcomePicture"));
    ErrorOr<void> refused = defaults.setObject(Value(1), std::string("k\0", 2));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().description.find("cannot hold"), std::string::npos)
        << refused.error().description;
    reload(home);
    // A refusal must leave the stored entry alone, so the value from before the refused calls is
    // the one that comes back.
    EXPECT_EQ(defaults.stringForKey("welcomePicture"), "old");
}

TEST(UserDefaults, NoSingleEntryCanMakeTheSettingsUnsavableAndAFailedSaveIsSaid) {
    TempHome home;
    testing::CapturedLog log;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(Value{{"time", "100"}}, "welcomePicture");
    // Three ways over the limit: a string of 33 MiB inside a dictionary, a text of exactly
    // kMaxEntryBytes, which shows that the text alone must stay below the limit, and two strings
    // of 600 KiB. Either of those two would pass alone, as 900 KiB does below, so the size is that
    // of the whole entry.
    const Value tooLarge[] = {
        Value{{"time", std::string(33 << 20, '9')}},
        Value(std::string(UserDefaults::kMaxEntryBytes, 'x')),
        Value::array({std::string(600 << 10, 'a'), std::string(600 << 10, 'b')}),
    };
    for (const auto& value : tooLarge) {
        // Cleared in each round, so the count below stands for this refusal alone.
        log.clear();
        ErrorOr<void> refused = defaults.setObject(value, "welcomePicture");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description, "refused a setting of more than " +
                                                   std::to_string(UserDefaults::kMaxEntryBytes) + " bytes");
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // 900 << 10 is 921,600 characters, a large entry that still has to be accepted.
    EXPECT_TRUE(defaults.setObject(Value(std::string(900 << 10, 'x')), "large but kept"));
    // Later settings still reach the disk.
    defaults.setObject(Value("signed in"), "binding");
    EXPECT_TRUE(defaults.synchronize());
    reload(home);
    EXPECT_EQ(defaults.objectForKey("welcomePicture"), (Value{{"time", "100"}}));
    EXPECT_EQ(defaults.stringForKey("binding"), "signed in");

    log.clear();
    std::string reason;
    {
        // The limit covers the change as well as the synchronize, so the queue can't slip the new
        // value onto the disk before the thread tries.
        test::FileSizeLimit limit(16);
        defaults.setObject(Value(std::string(1000, 'x')), "k");
        // Off the main thread the save happens at once and says whether it failed, and why.
        std::thread([&] {
            ErrorOr<void> saved = defaults.synchronize();
            EXPECT_FALSE(saved);
            if (!saved) reason = saved.error().description;
        }).join();
    }
    ASSERT_FALSE(log.lines().empty());
    // The queue's own save of the change may fail under the same limit, so the last line is
    // compared and not the number of lines.
    EXPECT_EQ(log.lines().back(), "UserDefaults: " + reason);
    EXPECT_EQ(reason, "could not save the settings: cannot write " + UserDefaults::filePath().string() +
                          ": " + std::generic_category().message(EFBIG));
}

// A full disk fails every save alike: its line comes once, not on every attempt, until a save succeeds.
TEST(UserDefaults, AFailedSaveIsSaidOnceForEachReasonUntilASaveSucceeds) {
    TempHome home;
    testing::CapturedLog log;
    UserDefaults& defaults = UserDefaults::standard();
    const fs::path preferences = UserDefaults::filePath().parent_path();
    // From here on the test's thread counts as the main one.
    RunLoop::main().adoptCurrentThread();
    // The save queue's work waits for drainBackground, until the test ends however it ends.
    struct Deterministic {
        Deterministic() { Dispatch::setDeterministic(true); }
        ~Deterministic() { Dispatch::setDeterministic(false); }
    } deterministic;
    int n = 0;
    // The number grows with each call, so there is a change to write each time, and n equals the
    // number of saves tried so far.
    auto save = [&] {
        defaults.setInteger(++n, "n");
        Dispatch::drainBackground();
    };
    // The limit lasts as long as one call of this lambda; the saves after it can write again.
    auto saveOnAFullDisk = [&](int times) {
        test::FileSizeLimit limit(16);
        for (int i = 0; i < times; ++i) save();
    };
    // The limit shows up as EFBIG, whose text stands for the full disk in this test.
    const std::string fullDisk = std::generic_category().message(EFBIG);
    const std::string noFolder = "cannot make the folder " + preferences.string();
    // Keeps the part of each line that tells the reason: the search finds the colon before
    // "cannot", and adding 2 skips the colon and the space. "UserDefaults: could not save the
    // settings: cannot write ..." becomes "cannot write ...".
    auto said = [&log] {
        std::vector<std::string> reasons;
        for (const auto& line : log.lines()) reasons.push_back(line.substr(line.find(": cannot ") + 2));
        return reasons;
    };

    // A save that succeeds comes first, so the folder is there and the next three fail on the
    // file's size.
    save();
    saveOnAFullDisk(3);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_TRUE(said()[0].ends_with(fullDisk)) << said()[0];
    // Another reason has a line of its own; the first one, again, none.
    ASSERT_TRUE(AppHome::removeAll(preferences));
    // A plain file where the folder belongs makes the folder impossible to create, which gives the
    // second reason. Removing the file afterwards leads back to the first one.
    ASSERT_TRUE(AppHome::writeAtomically(preferences, "not a folder"));
    save();
    save();
    ASSERT_TRUE(AppHome::removeAll(preferences));
    saveOnAFullDisk(2);
    // Two saves failed for want of the folder and added one line. The two after them failed as the
    // first three had and added none, because no save had succeeded in between.
    ASSERT_EQ(said().size(), 2u);
    EXPECT_TRUE(said()[1].starts_with(noFolder)) << said()[1];
    // Once a save has succeeded, a failure is said again.
    save();
    // n is 9 here: 1 + 3 + 2 + 2 earlier saves and the one just made. An absent file becomes an
    // empty string, which doesn't parse, so the comparison fails without reading a missing value.
    EXPECT_EQ(PropertyList::fromBinaryData(AppHome::readFile(UserDefaults::filePath()).value_or("")),
              Value::object({{"n", n}}));
    saveOnAFullDisk(2);
    // The success in between made the known reason new again, so two more failures add one line.
    ASSERT_EQ(said().size(), 3u);
    EXPECT_TRUE(said()[2].ends_with(fullDisk)) << said()[2];
}

TEST(UserDefaults, FileIsAPrivateBinaryPropertyList) {
    TempHome home;
    UserDefaults::standard().setObject(Value("0005"), "rawR");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    ASSERT_TRUE(Dispatch::waitUntilIdle(10));  // this thread is the main one: the save queue writes
    fs::path path = UserDefaults::filePath();
    EXPECT_EQ(path, home.path() / "Library" / "Preferences" / "com.talvex.wallpaper.plist");
    std::optional<std::string> bytes = AppHome::readFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), "bplist00");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits: the owner may read and write, and nobody else may do
    // either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The folder holds this one name, so no temporary file is left over from the writing.
    EXPECT_EQ(test::namesIn(path.parent_path()), std::set<std::string>{"com.talvex.wallpaper.plist"});
}

TEST(UserDefaults, AnUnreadableFileIsMovedAsideAndTheSettingsStartEmpty) {
    TempHome good;
    UserDefaults::standard().setObject(Value("v"), "k");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    // The file is read and dereferenced next, so the queued write must have finished.
    ASSERT_TRUE(Dispatch::waitUntilIdle(10));
    std::string valid = *AppHome::readFile(UserDefaults::filePath());

    struct Case {
        const char* name;
        std::string bytes;
    };
    // The truncated case loses its last 5 bytes, which belong to the trailer that a binary
    // property list needs to be read. The last two cases are well formed: one has an array at its
    // root, the other holds a string of 33 MiB.
    const Case cases[] = {
        {"garbage", "not a property list"},
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() - 5)},
        {"JSON", R"({"k": "v"})"},
        {"another root", *PropertyList::binaryData(Value::array({"k", "v"}))},
        {"above the size cap", test::bplist({test::dictionaryOf({1}, {2}), test::ascii("k"),
                                             test::ascii(std::string(33 << 20, 'v'))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        fs::path path = home.path() / "Library" / "Preferences" / "com.talvex.wallpaper.plist";
        fs::create_directories(path.parent_path());
        // The bytes must be in place before the first lookup under this root, since that lookup
        // loads them. The stream is a temporary, so the file is written out and closed at the end
        // of the statement.
        std::ofstream(path, std::ios::binary) << c.bytes;

        UserDefaults& defaults = UserDefaults::standard();
        EXPECT_TRUE(defaults.objectForKey("k").is_null());
        fs::path aside = path;
        // This adds to the file name itself; the / operator would have made a path below the file.
        aside += ".corrupt";
        // The bytes are kept unchanged under the new name, and the old name is free for the next
        // save.
        EXPECT_EQ(AppHome::readFile(aside), c.bytes);
        EXPECT_FALSE(AppHome::exists(path));

        defaults.setObject(Value(1), "fresh");
        reload(home);
        EXPECT_EQ(defaults.integerForKey("fresh"), 1);
    }
}

TEST(UserDefaults, ChangesReachTheDiskWithoutSynchronize) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    for (int i = 0; i < 50; ++i) defaults.setInteger(i, "count");
    ASSERT_TRUE(Dispatch::waitUntilIdle(10));
    std::optional<std::string> bytes = AppHome::readFile(UserDefaults::filePath());
    ASSERT_TRUE(bytes);
    // How many writes the fifty changes led to is left open; what counts is that the file ends
    // with the last value, 49.
    EXPECT_EQ(PropertyList::fromBinaryData(*bytes), Value::object({{"count", 49}}));
}

// Off the main thread synchronize writes at once and says whether it could.
TEST(UserDefaults, SynchronizeWritesWhatAFailedSaveLeftBehind) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(Value("before"), "k");
    // Makes sure that the thread started below is not the main one, so its synchronize writes
    // directly.
    RunLoop::main().adoptCurrentThread();
    std::thread([&] {
        {
            test::FileSizeLimit limit(16);
            defaults.setObject(Value(std::string(1000, 'x')), "k");
            EXPECT_FALSE(defaults.synchronize());
        }
        // Nothing has changed since the failure, so this call must still know that the value in
        // memory hasn't reached the disk.
        EXPECT_TRUE(defaults.synchronize());
    }).join();
    reload(home);
    EXPECT_EQ(defaults.stringForKey("k"), std::string(1000, 'x'));
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    std::vector<std::thread> threads;
    // Four threads with 25 keys each make 100 different keys. No key is shared, so each value has
    // one right answer whatever the order of the writes.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i) {
                std::string key = "key" + std::to_string(t) + "-" + std::to_string(i);
                defaults.setInteger(i, key);
                // The result isn't needed; the read makes lookups run among the other threads'
                // writes.
                defaults.objectForKey(key);
            }
        });
    // The threads must be done before reload, which changes the process-wide root.
    for (std::thread& thread : threads) thread.join();
    reload(home);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(defaults.integerForKey("key" + std::to_string(t) + "-" + std::to_string(i)), i);
}

// The main thread never waits for the disk: synchronize there hands the write to the save queue at
// once, in order with the writes before it, and a write that failed is tried again.
TEST(UserDefaults, SynchronizeOnTheMainThreadHandsTheWriteToTheSaveQueue) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    // Reads the file directly, because the settings object would answer from its own newer state.
    auto stored = [] {
        std::optional<std::string> bytes = AppHome::readFile(UserDefaults::filePath());
        return bytes ? PropertyList::fromBinaryData(*bytes) : std::nullopt;
    };
    RunLoop::main().adoptCurrentThread();
    Dispatch::setDeterministic(true);  // the save queue's work waits for drainBackground
    defaults.setObject(Value("first"), "k");
    Dispatch::drainBackground();
    ASSERT_EQ(stored(), Value::object({{"k", "first"}}));

    defaults.setObject(Value("second"), "k");
    {
        test::FileSizeLimit limit(16);
        Dispatch::drainBackground();  // the write of the change fails
    }
    // True means here that the write was handed over, not that it is done: the file still holds
    // "first" until the queue is drained.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(stored(), Value::object({{"k", "first"}}));
    Dispatch::drainBackground();
    EXPECT_EQ(stored(), Value::object({{"k", "second"}}));
    Dispatch::setDeterministic(false);
}

}  // namespace
}  // namespace kit
