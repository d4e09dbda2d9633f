#pragma once

#include "kit/ui/ApplicationDelegate.h"

#include <mutex>
#include <string>

namespace talvex {

// The application's delegate.
class VELKAppDelegate : public kit::ApplicationDelegate {
  public:
    // The network state the usage reports carry: "" until the network watch has reported, then
    // "NotReachable", "ReachableViaWiFi" or "ReachableViaWWAN". Readable from any thread.
    std::string netStatusNow() const;
    void setNetStatusNow(std::string status);

  private:
    mutable std::mutex mutex_;
    std::string netStatusNow_;
};

}  // namespace talvex
