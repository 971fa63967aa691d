/*
 * Joins the layout components to the layout arithmetic: it collects the sizes of child objects,
 * has placements computed from them and writes the results into the children's RectTransforms. A
 * rebuild first lets the fitters size objects from the leaves up, then lets the groups arrange
 * from the root down. Both passes ask layoutSizesOf what an object wants, and that call descends
 * through nested groups by way of their totals. Nothing is cached here, so sizes are worked out
 * afresh on every request.
 */
#include "ui/Layout.h"

#include "EnumJson.h"
#include "ui/Canvas.h"
#include "ui/Graphics.h"

#include <engine/GameObject.h>

namespace ui {

namespace {

// A negative override means "not set", while zero counts as a value: pick(-1, 40) gives 40 and
// pick(0, 40) gives 0.
float pick(float overrideValue, float value) { return overrideValue >= 0 ? overrideValue : value; }

// For a child that is itself a group, layoutSizesOf calls its totals, which comes back here for
// the grandchildren. The current size goes along for axes on which the parent does not control the
// child.
LayoutChild childOf(RectTransform& rt) {
    LayoutChild c;
    c.width = layoutSizesOf(rt.gameObject(), Axis::Horizontal);
    c.height = layoutSizesOf(rt.gameObject(), Axis::Vertical);
    c.currentSize = rt.rect().size();
    return c;
}

// Puts a child at a placement measured from the parent's upper-left corner (y down); the size is
// applied only on the axes the layout controls.
void place(RectTransform& child, const Placement& p, bool sizeX, bool sizeY) {
    // Taken before the anchors change: afterwards both sit on one point and sizeDelta has to carry
    // the whole size.
    Vec2 current = child.rect().size();
    Vec2 size{sizeX ? p.width : current.x, sizeY ? p.height : current.y};
    child.setAnchorMin({0, 1});
    child.setAnchorMax({0, 1});
    child.setSizeDelta(size);
    Vec2 pivot = child.pivot();
    // The position is that of the pivot, whose y counts from the bottom edge, hence 1 - pivot.y,
    // and the sign turns y down into y up. A 100 x 40 child at (10, 20) with pivot (0.5, 0.5) gets
    // (60, -40).
    child.setAnchoredPosition({p.x + size.x * pivot.x, -(p.y + size.y * (1 - pivot.y))});
}

} // namespace

bool ignoresLayout(const engine::GameObject& object) {
    auto* le = object.getComponent<LayoutElement>();
    return le && le->enabled() && le->ignoreLayout;
}

// One source supplies the base sizes: an enabled group first, then a text, then an image that has
// a sprite. An enabled LayoutElement then replaces single values, so it can set a minimum and
// leave the preferred size to the content.
LayoutSizes layoutSizesOf(const engine::GameObject& object, Axis axis) {
    LayoutSizes s;
    auto* group = object.getComponent<LayoutGroup>();
    if (group && group->enabled()) {
        s = group->totals(axis);
    } else if (auto* text = object.getComponent<Text>(); text && text->enabled()) {
        s.preferred = axis == Axis::Horizontal ? text->preferredWidth() : text->preferredHeight();
    } else if (auto* image = object.getComponent<Image>(); image && image->enabled() && image->sprite) {
        s.preferred = axis == Axis::Horizontal ? image->sprite->rect.width : image->sprite->rect.height;
    }
    if (auto* le = object.getComponent<LayoutElement>(); le && le->enabled()) {
        bool h = axis == Axis::Horizontal;
        s.min = pick(h ? le->minWidth : le->minHeight, s.min);
        s.preferred = pick(h ? le->preferredWidth : le->preferredHeight, s.preferred);
        s.flexible = pick(h ? le->flexibleWidth : le->flexibleHeight, s.flexible);
    }
    return s;
}

void LayoutElement::describe(engine::Schema<LayoutElement>& s) {
    s.field("ignoreLayout", &LayoutElement::ignoreLayout).field("minWidth", &LayoutElement::minWidth)
        .field("minHeight", &LayoutElement::minHeight).field("preferredWidth", &LayoutElement::preferredWidth)
        .field("preferredHeight", &LayoutElement::preferredHeight).field("flexibleWidth", &LayoutElement::flexibleWidth)
        .field("flexibleHeight", &LayoutElement::flexibleHeight);
}

// ---- groups

void LayoutGroup::onEnable() {
    // Rebuilds only from this object down; a parent group is not rearranged by it.
    if (auto* rt = gameObject().getComponent<RectTransform>()) LayoutRebuilder::forceRebuildLayoutImmediate(*rt);
}

// Direct children in hierarchy order, which is also the order of placement. The check is on a
// child's own active flag, so a group under an inactive ancestor still reports its children.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto* t : gameObject().transform().children()) {
        auto& go = t->gameObject();
        if (!go.activeSelf()) continue;
        auto* rt = go.getComponent<RectTransform>();
        if (rt && !ignoresLayout(go)) out.push_back(rt);
    }
    return out;
}

