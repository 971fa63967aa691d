#pragma once

namespace engine {
class Engine;
}

namespace client {

// Everything the client does between making the engine and loading the first scene: registering the
// game's component types, scenes and templates. The game's start-up chain is called from here.
void startup(engine::Engine& engine);

} // namespace client
