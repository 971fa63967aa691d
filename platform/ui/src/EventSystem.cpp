/*
 * Turns pointer positions and typed text into calls on the handler interfaces of components. A
 * position is ray cast against two layers, canvas graphics and toolkit widgets; receiverFor picks
 * the object that takes a given interface for a hit, and dispatch calls its handlers. A touch is
 * kept by pointer id from pointerDown through pointerMove to pointerUp, and the hits recorded at
 * the press decide who gets the later press, drag and click calls. The selected object, which
 * receives text, is shared by all touches. screenBoxOf and screenPointOf go the other way, from an
 * object to its place on screen.
 */
#include "ui/EventSystem.h"

#include "ui/Canvas.h"
#include "ui/Graphics.h"
#include "ui/Toolkit.h"

#include <engine/Engine.h>

#include <algorithm>

namespace ui {

namespace {

using engine::Component;
using engine::GameObject;

// Tests each component by dynamic_cast, so one component may serve several interfaces. The result
// holds raw pointers; dispatch turns them into Refs before it runs any handler.
template <class I>
std::vector<Component*> handlersOn(const GameObject& o) {
    std::vector<Component*> out;
    for (const auto& c : o.components())
        if (!c->isDestroying() && c->enabled() && dynamic_cast<I*>(c.get())) out.push_back(c.get());
    return out;
}

// Must name the same interfaces that toolkit objects are dispatched for: an object without a
// collider is a hit candidate only through this test.
bool hasToolkitHandler(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (c->isDestroying() || !c->enabled()) continue;
        Component* p = c.get();
        if (dynamic_cast<ClickHandler*>(p) || dynamic_cast<PressHandler*>(p) || dynamic_cast<DragHandler*>(p) ||
            dynamic_cast<HoverHandler*>(p) || dynamic_cast<TextInputHandler*>(p))
            return true;
    }
    return false;
}

bool underCanvas(const GameObject& o) { return o.getComponentInParent<Canvas>(true) != nullptr; }

// Needs at least one point, since it starts from the first. Points (3,5) and (1,9) give the box
// from (1,5) to (3,9).
Rect boundsOf(const std::vector<Vec2>& pts) {
    Vec2 lo = pts.front(), hi = pts.front();
    for (auto p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::fromMinMax(lo, hi);
}

// Goes from object space to world, then into the root's own space, where z is dropped before the
// root maps the point to pixels.
Vec2 objectToScreen(const GameObject& o, const UIRoot& root, Vec2 local) {
    glm::vec3 world = o.transform().transformPoint(glm::vec3(local, 0));
    glm::vec3 r = root.gameObject().transform().inverseTransformPoint(world);
    return root.toScreen({r.x, r.y});
}

// The screen box used for hit tests. An enabled collider with a positive size decides alone;
// otherwise the box encloses the visible widgets on and below the object, and there is none when
// no widget is visible.
std::optional<Rect> toolkitBox(const GameObject& o) {
    const UIRoot* root = UIRoot::of(o);
    if (auto* col = o.getComponent<UICollider>(); root && col && col->enabled() && col->size.x > 0 && col->size.y > 0) {
        // A centre of (10,0) with size (40,20) covers x from -10 to 30 and y from -10 to 10. The
        // corners are mapped one by one, so a rotated object gets the upright box around it.
        Rect local{col->center.x - col->size.x / 2, col->center.y - col->size.y / 2, col->size.x, col->size.y};
        std::vector<Vec2> pts;
        for (auto c : local.corners()) pts.push_back(objectToScreen(o, *root, c));
        return boundsOf(pts);
    }
    std::vector<Vec2> pts;
    for (auto* w : o.getComponentsInChildren<UIWidget>()) {
        if (!w->isVisible()) continue;
        if (auto r = w->screenRect())
            for (auto c : r->corners()) pts.push_back(c);
    }
    if (pts.empty()) return std::nullopt;
    return boundsOf(pts);
}

// The object's own widgets decide; only when it has none do those below it count. No widget at all
// gives 0.
int toolkitDepth(const GameObject& o) {
    auto own = o.getComponents<UIWidget>();
    auto widgets = own.empty() ? o.getComponentsInChildren<UIWidget>() : own;
    // Starting from the first widget rather than 0 keeps negative depths: -5 and -3 give -3.
    int d = widgets.empty() ? 0 : widgets.front()->depth;
    for (auto* w : widgets) d = std::max(d, w->depth);
    return d;
}

// Clipping panels above the object must have the point inside their clip range.
bool clipAllows(const GameObject& o, Vec2 point) {
    const UIRoot* root = UIRoot::of(o);
    if (!root) return true;
    // The walk starts at the object itself and runs to the top, and one clip range without the
    // point is enough to refuse it, so nested panels clip to their common area.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
        auto* p = t->gameObject().getComponent<UIPanel>();
        if (!p || !p->enabled() || p->clipping == Clipping::None) continue;
        Rect clip{p->clipCenter.x - p->clipSize.x / 2, p->clipCenter.y - p->clipSize.y / 2, p->clipSize.x, p->clipSize.y};
        std::vector<Vec2> pts;
        for (auto c : clip.corners()) pts.push_back(objectToScreen(p->gameObject(), *root, c));
        if (!boundsOf(pts).contains(point)) return false;
    }
    return true;
}

// The toolkit candidates served by one camera, in tree order.
void collectToolkit(GameObject& o, const UICamera& camera, Vec2 point, int& order, GameObject*& best, int& bestDepth) {
    // An inactive object ends the walk here, so nothing below it can be hit.
    if (!o.activeInHierarchy()) return;
    if (auto* other = o.getComponent<UICamera>(); other && other != &camera) return;   // its own camera serves it
    if (o.getComponent<Canvas>()) return;
    ++order;
    auto* col = o.getComponent<UICollider>();
    // The layer test covers this object only; its children are still visited and may be on a layer
    // the camera serves.
    if (((col && col->enabled()) || hasToolkitHandler(o)) && camera.servesLayer(o.layer())) {
        if (auto box = toolkitBox(o); box && box->contains(point) && clipAllows(o, point)) {
            int depth = toolkitDepth(o);
            // The first candidate wins whatever its depth, negative ones included. After that an
            // equal depth replaces the best, so with depths 5, 5 and 3 in tree order the second
            // object is hit.
            if (!best || depth >= bestDepth) {
                best = &o;
                bestDepth = depth;
            }
        }
    }
    for (auto* child : o.transform().children()) collectToolkit(child->gameObject(), camera, point, order, best, bestDepth);
}

// Widgets in the world: everything outside toolkit roots, canvases and camera trees.
void collectWorld(GameObject& o, const UICamera& camera, Vec2 point, int& order, GameObject*& best, int& bestDepth) {
    if (!o.activeInHierarchy() || o.getComponent<UIRoot>() || o.getComponent<Canvas>() || o.getComponent<UICamera>()) return;
    ++order;
    if (hasToolkitHandler(o) || o.getComponent<UICollider>()) {
        if (auto box = toolkitBox(o); box && box->contains(point)) {
            int depth = toolkitDepth(o);
            // best and bestDepth come in from collectToolkit for the same camera, so a world
            // widget takes over from a toolkit hit only at the same or a greater depth.
            if (!best || depth >= bestDepth) {
                best = &o;
                bestDepth = depth;
            }
        }
    }
    for (auto* child : o.transform().children()) collectWorld(child->gameObject(), camera, point, order, best, bestDepth);
}

void collectCanvas(GameObject& o, const Canvas& canvas, Vec2 point, GameObject*& best) {
    if (!o.activeInHierarchy()) return;
    // A nested canvas with its own sorting is ray cast by raycastCanvas in its own turn; walking
    // into it here would give its graphics this canvas's place in the order.
    if (auto* nested = o.getComponent<Canvas>(); nested && nested != &canvas && nested->overrideSorting) return;
    for (auto* g : o.getComponents<Graphic>()) {
        if (!g->enabled() || !g->raycastTarget) continue;
        auto* rt = g->rectTransform();
        if (!rt || !CanvasGroup::blocksRaycastsFor(o)) continue;
        if (rt->screenRect().contains(point)) best = &o;   // later in the tree draws on top
    }
    for (auto* child : o.transform().children()) collectCanvas(child->gameObject(), canvas, point, best);
}

// The object that handles interface I for a hit: the hit object for the toolkit; for a canvas, the
// nearest object upwards that has a handler.
template <class I>
GameObject* receiverFor(const std::optional<Hit>& hit) {
    if (!hit || !hit->object) return nullptr;
    if (!hit->canvas) return handlersOn<I>(*hit->object).empty() ? nullptr : hit->object;
    for (engine::Transform* t = &hit->object->transform(); t; t = t->parent()) {
        if (!handlersOn<I>(t->gameObject()).empty()) return &t->gameObject();
        // The root canvas is itself tested before the walk stops, but objects above it never
        // receive the event.
        if (t->gameObject().getComponent<Canvas>() && t->gameObject().getComponent<Canvas>()->isRootCanvas()) break;
    }
    return nullptr;
}

// Takes the handlers as Refs first and checks each again just before its call, because an earlier
// handler may destroy or disable a later one or deactivate the object. A null target is allowed
// and does nothing.
template <class I, class F>
void dispatch(GameObject* target, F&& call) {
    if (!target) return;
    std::vector<engine::Ref<Component>> refs;
    for (auto* c : handlersOn<I>(*target)) refs.emplace_back(c);
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        call(*dynamic_cast<I*>(c));
    }
}

} // namespace

