/*
 * Runs an NPC through repeated lives: enabling restores its life and clears the marks of the last
 * one, fighting goes through the behaviour tree and an optional AI weapon, and destroySelf hands
 * the body back to the pool. setLevel derives the statistics and stores the life values that
 * onEnable reads back, so the level shapes later lives too. A new target switches the tree only on
 * the client that owns the NPC. Hits, death and loot are reported through the network sync and the
 * player's network core, and without a sync these reports are skipped.
 */
#include "actors/NPCAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "combat/AiWeapon.h"
#include "combat/NerdRageManager.h"
#include "core/PaddedValue.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"

#include "behaviour/Tree.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "phone/Phone.h"

#include <glm/geometric.hpp>
#include <algorithm>

namespace game {

namespace {
// Freeze every rotation and the Y position: the NPC walks on the ground without falling.
constexpr int WALKING_CONSTRAINTS = 116;

// The stored text is unpadded before parsing; text that is no number reads as 0.
int readInt(const std::string& stored) { return parseIntText(ZELUtil::unpadValue(stored)).value_or(0); }
float readFloat(const std::string& stored) { return parseFloatText(ZELUtil::unpadValue(stored)).value_or(0.0f); }

// A null fighter gives false, because dynamic_cast of a null pointer is null; callers may read the
// fighter's fields once this returns true.
bool isPlayerFighter(const AttackComponent* f) {
    return dynamic_cast<const PlayerAttackComponent*>(f) || dynamic_cast<const NetworkAttackComponent*>(f);
}
} // namespace

int NPCAttackComponent::getLevel() const { return readInt(npcLevel); }
void NPCAttackComponent::setNpcLevel(int level) { npcLevel = ZELUtil::padValue(numberText(level)); }
float NPCAttackComponent::getBaseMaxLife() const { return readFloat(baseMaxLife); }
void NPCAttackComponent::setBaseMaxLife(float value) { baseMaxLife = ZELUtil::padValue(numberText(value)); }
float NPCAttackComponent::getOLife() const { return readFloat(oLife); }
void NPCAttackComponent::setOLife(float value) { oLife = ZELUtil::padValue(numberText(value)); }
float NPCAttackComponent::getRageChance() const { return readFloat(rageChanceValue); }
void NPCAttackComponent::setRageChance(float value) { rageChanceValue = ZELUtil::padValue(numberText(value)); }

namespace {
// Per-level factors of strength and life: they grow with the level up to 50 and stay there.
int levelFactor(int level, float top) {
    if (level > 50) return static_cast<int>(top);
    // The cut to a whole number makes the factor grow in steps, and the floor of 1 keeps low
    // levels from getting zero. For strength (top 6), level 5 gives 0.6, raised to 1, so strength
    // 5; level 25 gives 3, so 75. For life (top 200), level 25 gives 100, so 2500.
    return std::max(static_cast<int>(static_cast<float>(level) / 50.0f * top), 1);
}
} // namespace

float NPCAttackComponent::strengthAtLevel(int level) { return static_cast<float>(level * levelFactor(level, 6.0f)); }
float NPCAttackComponent::lifeAtLevel(int level) { return static_cast<float>(level * levelFactor(level, 200.0f)); }

void NPCAttackComponent::setLevel(int level) {
    // The base class's level is kept before the first change overwrites it further down, so that a
    // later call with -1 can return to it.
    if (!templateLevel) templateLevel = AttackComponent::getLevel();
    if (level == -1) level = *templateLevel;
    setNpcLevel(level);
    // The fighter's own level statistic follows, so what reads it (the firearm's damage) sees this level.
    AttackComponent::setLevel(level);
    setStrength(strengthAtLevel(level));
    setMaxLife(lifeAtLevel(level));
    setLife(getMaxLife());
    setMaxEnergy(50);
    setEnergy(getMaxEnergy());
    _stunTime.set(4.0f);
    // onEnable refills life from these two stored values, so they must follow each level change or
    // a reused NPC would come back with the life of its former level.
    setBaseMaxLife(getMaxLife());
    setOLife(getMaxLife());
    // Rolled only while it is still 0, so a later level change keeps the cap this NPC already has.
    if (getDrainCap() == 0) setDrainCap(engine().random().range(0.4f, 0.6f));
}

void NPCAttackComponent::setFighting(bool value) {
    fighting = value;
    if (engine::Animator* a = getAnimator()) a->setBool("fighting", value);
}

// ---- creation, reuse and idling

void NPCAttackComponent::awake() {
    // Moves the plain template value into the padded text that getRageChance reads; until then the
    // getter does not see it.
    setRageChance(rageChance);
    EnemyAttackComponent::awake();
    aiWeapon = engine::Ref<AiWeapon>(gameObject().getComponentInChildren<AiWeapon>(true));
}

void NPCAttackComponent::wearGear() {
    for (const std::string& name : gear) {
        // Gear already held under that name is skipped, so calling this again adds no duplicates.
        if (getItemByName(name)) continue;
        VorlikItem* made = instantiateItem(name, "npc gear", [](const VorlikItem& i) { return dynamic_cast<const EquipmentItem*>(&i) != nullptr; });
        if (!made) continue;
        // Not carried (no room, a place taken): it is no gear of this NPC.
        if (!made->pickUp(*this) || !made->owner.get()) engine().destroy(&made->gameObject());
    }
}

void NPCAttackComponent::initNickName() {
    // Replaces the base class's random nickname: a name set beforehand is kept.
    if (nickName.empty()) nickName = "Unknown";
}

void NPCAttackComponent::onEnable() {
    killedByPlayer = false;
    lootReported = false;
    // The maximum is restored before the life, both from the values setLevel stored, since the
    // last life may have ended at zero.
    setMaxLife(getBaseMaxLife());
    setLife(getOLife());
    isDead = false;
    // Back from the pool it is a new NPC: the opponent of its last life would take the credit and the loot of
    // its next death and draw it into a fight nobody started.
    AttackComponent::setTarget(nullptr);
    if (engine::Collider* c = getBodyCollider()) c->setEnabled(true);
    EnemyAttackComponent::onEnable();
    if (auto* body = getComponent<engine::Rigidbody>()) {
        body->setUseGravity(false);
        body->setConstraints(0);
        // Replaces the constraints that die leaves on the body, which allow it to sink; a walking
        // NPC must keep its height.
        body->setConstraints(WALKING_CONSTRAINTS);
    }
    if (engine::Animator* a = getAnimator()) {
        // Undoes the value playDeathAnim set, so a reused NPC does not stay in its death
        // animation.
        a->setInteger("Death", 0);
        // The template plays an override; a plain controller leaves the NPC without one.
        animOverride = std::const_pointer_cast<engine::AnimatorOverrideController>(
            std::dynamic_pointer_cast<const engine::AnimatorOverrideController>(a->runtimeAnimatorController()));
        // The template's walk goes into the override this NPC plays ("Walk2").
        if (walkAnim) setWalkAnim(walkAnim);
    }
    startIdleLoop();
    if (bt::TreeSystem* trees = bt::TreeSystem::find(engine())) trees->setUpdateInterval(tickFrequency);
    rageMode = 0;
}

void NPCAttackComponent::onDisable() {
    motionTrackingReady = false;
    stopIdleLoop();
}

void NPCAttackComponent::update() {
    trackMotion();
    updateTurnAndMove();
}

// Picks one of the idle variants 1 to 3 (the upper bound is exclusive) and schedules itself again
// after IDLE_LOOP_SECONDS.
void NPCAttackComponent::startIdleLoop() {
    // One loop an NPC: taken again from its pool, it must not keep the wait of its last life as well.
    stopIdleLoop();
    if (engine::Animator* a = getAnimator()) a->setInteger("Idle", engine().random().range(1, 4));
    idleLoop = later([self = engine::Ref<NPCAttackComponent>(this)] {
        NPCAttackComponent* c = self.get();
        if (!c) return;
        // This wait has just ended, so its handle is dropped before the restart below, which would
        // otherwise try to stop the routine that is running.
        c->idleLoop = {};
        // A dead or inactive NPC lets the loop end here; the next onEnable starts a new one.
        if (c->killedByPlayer || c->isDead || !c->gameObject().activeInHierarchy()) return;
        c->startIdleLoop();
    }, IDLE_LOOP_SECONDS);
}

void NPCAttackComponent::stopIdleLoop() {
    if (idleLoop) stopRoutine(idleLoop);
    idleLoop = {};
}

// ---- fighting

bool NPCAttackComponent::canAttack(const AttackComponent& other) const {
    if (isDead) return false;
    // Types 0 and 255 can be attacked whatever this NPC's own type is. Otherwise only another type
    // qualifies: an NPC of type 3 may attack type 4 but not another 3.
    return other.enemyType == 0 || other.enemyType == 255 || other.enemyType != enemyType;
}

void NPCAttackComponent::receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                                       const glm::vec3& direction) {
    // A ray without an attacker, or from a fighter this NPC may not attack, is dropped before the
    // base class handles it.
    if (attacker && canAttack(*attacker)) EnemyAttackComponent::receiveRayHit(attacker, point, normal, direction);
}

