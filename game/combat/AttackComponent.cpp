#include "combat/AttackComponent.h"

#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/world/Animator.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

const int AttackComponent::SwimHash = engine::animatorHash("isSwimming");
const int AttackComponent::UnderwaterHash = engine::animatorHash("isUnderwater");

void AttackComponent::kill() {
    life = 0;
    isDead = true;
}

void AttackComponent::updateLife(float value) { life = std::clamp(value, 0.0f, std::max(0.0f, maxLife)); }

void AttackComponent::becomeZombie(float /*seconds*/) { isZombiefied = true; }

void AttackComponent::spawnWaterSplash(const glm::vec3& point) {
    engine::GameObject& splash = engine().createObject("WaterSplash");
    splash.transform().setPosition(point);
    engine().destroy(&splash, 2.0);
}

Weapon* AttackComponent::hitWeapon() const {
    Weapon* weapon = currentWeapon.get();
    return weapon && !dynamic_cast<ThrowingWeapon*>(weapon) ? weapon : nullptr;
}

void AttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool /*melee*/) {
    if (isDead) return;
    setTarget(&attacker);
    updateLife(life - attacker.getStrength() - (weapon ? weapon->getDamage() : 0.0f));
    if (life <= 0) kill();
}

void AttackComponent::playHurt() {
    if (auto* animator = getComponent<engine::Animator>()) animator->crossFadeInFixedTime("Hurt1", 0.1f);
}

void AttackComponent::applyRageEffect(AttackComponent*, AttackComponent& target, int effect, const std::string&, float,
                                      float multiplier, bool) {
    target.rageEffect = effect;
    target.effectMultiplier = multiplier;
}

void AttackComponent::applyRageEffectLocal(int, float, float, bool) {}

void AttackComponent::playNerdRage() {
    ++nerdRagesPlayed;
    if (auto* animator = getComponent<engine::Animator>()) animator->play("Nerd Rage");
    showNerdRageEffects();
}

void AttackComponent::showNerdRageEffects() {
    const std::string name = "statsPumpParticle_" + gameObject().name();
    if (engine().find(name)) return;
    engine::GameObject& particles = engine().createObject(name);
    particles.transform().setPosition(transform().position());
    engine().destroy(&particles, 2.0);
}

bool AttackComponent::canAttack(const AttackComponent& other) const {
    return !isDead && !other.isDead && !isInPeaceArea && !other.isInPeaceArea;
}

void AttackComponent::performAttack(int stateHash, float /*time*/) {
    if (isDeadOrHurt()) return;
    autoFaceTarget();
    Weapon* weapon = currentWeapon.get();
    // Shot and thrown weapons spend nothing here; a melee weapon and bare hands cost the swing.
    if (!weapon || (!dynamic_cast<ThrowingWeapon*>(weapon) && !dynamic_cast<RangedWeapon*>(weapon))) attack();
    if (stateHash != 0) playAttackAnim(stateHash, 0);
}

engine::Transform* AttackComponent::autoFaceTarget() {
    AttackComponent* c = findOpponent();
    if (!c || c->isDead) return nullptr;
    Weapon* weapon = currentWeapon.get();
    const bool thrown = dynamic_cast<ThrowingWeapon*>(weapon) != nullptr;
    const float range = thrown ? 25.0f : (weapon ? 10.0f : 8.0f);
    engine::Transform& there = c->transform();
    if (glm::distance(transform().position(), there.position()) <= range) {
        setTarget(c);
        faceTowards(there.position());
        return &there;
    }
    if (thrown) setTarget(nullptr);
    return nullptr;
}

void AttackComponent::playAttackAnim(int stateHash, float /*time*/) {
    if (auto* animator = getComponent<engine::Animator>()) animator->crossFadeInFixedTime(stateHash, 0.25f, 0, 0.1f);
}

void AttackComponent::counterAttack() {
    currentAttackLevel = 1;
    currentAttackName = "CounterAttack1";
    if (auto* animator = getComponent<engine::Animator>()) animator->crossFadeInFixedTime("CounterAttack1", 0.25f);
    updateEnergy(energy - 5.0f);
}

void AttackComponent::playHurtState(std::string_view state) {
    if (auto* animator = getComponent<engine::Animator>()) animator->crossFadeInFixedTime(state, 0.1f);
}

void AttackComponent::faceTowards(const glm::vec3& point, int frames) {
    engine::Transform& t = transform();
    if (glm::distance(t.position(), point) < 1e-4f) return;  // no direction to look along
    const glm::quat before = t.rotation();
    t.lookAt(point);
    turnTarget = t.rotation();
    t.setRotation(before);
    turnFramesLeft = frames;
}

void AttackComponent::updateTurn() {
    if (turnFramesLeft < 1) return;
    --turnFramesLeft;
    engine::Transform& t = transform();
    const glm::quat r = glm::slerp(t.rotation(), turnTarget, std::min(1.0f, engine().deltaTime() * 10.0f));
    // Only the yaw: the fighter stays upright.
    const glm::quat yaw(r.w, 0.0f, r.y, 0.0f);
    if (glm::length(yaw) > 1e-6f) t.setRotation(glm::normalize(yaw));
}

void AttackComponent::throwAt(const glm::vec3& point) {
    if (!dynamic_cast<ThrowingWeapon*>(currentWeapon.get())) return;
    if (isThrowPending()) return;
    throwTarget = point;
    faceTowards(point);
    startRoutine([](engine::Ref<AttackComponent> self) -> engine::Routine {
        co_await engine::seconds(0.45f);
        co_await engine::seconds(1.0f);
        if (AttackComponent* c = self.get()) c->throwTarget = glm::vec3(0.0f);
    }(engine::Ref<AttackComponent>(this)));
}

bool AttackComponent::resolveTackle(AttackComponent& other) {
    bool tackled = false;
    if (other.isTackleMode) {
        if (!canAttack(other)) return false;
        playHurtState("Hurt14");
        other.playHurtState("Hurt6");
        tackled = true;
    }
    if (!isTackleMode) return tackled;
    if (!other.canAttack(*this)) return false;
    other.playHurtState("Hurt14");
    playHurtState("Hurt6");
    return true;
}

} // namespace game
