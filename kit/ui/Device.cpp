/*
 * Answers version queries from the current device profile, reading it anew on each call and
 * parsing the text for the number.
 */
#include "kit/ui/Device.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Value.h"

namespace kit {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

std::string Device::systemVersion() const {
    return DeviceProfile::current().systemVersion();
}

double Device::systemVersionNumber() const {
    return doubleOfText(systemVersion());
}

}  // namespace kit