void NPCAttackComponent::attackTarget() {
    if (NerdRageManager::isUsing) return;
    static const char* const ATTACKS[] = {"Attack1", "Attack2", "Attack3"};
    if (engine::Animator* a = getAnimator()) a->setTrigger(ATTACKS[engine().random().range(0, 3)]);
    AttackComponent* t = getTarget();
    // With an AI weapon the attack is passed to it and needs a target; without one the NPC just
    // turns to its target while the animation plays.
    if (AiWeapon* weapon = aiWeapon.get()) {
        if (t) weapon->attack(*this, *t);
    } else {
        autoFaceTarget();
    }
}

// The target is stored first in every case; the checks after it decide only whether the behaviour
// tree follows. A null target leaves the running tree as it is.
void NPCAttackComponent::setTarget(AttackComponent* fighter) {
    EnemyAttackComponent::setTarget(fighter);
    if (isDead || !fighter) return;
    // On a client that does not own the NPC the tree is left alone; an NPC without a network sync
    // counts as local.
    if (NetworkedNPC* sync = networkSync.get(); sync && !sync->isMine()) return;
    bt::Tree* running = getTree();
    if (running && running->asset() && running->asset() == attackBehavior) {
        // changeBehavior returns at once when the requested tree is already running, so the new
        // target has to be written into its variables here.
        running->variables().set("targetToSearchFor", &fighter->gameObject());
        return;
    }
    // A fleeing NPC keeps fleeing; being given a target does not pull it back into the fight.
    if (running && running->asset() && running->asset() == fleeBehavior) return;
    // The switch is queued, not immediate: the tree and its target variable change when the queue
    // reaches it, and nothing is queued if the NPC has no tree.
    changeBehavior(attackBehavior, "targetToSearchFor", &fighter->gameObject());
    setFighting(false);
}

