#pragma once

namespace kit {

// The look of navigation bars and toolbars.
enum class BarStyle { Default, Black, BlackTranslucent };

// Which bar size a bar picture is for.
enum class BarMetrics { Default, LandscapePhone };

}  // namespace kit
