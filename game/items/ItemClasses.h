#pragma once
// The item class tree; the class name is what travels as "clz".

#include "items/VorlikItem.h"

#include <glm/vec3.hpp>

#include <array>
#include <set>
#include <typeindex>
#include <string>
#include <vector>

namespace game {

// Stackable items: all a fighter carries of one kind are one object with a count.
class GroupedItem : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(GroupedItem)
    int storeIncrement = 1;
    bool sellAtTopCount = false;

    int getCount() const { return count_.get(); }
    void setCount(int value) { count_.set(value); }

    // Merges into the held stack of the same object name, or joins the list.
    bool pickUp(AttackComponent& fighter) override;
    // Uses one: with a user, counts the use and removes the emptied stack.
    bool useItem(AttackComponent* user) override;
    float getCarryingWeight() const override { return carryingWeight * float(getCount()); }
    std::string getStatusText() const override { return std::to_string(getCount()); }
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    // A store enables its quantity controls only for items that answer true.
    virtual bool allowsStoreQuantity() const { return true; }

    static void describe(engine::Schema<GroupedItem>& s);

private:
    Padded<int> count_{"1"};
};

// Single items: each is its own object in the item list.
class UnGroupedItem : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UnGroupedItem)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<UnGroupedItem>& s) { s.inherit<VorlikItem>(); }
};

// Money lying in the world: the count is the amount.
class MoneyItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MoneyItem)
    static void describe(engine::Schema<MoneyItem>& s) { s.inherit<GroupedItem>(); }
};

// The stack of the player's VIP tokens (currency "VIPs").
class VipToken : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(VipToken)
    static void describe(engine::Schema<VipToken>& s) { s.inherit<GroupedItem>(); }
};

class EquipmentMod;

// Items worn or held, with a condition that wears down; a fighter wears one item of each kind.
class EquipmentItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(EquipmentItem)
    std::vector<engine::Ref<EquipmentMod>> modList;
    int modLimit = 2;

    double getLife() const { return life_.get(); }
    void setLife(double value) { life_.set(value); }
    bool isEquipped() const;
    bool isBroken() const { return getLife() == 0; }
    bool isAtLevelMaxLife() const;
    // Lowers the condition by the wear rate times the amount; the new condition.
    double wear(double amount);
    // Publishes the equipment of the local player (only in network mode).
    static void announceEquipment(AttackComponent* fighter);
    // Asks the server for a higher maximum condition; the open screen takes no input until the answer
    // or, on success, the next delivery of queued action messages.
    void requestServerUpgrade();

    void awake() override;
    bool useItem(AttackComponent* user) override;
    bool pickUp(AttackComponent& fighter) override;
    bool onInventoryUse(AttackComponent& user) override;
    void drop(bool atOwner, bool force) override;
    bool placeInBag(bool force) override;
    void giveCopyTo(AttackComponent& fighter) override;
    std::string getStatsText() const override;
    std::string getStatusText() const override;
    std::string getUseLabel() const override { return isEquipped() ? "Unequip" : "Equip"; }
    std::string getLootName() const override { return "Loot Items"; }
    void resetToNew() override { setLife(getMaxLife()); }
    bool repair() override;
    bool canRepair() const override;
    bool canUpgrade() const override;
    bool upgrade() override;
    void ruin() override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;

    virtual bool isFullyUpgraded() const { return false; }
    virtual void takeEquipSlot(bool removeOnly);
    virtual bool makeRoomToEquip(AttackComponent& fighter);
    virtual EquipmentItem* findEquippedOfKind() const;
    virtual void setFixable(bool fixable) { (void)fixable; }
    virtual double getMaxLife() const { return maxLife_.get(); }
    virtual std::string getBoneName() const { return {}; }
    virtual bool conflictsWithWorn(AttackComponent& fighter) const;
    virtual bool isFixable() const { return true; }
    virtual std::string getEquippedTag() const;
    virtual void setMaxLife(double value) { maxLife_.set(value); }
    virtual float getWearRate() const { return 1.0f; }
    virtual void doUpgrade(VorlikItem& upgrader) { (void)upgrader; }
    virtual bool isUnbreakable() const { return false; }
    virtual void applyAttachOffset(engine::GameObject& bodyPart) { (void)bodyPart; }
    virtual int getEquippedLayer() const;
    virtual bool attachToBody(AttackComponent& fighter);

    static void describe(engine::Schema<EquipmentItem>& s);

private:
    Padded<double> maxLife_{"100"};
    Padded<double> life_;
};

// The base of equipment modification items.
class EquipmentMod : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(EquipmentMod)
    virtual float getWeaponModifier(const class Weapon& weapon) const { (void)weapon; return 0; }
    static void describe(engine::Schema<EquipmentMod>& s) { s.inherit<VorlikItem>(); }
};

