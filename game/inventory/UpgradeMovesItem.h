#pragma once

#include "economy/StoreUI.h"
#include "items/ItemClasses.h"

#include <optional>
#include <string>

namespace game {

class PlayerAttackComponent;

// Selects one move set level of the local player, for bare hands ("h") or weapons (any other value; only
// "w" counts as on). Handled on the phone alone.
class UpgradeMovesItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(UpgradeMovesItem)
    std::string atk = "h";
    std::string lvl = "1";

    bool isActive() const;
    void deactivate() const;

    std::string getStatusText() const override;
    void drop(bool atOwner, bool force) override;
    std::optional<std::string> checkCanBuy(AttackComponent& buyer, int count) const override;
    std::string getPlaceholderName() const override { return "ObjectPlaceHolder3"; }
    bool onInventoryUse(AttackComponent& user) override;

    static void describe(engine::Schema<UpgradeMovesItem>& s) {
        s.inherit<UnGroupedItem>().field("atk", &UpgradeMovesItem::atk).field("lvl", &UpgradeMovesItem::lvl);
    }

private:
    int level() const;   // lvl as a number; 0 when it is not one
    PlayerAttackComponent* localPlayer() const;
};

// Counter-attack moves, listed apart in the upgrade store.
class UpgradeCounterAttacksItem : public UpgradeMovesItem {
public:
    MARROWBY_ITEM_KIND(UpgradeCounterAttacksItem)
    static void describe(engine::Schema<UpgradeCounterAttacksItem>& s) { s.inherit<UpgradeMovesItem>(); }
};

// The store of move items: its misc button lists all move items, a second button counter-attacks only.
class UpgradeStoreUI : public StoreUI {
public:
    void filterMisc() override;
    void filterCounterAttacks();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<UpgradeStoreUI>& s) { describeInventoryScreen(s); }
};

void registerMoveUpgradeTypes();

} // namespace game
