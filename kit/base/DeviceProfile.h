#pragma once

#include "kit/base/Geometry.h"
#include "kit/base/TimeZone.h"

#include <string>

namespace kit {

// What the program reads of the device it pretends to run on: system version, machine
// identifier, screen and time zone. One current profile, set from the program's options or by a
// test, readable from any thread as a copy.
class DeviceProfile {
  public:
    DeviceProfile();  // a 4-inch phone on system 7.0, scale 2, in the machine's time zone

    static DeviceProfile current();
    static void set(const DeviceProfile& profile);

    // e.g. "7.0"; the program reads it through kit::Device.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }

    const std::string& machine() const { return machine_; }  // e.g. "iPhone5,2"
    void setMachine(std::string machine) { machine_ = std::move(machine); }

    // The screen in points: 320 x 568 for the 4-inch phone, 320 x 480 for the 3.5-inch one.
    Rect screenBounds() const { return {0, 0, 320, is4Inch_ ? 568.0f : 480.0f}; }
    bool is4Inch() const { return is4Inch_; }
    // Chooses the screen and the matching machine identifier ("iPhone5,2" or "iPhone4,1").
    void setIs4Inch(bool fourInch);
    float scale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }

    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone zone) { timeZone_ = std::move(zone); }

  private:
    std::string systemVersion_ = "7.0";
    std::string machine_ = "iPhone5,2";
    bool is4Inch_ = true;
    float scale_ = 2;
    TimeZone timeZone_;
};

}  // namespace kit
