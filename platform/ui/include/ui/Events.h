#pragma once

#include "ui/Geometry.h"

#include <engine/Ref.h>

#include <string_view>

namespace engine {
class GameObject;
}

namespace ui {

// One pointer (a finger or the mouse) as the handlers see it. Positions are screen pixels from the
// lower-left corner.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};          // movement since the previous event of this pointer
    Vec2 pressPosition{0, 0};
    engine::Ref<engine::GameObject> pressed;   // what the press went to
    engine::Ref<engine::GameObject> hovered;   // what is under the pointer now
    bool dragging = false;
};

// Handler interfaces, mixed into components. The event goes to the object under the pointer or, for the
// engine's canvas widgets, to the nearest object above it that handles that kind of event.
class ClickHandler {
public:
    virtual ~ClickHandler() = default;
    virtual void onClick(const PointerEvent& e) = 0;
};

class PressHandler {
public:
    virtual ~PressHandler() = default;
    // down: pressed (true) or released (false).
    virtual void onPress(const PointerEvent& e, bool down) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDragStart(const PointerEvent& e) {}
    // e.delta: the pointer's movement in screen pixels since the previous drag event.
    virtual void onDrag(const PointerEvent& e) = 0;
    // e.pressPosition and e.position: where the press began and where it was released.
    virtual void onDragEnd(const PointerEvent& e) {}
};

class HoverHandler {
public:
    virtual ~HoverHandler() = default;
    virtual void onHover(const PointerEvent& e, bool entered) = 0;
};

// Keyboard focus: the input that was clicked last takes typed text and submit.
class TextInputHandler {
public:
    virtual ~TextInputHandler() = default;
    virtual void onSelect(bool selected) {}
    virtual void onTextInput(std::string_view text) = 0;
    // Select-all and delete.
    virtual void onClearText() = 0;
    virtual void onSubmit() {}
};

} // namespace ui