EventSystem& EventSystem::current() {
    static EventSystem instance;
    return instance;
}

std::optional<Hit> EventSystem::raycastCanvas(engine::Engine& engine, Vec2 screen) const {
    // Canvases with their own sorting and a raycaster, highest order first; the first with a hit wins.
    std::vector<Canvas*> canvases;
    for (auto* c : engine.findObjectsOfType<Canvas>()) {
        if (!c->enabled() || !(c->isRootCanvas() || c->overrideSorting)) continue;
        auto* rc = c->gameObject().getComponent<GraphicRaycaster>();
        if (!rc || !rc->enabled()) continue;
        canvases.push_back(c);
    }
    // Reversing before the stable sort puts the canvas found later first among equals. Found as
    // A(1), B(0), C(1), they are tried as C, A, B.
    std::reverse(canvases.begin(), canvases.end());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->effectiveSortingOrder() > b->effectiveSortingOrder(); });
    for (auto* c : canvases) {
        GameObject* best = nullptr;
        collectCanvas(c->gameObject(), *c, screen, best);
        // The flag marks a canvas hit, which lets receiverFor search upwards for a handler.
        if (best) return Hit{best, true};
    }
    return std::nullopt;
}

std::optional<Hit> EventSystem::raycastToolkit(engine::Engine& engine, Vec2 screen) const {
    // Event cameras, highest depth first; the first with a hit wins.
    std::vector<UICamera*> cameras;
    for (auto* cam : engine.findObjectsOfType<UICamera>())
        if (cam->enabled() && cam->viewShown()) cameras.push_back(cam);
    std::reverse(cameras.begin(), cameras.end());
    std::stable_sort(cameras.begin(), cameras.end(), [](UICamera* a, UICamera* b) { return a->depth > b->depth; });
    UICamera* world = UICamera::worldCamera(engine);
    for (auto* cam : cameras) {
        // best and depth start afresh for each camera, so depths are compared within one camera
        // and never across two.
        GameObject* best = nullptr;
        int order = 0, depth = 0;
        // A scrolled view shows its content moved: the point is looked up where that content rests.
        collectToolkit(cam->gameObject(), *cam, screen - cam->scrollPixels(), order, best, depth);
        // The world camera also serves the widgets placed in the world.
        if (cam == world) {
            // The persistent scene is added by hand ahead of the indexed scenes; the later roots
            // win at equal depth.
            std::vector<GameObject*> roots = engine.scenes().persistentScene().rootObjects();
            for (int i = 0; i < engine.scenes().sceneCount(); ++i)
                for (auto* r : engine.scenes().sceneAt(i)->rootObjects()) roots.push_back(r);
            for (auto* r : roots) collectWorld(*r, *cam, screen, order, best, depth);
        }
        if (best) return Hit{best, false};
    }
    return std::nullopt;
}

