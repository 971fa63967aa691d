#include "economy/StoreUIItemSet.h"

#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

namespace game {

const std::vector<engine::Ref<VorlikItem>>& StoreUIItemSet::getItems() {
    if (!itemList.empty()) return itemList;
    if (!holder_) {
        // Inactive, so the store's items never wake up in the world nor are found by name.
        engine::GameObject& h = engine().createObject("items", &transform());
        h.setActive(false);
        holder_ = &h;
    }
    for (const std::string& name : itemNameList) {
        // "Slot Upgrade 3" is sold by its own name and made from the template before the number.
        std::string used;
        std::shared_ptr<const engine::Template> tmpl = findItemTemplate(name, "store item", nullptr, &used);
        if (!tmpl) {
            engine::Log::warning("store item set " + gameObject().name() + ": no template " + name);
            continue;
        }
        engine::GameObject* made = engine().instantiate(*tmpl, &holder_->transform());
        VorlikItem* item = made ? made->getComponent<VorlikItem>() : nullptr;
        if (made) made->setName(name);
        if (item) {
            item->resourceName = used;
            item->resetToNew();
        }
        itemList.emplace_back(item);
    }
    return itemList;
}

bool StoreUIItemSet::contains(const VorlikItem& item) const {
    for (const auto& ref : itemList)
        if (ref.get() == &item) return true;
    return false;
}

} // namespace game
