#pragma once
// The item class tree as far as the hub and the loot drop use it; the class name is what travels as "clz".

#include "items/VorlikItem.h"

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace game {

// Stackable items that merge by name.
class GroupedItem : public VorlikItem {
public:
    using Parent = VorlikItem;
    int count = 1;
    int getCount() const { return count; }
    void setCount(int value) { count = value; }
    static void describe(engine::Schema<GroupedItem>& s) { s.inherit<VorlikItem>().field("count", &GroupedItem::count); }
};

// Money lying in the world: the count is the amount.
class MoneyItem : public GroupedItem {
public:
    using Parent = GroupedItem;
    static void describe(engine::Schema<MoneyItem>& s) { s.inherit<GroupedItem>(); }
};

// Items worn or held.
class EquipmentItem : public VorlikItem {
public:
    using Parent = VorlikItem;
    // --- Condition and wear, as fights use them ---------------------------------------------------------
    // Condition 0 means broken.
    double getLife() const { return _life.get(); }
    void setLife(double value) { _life.set(value); }
    virtual double getMaxLife() const { return _maxLife.get(); }
    virtual void setMaxLife(double value) { _maxLife.set(value); }
    virtual float getWearRate() const { return 1.0f; }
    // Lowers the condition by the wear rate times the amount, never below 0; the new condition.
    double wear(double amount);
    bool isEquipped() const;
    // Takes the owner's worn item of this kind off; unless removeOnly, wears this one instead.
    virtual void takeEquipSlot(bool removeOnly);
    bool pickUp(AttackComponent& fighter) override;
    VorlikItem* giveCopyTo(AttackComponent& fighter) override;
    // A new item starts in full condition.
    void awake() override;
    // -------------------------------------------------------------------------------------------------

    static void describe(engine::Schema<EquipmentItem>& s) { s.inherit<VorlikItem>(); }

private:
    PaddedDouble _maxLife{"100"};
    PaddedDouble _life;
};

class Weapon : public EquipmentItem {
public:
    using Parent = EquipmentItem;
    // Takes the weapon out of its holder's hand into the bag; with force also while the holder is busy.
    // True when it was in a hand.
    bool placeInBag(bool force);
    // With useCalculatedValues the values follow the item level.
    bool useCalculatedValues = false;
    float getDamage() const { return useCalculatedValues ? float(getLevel()) * 0.5f : damage; }
    void setDamage(float value) { damage = value; }
    float getMaxDamage() const { return useCalculatedValues ? calculatedMaxDamage(getLevel()) : maxDamage; }
    static float calculatedMaxDamage(int level) { return float(level) * 1.24f; }
    void setMaxDamage(float value) { maxDamage = value; }
    // --- What a hit does with the weapon ---------------------------------------------------------------
    float getClash() const { return clash; }
    void setClash(float value) { clash = value; }
    // One use in a hit.
    void wearOnHit() { wear(1); }
    // Both fighters of a hit made with the weapon; weapons that react to their hits override it.
    virtual void onHitTarget(AttackComponent& attacker, AttackComponent& victim) { (void)attacker, (void)victim; }
    // -------------------------------------------------------------------------------------------------
    // --- Throws -------------------------------------------------------------------------------------------
    bool isThrowable = false;
    // The animator state of the holder's throw.
    std::string overrideThrowAnimName = "Throw Stuff";
    int overrideThrowAnim() const;
    float throwForceMultiplier = 50, throwTorqueMultiplier = 500;
    glm::vec3 overrideThrowTorqueRotation{0.0f};
    // The weapon leaves its holder and flies towards the point.
    virtual void throwAt(const glm::vec3& point);
    // What a throw sends off: the weapon itself, thrown at the point raised by 3.
    virtual Weapon* launchAt(const glm::vec3& point);
    // The weapon's use in an attack: a melee swing costs the holder its energy.
    virtual void attack();
    // -------------------------------------------------------------------------------------------------
    static void describe(engine::Schema<Weapon>& s) {
        s.inherit<EquipmentItem>().field("damage", &Weapon::damage).field("maxDamage", &Weapon::maxDamage).field("clash", &Weapon::clash)
            .field("useCalculatedValues", &Weapon::useCalculatedValues)
            .field("isThrowable", &Weapon::isThrowable)
            .field("overrideThrowAnim", &Weapon::overrideThrowAnimName)
            .field("throwForceMultiplier", &Weapon::throwForceMultiplier)
            .field("throwTorqueMultiplier", &Weapon::throwTorqueMultiplier);
    }

private:
    float damage = 0;
    float maxDamage = 0;
    float clash = 0;
};

// Thrown weapons; fights that stand in a hit of their own (the stat pump) leave them out.
class ThrowingWeapon : public Weapon {
public:
    using Parent = Weapon;
    ThrowingWeapon() { isThrowable = true; }
    // A thrown weapon is used by throwing it, not by swinging.
    void attack() override {}
    static void describe(engine::Schema<ThrowingWeapon>& s) { s.inherit<Weapon>(); }
};

// Launchers: each throw fires one round of their loaded stack.
class LaunchingWeapon : public Weapon {
public:
    using Parent = Weapon;
    static void describe(engine::Schema<LaunchingWeapon>& s) { s.inherit<Weapon>(); }
};

// Weapons that shoot.
class RangedWeapon : public Weapon {
public:
    using Parent = Weapon;
    // A ranged weapon is used by shooting, not by swinging.
    void attack() override {}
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
    using Parent = EquipmentItem;
    float getDefense() const { return defense; }
    void setDefense(float value) { defense = value; }
    // Defence as far as the condition keeps it: defence x condition / maximum condition.
    float getEffectiveDefense() const;
    static void describe(engine::Schema<Armor>& s) { s.inherit<EquipmentItem>().field("defense", &Armor::defense); }

private:
    float defense = 0;
};

class Helmet : public Armor {
public:
    using Parent = Armor;
    static void describe(engine::Schema<Helmet>& s) { s.inherit<Armor>(); }
};

// An outfit covers body parts; the server rebuilds it with the flags of what it replaces.
class Outfit : public Armor {
public:
    using Parent = Armor;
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

// --- Item class lineage: the kind rules compare classes of live items ----------------------------------
// Records T's chain of parent classes (each item class names its Parent); the item classes above are known.
void addItemLineage(const std::type_info& type, const std::type_info* parent);
template <class T>
void addItemLineage() {
    if constexpr (!std::is_void_v<typename T::Parent>) {
        addItemLineage(typeid(T), &typeid(typename T::Parent));
        addItemLineage<typename T::Parent>();
    }
}
// Whether `type` is `base` or derives from it, by the recorded lineage.
bool itemClassDerivesFrom(const std::type_info& type, const std::type_info& base);

} // namespace game
