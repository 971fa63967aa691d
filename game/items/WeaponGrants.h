#pragma once
// Server grants that change one item of the local player, named by serial: the queued action messages
// deliver them after an accepted upgrade request. A grant never stays in an item list.

#include "items/VorlikItem.h"

#include <string>

namespace game {

class Weapon;

class UpEquipment : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UpEquipment)
    std::string targetSn;
    int levelStep = 0;  // the server's change of the item's level (a level chip's), never below 1
    // Applies to the local player's first item with that serial, then the grant's object goes.
    bool pickUp(AttackComponent& fighter) override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<UpEquipment>& s) {
        s.inherit<VorlikItem>().field("targetSn", &UpEquipment::targetSn).field("levelStep", &UpEquipment::levelStep);
    }

protected:
    // The change on the matching item; an item of another class is left as it is.
    virtual void apply(VorlikItem& target) { (void)target; }
};

// Damage + 2, at most the maximum damage.
class UpWeaponDamage : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpWeaponDamage)
    static void describe(engine::Schema<UpWeaponDamage>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// Clash + 2, at most the maximum clash.
class UpWeaponClash : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpWeaponClash)
    static void describe(engine::Schema<UpWeaponClash>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// Maximum damage + 7; the damage stays.
class UpWeaponMaxDamage : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpWeaponMaxDamage)
    static void describe(engine::Schema<UpWeaponMaxDamage>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// Defence + 0.02, at most the maximum defence.
class UpArmorDefense : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpArmorDefense)
    static void describe(engine::Schema<UpArmorDefense>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// A launcher's damage multiplier + 0.02, at most its maximum multiplier.
class UpLauncherDamage : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpLauncherDamage)
    static void describe(engine::Schema<UpLauncherDamage>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// Maximum condition + 10, and the condition becomes the new maximum.
class UpEquipmentMaxLife : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpEquipmentMaxLife)
    static void describe(engine::Schema<UpEquipmentMaxLife>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

// Marks any item loot-blocked.
class UpLootBlocked : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpLootBlocked)
    static void describe(engine::Schema<UpLootBlocked>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

void registerWeaponGrantTypes();

} // namespace game
