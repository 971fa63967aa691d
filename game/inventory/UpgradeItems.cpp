/*
 * Limits strength, maximum energy and maximum life by character level, requests their increases,
 * and applies the grants that carry the results. Using an item checks the present value against
 * the cap and sends a request through PendingUpgrade; the item itself changes no statistic. The
 * raise happens when a grant such as UpStrength is picked up, after which the grant's object is
 * destroyed. Caps are recomputed from the current level, so a tier change must lower the level
 * before the clamping runs.
 */
#include "inventory/UpgradeItems.h"

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "inventory/ItemMods.h"
#include "inventory/PendingUpgrade.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "phone/Phone.h"

#include <exception>

namespace game {

namespace {

// Falls back to the local player when the user is some other kind of fighter, since the network
// hub is reached through the player.
PlayerAttackComponent* playerOf(AttackComponent& user) {
    if (auto* p = dynamic_cast<PlayerAttackComponent*>(&user)) return p;
    return ZELUtil::getPlayer(true);
}

} // namespace

// ---- the ceilings

float AbstractLevelCappedUpgrade::getCap(const AttackComponent& fighter) const {
    // With the default 15 per level and base 50, level 10 gives 200. Strength uses 1 and 1, so
    // level 10 gives 11.
    return float(getCapPerLevel() * fighter.getLevel() + getCapBase());
}

void AbstractLevelCappedUpgrade::clampToCap(AttackComponent& fighter) const {
    const float cap = getCap(fighter);
    // The tolerance decides whether to cut, but the cut goes to the cap itself. At level 10 with
    // the defaults, 210 stays and 211 becomes 200. A maximum of 199 raised by a grant of 10 is 209
    // and also stays.
    if (getCurrentValue(fighter) > cap + getCapTolerance()) setValue(fighter, cap);
}

// Counts unused items already in the stack as if they had been used, so the level check cannot be
// avoided by buying in small portions.
float AbstractLevelCappedUpgrade::totalAfterPurchase(const AttackComponent& buyer, int count) const {
    return getCurrentValue(buyer) + getOwnedValue(buyer) + getIncrement() * float(count);
}

std::optional<std::string> AbstractLevelCappedUpgrade::checkCanBuy(AttackComponent& buyer, int count) const {
    const float total = totalAfterPurchase(buyer, count);
    // Both steps drop fractions. With the defaults, a total of 214 needs level 164 / 15 = 10,
    // while 215 needs 165 / 15 = 11 and is refused at level 10. A total below the base gives zero
    // or less and passes. A per-level value of 0 skips the division and needs level 0.
    const int over = int(total - float(getCapBase()));  // truncated toward zero
    const int perLevel = getCapPerLevel();
    const int neededLevel = perLevel != 0 ? over / perLevel : 0;
    if (neededLevel <= buyer.getLevel()) return std::nullopt;
    return std::string(count >= 2 ? "levelRequiredForUpgradePurchaseMulti" : "levelRequiredForUpgradePurchase");
}

bool AbstractLevelCappedUpgrade::onInventoryUse(AttackComponent& user) {
    // Only the present value counts, not the size of the raise: 199 of 200 may still be used,
    // exactly 200 may not.
    if (getCurrentValue(user) < getCap(user)) return true;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("levelRequiredForUpgradePurchase", true);
    return false;
}

bool AbstractLevelCappedUpgrade::requestUpgrade(AttackComponent& user, void (NetworkFeatures::*send)(ResponseCallback)) {
    // The qualified name bypasses virtual dispatch. The concrete items' onInventoryUse calls
    // requestUpgrade, so a virtual call here would recurse without end.
    if (!AbstractLevelCappedUpgrade::onInventoryUse(user)) return false;
    PlayerAttackComponent* player = playerOf(user);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return false;
    // The result is ignored because this method returns false on every path. If another upgrade is
    // waiting, nothing is sent and the present screen is left as it is.
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), send](ResponseCallback answered) {
        if (NetworkCore* h = via.get()) (h->*send)(std::move(answered));
        else answered(true, nullptr);
    });
    return false;
}

// ---- strength

float StrengthItem::getCurrentValue(const AttackComponent& fighter) const { return fighter.getStrength(); }

float StrengthItem::getOwnedValue(const AttackComponent& fighter) const {
    const StrengthItem* stack = fighter.getItemOfType<StrengthItem>();
    // The bare count is enough because each strength item adds 1; having no stack counts as 0.
    return stack ? float(stack->getCount()) : 0.0f;
}

void StrengthItem::setValue(AttackComponent& fighter, float value) const { fighter.setStrength(value); }

bool StrengthItem::onInventoryUse(AttackComponent& user) { return requestUpgrade(user, &NetworkFeatures::upStrength); }

// ---- maximum energy and life

template <class Self>
float ValuedLevelCappedUpgrade<Self>::getOwnedValue(const AttackComponent& fighter) const {
    const Self* stack = fighter.getItemOfType<Self>();
    // Uses the stored amount of the stack found, not that of this item: 3 items worth 10 each
    // count as 30.
    return stack ? float(stack->getCount()) * stack->getHealthValue() : 0.0f;
}

