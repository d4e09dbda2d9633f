#include "kit/graphics/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

// The source pixels each destination pixel covers along an axis, with the share of each: destination
// pixel i takes weights[offset[i] ... offset[i + 1]) of the pixels from first[i] on.
struct Coverage {
    std::vector<int> first;
    std::vector<std::size_t> offset;
    std::vector<float> weights;
};

Coverage coverage(int srcLength, int dstLength) {
    Coverage c;
    c.first.reserve(dstLength);
    c.offset.reserve(std::size_t(dstLength) + 1);
    c.offset.push_back(0);
    double ratio = double(srcLength) / dstLength;
    for (int i = 0; i < dstLength; ++i) {
        double lo = i * ratio, hi = std::min<double>(srcLength, (i + 1) * ratio);
        int first = std::min(srcLength - 1, int(lo));
        int last = std::max(first, std::min(srcLength - 1, int(std::ceil(hi)) - 1));
        c.first.push_back(first);
        for (int s = first; s <= last; ++s)
            c.weights.push_back(float((std::min<double>(hi, s + 1) - std::max<double>(lo, s)) / ratio));
        c.offset.push_back(c.weights.size());
    }
    return c;
}

// One source row resampled across into out: 4 floats (a, r, g, b) per destination pixel. The row is
// unpacked to floats first, so that each tap is one 4-wide multiply-add.
void resampleRow(const std::uint32_t* row, int srcWidth, const Coverage& across, std::vector<float>& unpacked,
                 float* out) {
    for (int x = 0; x < srcWidth; ++x) {
        std::uint32_t p = row[x];
        float* u = &unpacked[std::size_t(x) * 4];
        u[0] = float(p >> 24);
        u[1] = float((p >> 16) & 0xFF);
        u[2] = float((p >> 8) & 0xFF);
        u[3] = float(p & 0xFF);
    }
    for (std::size_t x = 0; x < across.first.size(); ++x) {
        float acc[4] = {};
        const float* source = &unpacked[std::size_t(across.first[x]) * 4];
        for (std::size_t k = across.offset[x]; k < across.offset[x + 1]; ++k, source += 4) {
            float w = across.weights[k];
            for (int c = 0; c < 4; ++c) acc[c] += w * source[c];
        }
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
    }
}

// Rounded to the nearest of 0...255 (halves up; sums of shares are never far outside).
std::uint32_t channel(float v) {
    return std::uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

Pixels resampleArea(std::span<const std::uint32_t> pixels, int srcWidth, int srcHeight, int dstWidth,
                    int dstHeight) {
    Coverage across = coverage(srcWidth, dstWidth), down = coverage(srcHeight, dstHeight);
    Pixels out(std::size_t(dstWidth) * dstHeight);
    const std::size_t rowFloats = std::size_t(dstWidth) * 4;
    std::vector<float> unpacked(std::size_t(srcWidth) * 4), acc(rowFloats);
    // Source rows resampled across, in a ring of as many as one destination row covers at most: the
    // source rows of successive destination rows only move forward.
    std::size_t taps = 1;
    for (int y = 0; y < dstHeight; ++y) taps = std::max(taps, down.offset[y + 1] - down.offset[y]);
    std::vector<float> ring(taps * rowFloats);
    int next = 0;  // the next source row to resample
    for (int y = 0; y < dstHeight; ++y) {
        int first = down.first[y];
        int last = first + int(down.offset[y + 1] - down.offset[y]) - 1;
        for (next = std::max(next, first); next <= last; ++next)
            resampleRow(pixels.data() + std::size_t(next) * srcWidth, srcWidth, across, unpacked,
                        &ring[std::size_t(next) % taps * rowFloats]);
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int s = first; s <= last; ++s) {
            float w = down.weights[down.offset[y] + std::size_t(s - first)];
            const float* row = &ring[std::size_t(s) % taps * rowFloats];
            for (std::size_t i = 0; i < rowFloats; ++i) acc[i] += w * row[i];
        }
        for (int x = 0; x < dstWidth; ++x) {
            const float* a = &acc[std::size_t(x) * 4];
            std::uint32_t alpha = channel(a[0]);
            // Averages of premultiplied pixels stay premultiplied; the clamp only guards rounding.
            out[std::size_t(y) * dstWidth + x] = alpha << 24 | std::min(alpha, channel(a[1])) << 16 |
                                                 std::min(alpha, channel(a[2])) << 8 |
                                                 std::min(alpha, channel(a[3]));
        }
    }
    return out;
}

}  // namespace kit
