/*
 * Builds the button lists through which a player equips a weapon or chooses its ammunition.
 * `openList` stores a provider that the list screen calls when it wants rows; the provider builds
 * them and hands them back through the callback. Clicks run later, so the rows hold references to
 * the list, weapon, fighter and candidates and check them again before use.
 */
#include "items/WeaponMenus.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"

#include "engine/Log.h"

namespace game::weaponmenus {

namespace {

constexpr float ROW_SPACING = 40;

// Null when the row template cannot be made; callers then leave that row out and go on with the
// rest.
ButtonListItem* buttonRow(GenericListUI* list, std::string_view label, ButtonListItem::Action onClick) {
    auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem2");
    if (!row) return nullptr;
    row->setOwnerUI(list);
    row->setLabel(label, std::move(onClick));
    return row;
}

void closeList(const engine::Ref<GenericListUI>& list) {
    if (GenericListUI* open = list.get()) open->closeAndReOpenPreviousUI();
}

// Leaves the item details first, then rebuilds the list so that it reflects the changed equipment.
// Does nothing without an open inventory.
void refreshInventory() {
    if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) {
        inventory->returnToList();
        inventory->reloadMainList();
    }
}

} // namespace

GenericListUI* openList(std::function<void(const Rows& onGotRows, GenericListUI* list)> provider) {
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        return nullptr;
    }
    list->disablePaging = true;
    list->setYPadding(ROW_SPACING);
    // The provider lives inside the list's callback, so whatever it captures must stay valid for
    // later calls; hence the references in `openOptions`.
    list->getItems = [provider = std::move(provider)](GenericListUI::ItemsCallback onGotItems, int, GenericListUI* shown) {
        provider(onGotItems, shown);
    };
    return list;
}

void openOptions(EquipmentItem& weapon, AttackComponent& user, std::function<std::optional<std::string>()> loadedName,
                 std::function<void()> openAmmo) {
    const engine::Ref<EquipmentItem> self(&weapon);
    const engine::Ref<AttackComponent> fighter(&user);
    GenericListUI* list = openList([self, fighter, loadedName = std::move(loadedName), openAmmo = std::move(openAmmo)](
                                       const Rows& onGotRows, GenericListUI* shown) {
        std::vector<GenericListItem*> rows;
        EquipmentItem* item = self.get();
        // The weapon may be gone by the time rows are wanted; the list still gets its answer, an
        // empty one.
        if (!item) return onGotRows(rows);
        const engine::Ref<GenericListUI> listRef(shown);
        if (auto* row = buttonRow(shown, item->isEquipped() ? "Unequip" : "Equip", [self, fighter, listRef] {
                closeList(listRef);
                EquipmentItem* w = self.get();
                AttackComponent* f = fighter.get();
                // The qualified name bypasses virtual dispatch and runs the plain equipment use.
                // An override that opens this options list would otherwise just open it again.
                if (w && f) w->EquipmentItem::onInventoryUse(*f);
                refreshInventory();
            }))
            rows.push_back(row);
        // Asked each time rows are built, so the label follows the current load. No value gives
        // the translated "Empty" instead of a name.
        const std::optional<std::string> loaded = loadedName();
        const std::string label = MessageUI::translate("Ammo") + ": " + (loaded ? *loaded : MessageUI::translate("Empty"));
        // The options list closes before the ammunition list opens, so closing cannot bring back
        // an earlier screen over the new one.
        if (auto* row = buttonRow(shown, label, [listRef, openAmmo] {
                closeList(listRef);
                openAmmo();
            }))
            rows.push_back(row);
        onGotRows(rows);
    });
    if (list) list->setTitle(weapon.name());
}

// Candidates must not be null, since their names are read at once. Each row keeps its own copy of
// `pick`, and a candidate gone before the click is simply not picked.
void ammoRows(GenericListUI* list, const std::vector<VorlikItem*>& candidates, std::function<void(VorlikItem&)> pick,
              const Rows& onGotRows) {
    std::vector<GenericListItem*> rows;
    const engine::Ref<GenericListUI> listRef(list);
    for (VorlikItem* candidate : candidates) {
        if (auto* row = buttonRow(list, candidate->name(), [listRef, pick, chosen = engine::Ref<VorlikItem>(candidate)] {
                closeList(listRef);
                if (VorlikItem* c = chosen.get()) pick(*c);
            }))
            rows.push_back(row);
    }
    // Judged by the rows actually made, not by the candidates, so failed rows also lead to the "no
    // ammo" title.
    if (list) list->setTitle(rows.empty() ? "You have no ammo!" : "Choose Ammo");
    if (onGotRows) onGotRows(rows);
}

} // namespace game::weaponmenus
