#pragma once
// The item class tree as far as the hub and the loot drop use it; the class name is what travels as "clz".

#include "items/VorlikItem.h"

#include <array>
#include <vector>

namespace game {

// Stackable items that merge by name.
class GroupedItem : public VorlikItem {
public:
    int count = 1;
    int getCount() const { return count; }
    void setCount(int value) { count = value; }
    static void describe(engine::Schema<GroupedItem>& s) { s.inherit<VorlikItem>().field("count", &GroupedItem::count); }
};

// Money lying in the world: the count is the amount.
class MoneyItem : public GroupedItem {
public:
    static void describe(engine::Schema<MoneyItem>& s) { s.inherit<GroupedItem>(); }
};

// The stack of the player's VIP tokens (currency "VIPs").
class VipToken : public GroupedItem {
public:
    static void describe(engine::Schema<VipToken>& s) { s.inherit<GroupedItem>(); }
};

// Items worn or held.
class EquipmentItem : public VorlikItem {
public:
    static void describe(engine::Schema<EquipmentItem>& s) { s.inherit<VorlikItem>(); }
};

class Weapon : public EquipmentItem {
public:
    // Takes the weapon out of its holder's hand into the bag; with force also while the holder is busy.
    // True when it was in a hand.
    bool placeInBag(bool force);
    float getDamage() const { return damage; }
    void setDamage(float value) { damage = value; }
    float getMaxDamage() const { return maxDamage; }
    void setMaxDamage(float value) { maxDamage = value; }
    static void describe(engine::Schema<Weapon>& s) { s.inherit<EquipmentItem>(); }

private:
    float damage = 0;
    float maxDamage = 0;
};

// Thrown weapons; fights that stand in a hit of their own (the stat pump) leave them out.
class ThrowingWeapon : public Weapon {
public:
    static void describe(engine::Schema<ThrowingWeapon>& s) { s.inherit<Weapon>(); }
};

// Weapons that shoot.
class RangedWeapon : public Weapon {
public:
    // Refused in scenes that forbid ranged weapons.
    static bool mayBeUsedHere();
    float getRange() const { return range; }
    void setRange(float value) { range = value; }
    static void describe(engine::Schema<RangedWeapon>& s) { s.inherit<Weapon>(); }

private:
    float range = 50.0f;
};

class Armor : public EquipmentItem {
public:
    static void describe(engine::Schema<Armor>& s) { s.inherit<EquipmentItem>(); }
};

// An outfit covers body parts; the server rebuilds it with the flags of what it replaces.
class Outfit : public Armor {
public:
    enum Conflict {
        PLATE, LEFT_SHOULDER, RIGHT_SHOULDER, LEFT_ELBOW, RIGHT_ELBOW, LEFT_THIGH, RIGHT_THIGH,
        LEFT_SHIN, RIGHT_SHIN, HEAD, MASK, LEFT_SHOE, RIGHT_SHOE, LEFT_HAND, CONFLICT_COUNT
    };
    std::vector<bool> conflicts = std::vector<bool>(CONFLICT_COUNT, false);

    // A new array of the 14 flags in the order of Conflict.
    std::vector<bool> getConflicts() const {
        std::vector<bool> flags = conflicts;
        flags.resize(CONFLICT_COUNT, false);
        return flags;
    }
    static void describe(engine::Schema<Outfit>& s) { s.inherit<Armor>().field("conflicts", &Outfit::conflicts); }
};

// Registers the item classes with the engine's type registry (templates name them).
void registerItemTypes();

} // namespace game
