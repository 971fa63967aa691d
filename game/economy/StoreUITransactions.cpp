// The store screen's transactions: the checks the client can make, the server request, and the rebuild
// once the server's resulting item changes have arrived.

#include "economy/StoreUI.h"

#include "core/ZELDevConfig.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

#include <memory>

namespace game {

namespace {

// Shows one message by its key. Without a ZELUtil instance the result is an empty PopupRef, so
// doQuickSell still gets a reference to work with.
PopupRef tell(const std::string& key, bool pause = false, std::optional<std::string> argument = std::nullopt) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    return util->showMessage(std::vector<std::string>{key}, nullptr, true, pause, std::move(argument));
}

// "status" of an answer; none when the request timed out or came back without one.
std::optional<bool> statusOf(bool timedOut, const gs::Object* answer) {
    // No status and a false status stay apart here because buy treats them differently: only an
    // explicit false brings up a message.
    if (timedOut || !answer) return std::nullopt;
    return answer->getBool("status");
}

} // namespace

void StoreUI::onItemClicked(VorlikItem* item) { onItemSelect(item, true); }

// sellMode alone decides between selling and buying. The input check also drops further clicks
// while a request runs, since sell and buy switch input off before they send.
void StoreUI::onItemSelect(VorlikItem* item, bool closeDescriptionPanel) {
    if (!isInputable() || !item) return;
    if (sellMode) askThenSell(*item, closeDescriptionPanel, nullptr);
    else buy(*item, closeDescriptionPanel);
}

// Goes straight to the transaction: neither the input check nor the question about upgraded items
// in onItemSelect applies on this path.
void StoreUI::buyOrSell(VorlikItem* item, bool closeDescriptionPanel) {
    if (!item) return;
    if (sellMode) sell(*item, closeDescriptionPanel, nullptr);
    else buy(*item, closeDescriptionPanel);
}

// Items without an upgrade pass directly to sell. The callback may be empty, as it is for a plain
// click, so it is tested before each use.
void StoreUI::askThenSell(VorlikItem& item, bool closeDescriptionPanel, std::function<void(bool)> answered) {
    if (!item.upgradedItem) return sell(item, closeDescriptionPanel, std::move(answered));
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Both buttons of the confirmation need the same callback, but it can be moved only once. It
    // goes into a shared holder that the two lambdas keep alive.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(answered));
    PopupRef box = util->showConfirmation(
        std::vector<std::string>{"sellUpgradedItemWarning1", "sellUpgradedItemWarning2"},
        [self = engine::Ref<StoreUI>(this), it = engine::Ref<VorlikItem>(&item), closeDescriptionPanel, shared] {
            // The store or the item may be gone by the time the player confirms. The sale is then
            // reported as false, so that a quick sell waiting on this item can go on to the next.
            StoreUI* store = self.get();
            VorlikItem* live = it.get();
            if (store && live) store->sell(*live, closeDescriptionPanel, *shared);
            else if (*shared) (*shared)(false);
        },
        [shared] {
            if (*shared) (*shared)(false);
        });
    box.setBlocking(true).setTitle(std::string("Warning"));
}

// Replaces the player's onGotActionMessages handler. This is where input returns after a
// successful sale or purchase, because the answer handlers of sell and buy switch it back on only
// after a failure.
void StoreUI::hookCompletion(bool closeDescriptionPanel) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    p->onGotActionMessages = [self = engine::Ref<StoreUI>(this), closeDescriptionPanel] {
        StoreUI* store = self.get();
        if (!store) return;
        store->setInputable(true);
        // With false only the input returns and the list stays as it is. That is why doQuickSell
        // adds its own refresh after hooking.
        if (!closeDescriptionPanel) return;
        store->hideItemDetails();
        store->refreshItemList(false);
    };
}

