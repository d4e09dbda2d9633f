#include "kit/security/DeviceToken.h"

#include "kit/base/Text.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/CapturedLog.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using DeviceTokenTest = testing::Environment;

TEST_F(DeviceTokenTest, MadeOnceKeptInLibraryAndReused) {
    const auto file = home() / "Library" / "DeviceToken";
    EXPECT_FALSE(AppHome::exists(file));
    std::string token = DeviceToken::value();
    EXPECT_EQ(token.size(), DeviceToken::kLength);
    // The main thread does not wait for the disk: the file is written on the home's disk queue.
    EXPECT_FALSE(AppHome::exists(file));
    drain();
    EXPECT_EQ(AppHome::readFile(file), lowerHex(token));
    EXPECT_EQ(DeviceToken::value(), token);
    EXPECT_NE(token, std::string(DeviceToken::kLength, '\0'));
}

TEST_F(DeviceTokenTest, AMalformedStoredTokenIsReplaced) {
    const auto file = AppHome::library() / "DeviceToken";
    const std::string good = std::string(62, 'a') + "0f";
    ASSERT_TRUE(AppHome::writeAtomically(file, good));
    EXPECT_EQ(lowerHex(DeviceToken::value()), good);

    const std::string cases[] = {
        "",
        std::string(63, 'a'),
        std::string(65, 'a'),
        std::string(64, 'A'),
        std::string(62, 'a') + "g0",
        good + "\n",
    };
    testing::CapturedLog log;
    for (const auto& stored : cases) {
        ASSERT_TRUE(AppHome::writeAtomically(file, stored));
        log.clear();
        std::string token = DeviceToken::value();
        drain();
        EXPECT_EQ(token.size(), DeviceToken::kLength) << stored;
        EXPECT_EQ(AppHome::readFile(file), lowerHex(token)) << stored;
        // The spoiled one is kept aside, and said so once.
        EXPECT_EQ(AppHome::readFile(AppHome::library() / "DeviceToken.corrupt"), stored);
        EXPECT_EQ(log.lines().size(), 1u) << stored;
    }

    // One far too large is refused from its size alone: reading it would take all memory.
    ASSERT_TRUE(AppHome::writeAtomically(file, good));
    std::filesystem::resize_file(file, std::uintmax_t(1) << 41);
    EXPECT_EQ(DeviceToken::value().size(), DeviceToken::kLength);
    drain();
    EXPECT_EQ(AppHome::readFile(file)->size(), 2 * DeviceToken::kLength);
}

}  // namespace
}  // namespace kit
