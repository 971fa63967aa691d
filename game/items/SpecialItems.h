#pragma once
// Items whose use does one particular thing for the player: quick-slot unlocks, the clan screen, prize
// fighting, player-made quests, pet training, the zombie drool, the level reset and the no-jerk joke.

#include "items/ItemClasses.h"
#include "items/Pets.h"

#include <string>

namespace game {

class InventoryUI_New;
class PlayerAttackComponent;

// Unlocks quick slot N (its object name is "Slot Upgrade " followed by N) and lets the player fill it.
class SlotUpgradeItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(SlotUpgradeItem)
    static constexpr std::size_t NAME_PREFIX_LENGTH = 13;  // "Slot Upgrade "
    bool isRageSlot = false;  // the slot takes rage moves only

    // 1 to 6; 0 (and an error in the log) when the name carries no readable number.
    int getSlotNumber() const;
    VorlikItem* getSlotItem() const;
    std::string getStatusText() const override;
    bool pickUp(AttackComponent& fighter) override;
    // Puts the inventory into its choosing mode for this slot.
    bool useItem(AttackComponent* user) override;
    // The player picked an item while the choosing mode runs; a refusal keeps the mode.
    void onSlotItemChosen(InventoryUI_New& screen, VorlikItem& picked);

    static void describe(engine::Schema<SlotUpgradeItem>& s) {
        s.inherit<UnGroupedItem>().field("isRageSlot", &SlotUpgradeItem::isRageSlot);
    }
};

// Opens the clan screen on the player's clan.
class ClanMaster : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(ClanMaster)
    std::string getStatusText() const override { return {}; }
    // Nothing in a clan war; true either way.
    bool useItem(AttackComponent* user) override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<ClanMaster>& s) { s.inherit<UnGroupedItem>(); }
};

class NoJerk : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(NoJerk)
    std::string getStatusText() const override { return ":)"; }
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<NoJerk>& s) { s.inherit<UnGroupedItem>(); }
};

// Makes its user a prize fighter once the player says yes; the item is spent then, not at the question.
class PrizeFighter : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(PrizeFighter)
    bool onInventoryUse(AttackComponent& user) override;
    void becomePrizeFighter(AttackComponent& user);
    static void describe(engine::Schema<PrizeFighter>& s) { s.inherit<GroupedItem>(); }
};

// Opens the quest maker; one is spent for each quest the player saves there.
class QuestMaker : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(QuestMaker)
    bool onInventoryUse(AttackComponent& user) override;
    bool useItem(AttackComponent* user) override;
    void spendForQuest(PlayerAttackComponent& player);
    static void describe(engine::Schema<QuestMaker>& s) { s.inherit<GroupedItem>(); }
};

// Full energy and a zombie's powers for a while.
class ZombieDrool : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ZombieDrool)
    float effectiveTimeInSeconds = 0;
    bool pickUp(AttackComponent& fighter) override;
    bool useItem(AttackComponent* user) override;
    static void describe(engine::Schema<ZombieDrool>& s) {
        s.inherit<GroupedItem>().field("effectiveTimeInSeconds", &ZombieDrool::effectiveTimeInSeconds);
    }
};

// Resets the picker's level and base statistics; it never stays in a list.
class ResetLevel : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(ResetLevel)
    static constexpr const char* RESET_MESSAGE =
        "Due to the change of rules in the BETA, we must reset all player Tags and Level.  This is for the good of "
        "the future of this game as Tags and level can no longer be bought or earned via ATM.  Tags and Level must "
        "be earned with fighting";
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<ResetLevel>& s) { s.inherit<VorlikItem>(); }
};

// The world's loot and currency stacks beside money, name tags and VIP tokens (ItemClasses.h).
class ScrapItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ScrapItem)
    bool pickUp(AttackComponent& fighter) override;
    bool useItem(AttackComponent* user) override;
    static void describe(engine::Schema<ScrapItem>& s) { s.inherit<GroupedItem>(); }
};

class LootItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(LootItem)
    std::string getStatusText() const override { return "$" + std::to_string(getCount()); }
    bool onInventoryUse(AttackComponent& user) override;
    bool allowsStoreQuantity() const override { return false; }
    std::optional<std::string> getStoreQuantityText() const override { return std::string(); }
    static void describe(engine::Schema<LootItem>& s) { s.inherit<GroupedItem>(); }
};

class Looter : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(Looter)
    std::string getStatusText() const override { return std::to_string(getCount()) + "%"; }
    bool useItem(AttackComponent* user) override;
    static void describe(engine::Schema<Looter>& s) { s.inherit<GroupedItem>(); }
};

// A crate a fight between players left; its server object's id names it. Only the local player's touch
// asks the server for its loot.
class PvpLootCrate : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(PvpLootCrate)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<PvpLootCrate>& s) { s.inherit<UnGroupedItem>(); }
};

// A marker component with no behaviour.
class ItemRegisterList : public ZELObject {
public:
    static void describe(engine::Schema<ItemRegisterList>&) {}
};

void registerSpecialItemTypes();

} // namespace game
