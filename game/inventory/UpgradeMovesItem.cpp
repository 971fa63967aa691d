/*
 * Lets an inventory item switch the local player's hand or weapon attack level, and narrows the
 * upgrade store to such items. The on state is not stored in the item: isActive compares the level
 * set on the player with the item's own, so setting another level turns this item off by itself.
 * Using an item first passes the level and tier checks and then toggles, while dropping it runs
 * deactivate before the base class lets go. The store screen only changes its type filter and
 * refreshes the list.
 */
#include "inventory/UpgradeMovesItem.h"
#include "player/PlayerObject.h"

#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>

#include <charconv>

namespace game {

// The whole text must be a number that fits an int: "3" gives 3, while "3a" stops early and gives
// 0.
int UpgradeMovesItem::level() const {
    int value = 0;
    const auto [end, ec] = std::from_chars(lvl.data(), lvl.data() + lvl.size(), value);
    return ec == std::errc() && end == lvl.data() + lvl.size() ? value : 0;
}

PlayerAttackComponent* UpgradeMovesItem::localPlayer() const {
    return playerIn(engine().find("Player"));
}

bool UpgradeMovesItem::isActive() const {
    const PlayerAttackComponent* p = localPlayer();
    if (!p) return false;
    if (atk == "h") return p->getHandAttackLevel() == level();
    if (atk == "w") return p->getWeaponAttackLevel() == level();
    return false;
}

// Switching off means going back to a basic level, 1 in the home base infirmary and 2 elsewhere,
// not to the level set before.
void UpgradeMovesItem::deactivate() const {
    PlayerAttackComponent* p = localPlayer();
    if (!p) return;
    const int fallback = GameStart::isHomeBaseInfirmary() ? 1 : 2;
    if (atk == "h") p->setHandAttackLevel(fallback);
    else p->setWeaponAttackLevel(fallback);
}

std::string UpgradeMovesItem::getStatusText() const {
    if (!owner) return UnGroupedItem::getStatusText();
    const PlayerAttackComponent* p = localPlayer();
    if (!p) return {};
    const int set = atk == "h" ? p->getHandAttackLevel() : p->getWeaponAttackLevel();
    return set == level() ? "Equipped" : std::string();
}

void UpgradeMovesItem::drop(bool atOwner, bool force) {
    deactivate();
    UnGroupedItem::drop(atOwner, force);
}

std::optional<std::string> UpgradeMovesItem::checkCanBuy(AttackComponent& buyer, int count) const {
    // The base class is asked first, so its refusal takes the place of alreadyOwn.
    if (auto refused = UnGroupedItem::checkCanBuy(buyer, count)) return refused;
    if (isActive()) return std::string("alreadyOwn");
    return std::nullopt;
}

bool UpgradeMovesItem::onInventoryUse(AttackComponent& user) {
    ZELUtil* util = ZELUtil::getInstance();
    // Both checks come before any change, so a refused use leaves the attack level as it was.
    if (user.getEquipmentLevel() < getLevel()) {
        if (util) util->showMessage("levelErr", true);
        return false;
    }
    if (user.getTier() < getTier()) {
        if (util) util->showMessage("tierRequiredForItem", true);
        return false;
    }
    const std::string shownName = MessageUI::translate(gameObject().name());
    std::string key;
    if (isActive()) {
        deactivate();
        key = "moveDeActivated";
    } else {
        if (PlayerAttackComponent* p = localPlayer()) {
            if (atk == "h") p->setHandAttackLevel(level());
            else p->setWeaponAttackLevel(level());
        }
        key = "moveActivated";
    }
    if (util) util->showMessage(std::vector<std::string>{key}, nullptr, true, false, shownName);
    return true;
}

void UpgradeStoreUI::filterMisc() {
    typeFilter = std::vector<ItemType>{ItemType::of<UpgradeMovesItem>()};
    excludeTypes = false;
    refreshItemList(true);
}

void UpgradeStoreUI::filterCounterAttacks() {
    typeFilter = std::vector<ItemType>{ItemType::of<UpgradeCounterAttacksItem>()};
    excludeTypes = false;
    refreshItemList(true);
}

bool UpgradeStoreUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "filterCounterAttacks") {
        filterCounterAttacks();
        return true;
    }
    return StoreUI::onMessage(message, arg);
}

void registerMoveUpgradeTypes() {
    // The static local runs the registration once, however often the function is called.
    static const bool once = [] {
        registerItemType<UpgradeMovesItem>("UpgradeMovesItem");
        registerItemType<UpgradeCounterAttacksItem>("UpgradeCounterAttacksItem");
        engine::ComponentTypes::add<UpgradeStoreUI>("UpgradeStoreUI");
        return true;
    }();
    (void)once;
}

} // namespace game
