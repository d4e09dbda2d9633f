#pragma once

#include "kit/base/Color.h"

#include <optional>

namespace kit {

// The look of navigation bars and toolbars.
enum class BarStyle { Default, Black, BlackTranslucent };

// Which bar size a bar picture is for.
enum class BarMetrics { Default, LandscapePhone };

// The colour a bar's background is drawn in, as the system version the device runs draws it: below
// 7.0 the tint colour; from 7.0 the bar tint colour, the tint colouring the bar's items only. Without
// that colour, the style's own: light grey for the default style, black for the black ones.
Color barBackgroundColor(BarStyle style, std::optional<Color> tint, std::optional<Color> barTint);

}  // namespace kit
