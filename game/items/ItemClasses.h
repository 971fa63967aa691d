#pragma once
// The item class tree; the class name is what travels as "clz".

#include "items/VorlikItem.h"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <typeindex>
#include <string>
#include <vector>

namespace engine {
class SkinnedMeshRenderer;
class Collider;
} // namespace engine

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

// Money lying in the world: the count is the amount, drawn at creation (callers may set it after).
// Picked up, it becomes the fighter's money (CurrencyItems.cpp).
class MoneyItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(MoneyItem)
    int maxAmount = 36;  // the drawn count stays below it
    void awake() override;
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<MoneyItem>& s) { s.inherit<GroupedItem>().field("maxAmount", &MoneyItem::maxAmount); }
};

// The stack of the player's VIP tokens (currency "VIPs").
class VipToken : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(VipToken)
    static constexpr int MIN_PURCHASE = 50;
    bool checkPurchaseLimit(AttackComponent& buyer) override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<VipToken>& s) { s.inherit<GroupedItem>(); }
};

// The stack of the player's name tags (currency "Tags"); using one levels the player up on the server.
class NameTag : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(NameTag)
    static constexpr int MIN_PURCHASE = 50, MAX_PURCHASE = 150;
    static constexpr std::int64_t PURCHASE_GAP_MS = 86'400'000;
    bool pickUp(AttackComponent& fighter) override;
    std::string getLootName() const override;
    // The store's count is the quantity asked for; the day since the last purchase counts from the login
    // time. Only a hint: the server enforces the same limits.
    bool checkPurchaseLimit(AttackComponent& buyer) override;
    // The purchase time is the login time of the purchase the server accepted.
    void onPurchaseSucceeded(AttackComponent& buyer) override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<NameTag>& s) { s.inherit<GroupedItem>(); }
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
    // A ruined or preview-only piece stays unrepairable; the flag travels in the item's save record.
    virtual void setFixable(bool fixable) { fixable_ = fixable; }
    virtual double getMaxLife() const { return maxLife_.get(); }
    virtual std::string getBoneName() const { return {}; }
    virtual bool conflictsWithWorn(AttackComponent& fighter) const;
    virtual bool isFixable() const { return fixable_; }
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
    bool fixable_ = true;
    Padded<double> maxLife_{"100"};
    Padded<double> life_;
};

// The base of equipment modification items, meant for an equipment item's list of modifications.
class EquipmentMod : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(EquipmentMod)
    virtual float getModifiedDamage(const class Weapon& weapon) const = 0;
    // The classes the modification applies to.
    virtual std::vector<std::type_index> getTargetTypes() const = 0;
    // Kept in the bag like any single item: bought or granted, it is the player's to hold.
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<EquipmentMod>& s) { s.inherit<VorlikItem>(); }
};

class Weapon : public EquipmentItem {
public:
    MARROWBY_ITEM_KIND(Weapon)
    std::string getPlaceholderName() const override { return "ObjectPlaceHolder"; }
    // Whether the weapon has what it fires; a tap that picks a target while holding it tells the room only then.
    virtual bool isLoaded() { return true; }
    // The weapon's own collider, a trigger from creation on: its contacts are hits, not collisions.
    engine::Ref<engine::Collider> weaponCollider;
    void awake() override;
    // Equipped: the colliders of the weapon and its parts come on; the holder takes a standing step.
    bool useItem(AttackComponent* user) override;
    void drop(bool atOwner, bool force) override;
    // The bag rule; a weapon in its owner's hand leaves it, its colliders off.
    bool placeInBag(bool force) override;
    bool isOwnerInteracting() const;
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
    // A step without direction, so the holder's stance follows the change of hands (not while interacting).
    void standingStep() const;
    void setCollidersEnabled(bool on);
    // level x (numerator / denominator), the factor parsed from its literals, passed through text.
    float scaledByLevel(std::string_view numerator, std::string_view denominator) const;

private:
    Padded<float> damage_{"1"};
    Padded<float> maxDamage_{"1"};
    Padded<float> clash_{"0"};
    Padded<float> maxClash_{"0"};
};

