#include "actors/NetworkedAI.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/TemplateKinds.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/world/Physics.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"

#include <glm/geometric.hpp>


namespace game {

NetworkedAI* NetworkedAI::findOrCreate(std::string_view id, std::string_view aiName) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && player->isInPeaceArea) return nullptr;
    if (!cruxRoot) cruxRoot = engine::Ref<engine::GameObject>(engine::Engine::current().find("Crux"));
    engine::GameObject* crux = cruxRoot.get();
    if (!crux) return nullptr;
    for (NetworkedAI* ai : crux->getComponentsInChildren<NetworkedAI>(true)) {
        if (ai->id == id) return ai;
    }
    // The server names the template: only an enemy's is taken.
    // Another player's avatar is no AI enemy, though it fights like one.
    auto tmpl = findTemplateOfKind(aiName, "AI enemy", [](const engine::Component& c) {
        return dynamic_cast<const EnemyAttackComponent*>(&c) && !dynamic_cast<const NetworkAttackComponent*>(&c);
    });
    engine::GameObject* made = tmpl ? instantiateTemplate(*tmpl, aiName) : nullptr;
    auto* fighter = made ? made->getComponent<EnemyAttackComponent>() : nullptr;
    if (!fighter) return nullptr;
    NetworkedAI* ai = addNetworkedAI(id, *fighter);
    fighter->transform().setParent(&crux->transform());
    return ai;
}

NetworkedAI* NetworkedAI::addNetworkedAI(std::string_view id, EnemyAttackComponent& fighter) {
    if (NetworkedAI* existing = fighter.networkedAI.get()) return existing;
    if (NetworkedAI* existing = fighter.getComponent<NetworkedAI>()) return existing;
    fighter.alwaysSeeking = true;
    fighter.minSeekStateLength = 100;
    fighter.maxSeekStateLength = 1000;
    fighter.seekDistance = SEEK_DISTANCE;
    if (auto* body = fighter.getComponent<engine::Rigidbody>()) body->setMass(MASS);
    NetworkedAI& ai = fighter.addNetworkedAI();
    if (!fighter.getTarget()) fighter.setTarget(ZELUtil::getPlayer(true));
    fighter.isEnemyWithPlayer = true;
    ai.id = id.empty() ? std::to_string(engine::Guid::newGuid().hashCode()) : std::string(id);
    ai.puppet = engine::Ref<EnemyAttackComponent>(&fighter);
    // AI enemies live under the scene's "Crux", where the server's messages about them look them up: a crowd
    // member made an AI enemy elsewhere would be built a second time by the first message naming it.
    if (!cruxRoot) cruxRoot = engine::Ref<engine::GameObject>(engine::Engine::current().find("Crux"));
    if (engine::GameObject* crux = cruxRoot.get(); crux && !fighter.transform().isChildOf(crux->transform()))
        fighter.transform().setParent(&crux->transform());
    return &ai;
}

void NetworkedAI::setController(std::string_view name) {
    controllerName = std::string(name);
    EnemyAttackComponent* fighter = puppet.get();
    if (!fighter) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && player->nickName == controllerName) {
        fighter->startBehaviorTree();
        // An AI enemy always seeks: its driver runs the attack tree on the target it was made with, as a
        // fighter that takes a target does. Without one to seek the trees only wander.
        if (AttackComponent* target = fighter->getTarget(); target && !target->isDead && fighter->attackBehavior)
            fighter->changeBehavior(fighter->attackBehavior, "targetToSearchFor", &target->gameObject());
    } else {
        fighter->stopBehaviorTree();
    }
}

void NetworkedAI::applyStats(const glm::vec3& position, float health, float maxHealth, const glm::vec3&, int, int, int,
                             float strength) {
    EnemyAttackComponent* fighter = puppet.get();
    if (fighter && health != 0) {
        fighter->setMaxLife(maxHealth);
        fighter->setStrength(strength);
        fighter->updateLife(health);
    }
    targetPosition = position;
    const float d = glm::distance(transform().position(), position);
    isInterpolating = d > SNAP_DISTANCE && d <= SLIDE_DISTANCE;
}

void NetworkedAI::playHurtAnim() {
    if (EnemyAttackComponent* fighter = puppet.get()) fighter->playHurt();
}

void NetworkedAI::onHitReceived() {
    NetworkCore* hub = connection();
    if (hub) {
        hub->announceAiHurtAnim(id, gameObject().name());
        hub->announceAiHit(id, gameObject().name(), 0);
    }
    requestNewTarget();
}

void NetworkedAI::requestNewTarget() {
    const float now = engine().fixedTime();
    if (lastTargetRequestTime != 0 && now - lastTargetRequestTime <= TARGET_REQUEST_SECONDS) return;
    NetworkCore* hub = connection();
    if (!hub) return;
    hub->requestNewAiTarget(id, gameObject().name());
    lastTargetRequestTime = now;
}

NetworkCore* NetworkedAI::connection() {
    if (!networkCore) {
        PlayerAttackComponent* player = ZELUtil::getPlayer(true);
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        networkCore = engine::Ref<NetworkCore>(hub ? hub : engine().findObjectOfType<NetworkCore>());
    }
    return networkCore.get();
}

void NetworkedAI::scheduleDriver() {
    engine::Ref<NetworkedAI> self(this);
    startRoutine(ZELUtil::invokeLaterRoutine([self] { if (self) self->driverStep(); }, DRIVER_SECONDS));
}

// The chain ends for good once the enemy or the player is out of the fight.
void NetworkedAI::driverStep() {
    EnemyAttackComponent* fighter = puppet.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (destroyed || !isActiveAndEnabled() || !fighter || fighter->isDead) return;
    if (!player || player->isDead) return;
    // A peace area only pauses the refill: the chain goes on and refills again once the player leaves it.
    if (!player->isInPeaceArea && player->nickName == controllerName) fighter->updateEnergy(fighter->getMaxEnergy());
    // An enemy no client drives yet (one the crowd or a quest made here) asks the server for its target:
    // the server hands it to a driver and tells the room, so it does not stand idle until it is stunned.
    if (!player->isInPeaceArea && controllerName.empty() && NetworkCore::isLoggedIn) requestNewTarget();
    // Played offline, no server names a driver and no other client is there: this one drives.
    if (!player->isInPeaceArea && !GameStart::enableNetworking && controllerName != player->nickName) setController(player->nickName);
    scheduleDriver();
}

void NetworkedAI::update() {
    if (!isInterpolating) return;
    const glm::vec3 now = transform().position();
    const float t = std::min(1.0f, engine().deltaTime() * SLIDE_SPEED);
    transform().setPosition(now + (targetPosition - now) * t);
    if (glm::distance(transform().position(), targetPosition) < ARRIVED_DISTANCE) isInterpolating = false;
}

} // namespace game