// The refusals run first and send nothing; the first one that applies ends the call. A true result
// reaches the callback only when the server's answer has a true status.
void StoreUI::sell(VorlikItem& item, bool closeDescriptionPanel, std::function<void(bool)> answered) {
    // Captures by reference, which holds because it is used only before this function returns.
    auto refuse = [&](const std::string& text) {
        tell(text);
        if (answered) answered(false);
    };
    if (item.limitedEdition) return refuse("limitedEditionCannotSell");
    if (!item.canBeSold) return refuse("itemCannotBeSold");
    if (std::optional<std::string> why = item.checkCanSell()) return refuse(*why);
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!hub) {
        engine::Log::warning("sale without a connection: " + item.name());
        if (answered) answered(false);
        return;
    }
    // Hooked before the request goes out, so the handler is already in place when the resulting
    // item changes arrive.
    hookCompletion(closeDescriptionPanel);
    setInputable(false);
    hub->sellToStore(&item, getQuantity(),
                     [self = engine::Ref<StoreUI>(this), answered](bool timedOut, const gs::Object* answer) {
                         const std::optional<bool> status = statusOf(timedOut, answer);
                         StoreUI* store = self.get();
                         // After a time-out, a missing status or a false one, input is restored
                         // here. After a success it stays off until the handler from
                         // hookCompletion runs.
                         if (store && (!status || !*status)) store->setInputable(true);
                         if (answered) answered(status.value_or(false));
                     });
}

// Checks run in order: level, tier, the item's own rule, price, purchase limit, then room to carry
// it. The first failure ends the purchase before any request is made or input is switched off.
void StoreUI::buy(VorlikItem& item, bool closeDescriptionPanel) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    const int quantity = getQuantity();
    if (p->getEquipmentLevel() < item.getLevel()) return (void)tell("levelRequiredForPurchase");
    if (p->getTier() < item.getTier()) return (void)tell("tierRequiredForItem");
    if (std::optional<std::string> why = item.checkCanBuy(*p, quantity)) return (void)tell(*why);

    // One total is compared with exactly one currency. Name tags come first, then VIP tokens, then
    // lunch money. An item that asks for 1 name tag and 5 VIP tokens is therefore checked against
    // the player's tags only.
    const std::int64_t total = getTotalPrice(item, quantity);
    if (item.getNameTagsRequired() < 1) {
        if (item.getVipTokensRequired() > 0) {
            const VipToken* tokens = p->getItemOfType<VipToken>();
            if (!tokens || tokens->getCount() < total) return ZELUtil::offerMoreVipTokens();
        } else if (p->getLunchMoney() < total) {
            return ZELUtil::offerMoreMoney();
        }
    } else {
        const NameTag* tags = p->getItemOfType<NameTag>();
        if (!tags || tags->getCount() < total) {
            // The pause argument is false only when a config exists and its flag is set; without a
            // config the message pauses.
            const auto config = ZELUtil::getDevConfig();
            return (void)tell("tagsRequiredForPurchase", !(config && config->isAmazonVersion));
        }
    }
    // The two checks below take no quantity argument, so the count is put on the item before they
    // run. Items that are not a GroupedItem are left unchanged.
    if (auto* stack = dynamic_cast<GroupedItem*>(&item)) stack->setCount(quantity);
    if (!item.checkPurchaseLimit(*p)) return;
    if (!item.canBeCarriedBy(*p)) return (void)tell("needBackPack", true, item.name());

    NetworkCore* hub = p->getNetworkCore();
    if (!hub) {
        engine::Log::warning("purchase without a connection: " + item.name());
        return;
    }
    hookCompletion(closeDescriptionPanel);
    setInputable(false);
    // The name is copied because the answer comes later, when the item itself may no longer exist.
    const std::string itemName = item.name();
    hub->buyFromStore(itemName, quantity,
                      [self = engine::Ref<StoreUI>(this), itemName, article = engine::Ref<VorlikItem>(&item),
                       buyer = engine::Ref<PlayerAttackComponent>(p)](bool timedOut, const gs::Object* answer) {
                          const std::optional<bool> status = statusOf(timedOut, answer);
                          StoreUI* store = self.get();
                          // Without a status the outcome is unknown, so input returns and no
                          // message is shown.
                          if (!status) {
                              if (store) store->setInputable(true);
                              return;
                          }
                          if (!*status) {
                              if (store) store->setInputable(true);
                              tell("storeItemNotReady");
                              return;
                          }
                          // This runs even if the store screen has been closed meanwhile; it needs
                          // only the item and the buyer to be alive. Input is left to the hooked
                          // handler.
                          if (VorlikItem* bought = article.get(); bought && buyer) bought->onPurchaseSucceeded(*buyer.get());
                          // The static retro name is cleared only when the item just bought is the
                          // one it names.
                          if (GenericQuestsManager::retro && *GenericQuestsManager::retro == itemName)
                              GenericQuestsManager::retro.reset();
                      });
}