// Thrown weapons: a stack of pieces; fights that stand in a hit of their own (the stat pump) leave them out.
// A launch splits a copy off the stack (the last piece flies itself); a thrown piece is no server item, can
// no longer be picked up and shows its impact particles once. Defined in combat/ThrowingWeapon.cpp.
class ThrowingWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(ThrowingWeapon)
    ThrowingWeapon();
    bool impactPlayed = false;
    bool launcherModifyTorque = true;
    std::vector<std::string> particlesWhenExecuted;  // particle templates shown at the first impact
    bool wasThrown = false;
    bool hitLanded = false;  // a throw hits once
    float destroyAfterThrown = 1.5f;

    // Aims at the owner's opponent, else 10 ahead of the owner, and starts the owner's throw.
    void attack() override;
    Weapon* launchAt(const glm::vec3& point) override;
    void throwAt(const glm::vec3& point) override;
    void onTriggerEnter(engine::Collider& other) override;
    // The impact: particles once, never for a contact with the owner's own body.
    void playImpact(engine::Collider& other);
    void awake() override;
    bool pickUp(AttackComponent& fighter) override;
    int getCount() const { return count_.get(); }
    void setCount(int value) { count_.set(value); }
    float getCarryingWeight() const override { return carryingWeight * float(getCount()); }
    std::string getStatusText() const override { return std::to_string(getCount()); }
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ThrowingWeapon>& s);

private:
    Padded<int> count_{"25"};
};

// A thrown weapon that previews show on the general item placeholder.
class CenterThrowingWeapon : public ThrowingWeapon {
public:
    MARROWBY_ITEM_KIND(CenterThrowingWeapon)
    std::string getPlaceholderName() const override { return "ObjectPlaceHolder2"; }
    static void describe(engine::Schema<CenterThrowingWeapon>& s) { s.inherit<ThrowingWeapon>(); }
};

class GenericListItem;
class GenericListUI;

// Weapons that launch their ammunition: one piece of a loaded thrown-weapon stack per launch, from the nozzle.
// The loaded stack is known by its object name; the reference is found again before each launch. Defined in
// combat/LaunchingWeapon.cpp.
class LaunchingWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(LaunchingWeapon)
    LaunchingWeapon();
    engine::Ref<ThrowingWeapon> ammo;
    std::optional<std::string> ammoName;  // none: nothing loaded; an empty name matches no item
    engine::Ref<engine::GameObject> nozzle;
    std::shared_ptr<const engine::AudioClip> launchSound;

    float getDamageMultiplier() const { return damageMultiplier_.get(); }
    // Cut to the maximum multiplier.
    void setDamageMultiplier(float value);
    float getMaxDamageMultiplier() const { return maxDamageMultiplier_.get(); }
    void setMaxDamageMultiplier(float value) { maxDamageMultiplier_.set(value); }

    void awake() override;
    Weapon* launchAt(const glm::vec3& point) override;
    bool isLoaded() override;
    void refreshAmmo();
    void loadAmmo(ThrowingWeapon& stack);
    void modifyProjectile(ThrowingWeapon& projectile) const;
    // The options list (equip, ammunition); the inventory does not count it as a use.
    bool onInventoryUse(AttackComponent& user) override;
    std::string getUseLabel() const override { return "Options"; }
    // The thrown-weapon stacks the owner carries, one row each.
    void openAmmoMenu();
    void showAmmoMenu(const std::function<void(const std::vector<GenericListItem*>&)>& onGotItems, GenericListUI* list);
    // The multiplier too must be at its maximum.
    bool isFullyUpgraded() const override;
    // Asks the server to raise the damage multiplier; the raise comes with the queued action messages.
    void doUpgrade(VorlikItem& upgrader) override;
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<LaunchingWeapon>& s);

private:
    Padded<float> damageMultiplier_{"1"};
    Padded<float> maxDamageMultiplier_{"1"};
};

class AmmoClip;

// Firearms: a ray from the player's camera towards the crosshair, one round of the loaded clip per shot.
// Defined in items/RangedWeapon.cpp.
class RangedWeapon : public Weapon {
public:
    MARROWBY_ITEM_KIND(RangedWeapon)
    RangedWeapon();
    // The ground (0, 25) and the other fighters' limbs (11). The shooter's own limbs (9) stay out: the ray
    // starts at the camera behind the shooter and would stop on its own body first.
    static constexpr int SHOT_MASK = (1 << 0) | (1 << 11) | (1 << 25);
    static constexpr float SPREAD = 2.2f;
    static constexpr float AIM_DISTANCE = 100.0f;
    // Set while a saved state's items are re-created: equipping then leaves the crosshair alone.
    static inline bool ignoreCrosshair = false;
    std::shared_ptr<const engine::AudioClip> fireSound;
    engine::Ref<AmmoClip> loadedAmmo;
    engine::Ref<engine::ParticleSystem> muzzleParticles;
    float lastShotTime = 0;  // physics clock

