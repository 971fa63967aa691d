// Swimming and diving: water contact, the synced swim and dive flags, and the drain of energy and then
// life while the player stays under the surface.

#include "player/PlayerAttackComponent.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"

namespace game {

namespace {
bool isWater(const engine::Component& self, const engine::GameObject& o) {
    return o.layer() == self.engine().layers().nameToLayer("Water");
}

void hideBubbles(AttackComponent& f) {
    engine::GameObject* bubbles = f.underwaterBubbles.get();
    if (bubbles && bubbles->activeSelf()) bubbles->setActive(false);
}
} // namespace

// Without a probe object the player's own height is used, so callers get a usable value either
// way.
float PlayerAttackComponent::getSwimDetectorY() const {
    const engine::GameObject* probe = swimDetector.get();
    return probe ? probe->transform().position().y : transform().position().y;
}

float PlayerAttackComponent::getUnderwaterDetectorY() const {
    const engine::GameObject* probe = underwaterDetector.get();
    return probe ? probe->transform().position().y : transform().position().y;
}

void PlayerAttackComponent::onCollisionEnter(const engine::Collision& collision) {
    AttackComponent::onCollisionEnter(collision);
    if (!collision.gameObject) return;
    if (!stopAutoZoom) {
        if (auto* other = collision.gameObject->getComponent<EnemyAttackComponent>()) other->showNameTag();
    }
    // The surface height comes from the first contact, so a collision that reports no contacts
    // does not start swimming.
    if (isWater(*this, *collision.gameObject) && !collision.contacts.empty()) {
        const glm::vec3 point = collision.contacts.front().point;
        waterSurfaceY = point.y;
        enterWater(point);
    }
}

void PlayerAttackComponent::onCollisionExit(const engine::Collision& collision) {
    if (!collision.gameObject || !isWater(*this, *collision.gameObject)) return;
    setSwimming(false, true);
    if (NetworkCore* hub = getNetworkCore()) hub->publishSwimState(false, glm::vec3(1.0f));
}

// A body of water is usually a trigger the character passes into; its contact point is where the player
// crosses the top of the water.
void PlayerAttackComponent::onTriggerEnter(engine::Collider& other) {
    // The base handler may destroy the player or the water. Both are held by Ref and checked again
    // before either is used.
    engine::Ref<PlayerAttackComponent> self(this);
    engine::Ref<engine::Collider> water(&other);
    AttackComponent::onTriggerEnter(other);
    if (!self || !water || !isWater(*this, other.gameObject())) return;
    const glm::vec3 at = transform().position();
    // The player's x and z with the top of the water's bounds: a player at (3, 1, 5) in water
    // reaching up to 2 gives (3, 2, 5).
    const glm::vec3 point(at.x, other.bounds().max.y, at.z);
    waterSurfaceY = point.y;
    enterWater(point);
}

void PlayerAttackComponent::onTriggerExit(engine::Collider& other) {
    AttackComponent::onTriggerExit(other);
    if (!isWater(*this, other.gameObject())) return;
    setSwimming(false, true);
    if (NetworkCore* hub = getNetworkCore()) hub->publishSwimState(false, glm::vec3(1.0f));
}

// Shared by the collision and trigger paths. Both store waterSurfaceY first, then come here for
// the swim state, the splash and the message to the others.
void PlayerAttackComponent::enterWater(const glm::vec3& point) {
    setSwimming(true, true);
    spawnWaterSplash(point);
    if (NetworkCore* hub = getNetworkCore()) hub->publishSwimState(true, point);
}

// Entering plays its sound regardless of withSound, which matters only on the way out. Leaving
// also ends a dive through setUnderwater(false); that method never calls back here, so the two
// cannot loop.
void PlayerAttackComponent::setSwimming(bool swimming, bool withSound) {
    isSwimming = swimming;
    setAnimBoolSynced(SwimHash, swimming);
    if (swimming) {
        playJumpIntoWaterSound();
        if (Vehicle* ridden = vehicle.get()) ridden->dismount();
        return;
    }
    if (withSound) playJumpOutOfWaterSound();
    if (ZELUtil* util = ZELUtil::getInstance()) util->stopSwimmingMusic();
    hideBubbles(*this);
    underwaterYDirection = 0;
    // Out of the water nobody dives: a running drain must not drown a player on land.
    if (underwater) setUnderwater(false);
}

// Owns the drain routine: switching on starts it, switching off stops it and clears the handle.
// The flag, the animation and the published state change along with it.
void PlayerAttackComponent::setUnderwater(bool on) {
    underwater = on;
    setAnimBoolSynced(UnderwaterHash, on);
    NetworkCore* hub = getNetworkCore();
    ZELUtil* util = ZELUtil::getInstance();
    if (on) {
        if (hub) hub->publishUnderwater(true);
        // A repeated switch-on must replace the running drain; two at once would take energy and
        // life twice as fast.
        if (underwaterCoroutine) stopRoutine(underwaterCoroutine);
        underwaterCoroutine = startRoutine(drainUnderwater());
        if (util) util->playSwimmingMusic();
        if (engine::GameObject* bubbles = underwaterBubbles.get()) bubbles->setActive(true);
        return;
    }
    if (hub) hub->publishUnderwater(false);
    if (underwaterCoroutine) stopRoutine(underwaterCoroutine);
    underwaterCoroutine = {};
    if (util) util->stopSwimmingMusic();
    hideBubbles(*this);
}

// Runs in two phases, one step a second: energy falls until it is 7 or less, then life falls until
// the player drowns. With a loss of 4 a step, energy 12 goes to 8 and then 4, after which life is
// next. The player may vanish during a wait, so the Ref is checked after each one.
engine::Routine PlayerAttackComponent::drainUnderwater() {
    engine::Ref<PlayerAttackComponent> self(this);
    while (self && self->getEnergy() > 7) {
        self->updateEnergy(self->getEnergy() - self->underwaterEnergyLoseAmount);
        co_await engine::realSeconds(1.0);
    }
    while (PlayerAttackComponent* p = self.get()) {
        // A fixed part of maximum life, not of what is left. With 200 maximum life and 10 percent
        // the share is 20: life 50 falls to 30, then 10, and the next step kills because 10 is no
        // more than 20.
        const float share = p->getMaxLife() * float(p->underwaterLifeLosePercentage) / 100.0f;
        if (p->getLife() <= share) {
            // This routine is stopped by leaving the water below; it must not stop itself mid-step.
            p->underwaterCoroutine = {};
            p->kill();
            // The kill may have destroyed the player, so p must not be used again until the Ref
            // confirms it is still there.
            if (!self) co_return;
            p->setSwimming(false, true);
            if (p->underwater) p->setUnderwater(false);
            co_return;
        }
        p->updateLife(p->getLife() - share);
        co_await engine::realSeconds(1.0);
    }
}

} // namespace game
