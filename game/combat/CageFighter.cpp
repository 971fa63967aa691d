/*
 * Turns a thrown hit into a cage fight challenge sent through the player's network core.
 */
#include "combat/CageFighter.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

namespace game {

void CageFighter::onHitTarget(AttackComponent& attacker, AttackComponent& target) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // No player means no match for the attacker's address, so player is not null further down.
    if (challengeSent || &attacker != player || &target == &attacker || !dynamic_cast<NetworkAttackComponent*>(&target))
        return;
    challengeSent = true;
    ThrowingWeapon::onHitTarget(attacker, target);
    if (NetworkCore* hub = player->getNetworkCore()) hub->initCageFight(target.gameObject().name());
}

} // namespace game
