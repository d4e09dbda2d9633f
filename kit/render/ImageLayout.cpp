/*
 * Works out which pixels of a picture belong where in a view's box, without drawing anything.
 * placeImage gives the rect of the whole picture, which imagePieces uses for the plain case;
 * otherwise imagePieces cuts each axis with splitAxis and crosses the two results into at most
 * nine pieces. imagePixelAt follows those same pieces backwards, from a point to a pixel.
 */
#include "kit/render/ImageLayout.h"

#include "kit/graphics/Image.h"

#include <algorithm>

namespace kit {
namespace {

// Splits one axis into cap, middle and cap: source lengths in pixels, dest lengths in points.
struct Spans {
    float source[4];  // boundaries in pixels
    float dest[4];    // boundaries in points
};

// With 20 points at scale 2, caps of 6 and a length of 100 from origin 0, source becomes 0, 12,
// 28, 40 and dest 0, 6, 94, 100. The low cap is clamped first, so the high cap gets only what is
// left.
Spans splitAxis(float imagePoints, float scale, float lowCap, float highCap, float origin, float length) {
    float low = std::clamp(lowCap, 0.0f, imagePoints);
    float high = std::clamp(highCap, 0.0f, imagePoints - low);
    float pixels = imagePoints * scale;
    Spans s{};
    s.source[0] = 0;
    s.source[1] = low * scale;
    s.source[2] = pixels - high * scale;
    s.source[3] = pixels;
    // A picture without a middle stretches the pixel row next to its first cap.
    if (s.source[2] <= s.source[1] && low + high > 0 && pixels >= 1) {
        // Two caps of 10 pixels in 20 give a middle from 10 to 11, taken from the second cap; a
        // low cap of all 20 is cut to 19 so that one pixel remains.
        s.source[1] = std::min(s.source[1], pixels - 1);
        s.source[2] = s.source[1] + 1;
    }
    float destLow = low, destHigh = high;
    if (low + high > length) {
        // Caps of 10 and 30 points in a length of 20 shrink by 0.5 to 5 and 15, leaving no middle.
        float shrink = length / (low + high);
        destLow *= shrink;
        destHigh *= shrink;
    }
    s.dest[0] = origin;
    s.dest[1] = origin + destLow;
    s.dest[2] = origin + length - destHigh;
    s.dest[3] = origin + length;
    return s;
}

}  // namespace

Rect placeImage(Size imageSize, Rect box, ContentMode mode) {
    float w = imageSize.width, h = imageSize.height;
    if (w <= 0 || h <= 0) return box;
    switch (mode) {
        case ContentMode::ScaleToFill:
            return box;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A 200 by 100 picture in a 100 by 100 box has ratios 0.5 and 1: fitting gives 100 by
            // 50, filling 200 by 100, both centred.
            float sx = box.width() / w, sy = box.height() / h;
            float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            Size size{w * s, h * s};
            return {box.midX() - size.width / 2, box.midY() - size.height / 2, size.width, size.height};
        }
        case ContentMode::Center:
            return {box.midX() - w / 2, box.midY() - h / 2, w, h};
    }
    return box;
}

std::vector<ImagePiece> imagePieces(const Image& image, Rect box, ContentMode mode) {
    Rect whole{0, 0, float(image.pixelWidth()), float(image.pixelHeight())};
    if (!image.isStretchable() || mode != ContentMode::ScaleToFill)
        return {{whole, placeImage(image.size(), box, mode)}};
    const EdgeInsets& caps = image.capInsets();
    Spans x = splitAxis(image.size().width, image.scale(), caps.left, caps.right, box.x(), box.width());
    Spans y = splitAxis(image.size().height, image.scale(), caps.top, caps.bottom, box.y(), box.height());
    std::vector<ImagePiece> pieces;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect source{x.source[column], y.source[row], x.source[column + 1] - x.source[column],
                        y.source[row + 1] - y.source[row]};
            Rect dest{x.dest[column], y.dest[row], x.dest[column + 1] - x.dest[column],
                      y.dest[row + 1] - y.dest[row]};
            // Empty pieces are dropped, so the divisions by a stretched piece's size never meet a
            // zero.
            if (!source.isEmpty() && !dest.isEmpty()) pieces.push_back({source, dest});
        }
    }
    return pieces;
}

std::optional<std::pair<int, int>> imagePixelAt(const Image& image, Rect box, ContentMode mode, Point point) {
    for (const ImagePiece& piece : imagePieces(image, box, mode)) {
        if (!piece.dest.contains(point)) continue;
        // The fraction across dest is carried over to source: 25 points into 100 is 0.25, which is
        // pixel 10 of 40. The clamps below keep a result on the far edge inside the picture.
        float u = (point.x - piece.dest.x()) / piece.dest.width();
        float v = (point.y - piece.dest.y()) / piece.dest.height();
        int px = std::clamp(int(piece.source.x() + u * piece.source.width()), 0, image.pixelWidth() - 1);
        int py = std::clamp(int(piece.source.y() + v * piece.source.height()), 0, image.pixelHeight() - 1);
        return std::pair{px, py};
    }
    return std::nullopt;
}

}  // namespace kit
