#include "actors/ZombieAttackComponent.h"

#include "core/ZELUtil.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

namespace game {

void ZombieAttackComponent::dropRandomItem() {
    if (disableDrop) return;
    EnemyAttackComponent::dropRandomItem();
    if (engine().random().range(1, 5) != 2) return;
    if (engine::GameObject* drool = ZELUtil::instantiate(DROOL_TEMPLATE)) drool->transform().setPosition(transform().position());
}

} // namespace game
