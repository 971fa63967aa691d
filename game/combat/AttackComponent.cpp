#include "combat/AttackComponent.h"

#include "engine/world/Animator.h"

namespace game {

const int AttackComponent::SwimHash = engine::animatorHash("isSwimming");
const int AttackComponent::UnderwaterHash = engine::animatorHash("isUnderwater");

void AttackComponent::kill() {
    life = 0;
    isDead = true;
}

bool AttackComponent::canAttack(const AttackComponent& other) const {
    return !isDead && !other.isDead && !isInPeaceArea && !other.isInPeaceArea;
}

} // namespace game
