/*
 * Turns anchor-based layout values into transform positions, fits root canvases to the screen and
 * combines group settings up the hierarchy. The rect setters write the transform at once through
 * apply(), which depends on the parent's current size, while sync() repeats that from the topmost
 * rect down. For a root that is not in world space, syncRoot() derives the values from the screen
 * size and the scale factor. A root's late update runs syncRoot(), then the layout rebuild, then a
 * pass over the whole tree, because each step uses sizes set by the one before.
 */
#include "ui/Canvas.h"

#include "EnumJson.h"
#include "ui/Layout.h"
#include "ui/Screen.h"

#include <engine/Engine.h>

#include <algorithm>
#include <cmath>

namespace ui {

// ---- RectTransform

void RectTransform::awake() { sync(); }

void RectTransform::setAnchorMin(Vec2 v) { anchorMin_ = v; apply(); }
void RectTransform::setAnchorMax(Vec2 v) { anchorMax_ = v; apply(); }
void RectTransform::setPivot(Vec2 v) { pivot_ = v; apply(); }
void RectTransform::setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; apply(); }
void RectTransform::setSizeDelta(Vec2 v) { sizeDelta_ = v; apply(); }

Vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }

// Moves the min corner and keeps the max corner in place. With pivot 0.5, position 0 and size 100,
// offsetMin is -50; setting it to -30 gives size 80 and position 10, so offsetMax stays 50.
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vec2(1) - pivot_);
    apply();
}

// Mirror of setOffsetMin: the pivot's share of the growth goes into the position, which holds the
// min corner still.
void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    apply();
}

// Looks at the direct parent only. A plain object between two rects breaks the chain: the lower
// rect then computes with a parent size of 0.
RectTransform* RectTransform::parentRect() const {
    engine::Transform* p = gameObject().transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(true); }

Rect RectTransform::rect() const {
    RectTransform* parent = parentRect();
    Vec2 parentSize = parent ? parent->rect().size() : Vec2(0);
    Vec2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    RectTransform* parent = parentRect();
    Vec2 parentSize = parent ? parent->rect().size() : Vec2(0);
    int i = axis == Axis::Horizontal ? 0 : 1;
    Vec2 d = sizeDelta_;
    // Solves the size formula of rect() for sizeDelta: 150 wide in a parent of 200 with anchors 0
    // and 1 needs -50.
    d[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    setSizeDelta(d);
}

void RectTransform::apply() const {
    RectTransform* parent = parentRect();
    if (!parent) {
        if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRootCanvas()) c->syncRoot();
        return;
    }
    Rect pr = parent->rect();
    // The reference point lies between the anchors at the pivot's fraction, in the parent's
    // pivot-based space. A parent from -100 to 100 with anchors 0 and 1 and pivot 0.5 gives 0.
    Vec2 anchorRef = pr.min() + pr.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    auto& t = gameObject().transform();
    glm::vec3 p = t.localPosition();
    Vec2 xy = anchorRef + anchoredPosition_;
    // Writes only a real change, and keeps the z that other code may have set.
    if (p.x != xy.x || p.y != xy.y) t.setLocalPosition({xy.x, xy.y, p.z});
}

void RectTransform::sync() const {
    // The root first, then down to this one.
    if (const RectTransform* parent = parentRect()) parent->sync();
    apply();
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    sync();
    auto c = rect().corners();
    std::array<glm::vec3, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = gameObject().transform().transformPoint(glm::vec3(c[i], 0));
    return out;
}

Rect RectTransform::screenRect() const {
    // Uses world x and y directly, without a camera projection. A rotated rect reports its
    // bounding box, which is larger than the rect itself.
    auto c = worldCorners();
    Vec2 lo{c[0].x, c[0].y}, hi = lo;
    for (auto& p : c) {
        lo = glm::min(lo, Vec2(p.x, p.y));
        hi = glm::max(hi, Vec2(p.x, p.y));
    }
    return Rect::fromMinMax(lo, hi);
}

void RectTransform::describe(engine::Schema<RectTransform>& s) {
    s.field("anchorMin", &RectTransform::anchorMin_).field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_).field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
}

// ---- Canvas

void Canvas::awake() {
    // syncRoot() returns early without a RectTransform, so one is added first.
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
    syncRoot();
}

