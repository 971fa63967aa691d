#pragma once

#include "core/PaddedValue.h"
#include "core/ResourceNamed.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <optional>
#include <string>

namespace engine {
class Transform;
}

namespace game {

class AttackComponent;

// The base of every item a player can own: a component on the item's own scene object, whose name is the
// template it was made from (the kind of item). Screens that show an item (store previews, the inventory)
// switch its renderers off while they are covered.
class VorlikItem : public ZELObject, public ResourceNamed {
public:
    ~VorlikItem() override = default;
    using Parent = void;  // every item class names its parent class, for the kind rules

    std::optional<std::string> sn;  // serial number of one owned instance; none for a kind not yet owned
    bool isForPlayerOnly = false;   // only the local player may pick it up (loot drops)
    int storeOrder = 0;
    int price = 0;

    // Puts the carried item on the character it belongs to (bones, hands); plain items have nothing to place.
    virtual void attachTo(engine::Transform& character) { (void)character; }

    int getPrice() const { return price; }
    void setPrice(int value) { price = value; }

    // --- What fighters read of an item ----------------------------------------------------------------
    engine::Ref<AttackComponent> owner;  // the fighter holding the item, none while nobody does
    float carryingWeight = 0;
    virtual float getCarryingWeight() const { return carryingWeight; }
    int getLevel() const { return _level.get(); }
    void setLevel(int value) { _level.set(value); }
    int getTier() const { return _tier.get(); }
    void setTier(int value) { _tier.set(value); }
    // The fighter takes the item: it becomes a hidden child in the fighter's item list.
    virtual bool pickUp(AttackComponent& fighter);
    // A fresh copy with this item's name, picked up by the fighter; none when the copy cannot be made.
    virtual VorlikItem* giveCopyTo(AttackComponent& fighter);
    // The item leaves its owner's lists and lies in the world (where the owner stands when atOwner); forced
    // drops ignore the detach rules.
    virtual void drop(bool atOwner, bool force);
    // -------------------------------------------------------------------------------------------------

    static void describe(engine::Schema<VorlikItem>& s) {
        s.field("price", &VorlikItem::price)
            .field("storeOrder", &VorlikItem::storeOrder)
            .field("carryingWeight", &VorlikItem::carryingWeight);
    }

protected:
    PaddedInt _level{"1"};
    PaddedInt _tier{"0"};
};

} // namespace game
