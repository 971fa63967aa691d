// How a fighter is hit: contacts that become hits, who may fight whom, the damage rule, hurt reactions,
// stuns, counter-attacks and the rage the local player gains.

#include "combat/AttackComponent.h"

#include "combat/HitReceivers.h"
#include "combat/StunnedStars.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/WeaponChild.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/vehicles/VehicleController.h"

#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

namespace {

std::uint64_t keyOf(const AttackComponent& fighter) {
    const engine::ObjectId id = fighter.id();
    // The cast must come before the shift: the index fills the upper 32 bits and the generation
    // the lower, so ids that differ in either part get different keys.
    return (std::uint64_t(id.index) << 32) | id.generation;
}

// A share or an amount that must not be negative; NaN counts as 0.
float atLeastZero(float value) { return value > 0 ? value : 0.0f; }

bool isStateNamed(const engine::AnimatorStateInfo& info, int hash) {
    return info.shortNameHash == hash || info.fullPathHash == hash;
}

} // namespace

// ---- contacts

void AttackComponent::onTriggerEnter(engine::Collider& other) {
    if (isDead) return;
    engine::GameObject& o = other.gameObject();
    // Loot lying about may be a trigger (a crate): walking into it is touching it.
    if (!o.transform().parent() && !o.compareTag(WEAPON_TAG) && !o.compareTag(PLAYER_LIMB) && !o.compareTag(ENEMY_LIMB) &&
        o.getComponent<VorlikItem>()) {
        touchItem(o);
        return;
    }
    // Loot is handled above this line, so it can be touched during the countdown, while limbs,
    // weapons, vehicles and bodies do nothing until it is over.
    if (!QuestInitializer::invincibleCountDownOver) return;
    if (o.compareTag(PLAYER_LIMB) || o.compareTag(ENEMY_LIMB)) {
        auto* child = o.getComponent<WeaponChild>();
        // A limb with a WeaponChild names its owner directly; a bare one belongs to the nearest
        // fighter among its parents.
        AttackComponent* attacker = child ? child->getOwner() : o.getComponentInParent<AttackComponent>();
        // A beaten fighter's limbs may still sweep through a body as it falls: they land nothing.
        if (!attacker || attacker == this || attacker->isDead) return;
        if (Weapon* held = attacker->currentWeapon.get()) {
            // An armed attacker hurts only with its weapon, and a thrown weapon hurts only in flight.
            if (!o.getComponent<Weapon>() && !child) return;
            if (dynamic_cast<ThrowingWeapon*>(held)) return;
        }
        // The fighter being hit asks the question, so the level ratio in canAttack is the
        // attacker's level over this one's.
        if (!canAttack(*attacker) || !attacker->isAttacking()) return;
        // The body's fists and feet swing together: one hit of a swing on each fighter. Another player's blow
        // on this one also comes as his client's hit message: whichever arrives first is the swing's one hit.
        const bool bodyLimb = std::any_of(attacker->limbColliders.begin(), attacker->limbColliders.end(),
                                          [&](const engine::Ref<engine::Collider>& limb) { return limb.get() == &other; });
        if (bodyLimb || (attacker->enemyType == 0 && enemyType == 0)) {
            // Checked and counted before the damage, so the second fist of the same swing, or the
            // network copy of the blow, ends here.
            if (attacker->hasHitThisSwing(*this)) return;
            attacker->countSwingHit(*this);
        }
        engine::Ref<AttackComponent> self(this);
        // Read before the hit, so the particles show the attacker's rage at the moment of contact.
        // The hit runs death and weapon code, which is why this component is looked up again
        // through self afterwards.
        const bool rage = attacker->isInRage();
        receiveHit(*attacker, attacker->currentWeapon.get(), true);
        AttackComponent* me = self.get();
        engine::Collider* body = me ? me->getBodyCollider() : nullptr;
        ZELUtil* util = ZELUtil::instance.get();
        if (body && util) util->playHurtParticle(body->closestPointOnBounds(o.transform().position()), rage ? 4.0f : 1.0f);
        return;
    }
    if (o.compareTag(WEAPON_TAG)) {
        Weapon* weapon = o.getComponent<Weapon>();
        if (!weapon)
            if (auto* child = o.getComponent<WeaponChild>()) weapon = child->getWeapon();
        // A weapon that is not moving hurts nobody, so brushing against one at rest is no hit.
        if (!weapon || !ZELUtil::isMoving(&o)) return;
        AttackComponent* owner = weapon->owner.get();
        if (!owner || owner == this || !canAttack(*owner)) return;
        // A thrown piece lands one hit, however many bodies or body parts it touches in flight.
        if (auto* thrown = dynamic_cast<ThrowingWeapon*>(weapon); thrown && thrown->wasThrown) {
            if (thrown->hitLanded) return;
            // Set before receiveHit, so the piece is spent even if that call returns early, for
            // instance because the fighter is rolling.
            thrown->hitLanded = true;
        }
        receiveHit(*owner, weapon, false);
        return;
    }
    if (o.compareTag(VEHICLE_TAG)) {
        VehicleController* car = o.getComponentInParent<VehicleController>();
        AttackComponent* driver = car ? car->getDriver() : nullptr;
        if (!driver || driver == this) return;
        // Whoever sits in the car rides inside its bumpers: only those it runs into are hit.
        for (const engine::Transform* t = transform().parent(); t; t = t->parent())
            if (t == &car->transform()) return;
        car->playSound(car->playerHitSound, false);
        receiveHit(*driver, nullptr, false);
        return;
    }
    const std::string_view layerName = engine().layers().layerToName(o.layer());
    // Fighters of one side share a body layer, so a contact on this fighter's own layer is never a
    // tackle.
    if (layerName.find("Body") != std::string_view::npos && o.layer() != gameObject().layer()) {
        // A fighter's body, or the body contact it carries as a part.
        AttackComponent* fighter = o.getComponent<AttackComponent>();
        if (!fighter)
            if (auto* part = o.getComponent<HurtReceiver>()) fighter = part->getOwner();
        if (fighter && fighter != this) resolveTackle(*fighter);
    }
}

