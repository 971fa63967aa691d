/*
 * Computes sizes and positions for rows, columns and grids from plain values, without touching
 * components or keeping state. The totals functions tell how much room a group wants on one axis;
 * the layout functions divide a given container and return one placement per child, in child
 * order, measured from the upper-left corner with y down. layoutLinear builds on linearTotals to
 * decide whether space is short or left over, and layoutGrid takes its columns and rows from
 * gridShape.
 */
#include "ui/LayoutMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const LayoutSizes& along(const LayoutChild& c, Axis axis) { return axis == Axis::Horizontal ? c.width : c.height; }
float component(Vec2 v, Axis axis) { return axis == Axis::Horizontal ? v.x : v.y; }

bool controls(const LinearLayoutSettings& s, Axis axis) {
    return axis == Axis::Horizontal ? s.childControlWidth : s.childControlHeight;
}
bool expands(const LinearLayoutSettings& s, Axis axis) {
    return axis == Axis::Horizontal ? s.childForceExpandWidth : s.childForceExpandHeight;
}

// The sizes one child offers on an axis, as the group sees them: a child the group does not size offers
// its current size; force-expand makes every child at least a little flexible.
LayoutSizes effective(const LayoutChild& c, Axis axis, const LinearLayoutSettings& s) {
    LayoutSizes out;
    if (controls(s, axis)) {
        out = along(c, axis);
        // Keeps preferred from falling below min, so that the blend between them in layoutLinear
        // can only grow.
        out.preferred = std::max(out.preferred, out.min);
    } else {
        float size = component(c.currentSize, axis);
        // Equal min and preferred make the slot of such a child unshrinkable.
        out = {size, size, 0};
    }
    // A larger weight survives: a child with flexible 3 keeps 3, one with 0 gets 1.
    if (expands(s, axis)) out.flexible = std::max(out.flexible, 1.0f);
    return out;
}

float paddingStart(const RectOffset& p, Axis axis) { return axis == Axis::Horizontal ? p.left : p.top; }
float paddingTotal(const RectOffset& p, Axis axis) { return axis == Axis::Horizontal ? p.horizontal() : p.vertical(); }
// Used as the share of free space that goes before the content: 0 puts it at the start, 0.5 in the
// middle, 1 at the end.
float alignment(TextAnchor a, Axis axis) { return axis == Axis::Horizontal ? anchorX(a) : anchorYFromTop(a); }

void setAxis(Placement& p, Axis axis, float pos, float size) {
    if (axis == Axis::Horizontal) {
        p.x = pos;
        p.width = size;
    } else {
        p.y = pos;
        p.height = size;
    }
}

} // namespace

// Along the main axis the children add up, across it the largest one decides. Preferred sizes 50,
// 30 and 20 with spacing 10 and 20 of padding in total give 100 + 20 + 20 = 140 along the main
// axis, but 50 + 20 = 70 across. Flexible is a weight, not a length, so it takes neither gaps nor
// padding.
LayoutSizes linearTotals(Axis mainAxis, Axis axis, const LinearLayoutSettings& s, std::span<const LayoutChild> children) {
    LayoutSizes total;
    const float pad = paddingTotal(s.padding, axis);
    if (axis == mainAxis) {
        for (const auto& c : children) {
            LayoutSizes e = effective(c, axis, s);
            total.min += e.min;
            total.preferred += e.preferred;
            total.flexible += e.flexible;
        }
        // size() is unsigned, so without this check an empty group would wrap around to an
        // enormous gap.
        if (!children.empty()) {
            float gaps = s.spacing * static_cast<float>(children.size() - 1);
            total.min += gaps;
            total.preferred += gaps;
        }
    } else {
        for (const auto& c : children) {
            LayoutSizes e = effective(c, axis, s);
            total.min = std::max(total.min, e.min);
            total.preferred = std::max(total.preferred, e.preferred);
            total.flexible = std::max(total.flexible, e.flexible);
        }
    }
    total.min += pad;
    total.preferred += pad;
    return total;
}

