/*
 * Gives a set of special items their own effects at pick-up, at use from the bag, or both. Items
 * that open a screen or a dialog finish their work later, through a callback or a method called
 * afterwards, so the first use may change little by itself. Slot upgrades find their place among
 * the player's slots by a number read from the item's name.
 */
#include "items/SpecialItems.h"

#include "combat/AttackComponent.h"
#include "combat/RageMove.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "player/PlayerAttackComponent.h"
#include "quests/QuestMakerUI.h"
#include "social/ClanMasterUI.h"
#include "ui/PopupHandle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <charconv>

namespace game {

namespace {

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

// Null for a number outside 1 to 6, such as the 0 that getSlotNumber() gives for a bad name.
bool* slotFlag(PlayerAttackComponent& player, int n) {
    switch (n) {
    case 1: return &player.slot1;
    case 2: return &player.slot2;
    case 3: return &player.slot3;
    case 4: return &player.slot4;
    case 5: return &player.slot5;
    case 6: return &player.slot6;
    default: return nullptr;
    }
}

} // namespace

// ---- slot upgrades

int SlotUpgradeItem::getSlotNumber() const {
    const std::string& n = name();
    int number = 0;
    if (n.size() > NAME_PREFIX_LENGTH) {
        const char* first = n.data() + NAME_PREFIX_LENGTH;
        const char* last = n.data() + n.size();
        // The whole rest of the name must be a number: from_chars skips no spaces, and end == last
        // refuses text after the digits. So "3" is taken, while "3a" or "7" is logged as an error
        // and gives 0.
        auto [end, error] = std::from_chars(first, last, number);
        if (error == std::errc() && end == last && number >= 1 && number <= 6) return number;
    }
    engine::Log::error("no slot number in the slot upgrade name: " + n);
    return 0;
}

VorlikItem* SlotUpgradeItem::getSlotItem() const {
    const int n = getSlotNumber();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    // Tested before indexing: slot 3 is slots[2], while 0 less 1 would turn into a huge unsigned
    // index.
    if (n < 1 || !player) return nullptr;
    return player->slots[std::size_t(n - 1)].get();
}

std::string SlotUpgradeItem::getStatusText() const {
    const VorlikItem* item = getSlotItem();
    return item ? item->name() : "Empty";
}

bool SlotUpgradeItem::pickUp(AttackComponent& fighter) {
    if (!UnGroupedItem::pickUp(fighter)) return false;
    // Reached only after the base pick-up has succeeded; a fighter that is no player still gets
    // the item but has no flag to set.
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter))
        if (bool* flag = slotFlag(*player, getSlotNumber())) *flag = true;
    return true;
}

// Turns the inventory into a picker whose chosen item goes to onSlotItemChosen(). The callback
// keeps references to item and screen, as either may be gone when the player picks. The tutorial
// and the base use follow even if there is no screen.
bool SlotUpgradeItem::useItem(AttackComponent* user) {
    ZELUtil* util = ZELUtil::getInstance();
    if (InventoryUI_New* screen = ZELUtil::findOrCreate<InventoryUI_New>()) {
        screen->inOverrideMode = true;
        screen->onOverridedSelectItem = [self = engine::Ref<SlotUpgradeItem>(this),
                                         at = engine::Ref<InventoryUI_New>(screen)](VorlikItem& picked) {
            SlotUpgradeItem* item = self.get();
            InventoryUI_New* s = at.get();
            if (item && s) item->onSlotItemChosen(*s, picked);
        };
    }
    if (util) {
        const std::string tutorial = isRageSlot ? "rageSlotTutorial" : "slotTutorial";
        util->invokeLater([tutorial] {
            if (ZELUtil* u = ZELUtil::getInstance()) u->showNewMessage(tutorial, true);
        });
    }
    return UnGroupedItem::useItem(user);
}

void SlotUpgradeItem::onSlotItemChosen(InventoryUI_New& screen, VorlikItem& picked) {
    // A rage slot goes by the type alone and does not look at assignableToSlot. A refused item
    // returns with the override still on, so the player can pick again.
    if (isRageSlot) {
        if (!dynamic_cast<RageMove*>(&picked)) return tell("cannotAssignToRageSlot");
    } else if (!picked.assignableToSlot) {
        return tell("cannotAssignToSlot");
    }
    const int n = getSlotNumber();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (n < 1 || !player) return;
    player->slots[std::size_t(n - 1)] = engine::Ref<VorlikItem>(&picked);
    screen.onOverridedSelectItem = nullptr;
    screen.inOverrideMode = false;
    tell("slotSelected");
    screen.refresh();
}

// ---- the clan screen

