#pragma once

#include <string>

namespace kit {

// The phone the program runs as, as the device profile describes it.
class Device {
  public:
    static Device& currentDevice();

    std::string systemVersion() const;  // e.g. "7.0"
    // The version read as a number, as the screens compare it with 6.0 and 7.0.
    float systemVersionNumber() const;
};

}  // namespace kit