    // Refused in scenes that forbid ranged weapons.
    static bool mayBeUsedHere();
    float getRange() const { return range_.get(); }
    void setRange(float value) { range_.set(value); }
    float getFireRate() const { return fireRate_.get(); }
    void setFireRate(float value) { fireRate_.set(value); }
    float getAccuracy() const { return accuracy_.get(); }
    void setAccuracy(float value) { accuracy_.set(value); }
    void setLoadedAmmo(AmmoClip* clip);

    // One shot: the local player's spends a round and goes out as a ray; another client's avatar only shows it.
    void attack() override;
    // The ray of half the range from origin towards target, and what the room is told about it.
    void fire(const glm::vec3& origin, const glm::vec3& target);
    // The rows of the ammunition list: one per carried clip.
    void showAmmoMenu(const std::function<void(const std::vector<GenericListItem*>&)>& onGotItems, GenericListUI* list);
    void openAmmoMenu();

    bool useItem(AttackComponent* user) override;
    void awake() override;
    // The options menu (equip, ammunition); the inventory does not count it as a use.
    bool onInventoryUse(AttackComponent& user) override;
    bool placeInBag(bool force) override;
    std::string getUseLabel() const override { return "Options"; }
    std::string getStatsText() const override;
    float getCalculatedMaxDamage() const override { return scaledByLevel("15000", "100"); }
    float getCalculatedDamage() const override { return scaledByLevel("1500", "100"); }
    float getCalculatedMaxLife() const override { return scaledByLevel("300", "100"); }
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<RangedWeapon>& s);

private:
    void playShotEffects();
    Padded<float> range_{"50"};
    Padded<float> fireRate_{"1"};
    Padded<float> accuracy_{"1"};
};

// A firearm's clip: a single item (clips never merge) with the rounds left; gone with the last round.
class AmmoClip : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(AmmoClip)
    int getCount() const { return count_.get(); }
    void setCount(int value) { count_.set(value); }
    // One round spent; false once none is left, and then the clip has left its owner and is destroyed.
    bool useRound();
    std::string getStatusText() const override { return std::to_string(getCount()); }
    float getCarryingWeight() const override { return carryingWeight * float(getCount()); }
    bool onInventoryUse(AttackComponent& user) override { (void)user; return false; }
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<AmmoClip>& s);

private:
    Padded<int> count_{"8"};
};

// Protective equipment worn on one bone of the body: absorbs a share of the damage its wearer takes.
class Armor : public EquipmentItem {
public:
    MARROWBY_ITEM_KIND(Armor)
    // The layer of worn armour and the tag outfits skip when they look for the wearer's bones.
    static constexpr const char* ARMOR_TAG = "armor";
    bool isGenderAware = false;  // the model has "Male" and "Female" children; the wearer's one is shown
    bool removeGlasses = false;
    // Defence, maximum defence and maximum condition follow the item level and the piece factor.
    bool useCalculatedValues = false;

    float getDefense() const;
    void setDefense(float value) { defense_.set(value); }
    float getMaxDefense() const;
    void setMaxDefense(float value) { maxDefense_.set(value); }
    // Defence as far as the condition keeps it: defence x condition / maximum condition (0 without one).
    float getEffectiveDefense() const;
    float getCalculatedDefense() const { return calculated(1.3f); }
    float getCalculatedMaxDefense() const { return calculated(1.7f); }
    float getCalculatedMaxLife() const { return calculated(12000.0f); }
    float readPieceFactor() const { return getPieceFactor(); }
    // The piece's weight within a full set.
    virtual float getPieceFactor() const { return 0; }
    void applyGenderVariant(AttackComponent& fighter) const;
    // The renderers on the transform's own object only.
    static void setRenderersEnabled(engine::Transform* t, bool enabled);

    bool useItem(AttackComponent* user) override;
    std::string getStatsText() const override;
    glm::vec3 getSize() const override;
    double getMaxLife() const override;
    bool isFullyUpgraded() const override { return getDefense() >= getMaxDefense(); }
    // The server raises the defence; the open screen takes no input until it answered.
    void doUpgrade(VorlikItem& upgrader) override;
    int getEquippedLayer() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<Armor>& s);

