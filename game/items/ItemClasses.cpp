#include "items/ItemClasses.h"

#include "engine/Schema.h"

namespace game {

void registerItemTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<VorlikItem>("VorlikItem");
        engine::ComponentTypes::add<GroupedItem>("GroupedItem");
        engine::ComponentTypes::add<MoneyItem>("MoneyItem");
        engine::ComponentTypes::add<EquipmentItem>("EquipmentItem");
        engine::ComponentTypes::add<Weapon>("Weapon");
        engine::ComponentTypes::add<Armor>("Armor");
        engine::ComponentTypes::add<Outfit>("Outfit");
        return true;
    }();
    (void)once;
}

} // namespace game
