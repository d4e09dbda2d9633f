/*
 * Picks one optional colour by system version, ignoring the other even when the picked one is
 * empty.
 */
#include "kit/ui/BarStyle.h"

#include "kit/ui/Device.h"

namespace kit {

Color barBackgroundColor(BarStyle style, std::optional<Color> tint, std::optional<Color> barTint) {
    auto color = Device::currentDevice().fromSeven() ? barTint : tint;
    return color.value_or(style == BarStyle::Default ? Color::fromWhite(0.97f) : Color::black());
}

}  // namespace kit
