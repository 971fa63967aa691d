/*
 * Runs the inventory items that change another item, a level or the tier, by asking the server
 * instead of changing anything locally. Modification and level items first arm a callback on the
 * inventory screen, and the next tapped item goes to their chooseTarget. Modifications then ask
 * for confirmation and go through PendingUpgrade::begin behind a blocked message box. Level items
 * send at once and leave only a side callback that refreshes the list. The tier item needs no
 * target: it walks through its confirmations and then blocks the current screen through
 * PendingUpgrade.
 */
#include "inventory/ItemMods.h"

#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "inventory/PendingUpgrade.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"
#include "ui/PopupHandle.h"

#include "engine/Log.h"

namespace game {

namespace {

void showBlocking(const std::string& text) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(text, true);
}

// The text is taken by value and moved into the closure, because the message is built after the
// caller's string may be gone.
void showBlockingNextFrame(std::string text) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater([text = std::move(text)] { showBlocking(text); });
}

// Arming a choice may create the screen, while the later refreshes use InventoryUI_New::instance
// and do nothing if there is none.
InventoryUI_New* inventoryScreen() { return ZELUtil::findOrCreate<InventoryUI_New>(); }

} // namespace

// ---- the modifications

bool ItemModBase::onInventoryUse(AttackComponent& user) {
    (void)user;
    InventoryUI_New* inventory = inventoryScreen();
    if (!inventory) return true;
    // The callback outlives this call, so it holds a Ref and checks it at each tap; a tap after
    // the item is gone does nothing.
    inventory->onOverridedSelectItem = [self = engine::Ref<ItemModBase>(this)](VorlikItem& item) {
        if (ItemModBase* mod = self.get()) mod->chooseTarget(item);
    };
    showBlockingNextFrame(tutorialKey());
    return true;
}

void ItemModBase::chooseTarget(VorlikItem& item) {
    if (!isValidTarget(item)) return showBlocking("cannotChooseItem");
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    const std::string text = MessageUI::translateWithArg("modding", std::nullopt) + " " + item.name();
    util->showConfirmation(text, [self = engine::Ref<ItemModBase>(this), target = engine::Ref<VorlikItem>(&item)] {
        ItemModBase* mod = self.get();
        VorlikItem* chosen = target.get();
        if (mod && chosen) mod->confirmed(*chosen);
    }, nullptr);
}

// Runs after the player agreed. The message box stays open and blocked while the request is
// pending, and either applied or released closes it again.
void ItemModBase::confirmed(VorlikItem& item) {
    ZELUtil* util = ZELUtil::getInstance();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!util || !hub) return;
    PopupRef handle = util->showMessage("modding", true);
    if (IPopupHandle* h = handle.get()) h->setBlocking(true);
    // Read after showMessage, so that the active screen is the box just opened and not the
    // inventory beneath it.
    const engine::Ref<AbstractUI> box(util->getCurrentActiveUI());
    // Copied now because the refusal text may be built after the item itself is gone.
    const std::string itemName = item.name();
    auto closeBox = [box] {
        AbstractUI* b = box.get();
        if (!b) return;
        b->setInputable(true);
        if (auto* message = dynamic_cast<MessageBoxBase*>(b)) message->close();
    };
    auto applied = [closeBox] {
        closeBox();
        if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) inventory->reloadMainList();
        showBlockingNextFrame("modCompleted");
    };
    auto released = [closeBox, itemName](bool refused) {
        closeBox();
        if (refused) showBlockingNextFrame(MessageUI::translateWithArg("itemHasReachedMaxUpgrade", itemName));
    };
    const engine::Ref<NetworkCore> via(hub);
    const std::string serial = item.sn.value_or("");
    const engine::Ref<ItemModBase> self(this);
    // Checked before input is switched off. When another upgrade is waiting, the box closes and
    // the choice stays armed, so the player can tap again later.
    if (!PendingUpgrade::canBegin(*player)) return closeBox();
    if (AbstractUI* b = box.get()) b->setInputable(false);
    const bool begun = PendingUpgrade::begin(*player, applied, released, [via, self, serial](ResponseCallback answered) {
        // If the hub or this item is gone, nothing is sent and the upgrade is answered as timed
        // out. That ends in released(false), which closes the box without the message about the
        // maximum.
        NetworkCore* h = via.get();
        ItemModBase* mod = self.get();
        if (h && mod) mod->sendRequest(*h, serial, std::move(answered));
        else answered(true, nullptr);
    });
    if (!begun) closeBox();
    // Disarms the choice once the request was handed over; otherwise the next tap in the list
    // would start another modification instead of a normal selection.
    if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) inventory->onOverridedSelectItem = nullptr;
}

