/*
 * Applies server-granted changes to one owned item and carries the grants through item-list
 * records. Pick-up searches the list by serial, moves the level, then calls the subclass's
 * `apply`, which tests the target's class itself where it needs one. The serial and the level step
 * are the state that drives this, so a grant read from a record has to be loaded before it is
 * picked up.
 */
#include "items/WeaponGrants.h"

#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace game {

// Skips the base pick-up, so the grant is not put in the bag here. It is used up by one call: with
// an empty serial or no matching item it still destroys itself and returns true.
bool UpEquipment::pickUp(AttackComponent& fighter) {
    // The local player's items, whoever picks the grant up; the fighter itself only without one.
    AttackComponent* owner = ZELUtil::getPlayer(true);
    if (!owner) owner = &fighter;
    if (!targetSn.empty()) {
        for (const auto& ref : owner->itemList) {
            VorlikItem* item = ref.get();
            // Serials are optional and may be blank, so both cases are ruled out before the serial
            // is dereferenced and compared.
            if (!item || !item->sn || item->sn->empty() || *item->sn != targetSn) continue;
            // The level stops at 1: level 3 with step -5 gives max(1, -2) = 1. A step of 0 leaves
            // the level untouched.
            if (levelStep != 0) item->setLevel(std::max(1, item->getLevel() + levelStep));
            apply(*item);
            // The bag's details of that item show its new figures at once, not after the messages' save.
            InventoryUI_New* bag = InventoryUI_New::instance.get();
            // Neither the bag nor its panel has to exist; the redraw happens only while the open
            // panel shows this same item.
            engine::GameObject* details = bag ? bag->descriptionPanel.get() : nullptr;
            if (details && details->activeSelf() && bag->selectedItem.get() == item) bag->showItemDetails();
            break;
        }
    }
    engine().destroy(&gameObject());
    return true;
}

void UpEquipment::saveToItemList(int index, ItemSerializer& record) {
    VorlikItem::saveToItemList(index, record);
    record.addString(ItemSerializer::itemKey(index, "targetSn"), targetSn);
    // The step is written only when it is not 0, while the serial is written even when empty.
    if (levelStep != 0) record.setInt(ItemSerializer::itemKey(index, "levelStep"), levelStep);
}

void UpEquipment::loadToItemList(int index, const ItemSerializer& record) {
    VorlikItem::loadToItemList(index, record);
    targetSn = record.getString(ItemSerializer::itemKey(index, "targetSn"));
    levelStep = record.getInt(ItemSerializer::itemKey(index, "levelStep"));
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

void UpWeaponMaxDamage::apply(VorlikItem& target) {
    auto* weapon = dynamic_cast<Weapon*>(&target);
    if (!weapon) return;
    weapon->setMaxDamage(weapon->getMaxDamage() + 7);
    PlatformServices::logProgressEvent("Modding Your Weapon");
}

void UpArmorDefense::apply(VorlikItem& target) {
    auto* armor = dynamic_cast<Armor*>(&target);
    if (!armor) return;
    // The cap applies to the sum: 0.49 with a maximum of 0.50 gives min(0.51, 0.50) = 0.50.
    armor->setDefense(std::min(armor->getDefense() + 0.02f, armor->getMaxDefense()));
    PlatformServices::logProgressEvent("Upgrading Your Armor");
}

void UpLauncherDamage::apply(VorlikItem& target) {
    auto* launcher = dynamic_cast<LaunchingWeapon*>(&target);
    if (!launcher) return;
    launcher->setDamageMultiplier(std::min(launcher->getDamageMultiplier() + 0.02f, launcher->getMaxDamageMultiplier()));
    PlatformServices::logProgressEvent("Upgrading Your Weapon");
}

void UpEquipmentMaxLife::apply(VorlikItem& target) {
    auto* equipment = dynamic_cast<EquipmentItem*>(&target);
    if (!equipment) return;
    equipment->setMaxLife(equipment->getMaxLife() + 10);
    // Must follow the raise, since it reads the maximum back: from 50 the maximum goes to 60, and
    // the condition is then set to 60.
    equipment->setLife(equipment->getMaxLife());
    PlatformServices::logProgressEvent("Upgrading Your Armor");
}

// Needs no class test, because the flag belongs to the base item.
void UpLootBlocked::apply(VorlikItem& target) { target.ltBlk = true; }

void registerWeaponGrantTypes() {
    registerItemType<UpEquipment>("UpEquipment");
    registerItemType<UpWeaponDamage>("UpWeaponDamage");
    registerItemType<UpWeaponClash>("UpWeaponClash");
    registerItemType<UpWeaponMaxDamage>("UpWeaponMaxDamage");
    registerItemType<UpArmorDefense>("UpArmorDefense");
    registerItemType<UpLauncherDamage>("UpLauncherDamage");
    registerItemType<UpEquipmentMaxLife>("UpEquipmentMaxLife");
    registerItemType<UpLootBlocked>("UpLootBlocked");
}

} // namespace game
