#pragma once

#include "ui/Geometry.h"

#include <span>
#include <vector>

namespace ui {

// What an element asks of a layout on one axis. Unset values are -1 on a layout element.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
    friend bool operator==(const LayoutSizes&, const LayoutSizes&) = default;
};

struct LayoutChild {
    LayoutSizes width, height;
    Vec2 currentSize{0, 0}; // the size it keeps on an axis the group does not control
};

// A child's box inside its container, measured from the container's upper-left corner, y downwards.
struct Placement {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

struct LinearLayoutSettings {
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
};

// Vertical (main axis Vertical) or horizontal group.
std::vector<Placement> layoutLinear(Axis mainAxis, Vec2 containerSize, const LinearLayoutSettings& s,
                                    std::span<const LayoutChild> children);
// What the group itself asks on `axis`.
LayoutSizes linearTotals(Axis mainAxis, Axis axis, const LinearLayoutSettings& s, std::span<const LayoutChild> children);

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };

struct GridLayoutSettings {
    RectOffset padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
};

std::vector<Placement> layoutGrid(Vec2 containerSize, const GridLayoutSettings& s, int childCount);
// What the grid asks on `axis`; the vertical answer of a flexible grid depends on the container's width.
LayoutSizes gridTotals(Axis axis, float containerWidth, const GridLayoutSettings& s, int childCount);

// Rows and columns a grid of `childCount` cells uses inside `containerSize`.
struct GridShape {
    int columns = 0, rows = 0;
};
GridShape gridShape(Vec2 containerSize, const GridLayoutSettings& s, int childCount);

} // namespace ui
