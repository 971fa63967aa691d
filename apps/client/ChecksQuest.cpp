// Script conditions and actions for quests, the tutorial, crowds, AI enemies and episodes.
#include "DemoPlay.h"

#include "engine/Engine.h"

namespace client {

void addQuestChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
}

} // namespace client
