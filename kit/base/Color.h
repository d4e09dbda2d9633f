#pragma once

namespace kit {

// A colour with red, green, blue and alpha from 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    // Components from 0 to 255; alpha from 0 to 1.
    static constexpr Color fromRGB(float red, float green, float blue, float alpha = 1) {
        return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
    }
    // A grey of the given white level (0 black, 1 white).
    static constexpr Color fromWhite(float white, float alpha = 1) { return {white, white, white, alpha}; }

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color gray() { return fromWhite(0.5f); }
    static constexpr Color lightGray() { return fromWhite(2.0f / 3); }
    static constexpr Color darkGray() { return fromWhite(1.0f / 3); }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color purple() { return {0.5f, 0, 0.5f, 1}; }

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace kit
