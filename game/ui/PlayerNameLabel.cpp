#include "ui/PlayerNameLabel.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"

namespace game {

void PlayerNameLabel::refreshLabel() {
    const AttackComponent* fighter = transform().root().gameObject().getComponent<AttackComponent>();
    if (!fighter) return;
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    const bool hostile = player && fighter != player && fighter->ignoresNewbieProtection(*player);
    text = std::to_string(fighter->getLevel()) + " " + (hostile ? HOSTILE_COLOUR : PEACEFUL_COLOUR) + fighter->nickName + "[-]";
    if (!fighter->clan.empty()) text += " [" + fighter->clan + "]";
}

} // namespace game
