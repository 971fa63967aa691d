// Script conditions and actions for places: homes, furniture, buses, doors, water, storage, vehicles.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addPlaceChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