LinearLayoutSettings HorizontalOrVerticalLayoutGroup::settings() const {
    LinearLayoutSettings s;
    s.padding = padding;
    s.spacing = spacing;
    s.childAlignment = childAlignment;
    s.childControlWidth = childControlWidth;
    s.childControlHeight = childControlHeight;
    s.childForceExpandWidth = childForceExpandWidth;
    s.childForceExpandHeight = childForceExpandHeight;
    return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::totals(Axis axis) const {
    std::vector<LayoutChild> kids;
    for (auto* rt : layoutChildren()) kids.push_back(childOf(*rt));
    return linearTotals(mainAxis(), axis, settings(), kids);
}

void HorizontalOrVerticalLayoutGroup::arrange() {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    auto children = layoutChildren();
    std::vector<LayoutChild> kids;
    for (auto* rt : children) kids.push_back(childOf(*rt));
    auto placements = layoutLinear(mainAxis(), own->rect().size(), settings(), kids);
    // Placements come back in the order of kids, which was filled from this same children list, so
    // the list must not be fetched again in between. On an axis the group does not control, the
    // child is moved but keeps its size.
    for (std::size_t i = 0; i < children.size(); ++i) place(*children[i], placements[i], childControlWidth, childControlHeight);
}

GridLayoutSettings GridLayoutGroup::settings() const {
    GridLayoutSettings s;
    s.padding = padding;
    s.cellSize = cellSize;
    s.spacing = spacing;
    s.startCorner = startCorner;
    s.startAxis = startAxis;
    s.childAlignment = childAlignment;
    s.constraint = constraint;
    s.constraintCount = constraintCount;
    return s;
}

// The current width is passed along because a grid without a fixed count derives its rows from it;
// the height it reports therefore holds only for the width it has now.
LayoutSizes GridLayoutGroup::totals(Axis axis) const {
    auto* own = gameObject().getComponent<RectTransform>();
    float width = own ? own->rect().width : 0.0f;
    return gridTotals(axis, width, settings(), static_cast<int>(layoutChildren().size()));
}

void GridLayoutGroup::arrange() {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    auto children = layoutChildren();
    auto placements = layoutGrid(own->rect().size(), settings(), static_cast<int>(children.size()));
    // Grid cells dictate the size on both axes, whatever the children ask for.
    for (std::size_t i = 0; i < children.size(); ++i) place(*children[i], placements[i], true, true);
}

void GridLayoutGroup::describe(engine::Schema<GridLayoutGroup>& s) {
    s.field("padding", &LayoutGroup::padding).field("childAlignment", &LayoutGroup::childAlignment)
        .field("cellSize", &GridLayoutGroup::cellSize).field("spacing", &GridLayoutGroup::spacing)
        .field("startCorner", &GridLayoutGroup::startCorner).field("startAxis", &GridLayoutGroup::startAxis)
        .field("constraint", &GridLayoutGroup::constraint).field("constraintCount", &GridLayoutGroup::constraintCount);
}

// ---- fitter

void ContentSizeFitter::apply() {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt || !enabled()) return;
    auto fit = [&](FitMode mode, Axis axis) {
        if (mode == FitMode::Unconstrained) return;
        LayoutSizes s = layoutSizesOf(gameObject(), axis);
        rt->setSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? s.min : s.preferred);
    };
    // Width goes first, since the height of a grid on this object may depend on the width just
    // set.
    fit(horizontalFit, Axis::Horizontal);
    fit(verticalFit, Axis::Vertical);
}

void ContentSizeFitter::describe(engine::Schema<ContentSizeFitter>& s) {
    s.field("horizontalFit", &ContentSizeFitter::horizontalFit).field("verticalFit", &ContentSizeFitter::verticalFit);
}

// ---- rebuild

namespace {

// Children come before their parent, because a parent's fitter may add up the current sizes that
// the children's fitters have just set.
void fitTree(engine::GameObject& object) {
    for (auto* t : object.transform().children())
        if (t->gameObject().activeSelf()) fitTree(t->gameObject());
    for (auto* f : object.getComponents<ContentSizeFitter>()) f->apply();
}

// The parent comes first here: its arrange may resize a child group, and that group's own arrange
// then divides up the new size.
void arrangeTree(engine::GameObject& object) {
    if (auto* g = object.getComponent<LayoutGroup>(); g && g->enabled()) g->arrange();
    for (auto* t : object.transform().children())
        if (t->gameObject().activeSelf()) arrangeTree(t->gameObject());
}

} // namespace

void LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform& root) {
    // Sizes from the content up, then places from the top down; a second round settles sizes that
    // depended on the places.
    for (int round = 0; round < 2; ++round) {
        // An example for the second round: a parent group widens a grid in arrangeTree, after the
        // grid's fitter has counted rows for the old width. The next fitTree counts them again for
        // the new one.
        fitTree(root.gameObject());
        arrangeTree(root.gameObject());
    }
}


void HorizontalLayoutGroup::describe(engine::Schema<HorizontalLayoutGroup>& s) { linearFields(s); }
void VerticalLayoutGroup::describe(engine::Schema<VerticalLayoutGroup>& s) { linearFields(s); }

} // namespace ui