void AttackComponent::keepBodyLayersApart() {
    // A body contact meets only the other side's: limbs, weapons, loot, the ground and trigger volumes
    // go on meeting the fighter's own collider as before, and bodies of one side pass through each other.
    const engine::Layers& layers = engine().layers();
    const int player = layers.nameToLayer(PLAYER_BODY), enemy = layers.nameToLayer(ENEMY_BODY);
    // A world's setting: the first fighter of a world sets it, the others find it set.
    if (player < 0 || enemy < 0 || engine::Physics::getIgnoreLayerCollision(player, player)) return;
    for (int layer = 0; layer < 32; ++layer) {
        // Each body layer ignores all 32 layers, itself included, except the other body layer.
        // That leaves the player and enemy pair as the one contact still on.
        if (layer != enemy) engine::Physics::ignoreLayerCollision(player, layer);
        if (layer != player) engine::Physics::ignoreLayerCollision(enemy, layer);
    }
}

// ---- who may fight whom

bool AttackComponent::isNotAlly(const AttackComponent& other) const {
    if (QuestInitializer::ignoreFriendStatic) return true;
    // Friendship on either side's list is enough to make the two allies. The static switch above
    // overrides both friends and clans.
    if (isFriendOf(other) || other.isFriendOf(*this)) return false;
    return !isSameClan(other);
}

