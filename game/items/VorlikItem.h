#pragma once

#include "core/PaddedValue.h"
#include "core/ResourceNamed.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "engine/world/Media.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {
class Transform;
class Renderer;
struct Mesh;
} // namespace engine

namespace game {

class AttackComponent;
class ItemSerializer;

// The base of every item a player can own: a component on the item's own scene object, whose name is the
// template it was made from (the kind of item). While a fighter owns it, it is in the fighter's item list,
// hidden on the layer "hidden"; worn equipment is also in the fighter's equipped list.
class VorlikItem : public ZELObject, public ResourceNamed {
public:
    static constexpr const char* SAVE_ITEM_LIST_PREFIX = "saveItemList";
    static constexpr const char* DESCRIPTION_KEY_SUFFIX = "_desc";
    static constexpr std::int64_t NO_END_OF_SALE = 3299162989000;
    static constexpr float REPICK_SECONDS = 3.0f;
    static constexpr const char* STORE_OBJECT = "StoreUI";
    // The message the store screen takes a picked item by (the argument is an engine::Ref<VorlikItem>).
    static constexpr const char* SELECT_ITEM_MESSAGE = "selectItem";

    // While set (bulk restores), every carrying check passes and `claimFromServer` does nothing.
    static inline bool ignoreCapacity = false;
    // The pick-up that follows a server claim plays no second sound.
    // The claimed loot's sound played at the claim: the granted copy's pick-up, arriving with the server's
    // answer before this time, is silent. A refused claim grants nothing, so the window just runs out.
    static inline float suppressPickupSoundUntil = -1.0f;
    static constexpr float CLAIM_ANSWER_SECONDS = 5.0f;

    ~VorlikItem() override = default;

    std::string availableInStoresStart;
    std::string availableInStoresEnd;
    int displayLevelFloor = 0;
    int displayLevelCeiling = 0;
    int everyXAmountUse = 20;
    int useCount = 0;
    std::optional<std::string> sn;  // serial of one owned instance; none or blank for unassigned world loot
    std::string serialHash;         // "hc": decimal text of the serial's fixed 32-bit hash
    bool ltBlk = false;
    bool assignableToSlot = false;
    bool upgradedItem = false;
    std::string preRequisiteForBuying;  // the object name of a kind the buyer must own; empty: none
    std::string description;
    bool spin = false;
    float spinSpeed = 1.0f;
    std::string assignedTag;
    float carryingWeight = 1.0f;
    std::shared_ptr<const engine::AudioClip> pickupSound, useSound, detatchSound;
    bool ownerIsLocalPlayer = false;
    float hOffset = 0, vOffset = 0;
    int storeOrder = 0;
    bool isForPlayerOnly = false;  // only the local player may pick it up (loot drops)
    bool isInMiscSection = false;
    bool isInMiscSectionInInventory = false;
    engine::Ref<AttackComponent> owner;  // stays set after a drop
    bool dontStripDescriptionLineBreaks = false;
    bool canBeSold = true;
    float sellItemAtPercent = 0.85f;
    glm::vec3 overrideRotation{0.0f};
    bool isAuctionable = true;
    bool limitedEdition = false;
    bool disableParticlesInShops = false;
    bool readyForSale = true;
    glm::vec3 manualSize{0.0f};
    bool pickable = true;
    bool canBeDetached = true;
    bool destroyed = false;
    bool cannotOwnDuplicate = false;

    // ---- value-form numbers
    int getPrice() const { return price_.get(); }
    void setPrice(int value) { price_.set(value); }
    int getNameTagsRequired() const { return nameTagsRequired_.get(); }
    void setNameTagsRequired(int value) { nameTagsRequired_.set(value); }
    int getVipTokensRequired() const { return vipTokensRequired_.get(); }
    void setVipTokensRequired(int value) { vipTokensRequired_.set(value); }
    int getLevel() const { return level_.get(); }
    void setLevel(int value) { level_.set(value); }
    int getTier() const { return tier_.get(); }
    void setTier(int value) { tier_.set(value); }

    std::int64_t getAvailableInStoresStart() const;
    std::int64_t getAvailableInStoresEnd() const;

    // ---- changing hands
    bool canBeCarriedBy(AttackComponent& fighter);
    virtual void giveCopyTo(AttackComponent& fighter);
    // Asks the server for world loot that has no serial yet; true when the request went (this object is gone).
    bool claimFromServer(AttackComponent& fighter);
    void countUse();
    void playUseSound();
    void playPickupSound();
    void playDetachSound();
    void restorePickable() { pickable = true; }

