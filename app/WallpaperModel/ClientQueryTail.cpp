/*
 * Builds the query text that describes this installation to the servers: program version, system,
 * device, screen, device identifier and channels. The channel pair is fixed when the object is
 * made and kept in the user defaults for its first half; the other values are read anew at each
 * call of text.
 */
#include "WallpaperModel/ClientQueryTail.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Format.h"
#include "kit/base/Settings.h"
#include "kit/security/DeviceIdentifier.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/Device.h"

#include <array>
#include <cmath>
#include <string_view>

namespace talvex {
namespace {

constexpr std::string_view kRawR = "rawR";

struct DeviceName {
    std::string_view machine, name;
};
constexpr std::array<DeviceName, 18> kDeviceNames{{
    {"iPhone1,1", "iPhone1G"},
    {"iPhone1,2", "iPhone3G"},
    {"iPhone2,1", "iPhone3GS"},
    {"iPhone3,1", "iPhone4"},
    {"iPhone4,1", "iPhone4S"},
    {"iPhone5,1", "iPhone5_1"},
    {"iPhone5,2", "iPhone5_2"},
    {"iPhone3,2", "VerizoniPhone4"},
    {"iPod1,1", "iPodTouch1G"},
    {"iPod2,1", "iPodTouch2G"},
    {"iPod3,1", "iPodTouch3G"},
    {"iPod4,1", "iPodTouch4G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad2_WiFi"},
    {"iPad2,2", "iPad2_GSM"},
    {"iPad2,3", "iPad2_CDMA"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
}};

}  // namespace

ClientQueryTail ClientQueryTail::ofThisInstallation() {
    auto& defaults = kit::UserDefaults::standard();
    auto nowChannel = kit::Settings::current().channel();
    // The channel of the first run is stored once and never overwritten here. A first run under
    // "a" gives "a-a"; a later run under "b" gives "a-b".
    auto rawR = defaults.stringForKey(kRawR);
    if (!rawR) {
        defaults.setObject(kit::Value(nowChannel), kRawR);
        rawR = nowChannel;
    }
    return ClientQueryTail(*rawR + kit::format("-%@", nowChannel));
}

std::string ClientQueryTail::text() const {
    auto profile = kit::DeviceProfile::current();
    auto bounds = profile.screenBounds();
    auto width = static_cast<int>(std::lround(bounds.width()));
    auto height = static_cast<int>(std::lround(bounds.height()));
    // Only these point sizes are doubled, so 320 by 568 is sent as 640 by 1136, while a width of
    // 375 stays 375. The dr value below uses the screen's real scale instead.
    if (width == 320) width = 640;
    if (height == 480) height = 960;
    if (height == 568) height = 1136;
    auto pixels = kit::format("%i*%i", static_cast<int>(bounds.width() * profile.scale()),
                              static_cast<int>(bounds.height() * profile.scale()));
    auto version = kit::stringValue(kit::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion"));
    return "v=" + version + kit::format("&dv=%@", kit::Device::currentDevice().systemVersion()) +
           kit::format("&dn=%@", deviceName()) + kit::format("&width=%i&height=%i", width, height) +
           kit::format("&dr=%@", pixels) + kit::format("&h=%@", kit::DeviceIdentifier::value()) +
           kit::format("&r=%@", channels_);
}

// "iPhone3,1" becomes "iPhone4"; a machine missing from the table, such as "iPhone6,1", is sent
// under its own identifier.
std::string ClientQueryTail::deviceName() {
    auto machine = kit::DeviceProfile::current().machine();
    for (const auto& entry : kDeviceNames)
        if (entry.machine == machine) return std::string(entry.name);
    return machine;
}

}  // namespace talvex