class Weapon : public EquipmentItem {
public:
    MARROWBY_ITEM_KIND(Weapon)
    std::string getPlaceholderName() const override { return "ObjectPlaceHolder"; }
    // Ranged weapons tell the room what the player aims at when a tap picks a target.
    virtual bool announcesTarget() const { return false; }
    // The bag rule; a weapon in its owner's hand leaves it.
    bool placeInBag(bool force) override;
    // Damage and maximum damage follow the item level instead of the stored values (the damage only
    // until the item is upgraded).
    bool useCalculatedValues = false;
    float getDamage() const { return !upgradedItem && useCalculatedValues ? getCalculatedDamage() : damage_.get(); }
    // Stored at most at the maximum damage.
    void setDamage(float value) { damage_.set(std::min(value, getMaxDamage())); }
    float getMaxDamage() const { return useCalculatedValues ? getCalculatedMaxDamage() : maxDamage_.get(); }
    void setMaxDamage(float value) { maxDamage_.set(value); }
    // The level-derived values: the item level times a factor per weapon kind.
    virtual float getCalculatedMaxDamage() const { return scaledByLevel("124", "100"); }
    virtual float getCalculatedDamage() const { return scaledByLevel("50", "100"); }
    virtual float getCalculatedMaxLife() const { return scaledByLevel("3800", "100"); }
    static float calculatedDamage(int level) { return float(level) * 0.5f; }
    static float calculatedMaxDamage(int level) { return float(level) * 1.24f; }
    float getClash() const { return clash_.get(); }
    // Stored at most at the maximum clash.
    void setClash(float value) { clash_.set(std::min(value, getMaxClash())); }
    float getMaxClash() const { return maxClash_.get(); }
    // The weapon template's bound (its "maxClash" field); the game never raises it.
    void setMaxClash(float value) { maxClash_.set(value); }
    bool isFullyUpgraded() const override { return getDamage() >= getMaxDamage() && getClash() >= getMaxClash(); }
    double getMaxLife() const override {
        return !upgradedItem && useCalculatedValues ? getCalculatedMaxLife() : EquipmentItem::getMaxLife();
    }
    std::string getStatsText() const override;
    // The server upgrades clash once the damage is at its maximum, else damage; the weapon comes back
    // through the queued action messages.
    void doUpgrade(VorlikItem& upgrader) override;
    // The held weapon is the owner's current weapon while it is worn, and its animator knows.
    void takeEquipSlot(bool removeOnly) override;
    static const int USING_WEAPON_HASH;
    EquipmentItem* findEquippedOfKind() const override;
    std::string getBoneName() const override { return "rightHand"; }
    // A held weapon carries its owner's limb tag and layer, so contacts count as the owner's hits.
    std::string getEquippedTag() const override;
    int getEquippedLayer() const override;
    void applyAttachOffset(engine::GameObject& bodyPart) override;
    // One use in a hit.
    void wearOnHit() { wear(1); }
    // Both fighters of a hit made with the weapon; weapons that react to their hits override it.
    virtual void onHitTarget(AttackComponent& attacker, AttackComponent& victim) { (void)attacker, (void)victim; }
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
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<Weapon>& s);

protected:
    // level x (numerator / denominator), the factor parsed from its literals, passed through text.
    float scaledByLevel(std::string_view numerator, std::string_view denominator) const;

private:
    Padded<float> damage_{"1"};
    Padded<float> maxDamage_{"1"};
    Padded<float> clash_{"0"};
    Padded<float> maxClash_{"0"};
};

// Thrown weapons: a stack of pieces; fights that stand in a hit of their own (the stat pump) leave them out.
class ThrowingWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(ThrowingWeapon)
    ThrowingWeapon() { isThrowable = true; }
    // A thrown weapon is used by throwing it, not by swinging.
    void attack() override {}
    int getCount() const { return count_.get(); }
    void setCount(int value) { count_.set(value); }
    float getCarryingWeight() const override { return carryingWeight * float(getCount()); }
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ThrowingWeapon>& s);

private:
    Padded<int> count_{"1"};
};

// Weapons that launch their ammunition kind.
class LaunchingWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(LaunchingWeapon)
    float damageMultiplier = 1.0f;
    float maxDamageMultiplier = 1.0f;
    std::string ammo;  // the object name of the loaded ammunition kind; empty: none
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<LaunchingWeapon>& s);
};

class AmmoClip;

// Weapons that shoot.
class RangedWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(RangedWeapon)
    // A ranged weapon is used by shooting, not by swinging.
    void attack() override {}
    // Refused in scenes that forbid ranged weapons.
    static bool mayBeUsedHere();
    float getRange() const { return range; }
    void setRange(float value) { range = value; }
    float fireRate = 1.0f;
    float accuracy = 1.0f;
    engine::Ref<AmmoClip> loadedClip;
    float getAccuracy() const { return accuracy; }
    void setAccuracy(float value) { accuracy = value; }
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<RangedWeapon>& s);

private:
    float range = 50.0f;
};

// A firearm's clip: a single item with the rounds left.
class AmmoClip : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(AmmoClip)
    int getCount() const { return count_.get(); }
    void setCount(int value) { count_.set(value); }
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<AmmoClip>& s);

private:
    Padded<int> count_{"0"};
};

