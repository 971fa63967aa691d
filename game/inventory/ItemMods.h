#pragma once
// Items that modify another item the player picks in the inventory: a weapon's maximum damage, or the
// loot-blocked mark. The server makes the change and hands it back as a grant.

#include "items/ItemClasses.h"
#include "net/NetworkCore.h"

#include <string>
#include <typeindex>
#include <vector>

namespace game {

class InventoryUI_New;

// The pick-a-target flow both modifications share.
class ItemModBase : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ItemModBase)
    // Arms the choice on the inventory and explains it a frame later; true, so the inventory returns to
    // its list.
    bool onInventoryUse(AttackComponent& user) override;
    // The tapped item: refused while it is no valid target (the choice stays armed), else confirmed.
    void chooseTarget(VorlikItem& item);
    virtual bool isValidTarget(const VorlikItem& item) const = 0;
    static void describe(engine::Schema<ItemModBase>& s) { s.inherit<GroupedItem>(); }

protected:
    virtual const char* tutorialKey() const = 0;
    virtual void sendRequest(NetworkCore& hub, const std::string& serial, ResponseCallback answered) const = 0;

private:
    void confirmed(VorlikItem& item);
};

class DamageMod : public ItemModBase {
public:
    MARROWBY_ITEM_KIND(DamageMod)
    static constexpr int MIN_LEVEL = 30;
    bool onInventoryUse(AttackComponent& user) override;
    bool isValidTarget(const VorlikItem& item) const override;
    static void describe(engine::Schema<DamageMod>& s) { s.inherit<ItemModBase>(); }

protected:
    const char* tutorialKey() const override { return "modTutorial"; }
    void sendRequest(NetworkCore& hub, const std::string& serial, ResponseCallback answered) const override;
};

class LooterBlocker : public ItemModBase {
public:
    MARROWBY_ITEM_KIND(LooterBlocker)
    bool isValidTarget(const VorlikItem& item) const override;
    static void describe(engine::Schema<LooterBlocker>& s) { s.inherit<ItemModBase>(); }

protected:
    const char* tutorialKey() const override { return "modTutorial2"; }
    void sendRequest(NetworkCore& hub, const std::string& serial, ResponseCallback answered) const override;
};

// An item's level one up or down, asked of the server for an equipment item the player picks.
class LevelUpgradeItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(LevelUpgradeItem)
    // Arms the choice; the stack is not spent here (the server removes what it used).
    bool useItem(AttackComponent* user) override;
    void chooseTarget(VorlikItem& item);
    static void describe(engine::Schema<LevelUpgradeItem>& s) { s.inherit<GroupedItem>(); }

protected:
    virtual void sendRequest(NetworkCore& hub, EquipmentItem& item) const;
};

class LevelDowngradeItem : public LevelUpgradeItem {
public:
    MARROWBY_ITEM_KIND(LevelDowngradeItem)
    static void describe(engine::Schema<LevelDowngradeItem>& s) { s.inherit<LevelUpgradeItem>(); }

protected:
    void sendRequest(NetworkCore& hub, EquipmentItem& item) const override;
};

// Moves the character to the next tier after four confirmations.
class TierUpgradeItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(TierUpgradeItem)
    static constexpr int CONFIRMATIONS = 4;
    bool useItem(AttackComponent* user) override { (void)user; return true; }
    bool onInventoryUse(AttackComponent& user) override;
    // The request, with the open screen blocked until the server's messages came.
    void doIt();
    static void describe(engine::Schema<TierUpgradeItem>& s) { s.inherit<GroupedItem>(); }

private:
    void confirm(int step);
};

// A melee weapon's damage raised by a share; meant for an equipment item's list of modifications.
class ModMeleeDamage : public EquipmentMod {
public:
    MARROWBY_ITEM_KIND(ModMeleeDamage)
    float damageMod = 0.05f;
    float getModifiedDamage(const Weapon& weapon) const override { return weapon.getDamage() * (damageMod + 1); }
    std::vector<std::type_index> getTargetTypes() const override { return {std::type_index(typeid(Weapon))}; }
    static void describe(engine::Schema<ModMeleeDamage>& s) {
        s.inherit<EquipmentMod>().field("damageMod", &ModMeleeDamage::damageMod);
    }
};

void registerItemModTypes();

} // namespace game