private:
    float calculated(float perHundred) const;
    Padded<float> defense_{"0.03"};
    Padded<float> maxDefense_{"0.03"};
};

// Sits on the head; unless told otherwise it hides the hair or swaps it for the matching hat hair.
class Helmet : public Armor {
public:
    MARROWBY_ITEM_KIND(Helmet)
    bool doNotModifyHair = false;
    bool removeHair = false;
    std::string getBoneName() const override { return "Bone_003"; }
    void applyAttachOffset(engine::GameObject& bodyPart) override;
    float getPieceFactor() const override { return 1.0f; }
    // Each change of the head shows the wearer's hair anew.
    bool useItem(AttackComponent* user) override;
    bool placeInBag(bool force) override;
    void drop(bool atOwner, bool force) override;
    void refreshHair();
    static void describe(engine::Schema<Helmet>& s) {
        s.inherit<Armor>().field("doNotModifyHair", &Helmet::doNotModifyHair).field("removeHair", &Helmet::removeHair);
    }
};

// Clothing with its own skinned mesh: its skeleton is laid onto the wearer's, it stands in for the armour
// places its flags name (and excludes their pieces both ways) and changes the body and hair shown.
class Outfit : public Armor {
public:
    MARROWBY_ITEM_KIND(Outfit)
    enum Conflict {
        PLATE, LEFT_SHOULDER, RIGHT_SHOULDER, LEFT_ELBOW, RIGHT_ELBOW, LEFT_THIGH, RIGHT_THIGH,
        LEFT_SHIN, RIGHT_SHIN, HEAD, MASK, LEFT_SHOE, RIGHT_SHOE, LEFT_HAND, CONFLICT_COUNT
    };
    engine::SkinnedMeshRenderer* outfitRenderer = nullptr;
    std::vector<engine::Transform*> outfitBones;
    std::vector<engine::Transform*> matchedBones;  // the wearer's bone for each outfit bone, or none
    // How the wearer looks under it: its hair, and the body parts it leaves bare.
    bool remove_HAIR = false, modify_HAIR = false;
    bool hide_FACE = false, hide_PANTS = false, hide_SHIRT = false, hide_SKIN = false, hide_SLEAVES = false;
    bool conflict_PLATE = false, conflict_LEFT_SHOULDER = false, conflict_RIGHT_SHOULDER = false,
         conflict_LEFT_ELBOW = false, conflict_RIGHT_ELBOW = false, conflict_LEFT_THIGH = false,
         conflict_RIGHT_THIGH = false, conflict_LEFT_SHIN = false, conflict_RIGHT_SHIN = false, conflict_HEAD = false,
         conflict_MASK = false, conflict_LEFT_SHOE = false, conflict_RIGHT_SHOE = false, conflict_LEFT_HAND = false;
    // The exact classes this outfit excludes, filled at creation from the flags.
    std::vector<std::type_index> conflictTypes;
    int attachCount = 0;

    void awake() override;
    bool useItem(AttackComponent* user) override;
    bool placeInBag(bool force) override;
    void drop(bool atOwner, bool force) override;
    void unequip(AttackComponent* fighter) override;
    bool makeRoomToEquip(AttackComponent& fighter) override;
    bool conflictsWithWorn(AttackComponent& fighter) const override;
    // The exclusions stand in for the rule of one worn item a kind: putting an outfit on takes no other
    // outfit off (the base rule would drop a related one from the worn list while it stays on the body).
    EquipmentItem* findEquippedOfKind() const override;
    std::string getBoneName() const override { return {}; }
    void applyAttachOffset(engine::GameObject& bodyPart) override { (void)bodyPart; }
    bool attachToBody(AttackComponent& fighter) override;
    float getPieceFactor() const override;
    void refreshLook();

    bool& conflict(Conflict c);
    // A new array of the 14 flags in the order of Conflict.
    std::vector<bool> getConflicts() const;
    // Whether conflictTypes holds the item's exact class.
    bool conflictsWith(const EquipmentItem& item) const;
    void setRendererEnabled(bool enabled);
    void snapToBone(engine::Transform& outfitBone, engine::Transform& wearerBone);
    // Every object under t, each after its children, and t last.
    static void collectBones(std::vector<engine::Transform*>& into, engine::Transform& t);
    // The wearer's object of that name, not inside worn armour or a held weapon.
    static engine::Transform* findBone(std::string_view name, engine::Transform& t);
    static void describe(engine::Schema<Outfit>& s);

protected:
    // The subclasses' own exclusions, added after the flags' ones.
    virtual void addOwnConflicts() {}
};