// Any canvas hit hides the toolkit here, whereas the pointer methods ask both layers separately.
std::optional<Hit> EventSystem::raycast(engine::Engine& engine, Vec2 screen) const {
    if (auto hit = raycastCanvas(engine, screen)) return hit;
    return raycastToolkit(engine, screen);
}

EventSystem::Touch* EventSystem::findTouch(int id) {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// Finds or creates the entry for a pointer id. pointerUp leaves the entry in place with down
// cleared, so the next press with that id reuses it; only reset empties the list.
EventSystem::Touch& EventSystem::touch(int id) {
    if (auto* t = findTouch(id)) return *t;
    touches_.push_back({});
    touches_.back().id = id;
    touches_.back().event.pointerId = id;
    return touches_.back();
}

namespace {
// Sets the touch being handled for the duration of a dispatch.
struct CurrentScope {
    const PointerEvent*& slot;
    const PointerEvent* saved;
    // The former value is kept and put back, so a dispatch started from inside a handler does not
    // lose the outer event.
    CurrentScope(const PointerEvent*& s, const PointerEvent* now) : slot(s), saved(s) { slot = now; }
    ~CurrentScope() { slot = saved; }
};
} // namespace

void EventSystem::setSelected(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object) return;
    // Stored before the handlers run: a handler that selects the same object again returns at the
    // check above, and text typed from a handler goes to the new object. The old object hears of
    // the change first.
    selected_ = engine::Ref<GameObject>(object);
    dispatch<TextInputHandler>(old, [](TextInputHandler& h) { h.onSelect(false); });
    dispatch<TextInputHandler>(object, [](TextInputHandler& h) { h.onSelect(true); });
}