void Canvas::setScaleFactor(float f) {
    // Zero or a negative factor keeps the old one, as syncRoot() divides by it.
    if (f > 0) scaleFactor_ = f;
    syncRoot();
}

bool Canvas::isRootCanvas() const {
    engine::Transform* p = gameObject().transform().parent();
    return !p || !p->gameObject().getComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() {
    // The chained calls rely on isRootCanvas(): when it is false, a parent exists and a canvas is
    // found from there upwards.
    Canvas* c = this;
    while (!c->isRootCanvas()) c = c->gameObject().transform().parent()->gameObject().getComponentInParent<Canvas>(true);
    return c;
}

int Canvas::effectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    return const_cast<Canvas*>(this)->rootCanvas()->sortingOrder;
}

void Canvas::syncRoot() {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Vec2 screen = screenSize();
    auto& t = gameObject().transform();
    t.setLocalScale({scaleFactor_, scaleFactor_, 1});
    t.setPosition({screen.x / 2, screen.y / 2, t.position().z});
    // The root's layout values are the screen's; set directly, as apply() of a root comes back here.
    rt->anchorMin_ = rt->anchorMax_ = rt->pivot_ = Vec2(0.5f);
    rt->anchoredPosition_ = Vec2(0);
    // Size in canvas units: a 1920x1080 screen at factor 2 gives 960x540, which the local scale
    // brings back to the full screen.
    rt->sizeDelta_ = screen / scaleFactor_;
}

namespace {
// Objects without a rect are passed through, so rects below them are still reached.
void applyTree(engine::GameObject& o) {
    if (auto* rt = o.getComponent<RectTransform>()) rt->sync();
    for (auto* c : o.transform().children()) applyTree(c->gameObject());
}
} // namespace

void Canvas::lateUpdate() {
    // Nested canvases do nothing here; their root's pass covers them.
    if (!isRootCanvas()) return;
    syncRoot();
    if (auto* rt = gameObject().getComponent<RectTransform>()) LayoutRebuilder::forceRebuildLayoutImmediate(*rt);
    // Positions follow parents whose size changed since they were set.
    applyTree(gameObject());
}

void Canvas::forceUpdateCanvases(engine::Engine& engine) {
    for (auto* c : engine.findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled()) c->lateUpdate();
}

void Canvas::describe(engine::Schema<Canvas>& s) {
    s.field("renderMode", &Canvas::renderMode).field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

// ---- CanvasScaler

float CanvasScaler::computeScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    Vec2 screen = screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blends in log space so that opposite ratios cancel out. Reference 1000x1000 on a 2000x500
    // screen gives logs 1 and -1; at match 0.5 the factor is 1, where a plain average would give
    // 1.25.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, logW + (logH - logW) * m);
}

void CanvasScaler::apply() {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRootCanvas()) {
        float f = computeScaleFactor();
        // update() lands here as well, so the comparison avoids a needless syncRoot() while the
        // factor is steady.
        if (f != c->scaleFactor()) c->setScaleFactor(f);
    }
}

void CanvasScaler::awake() { apply(); }
void CanvasScaler::update() { apply(); }

void CanvasScaler::describe(engine::Schema<CanvasScaler>& s) {
    s.field("uiScaleMode", &CanvasScaler::uiScaleMode).field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

// ---- CanvasGroup

namespace {

// Visits the enabled groups from the object upwards. A group with ignoreParentGroups is still
// applied itself before the walk ends; a disabled group is skipped together with that flag.
template <class F>
void forGroups(const engine::GameObject& object, F&& f) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        for (auto* g : t->gameObject().getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            f(*g);
            if (g->ignoreParentGroups) return;
        }
    }
}

} // namespace

float CanvasGroup::alphaFor(const engine::GameObject& object) {
    // Alphas multiply: 0.5 on the object and 0.5 on a parent give 0.25, and no groups at all give
    // 1.
    float a = 1;
    forGroups(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::interactableFor(const engine::GameObject& object) {
    bool on = true;
    forGroups(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::blocksRaycastsFor(const engine::GameObject& object) {
    bool on = true;
    forGroups(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

void CanvasGroup::describe(engine::Schema<CanvasGroup>& s) {
    s.field("alpha", &CanvasGroup::alpha).field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts).field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}


} // namespace ui
