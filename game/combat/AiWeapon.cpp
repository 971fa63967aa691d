/*
 * Traces a gun's shot and passes the result to the fighter struck or to the local player's hub.
 * start() ties the weapon to the fighter at the root of its hierarchy and caches the sound and
 * flash parts, which may be null and are checked at each use. fire() picks the two end points and
 * shoot() casts the ray. Sound and flash are separate: shoot() does not play them, so the caller
 * also needs playShotEffects().
 */
#include "combat/AiWeapon.h"

#include "combat/AttackComponent.h"
#include "combat/HitReceivers.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

namespace game {

namespace {

// The shooter's client speaks for the shot through its own player's hub.
NetworkCore* localHub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player ? player->getNetworkCore() : nullptr;
}

// The struck object may carry the fighter itself or only a HurtReceiver that leads to its owner;
// the fighter is tried first.
AttackComponent* victimOn(engine::GameObject& struck) {
    if (auto* fighter = struck.getComponentInChildren<AttackComponent>(true)) return fighter;
    if (auto* receiver = struck.getComponentInChildren<HurtReceiver>(true)) return receiver->getOwner();
    return nullptr;
}

} // namespace

void AiWeapon::start() {
    RangedWeapon::start();
    AttackComponent* holder = transform().root().gameObject().getComponent<AttackComponent>();
    owner = engine::Ref<AttackComponent>(holder);
    if (holder) holder->currentWeapon = engine::Ref<Weapon>(this);
    audioSource = engine::Ref<engine::AudioSource>(getComponent<engine::AudioSource>());
    engine::Transform* flash = transform().find("flashPoint");
    // Without a "flashPoint" child both references stay null, and fire() then starts the ray at
    // the weapon's own position.
    muzzleFlash = engine::Ref<engine::ParticleSystem>(flash ? flash->gameObject().getComponent<engine::ParticleSystem>() : nullptr);
    muzzle = engine::Ref<engine::GameObject>(muzzleFlash ? &muzzleFlash->gameObject() : nullptr);
    setAccuracy(0.5f);
    setRange(START_RANGE);
    setLife(9999);
    // Scales with the holder's level: level 5 gives 30, and no holder counts as level 1.
    setMaxDamage(float(6 * (holder ? holder->getLevel() : 1)));
    setDamage(getMaxDamage());
}

void AiWeapon::fire(AttackComponent& target) {
    const glm::vec3 from = muzzle ? muzzle->transform().position() : transform().position();
    shoot(from, target.getMyTransformForMoving().position());
}

void AiWeapon::shoot(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 delta = to - from;
    // A zero vector has no direction, and normalising it would give NaN.
    if (glm::length(delta) <= 0) return;
    const glm::vec3 dir = glm::normalize(delta);
    const glm::vec3 look = from + 100.0f * dir;
    NetworkCore* hub = localHub();
    // The ray covers half the range, so START_RANGE of 900 reaches 450 units.
    if (auto hit = engine::Physics::raycast(from, dir, getRange() * 0.5f, SHOT_MASK)) {
        engine::GameObject* struck = hit->gameObject();
        AttackComponent* victim = struck ? victimOn(*struck) : nullptr;
        AttackComponent* shooter = owner.get();
        // Scenery, or the shooter's own body, yields only an impact point and no look-at message.
        if (!victim || victim == shooter) {
            if (hub) hub->announceBulletHitPoint(hit->point);
            return;
        }
        victim->receiveRayHit(shooter, shooter ? shooter->transform().position() : from, dir, victim->transform().position());
    }
    if (hub) hub->announceLookAt(look);
}

void AiWeapon::playShotEffects() {
    playRandomClip();
    emitMuzzleFlash();
}

void AiWeapon::playRandomClip() {
    engine::AudioSource* source = audioSource.get();
    if (!source || clips.empty()) return;
    source->clip = clips[std::size_t(engine().random().range(0, int(clips.size())))];
    source->play();
}

void AiWeapon::emitMuzzleFlash() {
    if (engine::ParticleSystem* flash = muzzleFlash.get()) flash->emit(5);
}

} // namespace game
