// Script conditions and actions for the economy and social play: stores, auctions, crafting, friends, clans, duels, the inbox.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addEconomyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
