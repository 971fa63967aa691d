#pragma once

#include "ui/Events.h"
#include "ui/Geometry.h"

#include <engine/Component.h>
#include <engine/Ref.h>

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}

namespace ui {

// What a touch at a screen point lands on in one of the two systems.
struct Hit {
    engine::GameObject* object = nullptr;   // the toolkit object with the box, or the canvas graphic's object
    bool canvas = false;
};

// Turns pointer presses, moves and releases into widget events. The engine's canvases and the toolkit are
// two systems that each take every touch, as they do on the device: among the canvases the highest sorting
// order with something under the point wins; among the toolkit's event cameras the highest depth, and in
// one camera the deepest widget. What cannot be reached in its system (inactive, clipped, under a
// switched-off camera or raycaster, behind something else) gets nothing. Game screens of both kinds keep
// their own input gate for what lies under a screen of the other kind.
class EventSystem {
public:
    static EventSystem& current();

    // Movement beyond this many pixels from the press turns a touch into a drag, which is no click.
    float dragThreshold = 10;

    std::optional<Hit> raycastCanvas(engine::Engine& engine, Vec2 screen) const;
    std::optional<Hit> raycastToolkit(engine::Engine& engine, Vec2 screen) const;
    // The canvas hit, else the toolkit hit: what lies on top.
    std::optional<Hit> raycast(engine::Engine& engine, Vec2 screen) const;
    // The hit in the system the object belongs to.
    std::optional<Hit> raycastFor(engine::Engine& engine, const engine::GameObject& object, Vec2 screen) const;

    void pointerDown(engine::Engine& engine, Vec2 screen, int pointerId = 0);
    void pointerMove(engine::Engine& engine, Vec2 screen, int pointerId = 0);
    void pointerUp(engine::Engine& engine, Vec2 screen, int pointerId = 0);

    // Keyboard: to the selected input.
    void typeText(std::string_view text);
    void submit();
    engine::GameObject* selected() const { return selected_.get(); }
    void setSelected(engine::GameObject* object);

    // The touch whose events are being handled; none outside a handler.
    const PointerEvent* currentTouch() const { return current_; }
    // Inside a press or drag handler: the release of this touch will not count as a click.
    void markCurrentTouchNoClick();

    // Forgets every touch and the selection.
    void reset();

private:
    static constexpr int CANVAS = 0, TOOLKIT = 1, LAYERS = 2;
    struct Touch {
        int id = 0;
        PointerEvent event;
        std::optional<Hit> pressHit[LAYERS];
        engine::Ref<engine::GameObject> dragTarget[LAYERS];
        engine::Ref<engine::GameObject> hovered[LAYERS];
        Vec2 lastDragPosition{0, 0};
        bool noClick = false;
        bool down = false;
    };
    Touch& touch(int id);
    Touch* findTouch(int id);
    std::optional<Hit> raycastLayer(engine::Engine& engine, Vec2 screen, int layer) const;
    void updateHover(engine::Engine& engine, Touch& t, bool lifted);

    std::deque<Touch> touches_;   // stable references while handlers run
    engine::Ref<engine::GameObject> selected_;
    const PointerEvent* current_ = nullptr;
    Touch* currentTouch_ = nullptr;
};

// Where a tap on an object lands: the centre of its box on the screen; none when it has no box.
std::optional<Vec2> screenPointOf(const engine::GameObject& object);
// The screen box of an object as touches see it; none when it has none.
std::optional<Rect> screenBoxOf(const engine::GameObject& object);

} // namespace ui
