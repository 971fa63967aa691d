/*
 * Stores whether the extra option is on; switching it off also hides it in the interaction menu.
 */
#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "world/interaction/InteractionUI.h"

namespace game {

void PlayerAttackComponent::setExtraOptionEnabled(bool on) {
    extraOptionEnabled = on;
    if (on) return;
    if (InteractionUI* menu = ZELUtil::findOrCreate<InteractionUI>()) menu->hideExtraOption();
}

} // namespace game