// The rules run from general to particular and the first that applies decides. Equal nonzero types
// never fight. A fighter of type 0 gets a yes against types 1 to 254 before peace areas, allies or
// levels are looked at, and so does type 255 against any nonzero type. The remaining pairs pass
// through all the later checks.
bool AttackComponent::canAttack(const AttackComponent& other) const {
    if (!QuestInitializer::invincibleCountDownOver || isDead || &other == this) return false;
    if (staffLevel() == -5 || other.staffLevel() == -5) return false;
    const std::uint8_t e = enemyType, f = other.enemyType;
    if (e == f && f != 0) return false;
    if (e == 0 && f != 0 && f != 255) return true;
    if (e == 255 && f != 0) return true;
    if (isInPeaceArea || !isNotAlly(other)) return false;
    // A prize fighter may only face another prize fighter; the next line refuses the mixed pair
    // the other way round. Both come before the level check, so two prize fighters need no
    // matching levels.
    if (isInPrizeFightMode) return other.isInPrizeFightMode;
    if (other.isInPrizeFightMode) return false;
    // These two switches are read from the local player, whichever two fighters are being
    // compared.
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && (player->disableNewbieProtection || player->isInClanWar)) return true;
    // Only a stronger opponent is refused: against level 20, level 30 gives 1.5 and passes, while
    // level 31 gives 1.55 and needs an exemption.
    const float ratio = float(other.getLevel()) / float(getLevel());
    if (ratio <= 1.5f || ignoresNewbieProtection(other)) return true;
    const float now = engine().fixedTime();
    // The notice is for fights the local player is part of, and comes at most once in three
    // seconds, since contacts can ask this question many times in a row.
    if (player && (player == this || player == &other) && now - lastWeakWarningTime > 3.0f) {
        lastWeakWarningTime = now;
        if (ZELUtil* util = ZELUtil::instance.get()) util->logGameMessage("cannotPickOnWeak");
    }
    return false;
}

// ---- the damage rule

int AttackComponent::getMaxLevelCap() {
    // Only a value of 1 or more is kept. A configured 0 becomes 200, and a negative one is
    // returned but asked for again at the next call.
    if (maxLevelCap < 1) {
        const int v = RemoteContent::getConfigInt("maxLevelCap");
        maxLevelCap = v == 0 ? 200 : v;
    }
    return maxLevelCap;
}

int AttackComponent::getMaxLevelGap() {
    if (maxLevelGap < 1) {
        const int v = RemoteContent::getConfigInt("maxLevelGap");
        maxLevelGap = v == 0 ? 50 : v;
    }
    return maxLevelGap;
}

// A configured 0 becomes 0.9. A negative value is returned without being cached, so the caller has
// to clamp what it makes of it.
float AttackComponent::getMaxDefCap() {
    if (cachedMaxDefCap > 0) return cachedMaxDefCap;
    float v = RemoteContent::getConfigFloat("maxDefCap");
    if (v == 0) v = 0.9f;
    if (v > 0) cachedMaxDefCap = v;
    return v;
}

float AttackComponent::getRageGainTimeCap() {
    if (cachedRageGainTimeCap != 0) return cachedRageGainTimeCap;
    // A key with the type number appended, such as rageGainTimeCap0, goes before the general key.
    // If both give 0, nothing is cached in effect and the next call asks again.
    float v = RemoteContent::getConfigFloat("rageGainTimeCap" + std::to_string(int(enemyType)));
    if (v == 0) v = RemoteContent::getConfigFloat("rageGainTimeCap");
    cachedRageGainTimeCap = v;
    return v;
}

float AttackComponent::getDefaultWeaponDamage(int level) {
    // What a weapon of all defaults (level 1) with calculated values reports as its maximum damage.
    if (defaultWeaponDamagePerLevel == 0) defaultWeaponDamagePerLevel = Weapon::calculatedMaxDamage(1);
    return defaultWeaponDamagePerLevel * float(level);
}