bool DamageMod::onInventoryUse(AttackComponent& user) {
    // Both sides must reach the minimum: a level 29 user is stopped here before anything is armed,
    // and a level 30 user still cannot pick a level 29 weapon, which isValidTarget rejects.
    if (user.getLevel() < MIN_LEVEL) {
        showBlocking("levelRequiredForPurchase");
        return true;
    }
    return ItemModBase::onInventoryUse(user);
}

bool DamageMod::isValidTarget(const VorlikItem& item) const {
    return dynamic_cast<const Weapon*>(&item) && item.getLevel() >= MIN_LEVEL;
}

void DamageMod::sendRequest(NetworkCore& hub, const std::string& serial, ResponseCallback answered) const {
    hub.upWeaponMaxDamage(serial, std::move(answered));
}

bool LooterBlocker::isValidTarget(const VorlikItem& item) const {
    // A blocker cannot be applied to another blocker, even one that could be detached and sold.
    return item.canBeDetached && item.canBeSold && !dynamic_cast<const LooterBlocker*>(&item);
}

void LooterBlocker::sendRequest(NetworkCore& hub, const std::string& serial, ResponseCallback answered) const {
    hub.upLootBlocked(serial, std::move(answered));
}

// ---- item levels

bool LevelUpgradeItem::useItem(AttackComponent* user) {
    (void)user;
    InventoryUI_New* inventory = inventoryScreen();
    if (!inventory) return true;
    inventory->onOverridedSelectItem = [self = engine::Ref<LevelUpgradeItem>(this)](VorlikItem& item) {
        if (LevelUpgradeItem* levels = self.get()) levels->chooseTarget(item);
    };
    showBlockingNextFrame("lvlmodTutorial");
    return true;
}

// The side callback is stored before the request goes out, so it is in place when the messages
// arrive. A non-equipment tap is refused without disarming, and a further tap before the messages
// sends another request.
void LevelUpgradeItem::chooseTarget(VorlikItem& item) {
    auto* equipment = dynamic_cast<EquipmentItem*>(&item);
    if (!equipment) return showBlocking("cannotChooseItem");
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // The choice stays armed until the server's messages came.
    PendingUpgrade::setSideCallback(*player, [] {
        if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) {
            inventory->onOverridedSelectItem = nullptr;
            inventory->reloadMainList();
        }
    });
    sendRequest(*hub, *equipment);
}

void LevelUpgradeItem::sendRequest(NetworkCore& hub, EquipmentItem& item) const { hub.increaseItemLevel(&item); }

void LevelDowngradeItem::sendRequest(NetworkCore& hub, EquipmentItem& item) const { hub.decreaseItemLevel(&item); }

// ---- tiers

bool TierUpgradeItem::onInventoryUse(AttackComponent& user) {
    // The base check can veto the use before any question is shown. The result is false either
    // way, since the outcome is decided later by the confirmation chain.
    if (!VorlikItem::onInventoryUse(user)) return false;
    confirm(0);
    return false;
}

// Each accepted popup opens the next one. With CONFIRMATIONS at 4, steps 0 to 3 show tierWarn,
// areyousure, tierWarn, areyousure, and accepting step 3 calls doIt. Declining has no callback, so
// the chain simply ends there.
void TierUpgradeItem::confirm(int step) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    const char* key = step % 2 == 0 ? "tierWarn" : "areyousure";
    PopupRef handle = util->showConfirmation(key, [self = engine::Ref<TierUpgradeItem>(this), step] {
        TierUpgradeItem* item = self.get();
        if (!item) return;
        if (step + 1 < CONFIRMATIONS) item->confirm(step + 1);
        else item->doIt();
    }, nullptr);
    if (IPopupHandle* h = handle.get()) h->setBlocking(true);
}

void TierUpgradeItem::doIt() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    const engine::Ref<TierUpgradeItem> self(this);
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), self](ResponseCallback answered) {
        NetworkCore* h = via.get();
        if (!h) return answered(true, nullptr);
        // Wraps the reply only to play the use sound on acceptance. The answer must still be
        // passed on unchanged, because PendingUpgrade uses it to release the screen or start its
        // watchdog.
        h->upTier([self, answered = std::move(answered)](bool timedOut, const gs::Object* answer) {
            const bool accepted = !timedOut && answer && answer->getBool("status").value_or(false);
            if (accepted) {
                if (TierUpgradeItem* item = self.get()) item->playUseSound();
            }
            answered(timedOut, answer);
        });
    });
}

void registerItemModTypes() {
    // The static initializer runs the registrations once, however often the function is called.
    static const bool once = [] {
        registerItemType<DamageMod>("DamageMod");
        registerItemType<LooterBlocker>("LooterBlocker");
        registerItemType<LevelUpgradeItem>("LevelUpgradeItem");
        registerItemType<LevelDowngradeItem>("LevelDowngradeItem");
        registerItemType<TierUpgradeItem>("TierUpgradeItem");
        registerItemType<ModMeleeDamage>("ModMeleeDamage");
        return true;
    }();
    (void)once;
}

} // namespace game