std::optional<Hit> EventSystem::raycastLayer(engine::Engine& engine, Vec2 screen, int layer) const {
    return layer == CANVAS ? raycastCanvas(engine, screen) : raycastToolkit(engine, screen);
}

// Compares the hover receiver of each layer with the one stored and sends calls only on a change:
// first the leave, then the enter. With lifted set, each layer is left without a ray cast.
void EventSystem::updateHover(engine::Engine& engine, Touch& t, bool lifted) {
    for (int layer = 0; layer < LAYERS; ++layer) {
        GameObject* now = lifted ? nullptr : receiverFor<HoverHandler>(raycastLayer(engine, t.event.position, layer));
        GameObject* before = t.hovered[layer].get();
        if (now == before) continue;
        t.hovered[layer] = engine::Ref<GameObject>(now);
        // Set before both calls, so the object being left already sees the new one in the event.
        // The layers share this field, and the last one that changed stays in it.
        t.event.hovered = engine::Ref<GameObject>(now);
        CurrentScope scope(current_, &t.event);
        dispatch<HoverHandler>(before, [&](HoverHandler& h) { h.onHover(t.event, false); });
        dispatch<HoverHandler>(now, [&](HoverHandler& h) { h.onHover(t.event, true); });
    }
}

void EventSystem::pointerDown(engine::Engine& engine, Vec2 screen, int pointerId) {
    Touch& t = touch(pointerId);
    t.down = true;
    t.noClick = false;
    t.event.position = t.event.pressPosition = t.lastDragPosition = screen;
    t.event.delta = {0, 0};
    t.event.dragging = false;
    for (int layer = 0; layer < LAYERS; ++layer) {
        t.dragTarget[layer].reset();
        // These hits stay for the whole touch: release, drag start and click look up their
        // receivers from here, even after the pointer has moved elsewhere.
        t.pressHit[layer] = raycastLayer(engine, screen, layer);
    }
    // Only event.pressed prefers the canvas; the press calls below go to the receivers of both
    // layers.
    const auto& top = t.pressHit[CANVAS] ? t.pressHit[CANVAS] : t.pressHit[TOOLKIT];
    t.event.pressed = engine::Ref<GameObject>(top ? top->object : nullptr);
    updateHover(engine, t, false);
    GameObject* input = receiverFor<TextInputHandler>(t.pressHit[CANVAS]);
    if (!input) input = receiverFor<TextInputHandler>(t.pressHit[TOOLKIT]);
    // A press where neither layer has a text receiver passes null and so clears the selection.
    setSelected(input);
    // markCurrentTouchNoClick acts on currentTouch_, so it is set while handlers run and restored
    // afterwards for nested calls.
    Touch* saved = currentTouch_;
    currentTouch_ = &t;
    {
        CurrentScope scope(current_, &t.event);
        for (int layer = 0; layer < LAYERS; ++layer)
            dispatch<PressHandler>(receiverFor<PressHandler>(t.pressHit[layer]), [&](PressHandler& h) { h.onPress(t.event, true); });
    }
    currentTouch_ = saved;
}

void EventSystem::pointerMove(engine::Engine& engine, Vec2 screen, int pointerId) {
    // Creates the touch if the id is new, so a pointer that was never pressed can still hover.
    Touch& t = touch(pointerId);
    t.event.delta = screen - t.event.position;
    t.event.position = screen;
    updateHover(engine, t, false);
    if (!t.down) return;
    Touch* saved = currentTouch_;
    currentTouch_ = &t;
    CurrentScope scope(current_, &t.event);
    // Measured from the press, not from the last move, so many small moves add up. With a
    // threshold of 10, a press at x 100 is no drag at 106 and becomes one at 112.
    if (!t.event.dragging && glm::length(screen - t.event.pressPosition) > dragThreshold) {
        t.event.dragging = true;
        // A dragged press no longer counts as a click.
        t.noClick = true;
        for (int layer = 0; layer < LAYERS; ++layer) {
            GameObject* target = receiverFor<DragHandler>(t.pressHit[layer]);
            t.dragTarget[layer] = engine::Ref<GameObject>(target);
            dispatch<DragHandler>(target, [&](DragHandler& h) { h.onDragStart(t.event); });
        }
    }
    if (t.event.dragging) {
        // The delta is now taken from the last drag position, which begins at the press. In that
        // example the first onDrag gets the full 12 pixels, so the way to the threshold is not
        // lost; it follows onDragStart in the same move.
        t.event.delta = screen - t.lastDragPosition;
        t.lastDragPosition = screen;
        for (int layer = 0; layer < LAYERS; ++layer)
            dispatch<DragHandler>(t.dragTarget[layer].get(), [&](DragHandler& h) { h.onDrag(t.event); });
    }
    currentTouch_ = saved;
}