float AttackComponent::getComboMultiplier() const {
    engine::Animator* a = getAnimator();
    if (!a) return 1;
    // The combo step is read from the tag of the state now playing on layer 0, so the result
    // depends on when it is asked; a state without an attack tag counts as 1.
    const int tag = a->getCurrentAnimatorStateInfo(0).tagHash;
    if (tag == ANIM_ATTACK1_HASH) return 1;
    if (tag == ANIM_ATTACK2_HASH) return 2;
    if (tag == ANIM_ATTACK3_HASH) return 5;
    if (tag == ANIM_ATTACK4_HASH) return 7;
    if (tag == ANIM_ATTACK5_HASH) return 10;
    return 1;
}

// Raises an attacker's damage with each hit that follows within 6.5 seconds: 1, then 1.025, then
// 1.05, reaching 1.25 on the eleventh. The rise has no upper limit here. A longer pause starts
// that attacker at 1 again, and 6.5 seconds without a call from anyone empties the whole table.
float AttackComponent::getIncrementalMultiplier(AttackComponent& attacker) {
    const float t = engine().time();
    if (lastIncrementalDamageTime < t - 6.5f) incrementalDamage.clear();
    const auto [it, isNew] = incrementalDamage.try_emplace(keyOf(attacker));
    IncrementalDamageEntry& entry = it->second;
    lastIncrementalDamageTime = t;
    // An attacker's first hit counts once, also in the first seconds of a run (its entry's time is 0 then).
    const float multiplier = isNew || entry.lastHitTime < t - 6.5f ? 1.0f : entry.multiplier + 0.025f;
    entry = {multiplier, t};
    return multiplier;
}

// Returns the share of damage that armour takes away and, as a side effect, wears one worn piece.
// Call it once per hit, or the armour wears twice.
float AttackComponent::getArmorReduction(float damage, AttackComponent& attacker, Weapon* weapon) {
    std::vector<Armor*> pieces;
    float r = 0;
    for (const auto& worn : equippedItems)
        if (auto* armor = dynamic_cast<Armor*>(worn.get())) {
            pieces.push_back(armor);
            r += armor->getEffectiveDefense();
        }
    engine::Random& random = engine().random();
    // In PvP the worn defence is replaced by the cap, give or take 0.05. Elsewhere a sum above 0.9
    // is drawn anew: 0.95 lands between 0.9 and 0.95, and 1.4 between 0.9 and 0.99.
    if (PlayerAttackComponent::isPvP) r = getMaxDefCap() + random.range(-0.05f, 0.05f);
    else if (r > 0.9f) r = random.range(0.9f, r < 1 ? r : 0.99f);
    // A share outside 0..0.99 (a configured cap, damaged defence) would heal or make the fighter immune.
    r = std::min(atLeastZero(r), 0.99f);
    if (wearsArmorOnHit() && !pieces.empty()) {
        Armor* piece = pieces[std::size_t(random.range(0, int(pieces.size())))];
        // The piece wears by the damage that gets through: 100 damage at a share of 0.8 costs it
        // 20. Blocking and zombie factors come later in receiveHit and do not count here.
        float wear = (1 - r) * damage;
        if (attacker.isNetworkFighter() && rageEffect == 7 && effectMultiplier > 0 && !dynamic_cast<RangedWeapon*>(weapon))
            wear *= effectMultiplier;
        piece->wear(atLeastZero(wear));
    }
    return r;
}

