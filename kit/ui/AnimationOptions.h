#pragma once

namespace kit {

// Options of a view animation, combined with |. The timing curve defaults to ease-in-ease-out.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    // Start from what is on screen now (the presentation value of a running animation of the same
    // property) instead of from the property's current model value.
    AnimationOptionBeginFromCurrentState = 1u << 2,
    // Let the animated views take touches while they move.
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
    // A transition without a visual effect: its changes animate like those of a plain animation.
    AnimationOptionTransitionNone = 0u << 20,
};

constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return AnimationOptions(unsigned(a) | unsigned(b));
}

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

constexpr AnimationCurve animationCurveOf(unsigned options) {
    return AnimationCurve((options >> 16) & 3u);
}

// The eased progress (0 to 1) of a curve at linear progress t (0 to 1).
float animationCurveValue(AnimationCurve curve, float t);

}  // namespace kit