// ---- selling off worn-out equipment

void StoreUI::onQuickSellClicked() {
    if (!ready || !isInputable() || isDescriptionShown() || quickSelling_) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("sureToQuickSell"),
                           [self = engine::Ref<StoreUI>(this)] {
                               if (StoreUI* store = self.get()) store->startQuickSell();
                           },
                           nullptr)
        .setBlocking(true);
}

void StoreUI::startQuickSell() {
    // Checked again because the test in onQuickSellClicked was made before the player answered the
    // confirmation. The flag is set before the routine starts, so a second start returns here.
    if (quickSelling_) return;
    quickSelling_ = true;
    startRoutine(doQuickSell());
}

// Runs across many frames. It changes the global sound switch, sellMode and the quantity for the
// whole run, and the end of the routine puts them back, the quantity to 1.
engine::Routine StoreUI::doQuickSell() {
    PopupRef wait = tell("pleaseWait");
    wait.setWaiting(true);
    ZELUtil::soundFXOff = true;
    const bool wasSellMode = sellMode;
    sellMode = true;
    std::vector<engine::Ref<VorlikItem>> snapshot;
    // Sales can change the player's list while this routine is suspended, so it walks a copy of
    // the references. An item that has gone meanwhile yields null and is passed over.
    if (PlayerAttackComponent* p = player.get()) snapshot = p->itemList;
    soldCount = 0;

    for (const engine::Ref<VorlikItem>& ref : snapshot) {
        VorlikItem* item = ref.get();
        if (!item) continue;
        const std::string name = item->name();
        auto* equipment = dynamic_cast<EquipmentItem*>(item);
        // The first condition that holds gives the reason for skipping; null means the item is put
        // up for sale. Equipment with life 12 is skipped as not damaged, while life 0 on an
        // unfixable piece goes on. The test for equipment must stay ahead of getLife and
        // isFixable, which use the pointer.
        const char* skip = !item->canBeSold               ? "not sellable: "
                           : !item->canBeDetached         ? "not detachable: "
                           : !equipment                   ? "not equipment: "
                           : equipment->getLife() > 0     ? "not damaged: "
                           : equipment->isFixable()       ? "not unfixable: "
                                                          : nullptr;
        if (skip) {
            engine::Log::info(skip + name);
            continue;
        }
        // One sale at a time: the next waits for this one's answer, and only a sale the server took counts.
        setQuantity(1);
        // Empty means no answer yet, false means not sold and true means sold. The loop below
        // waits only while it is empty, which includes the time an upgraded item's confirmation is
        // open.
        auto outcome = std::make_shared<std::optional<bool>>();
        askThenSell(*item, false, [outcome](bool sold) { *outcome = sold; });
        while (!*outcome) co_await engine::nextFrame();
        if (**outcome) {
            engine::Log::info("sold: " + name);
            ++soldCount;
        }
        co_await engine::seconds(QUICK_SELL_GAP);
    }

    wait.setWaiting(false);
    if (auto* box = dynamic_cast<MessageBoxBase*>(wait.boxComponent())) box->close();
    co_await engine::nextFrame();
    tell("soldCount", true, std::to_string(soldCount));
    ZELUtil::soundFXOff = false;
    sellMode = wasSellMode;
    setQuantity(1);
    // A successful last sale leaves input off until its item changes arrive, so it is switched on
    // here without waiting for them.
    setInputable(true);
    // The last sale's item changes may still be on their way: rebuild again when they are in.
    if (soldCount > 0) hookCompletion(false);
    // hookCompletion has just replaced the handler, so the wrapping must come after it. The
    // earlier handler restores input first, then the list is rebuilt with the arrived changes.
    if (PlayerAttackComponent* p = player.get(); p && soldCount > 0) {
        auto previous = std::move(p->onGotActionMessages);
        p->onGotActionMessages = [self = engine::Ref<StoreUI>(this), previous] {
            if (previous) previous();
            if (StoreUI* store = self.get()) store->refreshItemList(false);
        };
    }
    refreshItemList(false);
    // Cleared last, so no second run can start while this one is still restoring the screen.
    quickSelling_ = false;
}

} // namespace game
