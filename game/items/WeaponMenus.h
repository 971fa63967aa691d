#pragma once
// The inventory lists of weapons that carry ammunition (firearms, launchers): the options list (equip or
// unequip, the loaded ammunition) and the ammunition list, both on "GenericListUI" with "ButtonListItem2" rows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

class AttackComponent;
class EquipmentItem;
class GenericListItem;
class GenericListUI;
class VorlikItem;

namespace weaponmenus {

using Rows = std::function<void(const std::vector<GenericListItem*>&)>;

// Two rows: "Equip"/"Unequip" (the equipment's own inventory use, then the inventory shows its list again)
// and "<Ammo>: <loaded>" or "<Ammo>: <Empty>", which opens the ammunition list. Titled with the weapon's name.
void openOptions(EquipmentItem& weapon, AttackComponent& user, std::function<std::optional<std::string>()> loadedName,
                 std::function<void()> openAmmo);
// An empty list screen whose rows come from the provider (the page is ignored); none without the template.
GenericListUI* openList(std::function<void(const Rows& onGotRows, GenericListUI* list)> provider);
// One row per candidate, labelled with its object name; a click closes the list and picks it. The title says
// whether there was any.
void ammoRows(GenericListUI* list, const std::vector<VorlikItem*>& candidates, std::function<void(VorlikItem&)> pick,
              const Rows& onGotRows);

} // namespace weaponmenus
} // namespace game
