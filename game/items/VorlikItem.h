#pragma once

#include "core/ResourceNamed.h"
#include "core/ZELObject.h"
#include "engine/Schema.h"

#include <optional>
#include <string>

namespace engine {
class Transform;
}

namespace game {

// The base of every item a player can own: a component on the item's own scene object, whose name is the
// template it was made from (the kind of item). Screens that show an item (store previews, the inventory)
// switch its renderers off while they are covered.
class VorlikItem : public ZELObject, public ResourceNamed {
public:
    ~VorlikItem() override = default;

    std::optional<std::string> sn;  // serial number of one owned instance; none for a kind not yet owned
    bool isForPlayerOnly = false;   // only the local player may pick it up (loot drops)
    int storeOrder = 0;
    int price = 0;

    // Puts the carried item on the character it belongs to (bones, hands); plain items have nothing to place.
    virtual void attachTo(engine::Transform& character) { (void)character; }

    int getPrice() const { return price; }
    void setPrice(int value) { price = value; }

    static void describe(engine::Schema<VorlikItem>& s) {
        s.field("price", &VorlikItem::price).field("storeOrder", &VorlikItem::storeOrder);
    }
};

} // namespace game