// Turns one contact into damage, a counter-attack or nothing. The order carries meaning: both
// fighters become each other's target even if the hit is then dropped, and weapon and armour wear
// happen before rolling and the counter window are checked, so an evaded hit still costs both.
// Moving a return up or down changes what such a hit leaves behind.
void AttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    if (isDead) return;
    if (rageEffect == 9) {
        // The ball effect ends for everyone once the ball is hit.
        PlayerAttackComponent* player = ZELUtil::getPlayer(true);
        if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) {
            const std::optional<std::int32_t> npc = networkNpcId();
            hub->announceRageEffect(nickName, npc ? std::nullopt : std::optional<std::string>(nickName), npc, 0,
                                    "RageEffectParticles_I_Helper", 10, 10);
        }
    }
    const float combo = melee ? attacker.getComboMultiplier() : 1.0f;
    attacker.faceTowards(getMyTransformForMoving().position(), 10);
    attacker.setTarget(this);
    setTarget(&attacker);
    if (attacker.isCountering()) return;
    // Two raging fighters: this one answers before any damage is worked out, so nothing wears.
    if (isInRage() && rageMode == 3 && attacker.isInRage()) {
        counterAttack();
        return;
    }
    auto* ranged = dynamic_cast<RangedWeapon*>(weapon);
    // A ranged weapon does no harm by touch. Its shots come in through receiveRayHit, which passes
    // melee as false.
    if (melee && ranged) return;

    float e = attacker.getStrength();
    const int gap = getMaxLevelGap();
    // All three conditions must hold. With a cap of 200 and a gap of 50, a level 300 attacker on a
    // level 100 fighter has strength limited to 150, and a weapon above level 150 to the default
    // damage of that level.
    const bool capped = attacker.enemyType == 0 && attacker.getLevel() > getMaxLevelCap() && attacker.getLevel() - getLevel() > gap;
    if (capped) e = std::min(e, float(getLevel() + gap));
    if (!weapon) {
        e *= combo;
    } else {
        // A weapon with no life left voids the whole hit, the attacker's own strength included.
        if (weapon->getLife() == 0) return;
        float w = weapon->getDamage();
        if (capped && weapon->getLevel() - getLevel() > gap) w = std::min(w, getDefaultWeaponDamage(getLevel() + gap));
        e += w * combo;
        if (ranged) {
            const float d = glm::distance(attacker.transform().position(), transform().position());
            const float h = ranged->getRange() * 0.5f;
            if (d < h) {
                // Above 499 only three tenths of the excess count: 999 becomes 499 + 150 = 649.
                const float b = e <= 499 ? e : (e - 499) * 0.3f + 499;
                e = (h - d) / h * b;
                if (e <= 0) e = 1;
            }
        } else if (!dynamic_cast<ThrowingWeapon*>(weapon)) {
            // Scales strength and weapon together: strength 20 and weapon damage 10 at combo 2
            // make 40, and attack level 1 turns that into 100.
            e *= float(attacker.currentAttackLevel) * 2.5f;
        } else if (e == 0) {
            e = 1;
        }
        weapon->wearOnHit();
        weapon->onHitTarget(attacker, *this);
    }
    const bool attackerInRage = attacker.isInRage();
    // Raging hits neither use nor advance the attacker's series.
    if (!attackerInRage) e *= getIncrementalMultiplier(attacker);
    e *= 1 - getArmorReduction(e, attacker, weapon);
    if (attacker.isZombiefied && !weapon) e *= 1.25f;
    const bool blocking = isBlocking();
    // The factors multiply: 100 left after armour becomes 25 behind a block, and 17.5 if the
    // blocker is a zombie too.
    if (blocking) e *= 0.25f;
    if (isZombiefied) e *= 0.7f;
    // Rage breaks through a running counter and through the counter window below, but rolling
    // evades every hit that gets this far.
    if (!attackerInRage && isCountering()) return;
    if (isRolling()) return;
    // The window is opened by onBlockReleased. A hit inside it costs no life and is answered
    // instead.
    if (!attackerInRage && counterWindowOpen) {
        counterAttack();
        return;
    }
    // Clash wears the defender's weapon in hand: a clash of 4 at attack level 2 takes 4 * 2 * 0.5
    // = 4.
    if (weapon && weapon->getClash() > 0)
        if (Weapon* mine = currentWeapon.get()) mine->wear(weapon->getClash() * float(attacker.currentAttackLevel) * 0.5f);
    // Only life at 0 kills: a hit never heals, whatever the multipliers made of it.
    updateLife(getLife() - atLeastZero(e));
    if (getAnimator()) updateEnergy(getEnergy() - (blocking ? 0.5f : 1.5f));
    // Death takes the place of the hurt reaction. A raging fighter is not interrupted by a hit,
    // except in rage modes 3 and 14.
    if (getLife() <= 0) kill();
    else if (!(isInRage() && rageMode != 14 && rageMode != 3)) playHurt();
    if (!isKnockedDown) faceTowards(attacker.transform().position(), 10);
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    const float t = engine().time();
    // Only the local player gains rage, one point per gain, and not while raging. The wait between
    // gains is the hit fighter's setting, since its type picks the configured value.
    if (player && &attacker == player && !attackerInRage && lastRageGainTime < t - getRageGainTimeCap()) {
        player->addRage(1);
        lastRageGainTime = t;
    }
}

