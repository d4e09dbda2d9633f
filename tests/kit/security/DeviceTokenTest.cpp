#include "kit/security/DeviceToken.h"

#include "kit/base/Text.h"
#include "kit/storage/AppHome.h"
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
    for (const auto& stored : cases) {
        ASSERT_TRUE(AppHome::writeAtomically(file, stored));
        std::string token = DeviceToken::value();
        EXPECT_EQ(token.size(), DeviceToken::kLength) << stored;
        EXPECT_EQ(AppHome::readFile(file), lowerHex(token)) << stored;
    }
}

}  // namespace
}  // namespace kit