std::vector<Placement> layoutLinear(Axis mainAxis, Vec2 containerSize, const LinearLayoutSettings& s,
                                    std::span<const LayoutChild> children) {
    std::vector<Placement> out(children.size());
    // Leaving here also keeps the size() - 1 further down from wrapping.
    if (children.empty()) return out;
    const Axis crossAxis = mainAxis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;

    // Cross axis: each child fills or keeps its size, placed by the alignment inside the padded box.
    {
        const float inner = component(containerSize, crossAxis) - paddingTotal(s.padding, crossAxis);
        const float align = alignment(s.childAlignment, crossAxis);
        for (std::size_t i = 0; i < children.size(); ++i) {
            LayoutSizes e = effective(children[i], crossAxis, s);
            float size;
            if (controls(s, crossAxis)) {
                // A flexible child fills the box, another stops at its preferred size, and min
                // wins over both even if the child then sticks out. With min 20 and preferred 60,
                // an inner size of 100 gives 60, and one of 10 gives 20.
                float max = e.flexible > 0 ? inner : e.preferred;
                size = std::max(e.min, std::min(inner, max));
            } else {
                size = component(children[i].currentSize, crossAxis);
            }
            float pos = paddingStart(s.padding, crossAxis) + (inner - size) * align;
            setAxis(out[i], crossAxis, pos, size);
        }
    }

    // Main axis: slots between min and preferred when space is short, extra space to the flexible ones.
    const float inner = component(containerSize, mainAxis) - paddingTotal(s.padding, mainAxis);
    const LayoutSizes totals = linearTotals(mainAxis, mainAxis, s, children);
    const float pad = paddingTotal(s.padding, mainAxis);
    // Padding comes off but the gaps stay in, which makes both sums comparable with inner, as it
    // has to hold the gaps too.
    const float sumMin = totals.min - pad, sumPref = totals.preferred - pad;
    std::vector<float> slots(children.size());
    float used = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        LayoutSizes e = effective(children[i], mainAxis, s);
        float slot;
        if (inner < sumPref) {
            // Says how far the slots get from min towards preferred. With sums of 40 and 100 and
            // 70 available, t is 0.5, and a child with min 10 and preferred 30 gets 20. Below the
            // sum of minimums t stays 0 and the row overflows; equal sums would divide by zero and
            // so are caught first.
            float t = sumPref > sumMin ? std::clamp((inner - sumMin) / (sumPref - sumMin), 0.0f, 1.0f) : 0.0f;
            slot = e.min + (e.preferred - e.min) * t;
        } else if (totals.flexible > 0) {
            // Leftover space is shared by weight: 60 spare units over weights 1 and 2 add 20 and
            // 40.
            slot = e.preferred + (inner - sumPref) * e.flexible / totals.flexible;
        } else {
            slot = e.preferred;
        }
        slots[i] = slot;
        used += slot;
    }
    used += s.spacing * static_cast<float>(children.size() - 1);
    float pos = paddingStart(s.padding, mainAxis);
    // Only content shorter than the box is shifted; overflowing content starts at the padding and
    // runs out at the far end.
    if (used < inner) pos += (inner - used) * alignment(s.childAlignment, mainAxis);
    for (std::size_t i = 0; i < children.size(); ++i) {
        float size = controls(s, mainAxis) ? slots[i] : component(children[i].currentSize, mainAxis);
        // A child kept at its own size sits in its slot by the alignment.
        float offset = (slots[i] - size) * alignment(s.childAlignment, mainAxis);
        setAxis(out[i], mainAxis, pos + offset, size);
        // Advances by the slot, not by the child's size, so a child smaller than its slot does not
        // pull the next one closer.
        pos += slots[i] + s.spacing;
    }
    return out;
}

GridShape gridShape(Vec2 containerSize, const GridLayoutSettings& s, int childCount) {
    GridShape shape;
    if (childCount <= 0) return shape;
    // At least 1, since it serves as a divisor below.
    const int count = std::max(1, s.constraintCount);
    auto fit = [](float inner, float cell, float spacing) {
        if (cell + spacing <= 0) return 1;
        // n cells need only n - 1 gaps, so one spacing is added to the room before dividing. For
        // 320 units, cells of 100 and spacing 10 this is 330 / 110 = 3 cells. The small extra
        // keeps rounding from losing a cell that fits exactly, and at least one cell is returned
        // even if none fits.
        return std::max(1, static_cast<int>(std::floor((inner + spacing + 0.001f) / (cell + spacing))));
    };
    int cols, rows;
    switch (s.constraint) {
    case GridConstraint::FixedColumnCount:
        cols = count;
        rows = (childCount + cols - 1) / cols;
        break;
    case GridConstraint::FixedRowCount:
        rows = count;
        cols = (childCount + rows - 1) / rows;
        break;
    default:
        cols = fit(containerSize.x - s.padding.horizontal(), s.cellSize.x, s.spacing.x);
        rows = fit(containerSize.y - s.padding.vertical(), s.cellSize.y, s.spacing.y);
        // Only the count along the start axis comes from the container; the other follows from the
        // number of children and may exceed the container.
        if (s.startAxis == Axis::Horizontal) rows = (childCount + cols - 1) / cols;
        else cols = (childCount + rows - 1) / rows;
        break;
    }
    // Fewer children than one full line use only the cells they need.
    if (s.startAxis == Axis::Horizontal) {
        // Three children in a grid of five fixed columns give 3 x 1, so layoutGrid aligns the
        // block by the width really used.
        cols = std::min(cols, childCount);
        rows = (childCount + cols - 1) / cols;
    } else {
        rows = std::min(rows, childCount);
        cols = (childCount + rows - 1) / rows;
    }
    shape.columns = cols;
    shape.rows = rows;
    return shape;
}

