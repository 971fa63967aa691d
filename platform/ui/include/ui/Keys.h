#pragma once

namespace engine {
class Engine;
}

namespace ui {

enum class Key { Escape, Return };

// Keys pressed by the simulated input: down for the frame in which they were pressed (or, pressed between
// frames, for the next frame).
void pressKey(engine::Engine& engine, Key key);
bool getKeyDown(engine::Engine& engine, Key key);

} // namespace ui
