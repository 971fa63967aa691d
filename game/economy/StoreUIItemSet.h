#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>
#include <vector>

namespace game {

class VorlikItem;

// A named list of the items a store sells. The items are loaded once, on first use, from their templates,
// and are never owned: they stay inactive under the set's object, in their templates' state.
class StoreUIItemSet : public ZELObject {
public:
    bool overrideMiscButton = false;
    bool retro = false;
    bool sortByOrder = false;
    bool sortByPrice = false;
    // The loaded items; an entry is empty when its template has no item component.
    std::vector<engine::Ref<VorlikItem>> itemList;
    std::vector<std::string> itemNameList;

    // The items, loaded on the first call while the list is empty.
    const std::vector<engine::Ref<VorlikItem>>& getItems();
    // Whether the item is one of the set's loaded items.
    bool contains(const VorlikItem& item) const;

    static void describe(engine::Schema<StoreUIItemSet>& s) {
        s.field("overrideMiscButton", &StoreUIItemSet::overrideMiscButton)
            .field("retro", &StoreUIItemSet::retro)
            .field("sortByOrder", &StoreUIItemSet::sortByOrder)
            .field("sortByPrice", &StoreUIItemSet::sortByPrice)
            .field("itemNameList", &StoreUIItemSet::itemNameList);
    }

private:
    engine::Ref<engine::GameObject> holder_;
};

} // namespace game
