/*
 * Adds a chance drop to the inherited one: disableDrop stops both, a draw of 2 out of 1 to 4
 * creates the drool, and it is positioned before being laid in the world.
 */
#include "actors/ZombieAttackComponent.h"

#include "core/ZELUtil.h"
#include "items/VorlikItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

namespace game {

void ZombieAttackComponent::dropRandomItem() {
    if (disableDrop) return;
    EnemyAttackComponent::dropRandomItem();
    if (engine().random().range(1, 5) != 2) return;
    engine::GameObject* drool = ZELUtil::instantiate(DROOL_TEMPLATE);
    if (!drool) return;
    drool->transform().setPosition(transform().position());
    // On the ground, where walking into it picks it up.
    if (auto* item = drool->getComponent<VorlikItem>()) item->layInWorld();
}

} // namespace game
