#pragma once

#include "actors/NetworkAttackComponent.h"
#include "engine/Schema.h"

namespace game {

// A zombie enemy: a non-local fighter that may leave drool behind, in every mode.
class ZombieAttackComponent : public EnemyAttackComponent {
public:
    static constexpr const char* DROOL_TEMPLATE = "Zombie Drool";

    bool disableDrop = false;  // drops nothing at all

    // The non-local drop, then one death in four leaves "Zombie Drool" where the zombie fell.
    void dropRandomItem() override;

    static void describe(engine::Schema<ZombieAttackComponent>& s) {
        s.inherit<AttackComponent>()
            .field("neutralBehavior", &ZombieAttackComponent::neutralBehavior)
            .field("attackBehavior", &ZombieAttackComponent::attackBehavior)
            .field("fleeBehavior", &ZombieAttackComponent::fleeBehavior)
            .field("isEnemyWithPlayer", &ZombieAttackComponent::isEnemyWithPlayer)
            .field("disableDrop", &ZombieAttackComponent::disableDrop);
    }
};

} // namespace game
