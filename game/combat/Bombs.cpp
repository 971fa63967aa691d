/*
 * Takes a bomb from use or throw to its blast. Using a bomb leaves an armed copy where its holder
 * stands, while a grenade or gas stick releases one at the point of contact. The copy's collision
 * calls explode, which starts the blastRounds routine, and that hands nearby fighters to the
 * virtual applyBombEffect, where the variants add their own losses. The owner travels from the
 * thrown item to the bomb, so the blast can pass over its thrower and judge who may be hurt.
 */
#include "combat/Bombs.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/Armour.h"
#include "items/JetPack.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/Schema.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <map>
#include <sstream>

namespace game {

namespace {

// Empties one quick or rage slot of the player; the item stays in the inventory.
void emptySlot(PlayerAttackComponent& player, std::size_t index) {
    if (index >= player.slots.size() || !player.slots[index]) return;
    player.slots[index].reset();
    ZELUtil::refreshPlayerItemSlots();
}

std::string shortest(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

void showParticles(engine::Engine& eng, const std::vector<std::string>& templates, const glm::vec3& at) {
    for (const std::string& name : templates) {
        engine::GameObject* effect = ZELUtil::instantiate(name);
        if (!effect) continue;
        effect->transform().setPosition(at);
        const auto* particles = effect->getComponent<engine::ParticleSystem>();
        eng.destroy(effect, particles ? particles->main.duration : 0.0);
    }
}

LocalBombItem* releaseBomb(const std::string& bomb, const engine::Transform& at, const engine::Ref<AttackComponent>& owner) {
    auto* copy = ZELUtil::instantiate<LocalBombItem>(bomb);
    if (!copy) return nullptr;
    copy->transform().setPosition(at.position());
    copy->isArmed = true;
    copy->owner = owner;
    return copy;
}

} // namespace

// ---- bombs

void LocalBombItem::describe(engine::Schema<LocalBombItem>& s) {
    s.inherit<GroupedItem>()
        .field("particlesWhenExecuted", &LocalBombItem::particlesWhenExecuted)
        .field("range", &LocalBombItem::range)
        .field("loops", &LocalBombItem::loops)
        .field("damage", &LocalBombItem::damage)
        .field("energyDrain", &LocalBombItem::energyDrain)
        .field("explosionSound", &LocalBombItem::explosionSound)
        .field("stunner", &LocalBombItem::stunner);
}

bool LocalBombItem::useItem(AttackComponent* user) {
    GroupedItem::useItem(user);
    if (AttackComponent* holder = owner.get()) {
        if (LocalBombItem* copy = spawnArmedAt(holder->transform())) copy->owner = owner;
    }
    return true;
}

// An armed copy waits for the ground and an exploded one still runs its passes, so neither may go
// back into an inventory.
bool LocalBombItem::pickUp(AttackComponent& fighter) { return !isArmed && !hasExploded && GroupedItem::pickUp(fighter); }

std::string LocalBombItem::getStatsText() const {
    // The figures multiply one pass by loops: damage 0.25 with 3 loops gives 0.25 * 100 * 3 and
    // shows 75%.
    return GroupedItem::getStatsText() + "Damage: " + shortest(damage * 100 * float(loops)) + "%   Drain: " +
           shortest(energyDrain * 100 * float(loops)) + "%   ";
}

LocalBombItem* LocalBombItem::spawnArmedAt(const engine::Transform& at) {
    auto* copy = ZELUtil::instantiate<LocalBombItem>(name());
    if (!copy) return nullptr;
    copy->transform().setPosition(at.position());
    copy->isArmed = true;
    return copy;
}

void LocalBombItem::onCollisionEnter(const engine::Collision& collision) {
    // Touching something on another layer leaves the bomb armed, so a later touch on the ground
    // can still set it off.
    if (!isArmed || !collision.gameObject || collision.gameObject->layer() != engine().layers().nameToLayer("Default")) return;
    explode();
}

void LocalBombItem::explode() {
    showParticles(engine(), particlesWhenExecuted, transform().position());
    // Disarming makes later collisions do nothing, while hasExploded keeps pickUp refusing the
    // object, which must survive until blastRounds destroys it.
    isArmed = false;
    hasExploded = true;
    startRoutine(blastRounds());
    ZELUtil::playSound(explosionSound, false, getComponent<engine::AudioSource>());
}

// Searches anew on each pass, so fighters who walk into range between passes are hit too and those
// who leave are spared. With the default 3 loops the passes fall at 0, 0.5 and 1 second, counted
// from the first, and the bomb is destroyed at 1.5 seconds, since the wait also follows the last
// pass.
engine::Routine LocalBombItem::blastRounds() {
    engine::Ref<LocalBombItem> self(this);
    for (int pass = 0; pass < loops; ++pass) {
        // Held as references that can turn null, because hitting one fighter may remove another
        // before its turn.
        std::vector<engine::Ref<AttackComponent>> fighters;
        for (engine::GameObject* o : engine().findAllWithTag("enemy"))
            if (auto* f = o->getComponent<EnemyAttackComponent>()) fighters.emplace_back(f);
        for (engine::GameObject* o : engine().findAllWithTag("Player"))
            if (auto* f = o->getComponent<AttackComponent>()) fighters.emplace_back(f);
        for (const auto& r : fighters) {
            AttackComponent* f = r.get();
            if (!f || f->isDead || f == owner.get()) continue;
            if (glm::length(f->transform().position() - transform().position()) >= range) continue;
            applyBombEffect(f);
            // The effect may have destroyed this bomb, after which its members, loops and
            // transform() included, must not be read.
            if (!self) co_return;
        }
        co_await engine::seconds(PASS_SECONDS);
        if (!self) co_return;
    }
    engine().destroy(&gameObject());
}

// Applies one pass to one fighter. The order matters: permission to attack, hostility, headgear,
// then stun, damage and drain. An enemy hit by the local player's bomb therefore turns hostile
// even when its headgear spares it. A bomb whose owner is gone skips the permission check.
void LocalBombItem::applyBombEffect(AttackComponent* fighter) {
    AttackComponent* attacker = owner.get();
    if (!fighter || (attacker && !fighter->canAttack(*attacker))) return;
    if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(fighter); enemy && attacker && attacker == ZELUtil::getPlayer(true))
        enemy->temporarilyBecomeHostile();
    const float protection = (fighter->findEquippedOfType<MaskB>() ? MASK_PROTECTION : 0.0f) +
                             (fighter->findEquippedOfType<HelmetB>() ? HELMET_PROTECTION : 0.0f);
    // A mask alone spares the fighter on rolls below 0.4, a helmet below 0.6, and both raise the
    // limit to 1.0.
    if (engine().random().value() < protection) return;
    if (stunner) fighter->stun(attacker);
    if (damage > 0) {
        // With 100 maximum life and a drain cap of 0.3, damage 0.5 takes a fighter from 80 to 40;
        // from 50 the result 25 lies under the cap and is raised to 30. From 20 it would be raised
        // to 30 too, which is more than before, so life stays at 20.
        float life = fighter->getLife() - fighter->getLife() * damage;
        const float cap = fighter->getDrainCap();
        if (life / fighter->getMaxLife() < cap) life = fighter->getMaxLife() * cap;
        // A blast only ever takes life, also from a fighter already below the cap.
        if (life < fighter->getLife()) fighter->updateLife(life);
    }
    if (energyDrain > 0) fighter->updateEnergy(fighter->getEnergy() - fighter->getEnergy() * energyDrain);
}

void LocalBombItemLauncherJammer::applyBombEffect(AttackComponent* fighter) {
    if (!fighter) return;
    // The blast may remove the fighter, and the raw pointer would not show it; the reference does,
    // so it is tested before the pointer is used again.
    engine::Ref<AttackComponent> victim(fighter);
    LocalBombItem::applyBombEffect(fighter);
    if (!victim) return;
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(fighter)) {
        for (std::size_t i = 0; i < 3 && i < player->slots.size(); ++i) {
            const VorlikItem* item = player->slots[i].get();
            if (dynamic_cast<const LaunchingWeapon*>(item) || dynamic_cast<const JetPack*>(item) ||
                dynamic_cast<const RangedWeapon*>(item))
                emptySlot(*player, i);
        }
    }
    // Runs on each pass that reaches the fighter, so gear put on again between passes goes back
    // into the bag.
    if (auto* launcher = dynamic_cast<LaunchingWeapon*>(fighter->currentWeapon.get())) launcher->placeInBag(true);
    if (auto* pack = fighter->findEquippedOfType<JetPack>()) pack->placeInBag(true);
    if (auto* gun = fighter->findEquippedOfType<RangedWeapon>()) gun->placeInBag(true);
}

