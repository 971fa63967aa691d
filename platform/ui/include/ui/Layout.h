#pragma once

// Canvas layout: groups that place their children, elements that state their sizes, and fitters that
// size a rectangle to its content. Layouts are rebuilt once a frame, when a group is enabled, and on demand.

#include "ui/LayoutMath.h"

#include <engine/Component.h>
#include <engine/Schema.h>

namespace ui {

class RectTransform;

// Sizes an object asks of a layout; -1 leaves the value to the object's other components.
class LayoutElement : public engine::Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    static void describe(engine::Schema<LayoutElement>& s);
};

class LayoutGroup : public engine::Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // What this group asks of its own parent on an axis.
    virtual LayoutSizes totals(Axis axis) const = 0;
    // Places (and maybe sizes) the children.
    virtual void arrange() = 0;

    void onEnable() override;
    // Children that take part: active, with a rectangle, not ignoring layout.
    std::vector<RectTransform*> layoutChildren() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    LayoutSizes totals(Axis axis) const override;
    void arrange() override;
    virtual Axis mainAxis() const = 0;
    LinearLayoutSettings settings() const;

protected:
    template <class T>
    static void linearFields(engine::Schema<T>& s) {
        s.field("padding", &LayoutGroup::padding).field("childAlignment", &LayoutGroup::childAlignment)
            .field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
            .field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
            .field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
            .field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
            .field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    Axis mainAxis() const override { return Axis::Horizontal; }
    static void describe(engine::Schema<HorizontalLayoutGroup>& s);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    Axis mainAxis() const override { return Axis::Vertical; }
    static void describe(engine::Schema<VerticalLayoutGroup>& s);
};

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    LayoutSizes totals(Axis axis) const override;
    void arrange() override;
    GridLayoutSettings settings() const;
    static void describe(engine::Schema<GridLayoutGroup>& s);
};

// Sizes its own rectangle to the minimum or preferred size of its content.
class ContentSizeFitter : public engine::Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void apply();
    static void describe(engine::Schema<ContentSizeFitter>& s);
};

// What an object asks of a layout on an axis: from its layout group, text or image, overridden by its
// layout element.
LayoutSizes layoutSizesOf(const engine::GameObject& object, Axis axis);
bool ignoresLayout(const engine::GameObject& object);

class LayoutRebuilder {
public:
    // Fits and arranges the tree under `root` now.
    static void forceRebuildLayoutImmediate(RectTransform& root);
};

} // namespace ui
