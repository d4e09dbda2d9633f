/*
 * Exercises the folder and file functions on real temporary folders: where folders lie, what an
 * atomic write leaves behind when it fails, which leftovers are cleared, and how an unreadable
 * stored file is set aside. The root is process-wide state, so a test sets up its home before
 * asking for a folder. The failure tables hold their steps as functions, which lets one loop
 * prepare each case and apply the same checks to it. Writes asked for with writeAtomicallyLater
 * can be checked only after drain().
 */
#include "kit/storage/AppHome.h"

#include "TempHome.h"

#include "kit/testing/CapturedLog.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::namesIn;
using test::TempHome;

// Writes directly, without the functions under test. The temporary stream closes at the end of the
// statement, so the bytes are in the file on return. Failure is not reported: with a missing
// parent folder there is simply no file.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(AppHome, FoldersLieUnderTheRootAndAreMadeOnDemand) {
    TempHome home;
    struct Case {
        fs::path (*accessor)();
        fs::path relative;
    };
    const Case cases[] = {
        {&AppHome::documents, "Documents"},
        {&AppHome::library, "Library"},
        {&AppHome::preferences, "Library/Preferences"},
        {&AppHome::caches, "Library/Caches"},
        {&AppHome::tmp, "tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // The accessor makes the folder, so it has to be called before the check that the folder
        // exists.
        EXPECT_EQ(c.accessor(), home.path() / c.relative);
        EXPECT_TRUE(AppHome::isDirectory(home.path() / c.relative));
    }
}

TEST(AppHome, DefaultFoldersFollowXdgDataAndCacheHome) {
    struct Case {
        const char* xdg;
        const char* expected;
        const char* expectedCaches;
    };
    // A relative value is treated like an unset one, as the XDG rules ask, and both fall back to
    // paths under HOME. The absolute row expects equal folders only because both variables are
    // given the same value.
    const Case cases[] = {
        {"/somewhere/data", "/somewhere/data/talvex", "/somewhere/data/talvex"},
        {"relative/data", "/home/someone/.local/share/talvex", "/home/someone/.cache/talvex"},
        {nullptr, "/home/someone/.local/share/talvex", "/home/someone/.cache/talvex"},
    };
    // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable stays distinct from an empty one.
    auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // Also used to set up the cases: no value removes the variable instead of making it empty.
    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    std::optional<std::string> xdg = saved("XDG_DATA_HOME"), xdgCache = saved("XDG_CACHE_HOME"),
                               homeDir = saved("HOME");
    ::setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // The same value for both variables: each folder follows its own.
        restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        restore("XDG_CACHE_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        EXPECT_EQ(AppHome::defaultRoot(), fs::path(c.expected));
        EXPECT_EQ(AppHome::defaultCachesRoot(), fs::path(c.expectedCaches));
    }
    // The environment belongs to the whole process. The loop uses only EXPECT, which does not
    // return early, so these lines are reached after a failed check too.
    restore("XDG_DATA_HOME", xdg);
    restore("XDG_CACHE_HOME", xdgCache);
    restore("HOME", homeDir);
}

TEST(AppHome, CachesMayLiveApartFromTheRoot) {
    TempHome home;
    fs::path apart = home.path() / "cache-home";
    AppHome::setRoot(home.path() / "data", apart);
    EXPECT_EQ(AppHome::caches(), apart);
    EXPECT_TRUE(AppHome::isDirectory(apart));
    EXPECT_EQ(AppHome::documents(), home.path() / "data" / "Documents");
    // Writes cut off in either folder are cleared at start.
    ASSERT_TRUE(AppHome::writeAtomically(apart / "kept", "x"));
    // The name has the shape of an unfinished write: a dot, a name, another dot and six letters or
    // digits. "kept" lacks it and survives.
    ASSERT_TRUE(AppHome::writeAtomically(AppHome::documents() / ".cut.AbC123", "x"));
    ASSERT_TRUE(AppHome::writeAtomically(apart / ".cut.AbC123", "x"));
    AppHome::removeStaleTemporaries();
    EXPECT_TRUE(AppHome::exists(apart / "kept"));
    EXPECT_FALSE(AppHome::exists(apart / ".cut.AbC123"));
    EXPECT_FALSE(AppHome::exists(AppHome::documents() / ".cut.AbC123"));
    // A root of its own takes the caches back inside.
    AppHome::setRoot(home.path());
    // Giving only a root also drops the separate caches folder set before.
    EXPECT_EQ(AppHome::caches(), home.path() / "Library" / "Caches");
}

