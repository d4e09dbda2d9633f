/*
 * Keeps one process-wide profile behind a mutex; current() copies it out under the lock, so a
 * later set() leaves copies that callers already hold unchanged.
 */
#include "kit/base/DeviceProfile.h"

#include <mutex>

namespace kit {
namespace {

std::mutex profileMutex;

// Callers hold profileMutex while they use the reference.
DeviceProfile& shared() {
    static DeviceProfile profile;
    return profile;
}

}  // namespace

DeviceProfile::DeviceProfile() : timeZone_(TimeZone::system()) {}

DeviceProfile DeviceProfile::current() {
    std::lock_guard lock(profileMutex);
    return shared();
}

void DeviceProfile::set(const DeviceProfile& profile) {
    std::lock_guard lock(profileMutex);
    shared() = profile;
}

void DeviceProfile::setIs4Inch(bool fourInch) {
    is4Inch_ = fourInch;
    machine_ = fourInch ? "iPhone5,2" : "iPhone4,1";
}

}  // namespace kit