bool ClanMaster::useItem(AttackComponent* user) {
    // In a clan war the screen is not opened, yet the use reports success.
    if (user && user->isInClanWar) return true;
    if (auto* screen = ZELUtil::findOrCreate<ClanMasterUI>()) {
        const PlayerAttackComponent* player = ZELUtil::getPlayer();
        screen->clan = player ? player->clan : std::string();
    }
    return true;
}

bool ClanMaster::onInventoryUse(AttackComponent& user) {
    UnGroupedItem::onInventoryUse(user);
    return false;
}

bool NoJerk::onInventoryUse(AttackComponent&) {
    tell("youHaveNoJerks");
    return false;
}

// ---- prize fighting

bool PrizeFighter::onInventoryUse(AttackComponent& user) {
    if (user.isPrizeFighter || user.isInPrizeFightMode) {
        tell("alreadyInPrizeFightMode");
        return false;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return false;
    util->showConfirmation(std::vector<std::string>{"prizeFightTut1", "prizeFightTut2", "prizeFightTut3"},
                           [self = engine::Ref<PrizeFighter>(this), who = engine::Ref<AttackComponent>(&user)] {
                               // The dialog can outlast both the item and the fighter, so a yes
                               // acts only if both are still there.
                               PrizeFighter* item = self.get();
                               AttackComponent* fighter = who.get();
                               if (item && fighter) item->becomePrizeFighter(*fighter);
                           },
                           nullptr)
        .setBlocking(true);
    // Nothing is used until the player says yes.
    return false;
}

void PrizeFighter::becomePrizeFighter(AttackComponent& user) {
    // A use the base refuses (level, duplicates) makes nobody a prize fighter for free.
    if (!GroupedItem::onInventoryUse(user)) return;
    user.isPrizeFighter = true;
    user.setTarget(nullptr);
}

// ---- player-made quests

// The bag is the player's way to the quest maker: the base use (its level and duplicate checks) opens the
// screen; false, since nothing is spent until the server takes the quest.
bool QuestMaker::onInventoryUse(AttackComponent& user) {
    GroupedItem::onInventoryUse(user);
    return false;
}

// Leaves out the base use, which comes only in spendForQuest().
bool QuestMaker::useItem(AttackComponent*) {
    if (auto* screen = ZELUtil::findOrCreate<QuestMakerUI>()) screen->makerItem = engine::Ref<QuestMaker>(this);
    return true;
}

void QuestMaker::spendForQuest(PlayerAttackComponent& player) {
    // Named with its class, as a plain useItem() would open the screen again.
    GroupedItem::useItem(&player);
    ++player.questsCreated;
}

// ---- zombie drool

bool ZombieDrool::pickUp(AttackComponent& fighter) {
    // When the claim succeeds, false reports that nothing was picked up here, and the base pick-up
    // is skipped.
    if (claimFromServer(fighter)) return false;
    return GroupedItem::pickUp(fighter);
}

bool ZombieDrool::useItem(AttackComponent* user) {
    // Copied before the base use, which may change or use up the item.
    const float seconds = effectiveTimeInSeconds;
    GroupedItem::useItem(user);
    if (user) {
        user->updateEnergy(user->getMaxEnergy());
        user->becomeZombie(seconds);
    }
    return true;
}

// ---- level reset

bool ResetLevel::pickUp(AttackComponent& fighter) {
    // Works at pick-up instead of going into the bag: the base pick-up is not called, and the item
    // destroys itself after resetting the fighter.
    fighter.setLevel(1);
    fighter.setMaxLife(50);
    fighter.setMaxEnergy(50);
    fighter.setStrength(1);
    tell(RESET_MESSAGE);
    engine().destroy(&gameObject());
    return true;
}

// Each name is given as text, so renaming a class does not change the name it is registered under.
void registerSpecialItemTypes() {
    registerItemType<SlotUpgradeItem>("SlotUpgradeItem");
    registerItemType<ClanMaster>("ClanMaster");
    registerItemType<NoJerk>("NoJerk");
    registerItemType<PrizeFighter>("PrizeFighter");
    registerItemType<QuestMaker>("QuestMaker");
    registerItemType<ZombieDrool>("ZombieDrool");
    registerItemType<ResetLevel>("ResetLevel");
    registerItemType<ScrapItem>("ScrapItem");
    registerItemType<LootItem>("LootItem");
    registerItemType<Looter>("Looter");
    registerItemType<PvpLootCrate>("PvpLootCrate");
    engine::ComponentTypes::add<ItemRegisterList>("ItemRegisterList");
    engine::ComponentTypes::add<ClanMasterUI>("ClanMasterUI");
    engine::ComponentTypes::add<QuestMakerUI>("QuestMakerUI");
}

} // namespace game
