/*
 * Moves a pooled NPC in one of two roles, chosen each frame by the mine flag. The controlling
 * client runs the behaviour tree and announces position and animation, while a puppet keeps its
 * tree stopped and glides toward the last received state. Both roles share lastActivityTime:
 * movement, animation, state updates and role changes refresh it, and its age triggers the
 * recovery steps. Outgoing messages go through hub() and are dropped while it yields no
 * connection.
 */
#include "actors/NetworkedNPC.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "behaviour/Tree.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Navigation.h"

#include <glm/geometric.hpp>

namespace game {

// While a transition runs, the state being entered is the animator's next state, and a layer that
// is not in transition gives hash 0. Layers 0, 1 and 2 are tried in that order and the first
// non-zero hash wins, so hashes 0, 57, 90 report 57.
void NetworkSyncAnimStateBehaviorNPC::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    NetworkedNPC* owner = npc.get();
    if (!owner) return;
    int hash = animator.getNextAnimatorStateInfo(0).fullPathHash;
    if (hash == 0) hash = animator.getNextAnimatorStateInfo(1).fullPathHash;
    if (hash == 0) hash = animator.getNextAnimatorStateInfo(2).fullPathHash;
    owner->reportAnimState(hash);
}

void NetworkedNPC::awake() {
    comp = engine::Ref<NPCAttackComponent>(getComponent<NPCAttackComponent>());
    engine::Animator* anim = gameObject().getComponentInChildren<engine::Animator>(true);
    animator = engine::Ref<engine::Animator>(anim);
    if (anim) anim->keepAnimatorStateOnDisable = true;
    navAgent = engine::Ref<engine::NavMeshAgent>(getComponent<engine::NavMeshAgent>());
    // The tree starts before it is known who controls the NPC. A prewarmed one is stopped again at
    // once, and a puppet's is stopped by the check in puppetStep.
    if (NPCAttackComponent* fighter = comp.get()) {
        fighter->networkSync = engine::Ref<NetworkedNPC>(this);
        fighter->startBehaviorTree();
        if (NPCPool::isPrewarm) fighter->stopBehaviorTree();
    }
}

void NetworkedNPC::onEnable() {
    if (NPCAttackComponent* fighter = comp.get()) fighter->isDead = false;
    // Dropping the cached connection makes a reused object take the current player's; if there is
    // no player yet, hub() tries again on each call.
    networkCore.reset();
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) networkCore = engine::Ref<NetworkCore>(player->getNetworkCore());
    syncBehaviours.clear();
    if (engine::Animator* anim = animator.get()) {
        syncBehaviours = anim->getBehaviours<NetworkSyncAnimStateBehaviorNPC>();
        for (auto& b : syncBehaviours) b->npc = engine::Ref<NetworkedNPC>(this);
    }
    // Without a fresh stamp a reused NPC would carry the age from its previous use and could hit
    // the idle limits on its first frame.
    markActive();
    if (engine::NavMeshAgent* agent = navAgent.get()) {
        // Placed by the pool first, then back on the mesh a frame later.
        agent->setEnabled(false);
        // The agent is passed as a parameter, not captured, so the reference lives in the
        // coroutine's own frame across the wait. It is checked again afterwards because the agent
        // may be gone by then.
        startRoutine([](engine::Ref<engine::NavMeshAgent> a) -> engine::Routine {
            co_await engine::nextFrame();
            if (engine::NavMeshAgent* back = a.get()) back->setEnabled(true);
        }(engine::Ref<engine::NavMeshAgent>(agent)));
    }
}

void NetworkedNPC::onDisable() { id = 0; }

void NetworkedNPC::markActive() { lastActivityTime = engine().time(); }

bt::Tree* NetworkedNPC::behaviorTree() const {
    const NPCAttackComponent* fighter = comp.get();
    return fighter ? fighter->getTree() : nullptr;
}

void NetworkedNPC::setMine(bool value) {
    mine = value;
    // The new role starts with a full idle allowance instead of inheriting the silence of the old
    // one.
    markActive();
    if (NPCAttackComponent* fighter = comp.get()) {
        if (value)
            fighter->startBehaviorTree();
        else
            fighter->stopBehaviorTree();
    }
}

void NetworkedNPC::playAnimState(int stateHash) {
    if (engine::Animator* anim = animator.get()) anim->crossFadeInFixedTime(stateHash, 0.25f);
    markActive();
}

void NetworkedNPC::reportAnimState(int stateHash) {
    if (mine) {
        if (NetworkCore* core = hub()) core->announceNpcAnim(id, stateHash, transform().position());
    }
    markActive();
}

void NetworkedNPC::announceHealth(float health, float maxHealth, const std::optional<std::string>& attackerName,
                                  std::int32_t attackerNpcId) {
    if (NetworkCore* core = hub()) core->announceAiHealth(id, health, maxHealth, transform().position(), attackerName, attackerNpcId);
}

void NetworkedNPC::announceDeath(const std::optional<std::string>& killerName) {
    if (NetworkCore* core = hub()) core->announceAiDie(id, transform().position(), killerName);
    if (NPCAttackComponent* fighter = comp.get()) fighter->stopBehaviorTree();
}

