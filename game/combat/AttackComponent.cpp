#include "combat/AttackComponent.h"

#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/world/Animator.h"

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

} // namespace game