TEST(AppHome, FileHelpers) {
    TempHome home;
    fs::path dir = home.path() / "a" / "b" / "c";
    EXPECT_FALSE(AppHome::exists(dir));
    EXPECT_TRUE(AppHome::makeDirectories(dir));
    EXPECT_TRUE(AppHome::makeDirectories(dir));  // already there
    EXPECT_TRUE(AppHome::isDirectory(dir));

    put(dir / "one", std::string(1000, 'x'));
    put(home.path() / "a" / "two", std::string(24, 'y'));
    EXPECT_TRUE(AppHome::exists(dir / "one"));
    EXPECT_FALSE(AppHome::isDirectory(dir / "one"));
    EXPECT_EQ(AppHome::fileSize(dir / "one"), 1000u);
    // A folder has no file size, and the answer is the same as for a missing path, not 0.
    EXPECT_EQ(AppHome::fileSize(dir), std::nullopt);
    EXPECT_EQ(AppHome::fileSize(dir / "missing"), std::nullopt);

    // A link to a big file elsewhere is not counted.
    put(home.path() / "big", std::string(5000, 'z'));
    fs::create_symlink(home.path() / "big", home.path() / "a" / "link");
    // 1000 and 24 bytes in two levels make 1024; following the link would add 5000 more.
    EXPECT_EQ(AppHome::folderSize(home.path() / "a"), 1024u);
    EXPECT_EQ(AppHome::folderSize(home.path() / "missing"), 0u);

    EXPECT_FALSE(AppHome::makeDirectories(dir / "one" / "sub"));  // a file is in the way
    EXPECT_TRUE(AppHome::removeAll(home.path() / "a"));
    EXPECT_FALSE(AppHome::exists(home.path() / "a"));
    EXPECT_TRUE(AppHome::exists(home.path() / "big"));  // the link's target stays
    // Removing what is not there counts as success, because the wanted state already holds.
    EXPECT_TRUE(AppHome::removeAll(home.path() / "missing"));
}

TEST(AppHome, ReadFileGivesWholeBytesOrNone) {
    TempHome home;
    // The explicit length keeps the zero byte, at which a plain literal would end, so the content
    // starts with four bytes including 0 and 0xff.
    std::string bytes("a\0b\xff", 4);
    bytes += std::string(200000, 'q');  // more than one read
    put(home.path() / "f", bytes);
    EXPECT_EQ(AppHome::readFile(home.path() / "f"), bytes);
    put(home.path() / "empty", "");
    // An empty file gives an empty string, while a missing file or a folder gives no value, so
    // callers can tell them apart.
    EXPECT_EQ(AppHome::readFile(home.path() / "empty"), std::string());
    EXPECT_EQ(AppHome::readFile(home.path() / "missing"), std::nullopt);
    EXPECT_EQ(AppHome::readFile(home.path()), std::nullopt);

    // A size limit refuses a larger file and takes one of exactly that size.
    EXPECT_EQ(AppHome::readFile(home.path() / "f", bytes.size() - 1), std::nullopt);
    EXPECT_EQ(AppHome::readFile(home.path() / "f", bytes.size()), bytes);
}

