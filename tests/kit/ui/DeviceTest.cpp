/*
 * Checks that the device reads the profile's version text as a number and derives fromSeven() from
 * it, for the default profile and for versions set by the test.
 */
#include "kit/ui/Device.h"

#include "kit/base/DeviceProfile.h"
#include "kit/testing/Environment.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

class DeviceTest : public testing::Environment {};

TEST_F(DeviceTest, TheProfilesVersionReadsAsANumber) {
    DeviceProfile::set(DeviceProfile());
    EXPECT_DOUBLE_EQ(Device::currentDevice().systemVersionNumber(), 7.0);
    EXPECT_TRUE(Device::currentDevice().fromSeven());

    // Only the first two parts count, so "7.0.4" gives 7.0 and "6.1.3" gives 6.1. Empty or
    // unreadable text gives 0, which is below seven.
    const struct {
        const char* text;
        double number;
        bool fromSeven;
    } versions[] = {
        {"7.0.4", 7.0, true}, {"6.1.3", 6.1, false}, {"5.0", 5.0, false}, {"", 0, false}, {"x", 0, false}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.text);
        setSystemVersion(v.text);
        // The device is asked afresh after each change, so a version remembered from an earlier
        // case would fail here.
        EXPECT_EQ(Device::currentDevice().systemVersion(), v.text);
        EXPECT_DOUBLE_EQ(Device::currentDevice().systemVersionNumber(), v.number);
        EXPECT_EQ(Device::currentDevice().fromSeven(), v.fromSeven);
    }
}

}  // namespace
}  // namespace kit
