#include "combat/AttackComponent.h"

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

bool AttackComponent::canAttack(const AttackComponent& other) const {
    return !isDead && !other.isDead && !isInPeaceArea && !other.isInPeaceArea;
}

} // namespace game
