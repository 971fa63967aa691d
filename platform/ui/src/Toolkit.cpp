/*
 * Holds the geometry and visibility rules of the widget family. A widget's corners go from its
 * local space through its transform into the space of its UIRoot and from there to pixels, or
 * through a camera's projection when no root is above it. Panels found by walking up the hierarchy
 * multiply alpha and cull by clip range. Labels add markup stripping, wrapping and shrinking on
 * top of the text metrics.
 */
#include "ui/Toolkit.h"

#include "EnumJson.h"
#include "ui/Markup.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/ToolkitControls.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/world/Camera.h>
#include <engine/Transform.h>

#include <algorithm>
#include <cmath>

namespace ui {

// ---- UIRoot

float UIRoot::pixelsPerUnit() const { return screenSize().y / static_cast<float>(std::max(1, manualHeight)); }

// Root space has its origin in the middle of the screen. On 1280x720 at 2 pixels per unit, (10, 5)
// becomes (660, 370).
Vec2 UIRoot::toScreen(Vec2 local) const { return local * pixelsPerUnit() + screenSize() * 0.5f; }

Vec2 UIRoot::fromScreen(Vec2 pixels) const { return (pixels - screenSize() * 0.5f) / pixelsPerUnit(); }

UIRoot* UIRoot::of(const engine::GameObject& object) { return object.getComponentInParent<UIRoot>(true); }

void UIRoot::describe(engine::Schema<UIRoot>& s) { s.field("manualHeight", &UIRoot::manualHeight); }

// ---- UICamera

UICamera* UICamera::of(const engine::GameObject& object) {
    if (auto* cam = object.getComponentInParent<UICamera>(true)) return cam;
    // Under a root without a camera above it the answer is null; the world camera serves just the
    // objects outside a root.
    if (UIRoot::of(object)) return nullptr;
    return worldCamera(object.engine());
}

UICamera* UICamera::worldCamera(engine::Engine& engine) {
    UICamera* best = nullptr;
    // The highest depth wins, and on equal depth the camera found first is kept.
    for (auto* cam : engine.findObjectsOfType<UICamera>())
        if (cam->enabled() && cam->canProject() && (!best || cam->depth > best->depth)) best = cam;
    return best;
}

bool UICamera::canProject() const { return worldToScreen || gameObject().getComponent<engine::Camera>(); }

std::optional<Vec2> UICamera::project(const glm::vec3& world) const {
    // A projection function set on the component takes precedence over the engine camera on the
    // same object.
    if (worldToScreen) return worldToScreen(world);
    auto* cam = gameObject().getComponent<engine::Camera>();
    if (!cam) return std::nullopt;
    glm::vec3 s = cam->worldToScreenPoint(world);
    if (s.z <= 0) return std::nullopt;   // behind the camera
    return Vec2{s.x, s.y};
}

Vec2 UICamera::scrollPixels() const {
    const engine::GameObject* view = scrolledBy.get();
    const auto* drag = view ? view->getComponent<UIDraggableCamera>() : nullptr;
    const UIRoot* root = UIRoot::of(gameObject());
    if (!drag || !root) return Vec2{0};
    // Content shifts against the camera: a view moved 10 units right at 2 pixels per unit gives
    // -20 in x.
    return -drag->scrolled() * root->pixelsPerUnit();
}

bool UICamera::viewShown() const {
    // Without a view to follow the content counts as shown. Otherwise the view must exist and be
    // active, and its engine camera, if it has one, must be enabled.
    if (!scrolledBy) return true;
    const engine::GameObject* view = scrolledBy.get();
    if (!view || !view->activeInHierarchy()) return false;
    const auto* camera = view->getComponent<engine::Camera>();
    return !camera || camera->enabled();
}

void UICamera::describe(engine::Schema<UICamera>& s) {
    s.field("depth", &UICamera::depth).field("eventMask", &UICamera::eventMask).field("scrolledBy", &UICamera::scrolledBy);
}

// ---- UIWidget

Vec2 pivotOffset(Pivot p) {
    // The pivot's place as a fraction of the box, measured from the bottom left with y going up.
    switch (p) {
    case Pivot::TopLeft: return {0, 1};
    case Pivot::Top: return {0.5f, 1};
    case Pivot::TopRight: return {1, 1};
    case Pivot::Left: return {0, 0.5f};
    case Pivot::Center: return {0.5f, 0.5f};
    case Pivot::Right: return {1, 0.5f};
    case Pivot::BottomLeft: return {0, 0};
    case Pivot::Bottom: return {0.5f, 0};
    case Pivot::BottomRight: return {1, 0};
    }
    return {0.5f, 0.5f};
}

// Size includes the object's own scale but not that of its parents.
float UIWidget::width() const { return localSize().x * gameObject().transform().localScale().x; }
float UIWidget::height() const { return localSize().y * gameObject().transform().localScale().y; }

Rect UIWidget::localRect() const {
    Vec2 size = localSize();
    Vec2 off = pivotOffset(pivot);
    // The pivot lies at the local origin, so a 100x40 widget with a TopLeft pivot covers x 0 to
    // 100 and y -40 to 0.
    return {-off.x * size.x, -off.y * size.y, size.x, size.y};
}

namespace {

// A point of `object`'s local space in the root's space (the root's own transform undone).
Vec2 toRootSpace(const engine::GameObject& object, const UIRoot* root, Vec2 local) {
    // Goes through world space, so the scales and rotations between the object and the root are
    // applied. Without a root the world position is returned.
    glm::vec3 world = object.transform().transformPoint(glm::vec3(local, 0));
    if (!root) return {world.x, world.y};
    glm::vec3 r = root->gameObject().transform().inverseTransformPoint(world);
    return {r.x, r.y};
}

} // namespace

std::array<Vec2, 4> UIWidget::rootCorners() const {
    const UIRoot* root = UIRoot::of(gameObject());
    auto c = localRect().corners();
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = toRootSpace(gameObject(), root, c[static_cast<std::size_t>(i)]);
    return out;
}

// Gives the axis-aligned box in pixels that encloses the four corners, or nothing when the widget
// has no root and cannot be projected.
std::optional<Rect> UIWidget::screenRect() const {
    const UIRoot* root = UIRoot::of(gameObject());
    if (!root) {
        // A widget in the world: through its camera's projection, when it has one.
        const UICamera* cam = UICamera::of(gameObject());
        if (!cam || !cam->canProject()) return std::nullopt;
        std::optional<Rect> out;
        Vec2 lo{0}, hi{0};
        for (auto c : localRect().corners()) {
            auto p = cam->project(gameObject().transform().transformPoint(glm::vec3(c, 0)));
            // One corner that cannot be projected, such as one behind the camera, drops the whole
            // rectangle, since a box from the remaining corners would be wrong.
            if (!p) return std::nullopt;
            // While `out` is empty this is the first corner, which replaces the zero start values;
            // otherwise the origin would be drawn into the box.
            lo = out ? glm::min(lo, *p) : *p;
            hi = out ? glm::max(hi, *p) : *p;
            out = Rect::fromMinMax(lo, hi);
        }
        return out;
    }
    auto c = rootCorners();
    Vec2 lo = root->toScreen(c[0]), hi = lo;
    for (auto p : c) {
        Vec2 s = root->toScreen(p);
        // Rotation or a negative scale can change which corner is smallest, so the extremes are
        // taken over the four of them.
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return Rect::fromMinMax(lo, hi);
}

UIPanel* UIWidget::panel() const { return UIPanel::of(gameObject()); }

float UIWidget::finalAlpha() const {
    const UIPanel* p = panel();
    return color_.a * (p ? p->finalAlpha() : 1.0f);
}

// Nearly transparent widgets count as hidden. The walk starts at the widget's own object and goes
// on to the top, since an outer panel may clip what an inner one lets through; disabled panels are
// skipped.
bool UIWidget::isVisible() const {
    if (!isActiveAndEnabled() || finalAlpha() <= 0.001f) return false;
    // Every clipping panel above must show it.
    for (const engine::Transform* t = &gameObject().transform(); t; t = t->parent())
        if (const auto* p = t->gameObject().getComponent<UIPanel>(); p && p->enabled() && !p->isVisible(*this)) return false;
    return true;
}

// ---- UILabel

std::string UILabel::visibleText() const { return markup::strip(text_); }

// Scales down but not up: text measured 300 wide with a maxLineWidth of 200 gives 2/3, while
// narrower text keeps 1.
float UILabel::shrinkScale() const {
    if (!shrinkToFit || maxLineWidth <= 0) return 1.0f;
    Vec2 m = text::measure(visibleText(), static_cast<float>(fontSize));
    return m.x > static_cast<float>(maxLineWidth) ? static_cast<float>(maxLineWidth) / m.x : 1.0f;
}

std::vector<std::string> UILabel::lines() const {
    std::string visible = visibleText();
    // A limit of 0 turns wrapping off in text::wrap. Shrinking and wrapping exclude each other,
    // because shrunk text keeps its lines and is scaled instead.
    float limit = (!shrinkToFit && multiLine && maxLineWidth > 0) ? static_cast<float>(maxLineWidth) : 0.0f;
    auto out = text::wrap(visible, static_cast<float>(fontSize), limit);
    // A single-line label shows the first line and drops what follows a line break.
    if (!multiLine && out.size() > 1) out.resize(1);
    return out;
}

Vec2 UILabel::printedSize() const {
    float w = 0;
    auto ls = lines();
    for (const auto& l : ls) w = std::max(w, text::lineWidth(l, static_cast<float>(fontSize)));
    float s = shrinkScale();
    return Vec2{w, text::lineHeight(static_cast<float>(fontSize)) * static_cast<float>(ls.size())} * s;
}

void UILabel::describe(engine::Schema<UILabel>& s) {
    widgetFields(s);
    s.field("text", &UILabel::text_).field("fontSize", &UILabel::fontSize).field("maxLineWidth", &UILabel::maxLineWidth)
        .field("shrinkToFit", &UILabel::shrinkToFit).field("multiLine", &UILabel::multiLine);
}

// ---- UISprite

void UISprite::setWidth(float w) {
    // The width is written into the x scale while y and z are kept, so children of the sprite are
    // stretched with it.
    auto s = gameObject().transform().localScale();
    s.x = w;
    gameObject().transform().setLocalScale(s);
}

void UISprite::setHeight(float h) {
    auto s = gameObject().transform().localScale();
    s.y = h;
    gameObject().transform().setLocalScale(s);
}

// ---- UIPanel

UIPanel* UIPanel::of(const engine::GameObject& object) { return object.getComponentInParent<UIPanel>(true); }

float UIPanel::finalAlpha() const {
    float a = alpha;
    // The search starts at the parent because starting here would find this panel again and
    // recurse without end. Two nested panels with alpha 0.5 give 0.25.
    if (auto* t = gameObject().transform().parent())
        if (auto* p = UIPanel::of(t->gameObject())) a *= p->finalAlpha();
    return a;
}

// Tests this panel's clip range alone; UIWidget::isVisible combines the panels above a widget. A
// partial overlap counts as visible, and a rotated widget is judged by its enclosing box.
bool UIPanel::isVisible(const UIWidget& widget) const {
    if (clipping == Clipping::None) return true;
    // The widget's corners in this panel's local space against the clip range.
    Vec2 lo{0}, hi{0};
    auto c = widget.localRect().corners();
    for (std::size_t i = 0; i < 4; ++i) {
        glm::vec3 world = widget.gameObject().transform().transformPoint(glm::vec3(c[i], 0));
        glm::vec3 p = gameObject().transform().inverseTransformPoint(world);
        Vec2 q{p.x, p.y};
        if (i == 0) lo = hi = q;
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // clipCenter is the middle of the range, so centre (0, 0) with size (200, 100) starts at
    // (-100, -50).
    Rect clip{clipCenter.x - clipSize.x / 2, clipCenter.y - clipSize.y / 2, clipSize.x, clipSize.y};
    return Rect::fromMinMax(lo, hi).overlaps(clip);
}

void UIPanel::describe(engine::Schema<UIPanel>& s) {
    s.field("alpha", &UIPanel::alpha).field("clipping", &UIPanel::clipping).field("clipCenter", &UIPanel::clipCenter)
        .field("clipSize", &UIPanel::clipSize);
}

void UICollider::describe(engine::Schema<UICollider>& s) {
    s.field("size", &UICollider::size).field("center", &UICollider::center);
}


void UIWidget::describe(engine::Schema<UIWidget>& s) { widgetFields(s); }
void UISprite::describe(engine::Schema<UISprite>& s) { spriteFields(s); }
void UISlicedSprite::describe(engine::Schema<UISlicedSprite>& s) { spriteFields(s); }

} // namespace ui
