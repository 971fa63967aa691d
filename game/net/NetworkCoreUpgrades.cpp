// Character and item upgrades: the server keeps the values; items apply a change after it agreed.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "engine/Ref.h"
#include "items/ItemClasses.h"

namespace game {

namespace {
using SnField = std::optional<std::pair<std::string, std::string>>;
SnField sn(std::string value) { return std::make_pair(std::string("sn"), std::move(value)); }
} // namespace

void NetworkFeatures::levelUp(ResponseCallback cb) { simpleRequest(NetworkCore::ACTION_LEVEL_UP, {}, std::move(cb), true); }
void NetworkFeatures::upTier(ResponseCallback cb) { simpleRequest(NetworkCore::ACTION_UP_TIER, {}, std::move(cb), true); }
void NetworkFeatures::upMaxLife(ResponseCallback cb) { simpleRequest(NetworkCore::ACTION_UP_MAX_LIFE, {}, std::move(cb), true); }
void NetworkFeatures::upMaxEnergy(ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_MAX_ENERGY, {}, std::move(cb), true);
}
void NetworkFeatures::upStrength(ResponseCallback cb) { simpleRequest(NetworkCore::ACTION_UP_STRENGTH, {}, std::move(cb), true); }

void NetworkFeatures::upWeaponDamage(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_WEAPON_DAMAGE, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upEquipmentMaxLife(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upLauncherDamage(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_LAUNCHER_DAMAGE, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upPetTraining(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_PET_TRAINING, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upArmorDefense(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_ARMOR_DEFENSE, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upWeaponClash(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_WEAPON_CLASH, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upWeaponMaxDamage(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_WEAPON_MAX_DAMAGE, sn(std::move(s)), std::move(cb), true);
}
void NetworkFeatures::upLootBlocked(std::string s, ResponseCallback cb) {
    simpleRequest(NetworkCore::ACTION_UP_LOOT_BLOCKED, sn(std::move(s)), std::move(cb), true);
}

void NetworkFeatures::increaseItemLevel(EquipmentItem* item) {
    if (!item) return;
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_INCREASE_ITEM_LEVEL).putText("sn", item->sn.value_or(""));
    putClassAndConflicts(o, *item);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::decreaseItemLevel(EquipmentItem* item) {
    if (!item) return;
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_DECREASE_ITEM_LEVEL).putText("sn", item->sn.value_or(""));
    putClassAndConflicts(o, *item);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::cloneItemForUserLevel(EquipmentItem* item, ResponseCallback callback) {
    if (!item) return;
    TrackedCall call = trackedCall(buildingFor<VorlikItem>(item, NetworkCore::ACTION_SET_ITEM_LEVEL,
                                                           [](gs::Object& o, VorlikItem& it) {
                                                               o.putText("item", itemNameOf(it));
                                                               putClassAndConflicts(o, it);
                                                           }),
                                   std::move(callback), Applies::Once);
    // Logged out the call does nothing at all; a second one while the first is pending is still sent.
    call.sendWhenLoggedOut = false;
    call.sendIfPending = true;
    call.onlyLoggedIn = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::addLife(float amount) {
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_ADD_LIFE).putFloat("i", amount);
    notify(o, Transport::Tcp, false);
}

} // namespace game
