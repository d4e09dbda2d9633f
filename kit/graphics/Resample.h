#pragma once

#include <cstdint>
#include <span>

#include "kit/graphics/PixelAllocator.h"

namespace kit {

// Premultiplied ARGB32 pixels of one size drawn into another: each new pixel is the average of the
// area of the source it covers (a box filter, which stays sharp when enlarging and does not alias
// when shrinking). Sizes must be positive and pixels hold srcWidth * srcHeight.
Pixels resampleArea(std::span<const std::uint32_t> pixels, int srcWidth, int srcHeight, int dstWidth,
                    int dstHeight);

}  // namespace kit
