/*
 * Tracks a rage move's cool-down on the engine clock: used at 30 with 5 s to cool, it is ready
 * from 35.
 */
#include "combat/RageMove.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"

namespace game {

bool RageMove::isCooledDown() const { return !lastUseTime || engine().time() - *lastUseTime >= cooldownSeconds; }

void RageMove::markUsed() {
    // Recorded before the refresh, so the slots already see the move cooling.
    lastUseTime = engine().time();
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) player->refreshRageSlots();
}

} // namespace game
