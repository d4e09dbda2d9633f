#include "kit/ui/Device.h"

#include "kit/base/DeviceProfile.h"

namespace kit {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

std::string Device::systemVersion() const {
    return DeviceProfile::current().systemVersion();
}

float Device::systemVersionNumber() const {
    return float(DeviceProfile::current().systemVersionNumber());
}

}  // namespace kit
