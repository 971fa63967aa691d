// Script conditions and actions for what a player owns: the bag, worn pieces, quick slots, pets.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addItemChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