std::vector<Placement> layoutGrid(Vec2 containerSize, const GridLayoutSettings& s, int childCount) {
    std::vector<Placement> out(static_cast<std::size_t>(std::max(0, childCount)));
    if (childCount <= 0) return out;
    GridShape shape = gridShape(containerSize, s, childCount);
    const float needW = shape.columns * s.cellSize.x + (shape.columns - 1) * s.spacing.x;
    const float needH = shape.rows * s.cellSize.y + (shape.rows - 1) * s.spacing.y;
    // The block of cells is aligned as a whole; a last line that is only partly filled gets no
    // alignment of its own.
    const float x0 = s.padding.left + (containerSize.x - s.padding.horizontal() - needW) * anchorX(s.childAlignment);
    const float y0 = s.padding.top + (containerSize.y - s.padding.vertical() - needH) * anchorYFromTop(s.childAlignment);
    const bool fromRight = s.startCorner == GridCorner::UpperRight || s.startCorner == GridCorner::LowerRight;
    const bool fromBottom = s.startCorner == GridCorner::LowerLeft || s.startCorner == GridCorner::LowerRight;
    for (int i = 0; i < childCount; ++i) {
        int col, row;
        // With three columns filled along the horizontal axis, child 5 lands in column 2 of row 1.
        // Starting from the right then mirrors the column to 3 - 1 - 2 = 0.
        if (s.startAxis == Axis::Horizontal) {
            col = i % shape.columns;
            row = i / shape.columns;
        } else {
            row = i % shape.rows;
            col = i / shape.rows;
        }
        if (fromRight) col = shape.columns - 1 - col;
        if (fromBottom) row = shape.rows - 1 - row;
        out[static_cast<std::size_t>(i)] = {x0 + col * (s.cellSize.x + s.spacing.x), y0 + row * (s.cellSize.y + s.spacing.y),
                                            s.cellSize.x, s.cellSize.y};
    }
    return out;
}

// The container width matters only for the vertical axis of a grid without a fixed count; in the
// other cases the children's number and the settings suffice.
LayoutSizes gridTotals(Axis axis, float containerWidth, const GridLayoutSettings& s, int childCount) {
    LayoutSizes out;
    const int n = std::max(0, childCount);
    if (axis == Axis::Horizontal) {
        int minCols = 1, prefCols;
        if (s.constraint == GridConstraint::FixedColumnCount) {
            minCols = prefCols = std::max(1, s.constraintCount);
        } else if (s.constraint == GridConstraint::FixedRowCount) {
            minCols = prefCols = n == 0 ? 0 : (n + std::max(1, s.constraintCount) - 1) / std::max(1, s.constraintCount);
        } else {
            // Aims at a roughly square grid: 7 children prefer 3 columns, while the minimum stays
            // at one.
            prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        auto width = [&](int cols) {
            // With zero columns the gap count is held at 0, otherwise one spacing would be
            // subtracted from the padding.
            return s.padding.horizontal() + cols * s.cellSize.x + std::max(0, cols - 1) * s.spacing.x;
        };
        out.min = width(minCols);
        out.preferred = width(prefCols);
    } else {
        int rows;
        if (s.constraint == GridConstraint::FixedColumnCount) {
            int cols = std::max(1, s.constraintCount);
            rows = (n + cols - 1) / cols;
        } else if (s.constraint == GridConstraint::FixedRowCount) {
            rows = std::max(1, s.constraintCount);
        } else {
            int cols = std::max(1, static_cast<int>(std::floor((containerWidth - s.padding.horizontal() + s.spacing.x + 0.001f) /
                                                              (s.cellSize.x + s.spacing.x))));
            rows = (n + cols - 1) / cols;
        }
        // Height has no slack: the rows are settled by now, so min and preferred agree.
        out.min = out.preferred = s.padding.vertical() + rows * s.cellSize.y + std::max(0, rows - 1) * s.spacing.y;
    }
    return out;
}

} // namespace ui
