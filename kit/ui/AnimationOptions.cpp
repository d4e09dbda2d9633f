#include "kit/ui/AnimationOptions.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// A timing curve as a cubic Bezier from (0, 0) to (1, 1) through (x1, y1) and (x2, y2).
float bezier(float x1, float y1, float x2, float y2, float x) {
    auto at = [](float a, float b, float t) {
        float u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) rises monotonically for these curves: bisection finds t for x.
    float low = 0, high = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        float value = at(x1, x2, t);
        if (std::fabs(value - x) < 1e-6f) break;
        (value < x ? low : high) = t;
    }
    return at(y1, y2, t);
}

}  // namespace

float animationCurveValue(AnimationCurve curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return bezier(0.42f, 0, 1, 1, t);
        case AnimationCurve::EaseOut:
            return bezier(0, 0, 0.58f, 1, t);
        case AnimationCurve::EaseInOut:
            return bezier(0.42f, 0, 0.58f, 1, t);
    }
    return t;
}

}  // namespace kit