void AttackComponent::receiveRayHit(AttackComponent* attacker, const glm::vec3&, const glm::vec3&, const glm::vec3&) {
    // The weapon in hand at this moment is used, and the hit is not melee, so no combo step
    // applies. The three vectors are not needed for the damage.
    if (attacker) receiveHit(*attacker, attacker->currentWeapon.get(), false);
}

void AttackComponent::receiveCounterAttack(AttackComponent& attacker) {
    engine::Random& random = engine().random();
    if (isBlocking()) {
        // A block turns the stun into a loss drawn from the maximum values: with 100 of each, 7 to
        // 30 energy and 2 to 7 life.
        updateEnergy(getEnergy() - getMaxEnergy() * random.range(0.07f, 0.3f));
        updateLife(getLife() - getMaxLife() * random.range(0.02f, 0.07f));
        return;
    }
    stun(&attacker);
    // Comes after stun, whose hurt reaction is chosen by the energy the fighter had before.
    updateEnergy(1);
}

// ---- hurt reactions

int AttackComponent::chooseHurtState() {
    engine::Random& random = engine().random();
    // The upper bound is exclusive, so the roll is 1 to 100.
    const int roll = random.range(1, 101);
    const float lifeShare = getLife() / getMaxLife();
    const float energyShare = getEnergy() / getMaxEnergy();
    AttackComponent* opponent = getTarget();
    engine::Animator* theirs = opponent ? opponent->getAnimator() : nullptr;
    const engine::AnimatorStateInfo s = theirs ? theirs->getCurrentAnimatorStateInfo(0) : engine::AnimatorStateInfo{};
    const bool hasState = theirs != nullptr;
    auto anyHurt = [&] { return ANIM_HURT_HASHES[random.range(0, 6)]; };
    int choice = 0;
    bool chain = true;
    if (opponent && hasState && isStateNamed(s, ANIM_COUNTER_ATTACK1_HASH)) {
        choice = ANIM_HURT_999_HASH;
    } else if (isBlocking()) {
        choice = ANIM_HURT4_HASH;
    } else if (energyShare >= 0.4f) {
        choice = anyHurt();
        chain = false;
    } else {
        // Little life doubles the chance of going down: with a knockDownProbabiliy of 20, rolls 1
        // to 19 do it above 40% life, and 1 to 39 at or below.
        const bool down = (lifeShare > 0.4f && roll < knockDownProbabiliy) || (lifeShare <= 0.4f && 2 * knockDownProbabiliy > roll);
        choice = down ? ANIM_HURT_14_HASH : anyHurt();
    }
    if (chain && energyShare < 0.4f && hasState) {
        if (isStateNamed(s, ANIM_HURT_14_HASH)) choice = ANIM_HURT_15_HASH;
        else if (isStateNamed(s, ANIM_HURT_15_HASH)) choice = ANIM_HURT_16_HASH;
        else if (isStateNamed(s, ANIM_HURT_16_HASH)) choice = ANIM_HURT_15_HASH;
    }
    // Going down passes through setKnockedDown, which needs a body collider. Any other reaction
    // clears the flag directly, without the conditions that method puts on clearing.
    if (choice == ANIM_HURT_14_HASH || choice == ANIM_HURT_15_HASH || choice == ANIM_HURT_16_HASH) setKnockedDown(true);
    else isKnockedDown = false;
    return choice;
}