void NetworkedNPC::setNetworkState(const glm::vec3& position, const glm::quat& rotation) {
    const float d = glm::distance(transform().position(), position);
    // Clearing the flag sends a distant update down the same path as a first one. A gap of 25
    // jumps, 12 glides with factor 2.2, and 0.05 ends the glide where the puppet stands.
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

NetworkCore* NetworkedNPC::hub() {
    if (!networkCore) {
        if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) networkCore = engine::Ref<NetworkCore>(player->getNetworkCore());
    }
    return networkCore.get();
}

void NetworkedNPC::requestAI() {
    NetworkCore* core = hub();
    const NPCAttackComponent* fighter = comp.get();
    if (!core || !fighter) return;
    const glm::vec3 p = transform().position();
    core->requestAi(id, gameObject().name(), fighter->getLevel(), p.x, p.y, p.z, fighter->isQuestDrop());
}

// ---- the frame

void NetworkedNPC::update() {
    const NPCAttackComponent* fighter = comp.get();
    if (!fighter || fighter->isDead) return;
    const float now = engine().time();
    if (mine)
        controllerStep(now);
    else
        puppetStep(now);
}

// Relies on update() having checked that comp is set.
void NetworkedNPC::controllerStep(float now) {
    NPCAttackComponent& fighter = *comp;
    if (now - lastTreeCheckTime > 1.0f) lastTreeCheckTime = now;
    NetworkCore* core = hub();
    const glm::vec3 p = transform().position();
    if (now - lastRangeCheckTime > RANGE_CHECK_SECONDS) {
        if (core) core->checkNpcOutOfRange(id, p.x, p.y, p.z);
        lastRangeCheckTime = now;
    }
    const bool quiet = lastActivityTime > 0;
    engine::NavMeshAgent* agent = navAgent.get();
    // Tested before the longer quiet limit, so an idle NPC off the mesh is killed after 5 seconds,
    // while one still on it is sent fleeing after 10.
    if (quiet && now - lastActivityTime > OFF_MESH_SECONDS && agent && !agent->isOnNavMesh()) {
        engine::Log::info("IS mine: detected idle netowrkedNPC !agent.isOnNavMesh: " + gameObject().name() + "(" +
                          std::to_string(id) + ").. killing it");
        fighter.setTarget(nullptr);
        fighter.kill();
        markActive();
        return;
    }
    if (quiet && now - lastActivityTime > QUIET_SECONDS) {
        fighter.changeBehavior(fighter.fleeBehavior);
        return;
    }
    // A speedV beyond 3 either way announces every frame. Otherwise a walking NPC announces after
    // 0.33 seconds and a standing one after 3: at 0.5 seconds since the last message, speed 2
    // sends and speed 0 waits.
    const float sinceAnnounce = now - lastAnnounceTime;
    bool announce = false;
    if (fighter.speedV > 3) announce = true;
    else if (sinceAnnounce > STANDING_ANNOUNCE_SECONDS) announce = true;
    else if (fighter.speedV < -3) announce = true;
    else if (!(fighter.speed > 0)) announce = false;
    else announce = sinceAnnounce > WALKING_ANNOUNCE_SECONDS;
    if (!announce) return;
    if (core) {
        core->announceNetworkedNpc(gameObject().name(), id, fighter.getLevel(), p, transform().rotation(),
                                   fighter.isFighting(), fighter.isQuestDrop());
    }
    lastAnnounceTime = now;
    // Standing announcements don't count as activity, so an NPC that stays put still ages toward
    // the idle limits.
    if (fighter.speed > 0) markActive();
}

void NetworkedNPC::puppetStep(float now) {
    NPCAttackComponent& fighter = *comp;
    if (now - lastTreeCheckTime > 1.0f) {
        if (fighter.hasBehaviorTree()) fighter.stopBehaviorTree();
        lastTreeCheckTime = now;
    }
    // A target of exactly zero is taken as none received yet.
    if (isInterpolating && networkTargetPosition != glm::vec3(0.0f)) {
        const float dt = engine().deltaTime();
        const glm::vec3 here = transform().position();
        // Each frame covers a share of the remaining gap, so the glide slows as it nears: with dt
        // 0.02 and factor 2.2, a gap of 12 shrinks by about 0.53. Capping the share at 1 prevents
        // overshoot on a long frame. Height eases separately, at its own fixed rate.
        const glm::vec3 flat = glm::mix(glm::vec3(here.x, 0, here.z), glm::vec3(networkTargetPosition.x, 0, networkTargetPosition.z),
                                        std::min(1.0f, dt * catchUpFactor));
        const float height = glm::mix(here.y, networkTargetPosition.y, std::min(1.0f, dt * 5.0f));
        transform().setPosition({flat.x, height, flat.z});
        transform().setRotation(glm::slerp(transform().rotation(), networkTargetRotation, std::min(1.0f, dt * 4.0f)));
    }
    if (lastActivityTime > 0 && now - lastActivityTime > SILENT_PUPPET_SECONDS) {
        engine::Log::info("not mine: detected idle netowrkedNPC: " + gameObject().name() + "(" + std::to_string(id) + ")");
        // This only asks; the role changes when setMine is called. Marking activity afterwards
        // spaces repeated requests by the same 3 seconds.
        requestAI();
        markActive();
    }
}

} // namespace game
