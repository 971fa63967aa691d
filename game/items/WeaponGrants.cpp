#include "items/WeaponGrants.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

bool UpEquipment::pickUp(AttackComponent& fighter) {
    (void)fighter;  // the grant is always the local player's
    if (PlayerAttackComponent* player = ZELUtil::getPlayer()) {
        for (const auto& ref : player->itemList) {
            VorlikItem* item = ref.get();
            if (!item || !item->sn || *item->sn != targetSn) continue;
            apply(*item);
            break;
        }
    }
    engine().destroy(&gameObject());
    return true;
}

void UpEquipment::saveToItemList(int index, ItemSerializer& record) {
    VorlikItem::saveToItemList(index, record);
    record.addString(ItemSerializer::itemKey(index, "targetSn"), targetSn);
}

void UpEquipment::loadToItemList(int index, const ItemSerializer& record) {
    VorlikItem::loadToItemList(index, record);
    targetSn = record.getString(ItemSerializer::itemKey(index, "targetSn"));
}

void UpWeaponDamage::apply(VorlikItem& target) {
    auto* weapon = dynamic_cast<Weapon*>(&target);
    if (!weapon) return;
    weapon->setDamage(weapon->getDamage() + 2);
    PlatformServices::logProgressEvent("Upgrading Your Weapon");
}

void UpWeaponClash::apply(VorlikItem& target) {
    auto* weapon = dynamic_cast<Weapon*>(&target);
    if (!weapon) return;
    weapon->setClash(weapon->getClash() + 2);
    PlatformServices::logProgressEvent("Upgrading Your Weapon");
}

void registerWeaponGrantTypes() {
    registerItemType<UpEquipment>("UpEquipment");
    registerItemType<UpWeaponDamage>("UpWeaponDamage");
    registerItemType<UpWeaponClash>("UpWeaponClash");
}

} // namespace game
