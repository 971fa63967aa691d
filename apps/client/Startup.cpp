#include "Startup.h"

#include "engine/Engine.h"

namespace client {

void startup(engine::Engine& engine) {
    // The game's own start-up (its types, scenes and first objects) is added here as it is built.
    (void)engine;
}

} // namespace client