    // ---- texts
    std::string getDescription() const;
    std::string getPriceLabel() const;
    std::string getOwnedText() const;
    // The class screens file the item under: `EquipmentItem` for the flagged misc items, else its own.
    const std::type_info& getSectionType() const;

    // ---- overridable behaviour (the base gives the neutral answer)
    virtual std::string getStatusText() const { return {}; }
    virtual bool useItem(AttackComponent* user);
    virtual bool pickUp(AttackComponent& fighter);
    virtual bool repair() { return false; }
    void awake() override;
    // "onStoreSelect": the message of a store row's button.
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    // Hands this item to the store screen on the object "StoreUI".
    void onStoreSelect();
    virtual std::string getInfoText() const;
    virtual bool canRepair() const { return false; }
    virtual void drop(bool atOwner, bool force);
    virtual bool checkPurchaseLimit(AttackComponent& buyer) { (void)buyer; return true; }
    // The store calls it when the server accepted the purchase of this article.
    virtual void onPurchaseSucceeded(AttackComponent& buyer) { (void)buyer; }
    virtual std::string getDisplayName() const;
    virtual bool upgrade() { upgradedItem = true; return false; }
    virtual void saveToItemList(int index, ItemSerializer& record);
    // Parents the item to the transform when it has no parent.
    virtual void attachTo(engine::Transform& transform);
    virtual float getCarryingWeight() const { return carryingWeight; }
    virtual std::optional<std::string> checkCanSell() const { return std::nullopt; }
    virtual std::optional<std::string> checkCanBuy(AttackComponent& buyer, int count) const;
    virtual void unequip(AttackComponent* fighter) { (void)fighter; }
    virtual void setKinematic(bool on);
    virtual std::string getLootName() const { return name(); }
    virtual std::string getPlaceholderName() const { return "ObjectPlaceHolder2"; }
    virtual bool canUpgrade() const { return false; }
    virtual bool onInventoryUse(AttackComponent& user);
    virtual void setColliderEnabled(bool on);
    // Left lying in the world: the item gets a solid shape a walker touches (a ball when its template has
    // no collider) and, unless a body of its own lets it fall, rests on the ground under it.
    void layInWorld();
    static constexpr float LYING_RADIUS = 0.4f;
    virtual void resetToNew() {}
    virtual void loadToItemList(int index, const ItemSerializer& record);
    virtual bool placeInBag(bool force);
    virtual std::string getUseLabel() const { return "Use"; }
    virtual void ruin() {}
    virtual void setTagAndLayer(std::string_view tag, std::string_view layer);
    virtual std::string getStatsText() const;
    // None: the store shows the chosen quantity.
    virtual std::optional<std::string> getStoreQuantityText() const { return std::nullopt; }
    virtual int getOwnedCount() const;
    // Removes the parent when it is that transform.
    virtual void detachFrom(engine::Transform& transform);
    // The shared mesh of the item's own mesh filter; none (and an error in the log) without one.
    virtual std::shared_ptr<engine::Mesh> getMesh() const;
    // `manualSize` when set, else the mesh's bounds scaled by the item's local scale.
    virtual glm::vec3 getSize() const;
    // The item's own renderer, else the last enabled non-particle renderer under it among the active ones.
    virtual engine::Renderer* getMainRenderer() const;

    // True when `item` is of this item's class or a class derived from it; every item class answers for
    // its own class, so two items can be compared as kinds in either direction.
    virtual bool admits(const VorlikItem& item) const { (void)item; return true; }
    // The class name as saved under "clz".
    std::string className() const;

    static void describe(engine::Schema<VorlikItem>& s);

protected:
    // Moves the scene object into the hidden carried state shared by bagging and picking up.
    void hideInBag();

private:
    Padded<int> price_;
    Padded<int> nameTagsRequired_{"0"};
    Padded<int> vipTokensRequired_{"0"};
    Padded<int> level_{"1"};
    Padded<int> tier_{"0"};
};

// Gives the defining class its own kind test (see VorlikItem::admits).
#define MARROWBY_ITEM_KIND(Self) \
    bool admits(const VorlikItem& item) const override { return dynamic_cast<const Self*>(&item) != nullptr; }

} // namespace game
