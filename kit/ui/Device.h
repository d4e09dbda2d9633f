#pragma once

#include <string>

namespace kit {

// The phone the program runs as, as the device profile describes it: the one place the program reads
// the system version.
class Device {
  public:
    static Device& currentDevice();

    std::string systemVersion() const;  // e.g. "7.0"
    // The version read as a number (its leading decimal number, 0 when none), e.g. 7.0 for "7.0.4".
    double systemVersionNumber() const;
    // From 7.0 on, where bars, insets and pictures take their newer forms.
    bool fromSeven() const { return systemVersionNumber() >= 7.0; }
};

}  // namespace kit
