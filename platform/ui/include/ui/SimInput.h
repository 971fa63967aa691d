#pragma once

#include "ui/Geometry.h"

#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}

namespace ui {

// A player's fingers and keys, for tests and the client's input script. Each action touches the screen
// where the object is, so it reaches only what a player could reach there.
class SimInput {
public:
    explicit SimInput(engine::Engine& engine) : engine_(engine) {}
    engine::Engine& engine() const { return engine_; }

    // An active object by name ("OKButton") or by path from an active root ("MessageUI/Camera/Anchor").
    engine::GameObject* find(std::string_view nameOrPath) const;

    // Taps the centre of the object. True when the tap landed on the object, inside it, or on the object
    // it belongs to; false when it is missing, hidden, covered or its screen takes no input.
    bool click(std::string_view nameOrPath);
    bool click(engine::GameObject& object);
    // Taps a screen point; true when something took the tap.
    bool tap(Vec2 pixels);

    // Taps the input and types the text (replacing what was there unless `append`); with `submit` presses
    // Return after. False when the input could not be reached.
    bool type(std::string_view nameOrPath, std::string_view text, bool submit = false, bool append = false);

    // Presses the object, moves the finger by `delta` pixels in `steps` equal moves, and releases.
    bool drag(std::string_view nameOrPath, Vec2 delta, int steps = 4);
    void dragAt(Vec2 from, Vec2 delta, int steps = 4);

    // Moves the finger (not pressed) over the object, or off every object: hover enter and exit.
    bool hover(std::string_view nameOrPath);
    void moveAway();

    // The back key: down in the next frame (the engine's input), up the frame after.
    void pressEscape();

private:
    bool reached(const engine::GameObject& target, Vec2 point) const;
    engine::Engine& engine_;
};

} // namespace ui
