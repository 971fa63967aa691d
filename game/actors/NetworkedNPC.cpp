#include "actors/NetworkedNPC.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Animator.h"

#include <glm/geometric.hpp>

namespace game {

void NetworkedNPC::awake() {
    comp = engine::Ref<NPCAttackComponent>(getComponent<NPCAttackComponent>());
    if (NPCAttackComponent* fighter = comp.get()) {
        fighter->networkSync = engine::Ref<NetworkedNPC>(this);
        fighter->startBehaviorTree();
        if (NPCPool::isPrewarm) fighter->stopBehaviorTree();
    }
}

void NetworkedNPC::onEnable() {
    if (NPCAttackComponent* fighter = comp.get()) fighter->isDead = false;
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) networkCore = engine::Ref<NetworkCore>(player->getNetworkCore());
    markActive();
}

void NetworkedNPC::onDisable() { id = 0; }

void NetworkedNPC::markActive() { lastActivityTime = engine().time(); }

void NetworkedNPC::setMine(bool value) {
    mine = value;
    markActive();
    if (NPCAttackComponent* fighter = comp.get()) {
        if (value)
            fighter->startBehaviorTree();
        else
            fighter->stopBehaviorTree();
    }
}

void NetworkedNPC::playAnimState(int stateHash) {
    if (auto* animator = getComponent<engine::Animator>()) animator->crossFadeInFixedTime(stateHash, 0.25f);
    markActive();
}

void NetworkedNPC::setNetworkState(const glm::vec3& position, const glm::quat& rotation) {
    const float d = glm::distance(transform().position(), position);
    if (d > TELEPORT_DISTANCE) hasNetworkPosition = false;
    if (hasNetworkPosition) {
        if (d > STOP_DISTANCE) {
            catchUpFactor = d > 15 ? 2.3f : d > 10 ? 2.2f : d > 5 ? 2.1f : 2.0f;
            isInterpolating = true;
            networkTargetPosition = position;
            networkTargetRotation = rotation;
        } else {
            isInterpolating = false;
        }
        markActive();
        return;
    }
    // Far away or the first update: jump there, keeping the rotation.
    isInterpolating = false;
    transform().setPosition(position);
    hasNetworkPosition = true;
    markActive();
}

// The local player's connection, else the scene's, so a request made before the player came still goes out.
NetworkCore* NetworkedNPC::hub() {
    if (!networkCore) {
        if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) networkCore = engine::Ref<NetworkCore>(player->getNetworkCore());
    }
    if (!networkCore) networkCore = engine::Ref<NetworkCore>(engine().findObjectOfType<NetworkCore>());
    return networkCore.get();
}

void NetworkedNPC::requestAI() {
    NetworkCore* core = hub();
    const NPCAttackComponent* fighter = comp.get();
    if (!core || !fighter) return;
    const glm::vec3 p = transform().position();
    core->requestAi(id, gameObject().name(), fighter->getLevel(), p.x, p.y, p.z, fighter->isQuestDrop());
}

} // namespace game
