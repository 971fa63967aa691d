// The local player's per-frame step.

#include "player/PlayerAttackComponent.h"

#include "actors/NPCSpawnBiom.h"
#include "actors/NetworkAttackComponent.h"
#include "quests/NewQuest.h"

#include "engine/Engine.h"

namespace game {

void PlayerAttackComponent::update() {
    AttackComponent::update();
    // Behaviour switches of many fighters are spread over the frames.
    EnemyAttackComponent::runPendingBehaviorSwitch(engine().time());
    if (isDead) return;
    const float now = engine().time();
    if (lastSlowTickTime < now - SLOW_TICK_SECONDS) {
        lastSlowTickTime = now;
        NPCSpawnBiom::updateSpawning();
    }
}

bool PlayerAttackComponent::isQuestRunning() const {
    const NewQuest* quest = NewQuest::findActiveQuest();
    return quest && quest->state == NewQuest::State::DURING;
}

} // namespace game