TEST(AppHome, StaleTemporariesAreRemovedAnywhereBelowTheRootAndNothingElse) {
    TempHome home;
    TempHome outside;  // another root, whose files are not ours
    // A TempHome makes its own folder the root, so after building the second one the root has to
    // be set back to the first.
    AppHome::setRoot(home.path());
    const fs::path stale[] = {
        AppHome::documents() / ".Catalog.dat.Ab3xZ9",
        AppHome::preferences() / ".com.talvex.wallpaper.plist.000000",
        AppHome::documents() / "imageListData" / ".200.dat.qwerty",
    };
    // Each name inside the home breaks one part of the pattern, and the last fits it but lies
    // outside the root. A looser match would delete files that belong to someone.
    const fs::path kept[] = {
        AppHome::documents() / "Catalog.dat",   AppHome::documents() / ".hidden",
        AppHome::documents() / ".a.abcde",    // five characters
        AppHome::documents() / ".a.abcdefg",  // seven
        AppHome::documents() / ".a.abc-ef",   // not a letter or digit
        AppHome::documents() / "a.abcdef",    // no leading dot
        AppHome::documents() / ".abcdef",     // no name
        outside.path() / ".Catalog.dat.Ab3xZ9",
    };
    for (const auto& path : stale) {
        ASSERT_TRUE(AppHome::makeDirectories(path.parent_path()));
        put(path, "cut off");
    }
    for (const auto& path : kept) put(path, "kept");
    // The names of this folder and of the link below fit the pattern, yet only regular files are
    // cleared, so the folder keeps its contents and the link stays.
    ASSERT_TRUE(AppHome::makeDirectories(AppHome::caches() / ".folder.abcdef"));
    put(AppHome::caches() / ".folder.abcdef" / "inside", "kept");
    fs::create_symlink(outside.path() / ".Catalog.dat.Ab3xZ9", AppHome::tmp() / ".link.abcdef");

    AppHome::removeStaleTemporaries();
    for (const auto& path : stale) EXPECT_FALSE(AppHome::exists(path)) << path;
    for (const auto& path : kept) EXPECT_EQ(AppHome::readFile(path), "kept") << path;
    EXPECT_EQ(AppHome::readFile(AppHome::caches() / ".folder.abcdef" / "inside"), "kept");
    EXPECT_TRUE(fs::is_symlink(AppHome::tmp() / ".link.abcdef"));

    AppHome::setRoot(home.path() / "missing");
    // Passes simply by returning: a first start has nothing to clear and must not fail on that.
    AppHome::removeStaleTemporaries();  // a root that does not exist yet
}