void NPCAttackComponent::playHurt() {
    engine::Animator* a = getAnimator();
    // The upper bound is exclusive, so hurtTypes 3 rolls 1 to 3. A roll above 3 has no trigger and
    // plays nothing, though the NPC still turns to its target.
    const int roll = hurtTypes == 1 ? 1 : engine().random().range(1, hurtTypes + 1);
    static const char* const HURTS[] = {"Hurt1", "Hurt2", "Hurt3"};
    if (a && roll >= 1 && roll <= 3) a->setTrigger(HURTS[roll - 1]);
    autoFaceTarget();
}

void NPCAttackComponent::playDeathAnim() {
    if (engine::Animator* a = getAnimator()) a->setInteger("Death", 1);
}

void NPCAttackComponent::onAttackAnimEvent() {
    if (AiWeapon* weapon = aiWeapon.get()) weapon->playShotEffects();
}

// ---- reinforcements

void NPCAttackComponent::callReinforcements(AttackComponent* attacker) {
    std::string targetName;
    std::int32_t targetNpcId = 0;
    if (auto* remote = dynamic_cast<NetworkAttackComponent*>(attacker)) targetName = remote->gameObject().name();
    else if (auto* local = dynamic_cast<PlayerAttackComponent*>(attacker)) targetName = local->nickName;
    // An NPC attacker is identified by its network id instead of a name; 0 means none, as
    // answerReinforcementCall expects.
    if (auto* npc = dynamic_cast<NPCAttackComponent*>(attacker)) targetNpcId = npc->networkNpcId().value_or(0);
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr)
        hub->announceNpcReinforcement(transform().position(), enemyType, targetName, targetNpcId);
}