class Armor : public EquipmentItem {
public:
    MARROWBY_ITEM_KIND(Armor)
    float getDefense() const { return defense_.get(); }
    void setDefense(float value) { defense_.set(value); }
    float getMaxDefense() const { return maxDefense_.get(); }
    void setMaxDefense(float value) { maxDefense_.set(value); }
    // Defence as far as the condition keeps it: defence x condition / maximum condition.
    float getEffectiveDefense() const;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<Armor>& s);

private:
    Padded<float> defense_{"0"};
    Padded<float> maxDefense_{"0"};
};

// Sits on the head; unless told otherwise it hides the hair or swaps it for the matching hat hair.
class Helmet : public Armor {
public:
    MARROWBY_ITEM_KIND(Helmet)
    bool doNotModifyHair = false;
    bool removeHair = false;
    std::string getBoneName() const override { return "Bone_003"; }
    // Each change of the head shows the wearer's hair anew.
    bool useItem(AttackComponent* user) override;
    bool placeInBag(bool force) override;
    void drop(bool atOwner, bool force) override;
    void refreshHair();
    static void describe(engine::Schema<Helmet>& s) {
        s.inherit<Armor>().field("doNotModifyHair", &Helmet::doNotModifyHair).field("removeHair", &Helmet::removeHair);
    }
};

// An outfit covers body parts; the server rebuilds it with the flags of what it replaces.
class Outfit : public Armor {
public:
    MARROWBY_ITEM_KIND(Outfit)
    enum Conflict {
        PLATE, LEFT_SHOULDER, RIGHT_SHOULDER, LEFT_ELBOW, RIGHT_ELBOW, LEFT_THIGH, RIGHT_THIGH,
        LEFT_SHIN, RIGHT_SHIN, HEAD, MASK, LEFT_SHOE, RIGHT_SHOE, LEFT_HAND, CONFLICT_COUNT
    };
    std::vector<bool> conflicts = std::vector<bool>(CONFLICT_COUNT, false);
    // How the wearer looks under it: its hair, and the body parts it leaves bare.
    bool remove_HAIR = false, modify_HAIR = false;
    bool hide_FACE = false, hide_PANTS = false, hide_SHIRT = false, hide_SKIN = false, hide_SLEAVES = false;
    // Each change of what is worn shows the wearer's hair and body anew.
    bool useItem(AttackComponent* user) override;
    bool placeInBag(bool force) override;
    void drop(bool atOwner, bool force) override;
    void refreshLook();

    // A new array of the 14 flags in the order of Conflict.
    std::vector<bool> getConflicts() const {
        std::vector<bool> flags = conflicts;
        flags.resize(CONFLICT_COUNT, false);
        return flags;
    }
    // Whether this outfit cannot be worn together with the item.
    virtual bool conflictsWith(const EquipmentItem& item) const { (void)item; return false; }
    static void describe(engine::Schema<Outfit>& s) {
        s.inherit<Armor>()
            .field("conflicts", &Outfit::conflicts)
            .field("remove_HAIR", &Outfit::remove_HAIR)
            .field("modify_HAIR", &Outfit::modify_HAIR)
            .field("hide_FACE", &Outfit::hide_FACE)
            .field("hide_PANTS", &Outfit::hide_PANTS)
            .field("hide_SHIRT", &Outfit::hide_SHIRT)
            .field("hide_SKIN", &Outfit::hide_SKIN)
            .field("hide_SLEAVES", &Outfit::hide_SLEAVES);
    }
};

// Worn on the back: adds its capacity to the owner's five units.
class BackPack : public EquipmentItem {
public:
    MARROWBY_ITEM_KIND(BackPack)
    float capacity = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<BackPack>& s);
};

// Repair items: one use restores `fixValue` of an equipment item's condition.
class ItemFixer : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ItemFixer)
    float fixValue = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ItemFixer>& s);
};

// Upgrade items held while an equipment item is upgraded from the inventory.
class ItemUpgrader : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ItemUpgrader)
    float upgradeValue = 0;
    std::string targetSn;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ItemUpgrader>& s);
};

class MaxEnergyItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MaxEnergyItem)
    float maxEnergyValue = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<MaxEnergyItem>& s);
};

class MaxHealthItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MaxHealthItem)
    float maxHealthValue = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<MaxHealthItem>& s);
};

// Food and drinks that restore health: only the stack count is saved.
class HealthItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(HealthItem)
    static void describe(engine::Schema<HealthItem>& s) { s.inherit<GroupedItem>(); }
};

class PetItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(PetItem)
    float life = 0;
    float training = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<PetItem>& s);
};

class PetFood : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(PetFood)
    float healthValue = 0;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<PetFood>& s);
};

// The key of an owned vehicle: the vehicle's serial.
class VehicleKey : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(VehicleKey)
    std::string vehicleSN;  // the serial of the car it opens
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<VehicleKey>& s);
};

// Registers the item classes with the engine's type registry (templates name them).
void registerItemTypes();

// The registered component types that are items; only these are probed when a name from outside must
// choose an item template.
std::set<std::type_index>& itemTypeIndex();
template <class T>
void registerItemType(std::string name) {
    engine::ComponentTypes::add<T>(std::move(name));
    itemTypeIndex().insert(std::type_index(typeid(T)));
}

} // namespace game
