#include "items/ItemClasses.h"

#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "engine/GameObject.h"

#include "engine/Schema.h"

namespace game {

bool Weapon::placeInBag(bool force) {
    // The fighters have no busy states yet that would refuse an unforced change.
    (void)force;
    AttackComponent* holder = getComponentInParent<AttackComponent>();
    if (!holder || holder->currentWeapon != this) return false;
    holder->currentWeapon.reset();
    // Carried items are hidden children of their owner.
    gameObject().setActive(false);
    return true;
}

bool RangedWeapon::mayBeUsedHere() {
    QuestInitializer* setup = QuestInitializer::instance.get();
    return !setup || setup->isRWZone != QuestInitializer::NO_RANGED_WEAPONS;
}

void registerItemTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<VorlikItem>("VorlikItem");
        engine::ComponentTypes::add<GroupedItem>("GroupedItem");
        engine::ComponentTypes::add<MoneyItem>("MoneyItem");
        engine::ComponentTypes::add<VipToken>("VipToken");
        engine::ComponentTypes::add<EquipmentItem>("EquipmentItem");
        engine::ComponentTypes::add<Weapon>("Weapon");
        engine::ComponentTypes::add<RangedWeapon>("RangedWeapon");
        engine::ComponentTypes::add<Armor>("Armor");
        engine::ComponentTypes::add<Outfit>("Outfit");
        return true;
    }();
    (void)once;
}

} // namespace game
