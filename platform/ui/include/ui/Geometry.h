#pragma once

#include <glm/vec2.hpp>

#include <array>

namespace ui {

using Vec2 = glm::vec2;

// Axis-aligned rectangle: (x, y) is the lower-left corner; y grows upwards.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Lower edges included, upper edges excluded.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool overlaps(const Rect& o) const {
        return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
    }
    // Lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> corners() const { return {Vec2{x, y}, Vec2{x, yMax()}, Vec2{xMax(), yMax()}, Vec2{xMax(), y}}; }
    static Rect fromMinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Insets of a box: padding of a layout group.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// Where content sits inside a box.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// 0 for left, 0.5 for centre, 1 for right.
float anchorX(TextAnchor a);
// 0 for upper, 0.5 for middle, 1 for lower (measured downwards from the top).
float anchorYFromTop(TextAnchor a);

enum class Axis { Horizontal = 0, Vertical = 1 };

} // namespace ui