void LocalBombItemSlotSmash::applyBombEffect(AttackComponent* fighter) {
    if (!fighter) return;
    engine::Ref<AttackComponent> victim(fighter);
    LocalBombItem::applyBombEffect(fighter);
    if (!victim) return;
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(fighter))
        emptySlot(*player, std::size_t(engine().random().range(0, int(player->slots.size()))));
}

// ---- grenade, gas stick, launcher ammunition

void Grenade::describe(engine::Schema<Grenade>& s) {
    s.inherit<ThrowingWeapon>()
        .field("attachedBomb", &Grenade::attachedBomb)
        .field("activateParticlesOnImpact", &Grenade::activateParticlesOnImpact);
}

namespace {
bool colliderOn(const VorlikItem& item) {
    const auto* collider = item.getComponent<engine::Collider>();
    return collider && collider->enabled();
}

// A lob rises steeply at a close target and may still be inside the thrower's body when its collider comes
// back: that touch is no landing.
bool touchesThrower(const VorlikItem& item, const engine::Collider& other) {
    const AttackComponent* thrower = item.owner.get();
    return thrower && &other.transform().root() == &thrower->transform().root();
}

engine::Routine colliderBackAfterGap(VorlikItem& item) {
    // The item can be destroyed during the wait, so after it the code goes through the reference
    // and not the parameter.
    engine::Ref<VorlikItem> self(&item);
    co_await engine::seconds(Grenade::COLLIDER_GAP_SECONDS);
    if (VorlikItem* i = self.get()) i->setColliderEnabled(true);
}
} // namespace

