/*
 * Checks that an application home keeps one identifier of forty lower-case hex digits in its
 * Library folder, made when first asked for and read back afterwards. A new launch or another
 * installation is imitated by moving the root elsewhere and back. Writing is queued, so drain()
 * has to run before a test looks at a file that value() has just caused to be written. Stored text
 * of the wrong form is replaced and set aside.
 */
#include "kit/security/DeviceIdentifier.h"

#include "kit/storage/AppHome.h"
#include "kit/testing/CapturedLog.h"
#include "kit/testing/Environment.h"
#include "kit/testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace kit {
namespace {

namespace fs = std::filesystem;

class DeviceIdentifierTest : public testing::Environment {
  protected:
    DeviceIdentifierTest() { AppHome::setRoot(root_.path()); }

    // others_ owns the folders until the test object goes, and the path is returned by value, so
    // later growth of the vector does not disturb it.
    fs::path otherRoot() { return others_.emplace_back("talvex-security").path(); }

    // regex_match must cover the whole text, so a 41st digit or a trailing newline fails.
    static bool wellFormed(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{40}")); }

    kit::testing::TemporaryFolder root_{"talvex-security"};
    std::vector<kit::testing::TemporaryFolder> others_;
};

TEST_F(DeviceIdentifierTest, WellFormedAndStableAcrossLaunches) {
    std::string id = DeviceIdentifier::value();
    EXPECT_TRUE(wellFormed(id)) << id;
    EXPECT_EQ(DeviceIdentifier::value(), id);
    // The queued write has to finish before the root moves away, since coming back must find the
    // identifier in its file.
    drain();

    // Another installation gets its own identifier; coming back reads the stored one.
    AppHome::setRoot(otherRoot());
    std::string other = DeviceIdentifier::value();
    EXPECT_TRUE(wellFormed(other));
    EXPECT_NE(other, id);
    AppHome::setRoot(root_.path());
    EXPECT_EQ(DeviceIdentifier::value(), id);
}

// Whoever asks first, on whatever thread, waits for no disk: the file is written on the home's disk queue.
TEST_F(DeviceIdentifierTest, KeptInLibraryWrittenOffTheCallerAndSurvivesClearingCaches) {
    std::string id = DeviceIdentifier::value();
    // The value is already known here while the file is not yet there, which shows that the caller
    // did not write it.
    EXPECT_FALSE(AppHome::exists(root_.path() / "Library" / "DeviceIdentifier"));
    drain();
    EXPECT_EQ(AppHome::readFile(root_.path() / "Library" / "DeviceIdentifier"), id);
    AppHome::removeAll(AppHome::caches());
    // Asking under another root in between means that the last call has to find the identifier on
    // disk again, after the caches are gone.
    AppHome::setRoot(otherRoot());
    DeviceIdentifier::value();
    AppHome::setRoot(root_.path());
    EXPECT_EQ(DeviceIdentifier::value(), id);
}

TEST_F(DeviceIdentifierTest, AMalformedStoredIdentifierIsReplaced) {
    // The last two rows have the right length of forty and fail on a single character, a "g" in
    // one and a zero byte in the other.
    const std::string cases[] = {
        "",
        "not an identifier",
        std::string(40, 'A'),
        std::string(39, 'a'),
        std::string(41, 'a'),
        std::string(40, 'a') + "\n",
        std::string(38, 'a') + "g0",
        std::string(20, 'a') + std::string(1, '\0') + std::string(19, 'a'),
    };
    testing::CapturedLog log;
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        // A fresh root for each row, so that neither an identifier nor a set-aside file from the
        // row before can satisfy the checks.
        fs::path root = otherRoot();
        fs::create_directories(root / "Library");
        std::ofstream(root / "Library" / "DeviceIdentifier", std::ios::binary) << stored;
        AppHome::setRoot(root);
        log.clear();
        std::string id = DeviceIdentifier::value();
        drain();
        EXPECT_TRUE(wellFormed(id)) << id;
        EXPECT_EQ(AppHome::readFile(root / "Library" / "DeviceIdentifier"), id);
        // The spoiled one is kept aside, and said so once.
        EXPECT_EQ(AppHome::readFile(root / "Library" / "DeviceIdentifier.corrupt"), stored);
        EXPECT_EQ(log.lines().size(), 1u);
    }

    // One far too large is refused from its size alone: reading it would take all memory.
    fs::path root = otherRoot();
    fs::create_directories(root / "Library");
    std::ofstream(root / "Library" / "DeviceIdentifier", std::ios::binary) << std::string(40, 'a');
    // The file begins with forty good digits and is then stretched to 2^41 bytes, so its beginning
    // alone would look well formed.
    fs::resize_file(root / "Library" / "DeviceIdentifier", std::uintmax_t(1) << 41);
    AppHome::setRoot(root);
    EXPECT_TRUE(wellFormed(DeviceIdentifier::value()));
    EXPECT_TRUE(AppHome::exists(root / "Library" / "DeviceIdentifier.corrupt"));
    // The set-aside copy keeps its stated size of two tebibytes, so it is deleted at once.
    AppHome::removeAll(root / "Library" / "DeviceIdentifier.corrupt");
}

TEST_F(DeviceIdentifierTest, AWellFormedStoredIdentifierIsKept) {
    fs::path root = otherRoot();
    fs::create_directories(root / "Library");
    // Forty digits that use all sixteen hex characters, so a check that accepts too few would
    // replace it.
    const std::string stored = "0123456789abcdef0123456789abcdef01234567";
    std::ofstream(root / "Library" / "DeviceIdentifier", std::ios::binary) << stored;
    AppHome::setRoot(root);
    EXPECT_EQ(DeviceIdentifier::value(), stored);
}

}  // namespace
}  // namespace kit
