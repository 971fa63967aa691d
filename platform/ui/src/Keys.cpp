#include "ui/Keys.h"

#include <engine/Engine.h>

#include <cstdint>
#include <map>

namespace ui {

namespace {
// The frame each key is down in; keyed by engine so that a later engine starts clean.
struct KeyState {
    const engine::Engine* engine = nullptr;
    std::map<Key, uint64_t> frames;
};
KeyState g_keys;

KeyState& stateFor(const engine::Engine& e) {
    if (g_keys.engine != &e) g_keys = KeyState{&e, {}};
    return g_keys;
}
} // namespace

void pressKey(engine::Engine& engine, Key key) {
    stateFor(engine).frames[key] = engine.inFrame() ? engine.frameCount() : engine.frameCount() + 1;
}

bool getKeyDown(engine::Engine& engine, Key key) {
    auto& s = stateFor(engine);
    auto it = s.frames.find(key);
    return it != s.frames.end() && it->second == engine.frameCount() && engine.inFrame();
}

} // namespace ui
