// Script conditions and actions for fights: bodies, attacks, life, deaths and what they drop.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addFightChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
