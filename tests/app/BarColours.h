#pragma once

#include "kit/base/Color.h"

#include <array>

namespace talvex::test {

// The program's bar colours written out here, not taken from the palette it paints with, so that a
// changed palette shows: the pull-to-refresh header's nine bars, left to right; the category menu's
// rows take the first eight in turn.
inline constexpr std::array<kit::Color, 9> kBarColours = {
    kit::Color::fromRGB(242, 90, 97),   kit::Color::fromRGB(249, 179, 93), kit::Color::fromRGB(255, 245, 61),
    kit::Color::fromRGB(171, 214, 118), kit::Color::fromRGB(70, 175, 122), kit::Color::fromRGB(105, 108, 176),
    kit::Color::fromRGB(141, 83, 172),  kit::Color::fromRGB(220, 71, 153), kit::Color::fromRGB(20, 71, 153),
};

}  // namespace talvex::test
