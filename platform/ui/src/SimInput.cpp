/*
 * Drives the UI as a user would, by sending pointer and text events through the current
 * EventSystem. Objects are looked up by name or path, turned into a screen point, and hit-tested
 * to tell whether the event lands on them. The events are sent even when something covers the
 * target, so the returned flag reports the hit and not whether input was sent.
 */
#include "ui/SimInput.h"

#include "ui/EventSystem.h"
#include <engine/world/Input.h>

#include <engine/Engine.h>

namespace ui {

engine::GameObject* SimInput::find(std::string_view nameOrPath) const { return engine_.find(nameOrPath); }

// A hit counts when it lies on the target, below it or above it in the hierarchy, so hitting a
// button's label counts as hitting the button.
bool SimInput::reached(const engine::GameObject& target, Vec2 point) const {
    auto hit = EventSystem::current().raycastFor(engine_, target, point);
    if (!hit || !hit->object) return false;
    const auto& hitT = hit->object->transform();
    const auto& targetT = target.transform();
    return hitT.isChildOf(targetT) || targetT.isChildOf(hitT);
}

bool SimInput::click(std::string_view nameOrPath) {
    engine::GameObject* o = find(nameOrPath);
    return o && click(*o);
}

bool SimInput::click(engine::GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    auto point = screenPointOf(object);
    if (!point) return false;
    // Tested before the press, because the handlers may move, hide or destroy the object.
    bool ok = reached(object, *point);
    // The finger lands whatever is there: a covering screen takes the tap.
    auto& es = EventSystem::current();
    es.pointerDown(engine_, *point);
    es.pointerUp(engine_, *point);
    return ok;
}

bool SimInput::tap(Vec2 pixels) {
    auto& es = EventSystem::current();
    bool hit = es.raycast(engine_, pixels).has_value();
    es.pointerDown(engine_, pixels);
    es.pointerUp(engine_, pixels);
    return hit;
}

bool SimInput::type(std::string_view nameOrPath, std::string_view text, bool submit, bool append) {
    engine::GameObject* o = find(nameOrPath);
    if (!o || !click(*o)) return false;
    auto& es = EventSystem::current();
    engine::GameObject* sel = es.selected();
    // The click may have selected nothing or something unrelated, and then no text is sent.
    if (!sel || !(sel->transform().isChildOf(o->transform()) || o->transform().isChildOf(sel->transform()))) return false;
    if (!append)
        for (const auto& c : sel->components())
            if (auto* h = dynamic_cast<TextInputHandler*>(c.get()); h && c->enabled()) h->onClearText();
    es.typeText(text);
    if (submit) es.submit();
    return true;
}

bool SimInput::drag(std::string_view nameOrPath, Vec2 delta, int steps) {
    engine::GameObject* o = find(nameOrPath);
    if (!o || !o->activeInHierarchy()) return false;
    auto point = screenPointOf(*o);
    if (!point) return false;
    bool ok = reached(*o, *point);
    dragAt(*point, delta, steps);
    return ok;
}

void SimInput::dragAt(Vec2 from, Vec2 delta, int steps) {
    // Guards the division below; zero steps still gives one move.
    if (steps < 1) steps = 1;
    auto& es = EventSystem::current();
    es.pointerDown(engine_, from);
    // With delta (100, 0) and 4 steps the moves land 25, 50, 75 and 100 pixels from the start.
    for (int i = 1; i <= steps; ++i) es.pointerMove(engine_, from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
    es.pointerUp(engine_, from + delta);
}

bool SimInput::hover(std::string_view nameOrPath) {
    engine::GameObject* o = find(nameOrPath);
    if (!o || !o->activeInHierarchy()) return false;
    auto point = screenPointOf(*o);
    if (!point) return false;
    EventSystem::current().pointerMove(engine_, *point);
    return reached(*o, *point);
}

void SimInput::moveAway() { EventSystem::current().pointerMove(engine_, {-100000, -100000}); }

void SimInput::pressEscape() { engine::Input::pressKey(engine::KeyCode::Escape); }

} // namespace ui
