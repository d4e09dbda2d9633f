#pragma once

#include "kit/base/Geometry.h"
#include "kit/ui/View.h"

#include <optional>
#include <vector>

namespace kit {

class Image;

// Where a picture's pixels land when a view draws it.

// One part of a picture drawn into one part of the view: source in the picture's pixels, dest in points.
struct ImagePiece {
    Rect source;
    Rect dest;
};

// The rect the whole picture covers in box under mode (it may reach outside box).
Rect placeImage(Size imageSize, Rect box, ContentMode mode);

// The pieces that draw image into box under mode: one for the whole picture, or, for a stretchable
// picture that fills box, the corners at their size, the edges stretched along and the middle stretched
// both ways. Caps that together exceed box shrink in proportion.
std::vector<ImagePiece> imagePieces(const Image& image, Rect box, ContentMode mode);

// The pixel of image drawn at point (in the same points as box); none outside the pieces.
std::optional<std::pair<int, int>> imagePixelAt(const Image& image, Rect box, ContentMode mode, Point point);

}  // namespace kit
