#include "VELKAppDelegate.h"

namespace talvex {

std::string VELKAppDelegate::netStatusNow() const {
    std::lock_guard lock(mutex_);
    return netStatusNow_;
}

void VELKAppDelegate::setNetStatusNow(std::string status) {
    std::lock_guard lock(mutex_);
    netStatusNow_ = std::move(status);
}

}  // namespace talvex