void Grenade::throwAt(const glm::vec3& point) {
    ThrowingWeapon::throwAt(point);
    isArmed = true;
    // Off for a moment, so the grenade does not touch its thrower on leaving the hand.
    setColliderEnabled(false);
    startRoutine(colliderBackAfterGap(*this));
}

bool Grenade::pickUp(AttackComponent& fighter) { return !isArmed && ThrowingWeapon::pickUp(fighter); }

void Grenade::onTriggerEnter(engine::Collider& other) {
    if (!colliderOn(*this) || touchesThrower(*this, other)) return;  // a contact queued while the collider was off
    if (activateParticlesOnImpact) playImpact(other);
    if (!isArmed) return;
    // Disarmed before the bomb appears, so a further contact arriving before the destruction takes
    // effect cannot release a second one.
    isArmed = false;
    setColliderEnabled(false);
    releaseBomb(attachedBomb, transform(), owner);
    engine().destroy(&gameObject());
}

void FartStick::describe(engine::Schema<FartStick>& s) {
    s.inherit<ThrowingWeapon>().field("attachedBomb", &FartStick::attachedBomb);
}

void FartStick::throwAt(const glm::vec3& point) {
    ThrowingWeapon::throwAt(point);
    isArmed = true;
    setColliderEnabled(false);
    startRoutine(colliderBackAfterGap(*this));
}

void FartStick::onTriggerEnter(engine::Collider& other) {
    // The stick stays armed: only its switched-off collider stops a second release.
    if (!colliderOn(*this) || touchesThrower(*this, other)) return;
    if (isArmed) {
        setColliderEnabled(false);
        releaseBomb(attachedBomb, transform(), owner);
    }
    playImpact(other);
}

bool LauncherAmmo::useItem(AttackComponent* user) {
    (void)user;
    return false;
}

bool LauncherAmmo::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("ammoTut", true);
    return false;
}

void HomingLauncherAmmo::describe(engine::Schema<HomingLauncherAmmo>& s) {
    s.inherit<LauncherAmmo>().field("propelForce", &HomingLauncherAmmo::propelForce);
}

void HomingLauncherAmmo::throwAt(const glm::vec3& point) {
    Grenade::throwAt(point);
    startRoutine(homingRoutine());
}

// Pushes along the missile's own forward axis, then turns it, so a push follows the aim set one
// step earlier. Without an owner or a target it flies on along its last heading. The loop
// condition is tested right after each wait, before members of a possibly destroyed object are
// used.
engine::Routine HomingLauncherAmmo::homingRoutine() {
    engine::Ref<HomingLauncherAmmo> self(this);
    while (self && !self->destroyed) {
        if (auto* body = getComponent<engine::Rigidbody>()) body->addRelativeForce({0, 0, propelForce}, engine::ForceMode::Force);
        if (AttackComponent* holder = owner.get())
            if (AttackComponent* target = holder->getTarget())
                transform().lookAt(target->transform().position() + glm::vec3(0, AIM_HEIGHT, 0));
        co_await engine::seconds(STEP_SECONDS);
    }
}

void registerBombTypes() {
    // The static initialiser runs once per program, so repeated calls register nothing twice.
    static const bool once = [] {
        registerItemType<LocalBombItem>("LocalBombItem");
        registerItemType<LocalBombItemLauncherJammer>("LocalBombItemLauncherJammer");
        registerItemType<LocalBombItemSlotSmash>("LocalBombItemSlotSmash");
        registerItemType<Grenade>("Grenade");
        registerItemType<FartStick>("FartStick");
        registerItemType<LauncherAmmo>("LauncherAmmo");
        registerItemType<HomingLauncherAmmo>("HomingLauncherAmmo");
        return true;
    }();
    (void)once;
}

} // namespace game
