#include "social/ClanBadge.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadgeUI.h"

namespace game {

bool ClanBadge::useItem(AttackComponent* user) {
    if (user && user->isInClanWar) return true;
    if (auto* view = ZELUtil::findOrCreate<ClanBadgeUI>()) {
        const PlayerAttackComponent* player = ZELUtil::getPlayer();
        view->setClan(player ? player->clan : std::string());
    }
    return true;
}

bool ClanBadge::pickUp(AttackComponent& fighter) {
    if (fighter.getItemOfType<ClanBadge>()) return false;
    return UnGroupedItem::pickUp(fighter);
}

// The inventory keeps its list as it is: the badge is not used up.
bool ClanBadge::onInventoryUse(AttackComponent& user) {
    UnGroupedItem::onInventoryUse(user);
    return false;
}

} // namespace game
