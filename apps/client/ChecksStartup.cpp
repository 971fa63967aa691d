// Script conditions and actions for start-up and connection: quality presets, administrator lines, the settings reply.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addStartupChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