// Worn on the back: adds its capacity to the owner's five units.
class BackPack : public Armor {
public:
    MARROWBY_ITEM_KIND(BackPack)
    float capacity = 50;
    bool isCloth = false;  // the model's cloth simulation runs while it is worn
    std::string getBoneName() const override { return "Bone_001"; }
    void applyAttachOffset(engine::GameObject& bodyPart) override;
    float getPieceFactor() const override { return 0.32f; }
    bool useItem(AttackComponent* user) override;
    bool isUnbreakable() const override { return true; }
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<BackPack>& s);
};

// Repair items: one use restores `fixValue` of an equipment item's condition.
class ItemFixer : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ItemFixer)
    float fixValue = 50;
    // Repairs start from the equipment's details, not from the fixer.
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ItemFixer>& s);
};

// Upgrade items held while an equipment item is upgraded from the inventory; the server decides what an
// upgrade adds.
class ItemUpgrader : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(ItemUpgrader)
    std::string targetSn;
    float getUpgradeValue() const { return _upgradeValue.get(); }
    void setUpgradeValue(float value) { _upgradeValue.set(value); }
    // Upgrades start from the equipment's details, not from the upgrader.
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<ItemUpgrader>& s);

private:
    PaddedFloat _upgradeValue{"2"};
};

// Food and drinks that restore health: only the stack count is saved; the value comes from the template
// (ConsumableItems.cpp).
class HealthItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(HealthItem)
    float getHealthValue() const { return _healthValue.get(); }
    void setHealthValue(float value) { _healthValue.set(value); }
    bool useItem(AttackComponent* user) override;
    bool pickUp(AttackComponent& fighter) override;
    std::string getStatsText() const override;
    static void describe(engine::Schema<HealthItem>& s);

private:
    PaddedFloat _healthValue{"0"};
};

// Fills the user's energy.
class EnergyItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(EnergyItem)
    bool useItem(AttackComponent* user) override;
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<EnergyItem>& s) { s.inherit<GroupedItem>(); }
};

// A reusable tool: repairs every damaged piece the user may wear, spending the bag's item fixers.
class QuickFixItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(QuickFixItem)
    std::string getStatusText() const override { return {}; }
    bool useItem(AttackComponent* user) override;
    void quickFix(AttackComponent& user);
    static void describe(engine::Schema<QuickFixItem>& s) { s.inherit<UnGroupedItem>(); }
};

class PetAttackComponent;

// The pet a player owns: a single item that remembers the pet's life and training and is trained through
// the server. No pet is summoned from it: its use only says so. Defined in items/Pets.cpp.
class PetItem : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(PetItem)
    static constexpr float TRAINING_STEP = 0.02f;
    std::string petPrefab;                  // the template of the pet fighter; its maximum life starts the item's
    engine::Ref<PetAttackComponent> pet;    // the pet fighter while it is in the world; none while it sleeps

    float getLife() const { return petLife_.get(); }
    void setLife(float value) { petLife_.set(value); }
    float getTraining() const { return training_.get(); }
    void setTraining(float value) { training_.set(value); }
    // One training step of 0.02 up to 1, the pet's statistics scaled with it.
    void train();

    void awake() override;
    std::string getStatusText() const override;
    bool upgrade() override;
    bool canUpgrade() const override;
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<PetItem>& s);

private:
    Padded<float> petLife_{"0"};
    Padded<float> training_{"0"};
};

// Food for pets; the pets eat it themselves when hungry.
class PetFood : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(PetFood)
    float getHealthValue() const { return healthValue_.get(); }
    void setHealthValue(float value) { healthValue_.set(value); }
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatsText() const override;
    void saveToItemList(int index, ItemSerializer& record) override;
    void loadToItemList(int index, const ItemSerializer& record) override;
    static void describe(engine::Schema<PetFood>& s);

private:
    Padded<float> healthValue_;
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
// The armour pieces, masks and outfit kinds (part of registerItemTypes).
void registerArmourTypes();

// The registered component types that are items; only these are probed when a name from outside must
// choose an item template.
std::set<std::type_index>& itemTypeIndex();
template <class T>
void registerItemType(std::string name) {
    engine::ComponentTypes::add<T>(std::move(name));
    itemTypeIndex().insert(std::type_index(typeid(T)));
}

} // namespace game