void NPCAttackComponent::answerReinforcementCall(int npcType, const glm::vec3& point, const std::string& targetName,
                                                 std::int32_t targetNpcId, AttackComponent* target) {
    // Only NPCs of the caller's type within range answer; a distance of exactly
    // REINFORCEMENT_RANGE still counts.
    if (npcType != enemyType || glm::distance(transform().position(), point) > REINFORCEMENT_RANGE) return;
    AttackComponent* chosen = target;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // The local player is compared first because the registry holds the other players. A name
    // takes precedence over an NPC id, and the passed target is used only when neither is given; a
    // name or id that cannot be found gives a null target.
    if (player && targetName == player->nickName) {
        chosen = player;
    } else if (!targetName.empty()) {
        NACManager* registry = NACManager::get();
        chosen = registry ? registry->findPlayer(targetName) : nullptr;
    } else if (targetNpcId != 0) {
        NPCPool* pool = NPCPool::get();
        NetworkedNPC* other = pool ? pool->getNetworkedNPC(targetNpcId) : nullptr;
        chosen = other ? other->comp.get() : nullptr;
    }
    setTarget(chosen);
}

// ---- hurt, death, loot and the way back to the pool

void NPCAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    // The base class applies the hit first, so the life announced below is the value after it.
    EnemyAttackComponent::receiveHit(attacker, weapon, melee);
    NetworkedNPC* sync = networkSync.get();
    if (!sync) return;
    if (attacker.enemyType == 255) {
        sync->announceHealth(getLife(), getMaxLife(), attacker.nickName, 0);
    } else if (auto* npc = dynamic_cast<NPCAttackComponent*>(&attacker)) {
        NetworkedNPC* other = npc->networkSync.get();
        // A blow by another NPC is announced only by the client that owns the attacker, so clients
        // seeing the same blow do not each report it.
        if (other && other->isMine()) sync->announceHealth(getLife(), getMaxLife(), std::nullopt, other->id);
    } else if (attacker.enemyType == 0) {
        sync->announceHealth(getLife(), getMaxLife(), std::nullopt, 0);
    }
}

void NPCAttackComponent::kill() {
    if (isDead) return;
    AttackComponent::kill();
    NetworkedNPC* sync = networkSync.get();
    if (!sync) return;
    std::optional<std::string> killer;
    const AttackComponent* t = getTarget();
    // The death is announced without a killer's name when the target is null or no player.
    if (isPlayerFighter(t)) killer = t->nickName;
    sync->announceDeath(killer);
    // Only the local player's own beating counts on the offer wall; a kill by anyone else earns it nothing.
    if (t && t == ZELUtil::getPlayer(true)) PlatformServices::phone().offerWall().actionComplete(OFFER_ACTION_BEAT_NPC);
}

void NPCAttackComponent::dropRandomItem() {
    const AttackComponent* t = getTarget();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (isPlayerFighter(t)) {
        killedByPlayer = true;
        if (t == player) PlatformServices::logEvent("beatNPC");
    }
    NetworkedNPC* sync = networkSync.get();
    // Only the owning client reports loot, once per life and only for a player's kill; onEnable
    // clears both flags for the next life.
    if (!killedByPlayer || !sync || !sync->isMine() || lootReported) return;
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    const glm::vec3 p = transform().position() + glm::vec3(0.0f, 5.0f, 0.0f);
    hub->setNpcLoot(gameObject().name(), p.x, p.y, p.z, t->nickName, getLevel(), isQuestDrop());
    // Set only after the report has gone to the hub, so a call that found no hub does not block a
    // later one.
    lootReported = true;
}

void NPCAttackComponent::destroySelf() {
    // A bound enemy counts for its quest however it fell: a quest whose enemies drop nothing must still end.
    // Read before pooling, which marks every pooled body dead.
    const bool fell = isDead;
    if (NPCPool* pool = NPCPool::get()) pool->returnToPool(*this);
    else gameObject().setActive(false);
    // The name and the quest are read after pooling, so returnToPool must leave this component
    // alive and both values untouched. Clearing the quest afterwards keeps the next life from
    // counting for it.
    if (NewQuest* quest = currentQuest.get(); quest && fell) quest->onNpcKilled(gameObject().name());
    currentQuest.reset();
}

std::optional<std::int32_t> NPCAttackComponent::networkNpcId() const {
    const NetworkedNPC* sync = networkSync.get();
    return sync ? std::optional<std::int32_t>(sync->id) : std::nullopt;
}

} // namespace game