void AttackComponent::setKnockedDown(bool value) {
    if (!getBodyCollider()) return;
    // Setting the flag is free, but clearing it is refused for a dead fighter and while the hurt
    // substate still runs.
    if (value || (!isDead && currentSubState != HURT_SUBSTATE)) isKnockedDown = value;
}

void AttackComponent::playHurt() {
    // Chosen even when there is no animator, because the choice also sets the knocked-down flag.
    const int state = chooseHurtState();
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(state, 0.1f);
}

void AttackComponent::playHurtState(int stateHash) {
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(stateHash, 0.1f);
}

void AttackComponent::playHurtState(std::string_view state) { playHurtState(engine::animatorHash(state)); }

// Either sign is enough: a rage attack in progress or the animator's rage flag. Without an
// animator the answer is false, whatever the substate.
bool AttackComponent::isInRage() const {
    engine::Animator* a = getAnimator();
    if (!a) return false;
    if (currentSubState == RAGE_ATTACK_SUBSTATE) return true;
    return a->getBool(ANIM_RAGE_MODE_HASH);
}

bool AttackComponent::isJumping() const {
    engine::Animator* a = getAnimator();
    return a && a->getCurrentAnimatorStateInfo(0).tagHash == ANIM_JUMPING_TAG_HASH;
}

// ---- stuns and counters

void AttackComponent::stun(AttackComponent* attacker) { stun(attacker, getStunTime() + engine().random().range(-1.0f, 1.0f)); }

void AttackComponent::stun(AttackComponent* attacker, float seconds) {
    // A stun without an attacker skips both the permission check and the change of targets.
    if (attacker && !attacker->canAttack(*this)) return;
    if (attacker) {
        attacker->setTarget(this);
        setTarget(attacker);
    }
    playHurt();
    StunnedStars* stars = starsOnHead.get();
    if (!stars) {
        ZELUtil* util = ZELUtil::instance.get();
        if (!util) util = ZELUtil::getInstance();
        stars = util ? util->ApplyStunnStar() : nullptr;
        starsOnHead = engine::Ref<StunnedStars>(stars);
    } else {
        // The stars of an earlier stun are switched on again instead of being made anew.
        stars->gameObject().setActive(true);
    }
    if (stars) stars->setOwner(*this, seconds);
    // Holds even when no stars could be made: they are only the visible part.
    stunned = true;
    // The timer holds a reference instead of this, because the fighter may be gone when it fires.
    engine::Ref<AttackComponent> self(this);
    later([self] {
        if (AttackComponent* c = self.get()) c->endStun();
    }, seconds);
}

void AttackComponent::moveStun(float seconds) {
    moveStunned = true;
    engine::Ref<AttackComponent> self(this);
    later([self] {
        if (AttackComponent* c = self.get()) c->endMoveStun();
    }, seconds);
}

// Only starts the move and pays 5 energy; the damage comes from later contacts. The opponent's
// chooseHurtState recognises the move by this animator state.
void AttackComponent::counterAttack() {
    currentAttackLevel = 1;
    currentAttackName = "CounterAttack1";
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(ANIM_COUNTER_ATTACK1_HASH, 0.25f);
    updateEnergy(getEnergy() - 5.0f);
}

void AttackComponent::onBlockReleased() {
    if (isDead) return;
    engine::Ref<AttackComponent> self(this);
    if (!counterWindowOpen && counterReady) {
        counterWindowOpen = true;
        later([self] {
            if (AttackComponent* c = self.get()) c->closeCounterWindow();
        }, 0.5f);
    }
    if (counterReady) {
        later([self] {
            if (AttackComponent* c = self.get()) c->restoreCounterReady();
        }, 0.75f);
    }
    // Must stay last, since both conditions above read it.
    counterReady = false;
}

} // namespace game