// The member template is defined in this source file, so these instantiations supply it to other
// translation units. Both item classes must be complete here, because the body calls their
// members.
template class ValuedLevelCappedUpgrade<MaxEnergyItem>;
template class ValuedLevelCappedUpgrade<MaxHealthItem>;

float MaxEnergyItem::getCurrentValue(const AttackComponent& fighter) const { return fighter.getMaxEnergy(); }

void MaxEnergyItem::setValue(AttackComponent& fighter, float value) const {
    fighter.setMaxEnergy(value);
    fighter.setEnergy(value);
}

bool MaxEnergyItem::onInventoryUse(AttackComponent& user) { return requestUpgrade(user, &NetworkFeatures::upMaxEnergy); }

float MaxHealthItem::getCurrentValue(const AttackComponent& fighter) const { return fighter.getMaxLife(); }

void MaxHealthItem::setValue(AttackComponent& fighter, float value) const {
    fighter.setMaxLife(value);
    fighter.updateLife(value);
}

bool MaxHealthItem::onInventoryUse(AttackComponent& user) { return requestUpgrade(user, &NetworkFeatures::upMaxLife); }

void applyLevelCapsTo(AttackComponent& fighter) {
    // These temporary items only give access to the cap rules and the setters. Their counts and
    // stored amounts play no part in clamping.
    MaxEnergyItem energy;
    MaxHealthItem life;
    StrengthItem strength;
    energy.clampToCap(fighter);
    life.clampToCap(fighter);
    strength.clampToCap(fighter);
}

// ---- grants

// A character grant: its progress text, its raise on the picking character, then its own object goes.
template <class Raise>
bool applyCharacterGrant(VorlikItem& grant, const char* progress, AttackComponent& fighter, Raise raise) {
    PlatformServices::logProgressEvent(progress);
    raise(fighter);
    grant.engine().destroy(&grant.gameObject());
    return true;
}

bool UpStrength::pickUp(AttackComponent& fighter) {
    return applyCharacterGrant(*this, "Upgrading Your Strength", fighter,
                               [](AttackComponent& f) { f.setStrength(f.getStrength() + 1); });
}

bool UpMaxEnergy::pickUp(AttackComponent& fighter) {
    return applyCharacterGrant(*this, "Upgrading Your Energy", fighter,
                               [](AttackComponent& f) { f.setMaxEnergy(f.getMaxEnergy() + 10); });
}

bool UpMaxLife::pickUp(AttackComponent& fighter) {
    // Sets the maximum only, whereas MaxHealthItem::setValue also updates life. No cap is applied
    // at this point.
    return applyCharacterGrant(*this, "Upgrading Your Health", fighter,
                               [](AttackComponent& f) { f.setMaxLife(f.getMaxLife() + 10); });
}

bool LevelUp::pickUp(AttackComponent& fighter) {
    PlatformServices::logProgressEvent("Leveling Up");
    fighter.setLevel(fighter.getLevel() + 1);
    engine().destroy(&gameObject());
    // Tests the level after the raise, so the first one reported is 3.
    if (fighter.getLevel() > 2 && PlatformServices::analyticsReady) {
        try {
            PlatformServices::phone().analytics().logLevelUp();
        } catch (const std::exception&) {
            // The predefined event is a nicety; a failing service changes nothing.
        }
    }
    // Runs after setLevel, so when the fighter is the local player the offer wall receives the new
    // level.
    if (PlayerAttackComponent* local = ZELUtil::getPlayer(true)) {
        PlatformServices::phone().offerWall().setUserId(local->nickName);
        PlatformServices::phone().offerWall().setUserLevel(local->getLevel());
    }
    return true;
}

bool UpTier::pickUp(AttackComponent& fighter) {
    PlatformServices::logEvent("UpTier");
    const int reset = RemoteContent::getConfigInt("tierUpResetLevel");
    // A configured 0 selects level 35. The default caps are then 15 * 35 + 50 = 575 for energy and
    // life, and 36 for strength.
    fighter.setLevel(reset != 0 ? reset : DEFAULT_RESET_LEVEL);
    fighter.setTier(fighter.getTier() + 1);
    if (PlayerAttackComponent* local = playerOf(fighter)) local->applyLevelCaps();
    engine().destroy(&gameObject());
    return true;
}

void registerUpgradeItemTypes() {
    static const bool once = [] {
        registerItemType<StrengthItem>("StrengthItem");
        registerItemType<MaxEnergyItem>("MaxEnergyItem");
        registerItemType<MaxHealthItem>("MaxHealthItem");
        registerItemType<UpStrength>("UpStrength");
        registerItemType<UpMaxEnergy>("UpMaxEnergy");
        registerItemType<UpMaxLife>("UpMaxLife");
        registerItemType<LevelUp>("LevelUp");
        registerItemType<UpTier>("UpTier");
        // Registers the modification items too, so this one call covers both groups.
        registerItemModTypes();
        return true;
    }();
    (void)once;
}

} // namespace game
