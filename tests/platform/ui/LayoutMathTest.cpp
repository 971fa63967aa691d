#include "ui/LayoutMath.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {
LayoutChild fixed(float w, float h) { return {{w, w, 0}, {h, h, 0}, {w, h}}; }
} // namespace

TEST(LayoutMath, VerticalGroupWithPaddingAndSpacing) {
    // One-column list: padding 15 all round, spacing 40, no child control or expansion.
    LinearLayoutSettings s;
    s.padding = {15, 15, 15, 15};
    s.spacing = 40;
    s.childControlWidth = s.childControlHeight = false;
    s.childForceExpandWidth = s.childForceExpandHeight = false;
    std::vector<LayoutChild> kids{fixed(200, 50), fixed(100, 30), fixed(300, 20)};
    auto p = layoutLinear(Axis::Vertical, {400, 1000}, s, kids);
    EXPECT_EQ(p[0], (Placement{15, 15, 200, 50}));
    EXPECT_EQ(p[1], (Placement{15, 105, 100, 30}));
    EXPECT_EQ(p[2], (Placement{15, 175, 300, 20}));
    auto h = linearTotals(Axis::Vertical, Axis::Vertical, s, kids);
    EXPECT_FLOAT_EQ(h.preferred, 15 + 50 + 40 + 30 + 40 + 20 + 15);
    auto w = linearTotals(Axis::Vertical, Axis::Horizontal, s, kids);
    EXPECT_FLOAT_EQ(w.preferred, 15 + 300 + 15);
}

TEST(LayoutMath, VerticalAlignmentCentresTheBlock) {
    LinearLayoutSettings s;
    s.spacing = 10;
    s.childAlignment = TextAnchor::MiddleCenter;
    s.childForceExpandWidth = s.childForceExpandHeight = false;
    std::vector<LayoutChild> kids{fixed(100, 40), fixed(50, 40)};
    auto p = layoutLinear(Axis::Vertical, {300, 190}, s, kids);
    // 90 units used of 190: the block starts 50 down; each child is centred across.
    EXPECT_EQ(p[0], (Placement{100, 50, 100, 40}));
    EXPECT_EQ(p[1], (Placement{125, 100, 50, 40}));
}

TEST(LayoutMath, ChildControlAndForceExpandShareTheSpace) {
    LinearLayoutSettings s;
    s.padding = {10, 10, 0, 0};
    s.spacing = 20;
    s.childControlWidth = s.childControlHeight = true;
    s.childForceExpandWidth = true;
    s.childForceExpandHeight = false;
    // Horizontal: preferred 100 and 200, 500 wide: 480 inner - 20 gap - 300 = 160 extra, 80 each.
    std::vector<LayoutChild> kids{{{50, 100, 0}, {10, 30, 0}, {}}, {{50, 200, 0}, {10, 60, 0}, {}}};
    auto p = layoutLinear(Axis::Horizontal, {500, 100}, s, kids);
    EXPECT_EQ(p[0], (Placement{10, 0, 180, 30}));
    EXPECT_EQ(p[1], (Placement{210, 0, 280, 60}));
    // Too narrow for the preferred sizes: interpolated between min and preferred.
    // Inner 220: half way from the minimum sum (120 with the gap) to the preferred (320).
    auto q = layoutLinear(Axis::Horizontal, {240, 100}, s, kids);
    EXPECT_FLOAT_EQ(q[0].width, 50 + 50 * 0.5f);
    EXPECT_FLOAT_EQ(q[1].width, 50 + 150 * 0.5f);
    // A flexible element takes all of the extra space; cross axis force-expand fills the height.
    s.childForceExpandWidth = false;
    s.childForceExpandHeight = true;
    std::vector<LayoutChild> flex{{{0, 100, 0}, {0, 30, 0}, {}}, {{0, 100, 1}, {0, 30, 0}, {}}};
    auto f = layoutLinear(Axis::Horizontal, {500, 100}, s, flex);
    EXPECT_FLOAT_EQ(f[0].width, 100);
    EXPECT_FLOAT_EQ(f[1].width, 500 - 20 - 20 - 100);
    EXPECT_FLOAT_EQ(f[1].height, 100);
}

TEST(LayoutMath, GridFixedColumnsFillRowByRow) {
    GridLayoutSettings s;
    s.constraint = GridConstraint::FixedColumnCount;
    s.constraintCount = 2;
    s.cellSize = {1000, 100};
    s.spacing = {40, 40};
    s.childAlignment = TextAnchor::UpperLeft;
    auto p = layoutGrid({2040, 500}, s, 3);
    EXPECT_EQ(p[0], (Placement{0, 0, 1000, 100}));
    EXPECT_EQ(p[1], (Placement{1040, 0, 1000, 100}));
    EXPECT_EQ(p[2], (Placement{0, 140, 1000, 100}));
    EXPECT_FLOAT_EQ(gridTotals(Axis::Vertical, 0, s, 3).preferred, 240);
    EXPECT_FLOAT_EQ(gridTotals(Axis::Horizontal, 0, s, 3).preferred, 2040);
}

TEST(LayoutMath, GridFlexibleShapeAlignmentAndCorner) {
    GridLayoutSettings s;
    s.cellSize = {100, 50};
    s.spacing = {10, 10};
    s.padding = {5, 5, 5, 5};
    // 340 wide: (330 + 10) / 110 = 3 columns.
    EXPECT_EQ(gridShape({340, 400}, s, 7).columns, 3);
    EXPECT_EQ(gridShape({340, 400}, s, 7).rows, 3);
    // Two cells use two columns; centred they sit in the middle of the inner width.
    s.childAlignment = TextAnchor::UpperCenter;
    auto p = layoutGrid({340, 400}, s, 2);
    EXPECT_FLOAT_EQ(p[0].x, 5 + (330 - 210) / 2.0f);
    s.childAlignment = TextAnchor::UpperLeft;
    s.startCorner = GridCorner::UpperRight;
    auto r = layoutGrid({340, 400}, s, 3);
    EXPECT_FLOAT_EQ(r[0].x, 5 + 220);
    EXPECT_FLOAT_EQ(r[2].x, 5);
    EXPECT_TRUE(layoutGrid({340, 400}, s, 0).empty());
}
