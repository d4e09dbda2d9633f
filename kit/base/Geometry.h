/*
 * Plain float value types for layout. Rect stores only an origin and a size and computes its edges
 * and centre from them on each call; its operations return new values, and nothing normalises a
 * negative size.
 */
#pragma once

namespace kit {

// Geometry in points, as the screens are laid out.
struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width / 2; }
    float midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // The right and bottom edges are outside: {0, 0, 10, 10} contains (0, 0) but not (10, 10).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Rects that merely touch do not intersect. Empty ones are ruled out first, since a zero-width
    // rect inside another would pass the edge comparisons.
    bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
               r.minY() < maxY();
    }
    Rect offsetBy(float dx, float dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Insets larger than the rect give a negative size, which isEmpty() reports as empty.
    Rect insetBy(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace kit
