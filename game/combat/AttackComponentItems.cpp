// The fighter's item lists and the queries the items make of them.

#include "combat/AttackComponent.h"

#include "core/RemoteContent.h"

#include <algorithm>

namespace game {

// Returns the first match in list order, so among several items of one name the earliest wins.
// Entries whose item is gone are skipped, and nullptr means no match.
VorlikItem* AttackComponent::getItemByName(std::string_view objectName) const {
    for (const auto& ref : itemList)
        if (VorlikItem* item = ref.get(); item && item->name() == objectName) return item;
    return nullptr;
}

std::vector<VorlikItem*> AttackComponent::getItemsByName(std::string_view objectName) const {
    std::vector<VorlikItem*> out;
    for (const auto& ref : itemList)
        if (VorlikItem* item = ref.get(); item && item->name() == objectName) out.push_back(item);
    return out;
}

// Asks both items, because either side's admits may accept the other; a one-way test could miss a
// match.
EquipmentItem* AttackComponent::getEquippedItem(const VorlikItem& kind) const {
    for (const auto& ref : equippedItems) {
        EquipmentItem* worn = ref.get();
        if (worn && (kind.admits(*worn) || worn->admits(kind))) return worn;
    }
    return nullptr;
}

bool AttackComponent::holdsItem(const VorlikItem& item) const {
    return std::any_of(itemList.begin(), itemList.end(), [&](const auto& ref) { return ref.get() == &item; });
}

bool AttackComponent::wears(const EquipmentItem& item) const {
    return std::any_of(equippedItems.begin(), equippedItems.end(), [&](const auto& ref) { return ref.get() == &item; });
}

// Lets go of every entry for this very object, compared by address. The item is neither destroyed
// nor taken out of equippedItems.
void AttackComponent::removeFromItemList(const VorlikItem& item) {
    std::erase_if(itemList, [&](const auto& ref) { return ref.get() == &item; });
}

void AttackComponent::removeFromEquipped(const EquipmentItem& item) {
    std::erase_if(equippedItems, [&](const auto& ref) { return ref.get() == &item; });
}

float AttackComponent::getCarriedWeight(bool skipEquippedKinds) const {
    float weight = empt;
    for (const auto& ref : itemList) {
        const VorlikItem* item = ref.get();
        if (!item) continue;
        // Leaves out every item that some worn piece matches, so a spare of a worn kind goes
        // uncounted too.
        if (skipEquippedKinds && getEquippedItem(*item)) continue;
        weight += item->getCarryingWeight();
    }
    return weight;
}

int AttackComponent::getEquipmentLevel() const {
    int perTier = RemoteContent::getConfigInt("eqLvlPrTier");
    // A configured 0 counts as 3: level 10 at tier 2 then gives 10 + 2 * 3 = 16.
    if (perTier == 0) perTier = 3;
    return getLevel() + getTier() * perTier;
}

} // namespace game
