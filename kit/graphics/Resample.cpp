#include "kit/graphics/Resample.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kit {

namespace {

// The source pixels one destination pixel covers along an axis, with the share of each.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> coverage(int srcLength, int dstLength) {
    std::vector<Span> spans(dstLength);
    double ratio = double(srcLength) / dstLength;
    for (int i = 0; i < dstLength; ++i) {
        double lo = i * ratio, hi = std::min<double>(srcLength, (i + 1) * ratio);
        int first = std::min(srcLength - 1, int(lo));
        int last = std::max(first, std::min(srcLength - 1, int(std::ceil(hi)) - 1));
        spans[i].first = first;
        for (int s = first; s <= last; ++s)
            spans[i].weights.push_back(
                float((std::min<double>(hi, s + 1) - std::max<double>(lo, s)) / ratio));
    }
    return spans;
}

// One source row resampled across: 4 floats (a, r, g, b) per destination pixel.
std::vector<float> resampleRow(const std::uint32_t* row, const std::vector<Span>& spans) {
    std::vector<float> out(spans.size() * 4);
    for (std::size_t x = 0; x < spans.size(); ++x) {
        float acc[4] = {};
        const Span& span = spans[x];
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            std::uint32_t p = row[span.first + k];
            float w = span.weights[k];
            acc[0] += w * float(p >> 24);
            acc[1] += w * float((p >> 16) & 0xFF);
            acc[2] += w * float((p >> 8) & 0xFF);
            acc[3] += w * float(p & 0xFF);
        }
        std::copy(acc, acc + 4, out.begin() + x * 4);
    }
    return out;
}

std::uint32_t channel(float v) {
    return std::uint32_t(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::vector<std::uint32_t> resampleArea(std::span<const std::uint32_t> pixels, int srcWidth, int srcHeight,
                                        int dstWidth, int dstHeight) {
    std::vector<Span> across = coverage(srcWidth, dstWidth), down = coverage(srcHeight, dstHeight);
    std::vector<std::uint32_t> out(std::size_t(dstWidth) * dstHeight);
    // Rows resampled across, kept only while a destination row still needs them: the source rows of
    // successive destination rows only move forward.
    std::deque<std::pair<int, std::vector<float>>> rows;
    for (int y = 0; y < dstHeight; ++y) {
        const Span& span = down[y];
        int last = span.first + int(span.weights.size()) - 1;
        while (!rows.empty() && rows.front().first < span.first) rows.pop_front();
        for (int s = rows.empty() ? span.first : rows.back().first + 1; s <= last; ++s)
            rows.emplace_back(s, resampleRow(pixels.data() + std::size_t(s) * srcWidth, across));
        std::vector<float> acc(std::size_t(dstWidth) * 4);
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            const std::vector<float>& row = rows[k].second;
            for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += span.weights[k] * row[i];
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
