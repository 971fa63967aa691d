/*
 * Opens the inventory screen unless one is already up, and hands the player's tutorial trigger on
 * to the new screen.
 */
#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"

namespace game {

void PlayerAttackComponent::inventory() {
    if (InventoryUI_New::instance && !InventoryUI_New::instance->destroyed) return;
    if (engine().find("InventoryUI")) return;
    if (auto* screen = ZELUtil::instantiate<InventoryUI_New>("InventoryUI_New"))
        screen->tutorialInventoryTrigger = tutorialInventoryTrigger;
}

} // namespace game
