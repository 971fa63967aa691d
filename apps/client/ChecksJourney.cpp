// Script conditions and actions for journeys of several clients: the marks they reach and wait for.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addJourneyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