void EventSystem::pointerUp(engine::Engine& engine, Vec2 screen, int pointerId) {
    Touch* found = findTouch(pointerId);
    // A release without a press before it, or a second release, is ignored.
    if (!found || !found->down) return;
    // Catching up with a last move first lets hover and drag reach the release point, and may
    // still turn the press into a drag.
    if (screen != found->event.position) pointerMove(engine, screen, pointerId);
    Touch& t = *findTouch(pointerId);
    t.event.position = screen;
    t.event.delta = {0, 0};
    Touch* saved = currentTouch_;
    currentTouch_ = &t;
    {
        CurrentScope scope(current_, &t.event);
        for (int layer = 0; layer < LAYERS; ++layer) {
            // The release goes to whoever got the press, wherever the pointer is now, so each
            // onPress(true) receiver can undo its pressed state.
            dispatch<PressHandler>(receiverFor<PressHandler>(t.pressHit[layer]), [&](PressHandler& h) { h.onPress(t.event, false); });
            if (t.event.dragging)
                dispatch<DragHandler>(t.dragTarget[layer].get(), [&](DragHandler& h) { h.onDragEnd(t.event); });
        }
        // noClick is read again for each layer, so a press, drag or click handler that calls
        // markCurrentTouchNoClick stops the clicks still to come.
        for (int layer = 0; layer < LAYERS && !t.noClick; ++layer) {
            GameObject* pressedOn = receiverFor<ClickHandler>(t.pressHit[layer]);
            // Only a release over what was pressed is a click.
            if (pressedOn && pressedOn == receiverFor<ClickHandler>(raycastLayer(engine, screen, layer)))
                dispatch<ClickHandler>(pressedOn, [&](ClickHandler& h) { h.onClick(t.event); });
        }
    }
    currentTouch_ = saved;
    t.down = false;
    t.event.dragging = false;
    // A lifted finger hovers over nothing.
    updateHover(engine, t, true);
}

void EventSystem::typeText(std::string_view text) {
    dispatch<TextInputHandler>(selected_.get(), [&](TextInputHandler& h) { h.onTextInput(text); });
}

void EventSystem::submit() {
    dispatch<TextInputHandler>(selected_.get(), [](TextInputHandler& h) { h.onSubmit(); });
}

void EventSystem::markCurrentTouchNoClick() {
    if (currentTouch_) currentTouch_->noClick = true;
}

// Forgets touches and selection without telling any handler: no leave, release or deselect call is
// sent.
void EventSystem::reset() {
    touches_.clear();
    selected_.reset();
    current_ = nullptr;
    currentTouch_ = nullptr;
}

std::optional<Hit> EventSystem::raycastFor(engine::Engine& engine, const engine::GameObject& object, Vec2 screen) const {
    return underCanvas(object) ? raycastCanvas(engine, screen) : raycastToolkit(engine, screen);
}

std::optional<Rect> screenBoxOf(const engine::GameObject& object) {
    if (underCanvas(object)) {
        auto* rt = object.getComponent<RectTransform>();
        if (!rt) return std::nullopt;
        return rt->screenRect();
    }
    auto box = toolkitBox(object);
    if (const UICamera* cam = UICamera::of(object); box && cam && UIRoot::of(object)) {
        // The reverse of the subtraction in raycastToolkit. With a scroll of (0,50), a box resting
        // at y 100 is seen at 150, and a pointer at 150 is looked up at 100.
        const Vec2 shift = cam->scrollPixels();
        box->x += shift.x;
        box->y += shift.y;
    }
    return box;
}

std::optional<Vec2> screenPointOf(const engine::GameObject& object) {
    auto box = screenBoxOf(object);
    if (!box) return std::nullopt;
    return box->center();
}

} // namespace ui
