// Character and item upgrades: the server keeps the values; items apply a change after it agreed.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "engine/Log.h"
#include "engine/Ref.h"
#include "items/ItemClasses.h"

#include <limits>
#include <random>

namespace game {

namespace {
using SnField = std::optional<std::pair<std::string, std::string>>;
// Wraps the value as the one extra text field that upgradeRequest can add, under the key "sn".
SnField sn(std::string value) { return std::make_pair(std::string("sn"), std::move(value)); }

// An upgrade blocks a screen until it is answered, so it is sent again only this often; then its caller
// hears the time-out.
constexpr int UPGRADE_RESENDS = 3;

// The generator is seeded once and then reused. The range starts at 1, so an id is never 0 or
// negative.
std::int64_t upgradeRequestId() {
    static std::mt19937_64 random{std::random_device{}()};
    return std::uniform_int_distribution<std::int64_t>(1, std::numeric_limits<std::int64_t>::max())(random);
}

// Makes one try and arranges the next. With 3 resends the tries run with resendsLeft 3, 2, 1 and
// 0, so four sends in all; when the fourth goes unanswered, the callback gets the time-out.
void sendBounded(NetworkFeatures& hub, NetworkFeatures::TrackedCall call, int resendsLeft) {
    // Copied before resend is set and before call is moved away, so each later try starts from the
    // same request, with the same id.
    const NetworkFeatures::TrackedCall again = call;
    const ResponseCallback callback = call.callback;
    // The hub is held by reference and must outlive the pending request.
    call.resend = [&hub, again, resendsLeft, callback] {
        if (resendsLeft > 0) return sendBounded(hub, again, resendsLeft - 1);
        engine::Log::warning("upgrade request given up after its resends");
        if (callback) callback(true, nullptr);
    };
    // Not sent at all (one of that code still pending): the caller must not wait for it.
    const std::optional<gs::Object> sent = hub.requestWithResend(std::move(call));
    if (!sent) {
        if (callback) callback(true, nullptr);
        return;
    }
    // Only the last try tells the player that the server did not answer.
    if (resendsLeft > 0) {
        // The cast is valid only because the hub is in fact a NetworkCore; with another
        // NetworkFeatures object the behaviour would be undefined. The code is read from the
        // request that was sent, since call has been moved from.
        if (const std::optional<std::int16_t> code = sent->getShort("a")) static_cast<NetworkCore&>(hub).quietTimeoutOf(*code);
    }
}

// The upgrade requests: applied once by the server however often they arrive, resent a bounded number of
// times.
void upgradeRequest(NetworkFeatures& hub, std::int16_t code, SnField field, ResponseCallback cb) {
    // The extra field is moved into the builder and written only if present; upgrades of the
    // character itself pass std::nullopt.
    NetworkFeatures::TrackedCall call = trackedCall(building(code,
                                                             [field = std::move(field)](gs::Object& o) {
                                                                 if (field) o.putText(field->first, field->second);
                                                             }),
                                                    std::move(cb), Applies::Once);
    // Must be set before sendBounded copies the call. An id drawn for each try would make a resend
    // look like a new upgrade, and it could be applied twice.
    call.requestId = upgradeRequestId();
    sendBounded(hub, std::move(call), UPGRADE_RESENDS);
}
} // namespace

// Goes through simpleRequest, so the id drawn in upgradeRequest and its limit on resends do not
// apply here.
void NetworkFeatures::levelUp(ResponseCallback cb) { simpleRequest(NetworkCore::ACTION_LEVEL_UP, {}, std::move(cb), true); }
void NetworkFeatures::upTier(ResponseCallback cb) { upgradeRequest(*this, NetworkCore::ACTION_UP_TIER, std::nullopt, std::move(cb)); }
void NetworkFeatures::upMaxLife(ResponseCallback cb) { upgradeRequest(*this, NetworkCore::ACTION_UP_MAX_LIFE, std::nullopt, std::move(cb)); }
void NetworkFeatures::upMaxEnergy(ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_MAX_ENERGY, std::nullopt, std::move(cb));
}
void NetworkFeatures::upStrength(ResponseCallback cb) { upgradeRequest(*this, NetworkCore::ACTION_UP_STRENGTH, std::nullopt, std::move(cb)); }

// This and the item upgrades below differ only in their action code; s names the item and travels
// as "sn".
void NetworkFeatures::upWeaponDamage(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_WEAPON_DAMAGE, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upEquipmentMaxLife(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_EQUIPMENT_MAX_LIFE, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upLauncherDamage(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_LAUNCHER_DAMAGE, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upPetTraining(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_PET_TRAINING, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upArmorDefense(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_ARMOR_DEFENSE, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upWeaponClash(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_WEAPON_CLASH, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upWeaponMaxDamage(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_WEAPON_MAX_DAMAGE, sn(std::move(s)), std::move(cb));
}
void NetworkFeatures::upLootBlocked(std::string s, ResponseCallback cb) {
    upgradeRequest(*this, NetworkCore::ACTION_UP_LOOT_BLOCKED, sn(std::move(s)), std::move(cb));
}

// A one-way notice: no callback, so the caller learns nothing of the outcome. A null item sends
// nothing, and an item without "sn" is sent with an empty text there.
void NetworkFeatures::increaseItemLevel(EquipmentItem* item) {
    if (!item) return;
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_INCREASE_ITEM_LEVEL).putText("sn", item->sn.value_or(""));
    putClassAndConflicts(o, *item);
    notify(o, Transport::Tcp, false);
}

// Same message as for an increase, told apart by the action code alone.
void NetworkFeatures::decreaseItemLevel(EquipmentItem* item) {
    if (!item) return;
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_DECREASE_ITEM_LEVEL).putText("sn", item->sn.value_or(""));
    putClassAndConflicts(o, *item);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::cloneItemForUserLevel(EquipmentItem* item, ResponseCallback callback) {
    // With no item the callback is dropped unused, so the caller must not wait for it.
    if (!item) return;
    // Handed directly to requestWithResend, so the resend limit of sendBounded does not cover this
    // request.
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

// Sends the amount as "i" without waiting for an answer; nothing is changed locally here.
void NetworkFeatures::addLife(float amount) {
    gs::Object o;
    o.putShort("a", NetworkCore::ACTION_ADD_LIFE).putFloat("i", amount);
    notify(o, Transport::Tcp, false);
}

} // namespace game