TEST(AppHome, WriteAtomicallyReplacesTheFileWithTheGivenMode) {
    TempHome home;
    fs::path path = home.path() / "data";
    ASSERT_TRUE(AppHome::writeAtomically(path, "old"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // The mode comes from the argument and not from the file being replaced, so 0644 turns into
    // 0600. The zero byte at the end shows that the length is kept.
    ASSERT_TRUE(AppHome::writeAtomically(path, std::string("new\0", 4), 0600));
    EXPECT_EQ(AppHome::readFile(path), std::string("new\0", 4));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The folder holds only the final name, so the temporary file used on the way is gone.
    EXPECT_EQ(namesIn(home.path()), std::set<std::string>{"data"});
}

// Every failure keeps the earlier file whole and leaves no temporary file behind.
TEST(AppHome, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        // Returns whether the write succeeded, which the loop expects to be false in each case.
        std::function<bool(const fs::path& folder)> write;
        // Permission bits do not hold root back, so such a case would succeed when run as root and
        // is skipped there.
        bool needsUnprivileged;
    };
    // 65536 bytes against a limit of 4096, so the write fails after it has begun and not when the
    // file is opened.
    const std::string big(1 << 16, 'n');
    const Case cases[] = {
        {"file size limit hit mid-write",
         [&](const fs::path& folder) {
             // The limit object ends with the function, before the loop reads the files back.
             FileSizeLimit limit(4096);
             return AppHome::writeAtomically(folder / "data", big).ok();
         },
         false},
        {"read-only folder",
         [&](const fs::path& folder) {
             ::chmod(folder.c_str(), 0555);
             // The result is kept so that the folder's permissions can be given back before
             // returning; otherwise the folder would stay read-only for the steps that follow.
             bool ok = AppHome::writeAtomically(folder / "data", "new").ok();
             ::chmod(folder.c_str(), 0755);
             return ok;
         },
         true},
        {"a folder stands at the path",
         [&](const fs::path& folder) {
             fs::create_directory(folder / "dir");
             put(folder / "dir" / "inside", "x");
             return AppHome::writeAtomically(folder / "dir", "new").ok();
         },
         false},
        {"missing folder",
         [&](const fs::path& folder) { return AppHome::writeAtomically(folder / "no" / "data", "new").ok(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && ::geteuid() == 0) continue;  // root writes anywhere
        TempHome home;
        ASSERT_TRUE(AppHome::writeAtomically(home.path() / "data", "old"));
        // Taken after the first write and before the failing one, so a leftover temporary file
        // would be the difference.
        std::set<std::string> before = namesIn(home.path());
        EXPECT_FALSE(c.write(home.path()));
        EXPECT_EQ(AppHome::readFile(home.path() / "data"), "old");
        std::set<std::string> after = namesIn(home.path());
        // This folder is made by one of the cases itself and is no leftover of the write. In the
        // other cases the call removes nothing.
        after.erase("dir");
        EXPECT_EQ(after, before);
    }
}

using AppHomeDiskQueue = testing::Environment;

// The caller does not wait for the disk; the writes land in the order asked, a failed one said on
// standard error.
TEST_F(AppHomeDiskQueue, WritesLaterLandInTheOrderAskedAndAFailureIsSaid) {
    testing::CapturedLog log;
    const fs::path file = home() / "data";
    AppHome::writeAtomicallyLater(file, "first");
    AppHome::writeAtomicallyLater(file, "second", 0600);
    AppHome::writeAtomicallyLater(home() / "no" / "data", "lost");
    // Nothing is on disk until the queue is drained, although three writes have been asked for.
    EXPECT_FALSE(AppHome::exists(file));
    drain();
    // Both writes name the same file, so the text and the mode must both be those of the later
    // one.
    EXPECT_EQ(AppHome::readFile(file), "second");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The list is compared whole: the failed write gives exactly one line and the two that succeed
    // give none.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"cannot write " + (home() / "no" / "data").string() +
                                                    ": " + std::generic_category().message(ENOENT)});
}

TEST(AppHome, FailuresSayWhichPathAndWhy) {
    TempHome home;
    const fs::path folder = home.path();
    put(folder / "a-file", "x");
    fs::create_directory(folder / "dir");
    put(folder / "dir" / "inside", "x");
    // The reason is taken from the standard library, so the expected text follows the platform's
    // own wording.
    auto because = [](int number) { return ": " + std::generic_category().message(number); };
    struct Case {
        const char* name;
        // Kept as a function so that the step runs inside the loop, under its own trace, and not
        // while the table is built.
        std::function<ErrorOr<void>()> step;
        Error error;
    };
    // The code tells where the write stopped and the text gives the system's reason, so the two
    // vary separately: EISDIR comes with kCannotWriteToFile when a folder has the name, but with
    // kCannotCreateFile when the path ends in a separator and has no file name. A plain file in
    // the way of a folder gives ENOTDIR whether it stands at the path itself or above it.
    const Case cases[] = {
        {"write into a missing folder",
         [&] { return AppHome::writeAtomically(folder / "no" / "data", "new"); },
         {ErrorCode::kCannotCreateFile,
          "cannot write " + (folder / "no" / "data").string() + because(ENOENT)}},
        {"write over a folder",
         [&] { return AppHome::writeAtomically(folder / "dir", "new"); },
         {ErrorCode::kCannotWriteToFile, "cannot write " + (folder / "dir").string() + because(EISDIR)}},
        {"write without a file name",
         [&] { return AppHome::writeAtomically(folder / "", "new"); },
         {ErrorCode::kCannotCreateFile, "cannot write " + (folder / "").string() + because(EISDIR)}},
        {"folder where a file stands",
         [&] { return AppHome::makeDirectories(folder / "a-file"); },
         {ErrorCode::kCannotCreateFile,
          "cannot make the folder " + (folder / "a-file").string() + because(ENOTDIR)}},
        {"folder below a file",
         [&] { return AppHome::makeDirectories(folder / "a-file" / "below"); },
         {ErrorCode::kCannotCreateFile,
          "cannot make the folder " + (folder / "a-file" / "below").string() + because(ENOTDIR)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorOr<void> result = c.step();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.error.code);
        EXPECT_EQ(result.error().description, c.error.description);
    }
}

TEST(AppHome, StoredFilesAreReadWithinTheirBoundAndAnUnreadableOneIsSetAsideWithOneLine) {
    TempHome home;
    testing::CapturedLog log;
    const fs::path file = AppHome::documents() / "Catalog.dat";
    fs::path aside = file;
    // += extends the last name, giving "Catalog.dat.corrupt"; the / operator would name something
    // inside the file.
    aside += ".corrupt";
    struct Case {
        const char* what;
        // Leaves the thing to be read at the path. What it makes may be a file, a folder or a
        // pipe.
        std::function<bool()> make;  // false: the case cannot be made here
        std::optional<std::string> read;
        std::string line;  // empty: nothing is said
    };
    // The bound is eight bytes and includes its end: eight digits are read, nine are refused. A
    // missing file gives no value and no line, since absence is not a fault, while the others that
    // give no value are moved aside with a reason.
    const Case cases[] = {
        {"missing", [] { return true; }, std::nullopt, ""},
        {"within the bound", [&] { return put(file, "12345678"), true; }, "12345678", ""},
        {"above the bound", [&] { return put(file, "123456789"), true; }, std::nullopt,
         "is larger than 8 bytes"},
        // Refused from its size alone: reading it would take all memory.
        {"two tebibytes",
         [&] {
             put(file, "");
             std::error_code ec;
             // The form with an error code does not throw, so a file system that cannot hold such
             // a size is reported as a case that could not be made.
             fs::resize_file(file, std::uintmax_t(1) << 41, ec);
             return !ec;
         },
         std::nullopt, "is larger than 8 bytes"},
        {"a folder", [&] { return fs::create_directories(file / "inside"); }, std::nullopt, "cannot be read"},
        // Opened without waiting for a writer that never comes.
        {"a pipe", [&] { return ::mkfifo(file.c_str(), 0600) == 0; }, std::nullopt, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder, a pipe or a very large file under either name,
        // so both are cleared before the next is made.
        fs::remove_all(file);
        fs::remove_all(aside);
        if (!c.make()) {
            ADD_FAILURE() << "cannot make the case";
            continue;
        }
        // Cleared after the case is made, so that only lines from the read below are counted.
        log.clear();
        EXPECT_EQ(AppHome::readStoredFile(file, 8), c.read);
        if (c.line.empty()) {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0],
                  "stored file " + file.string() + " " + c.line + "; moved aside to Catalog.dat.corrupt");
        // symlink_status looks at the entry itself and opens nothing, so the check works for the
        // pipe and the folder as well as for files.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    }
    fs::remove_all(aside);
}

TEST(AppHome, SettingAsideReplacesAnOlderCopy) {
    TempHome home;
    testing::CapturedLog log;
    const fs::path file = AppHome::documents() / "SearchRecommondWord.dat";
    fs::path aside = file;
    aside += ".corrupt";
    // In the second round a set-aside copy with "first" already exists, and the move has to
    // replace it instead of failing or keeping the old one.
    for (const char* bytes : {"first", "second"}) {
        put(file, bytes);
        AppHome::setAside(file, "is not JSON");
        EXPECT_EQ(AppHome::readFile(aside), bytes);
        // The file is moved and not copied, so the next read finds nothing there and does not meet
        // the same bad bytes again.
        EXPECT_FALSE(AppHome::exists(file));
    }
}

}  // namespace
}  // namespace kit
