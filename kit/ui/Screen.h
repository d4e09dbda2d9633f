#pragma once

#include "kit/base/Geometry.h"

namespace kit {

// The phone's screen, as the device profile describes it.
class Screen {
  public:
    static Screen& mainScreen();

    Rect bounds() const;  // in points: 320 x 568 or 320 x 480
    float scale() const;  // pixels per point
};

}  // namespace kit
