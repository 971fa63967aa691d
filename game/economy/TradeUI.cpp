// The trade screen: the server's trade polled once a second, its item rows, the options and leaving.

#include "economy/TradeUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUIPages.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "economy/TradeItemUI.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>

namespace game {

namespace {

NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

// Without a player this is empty, so getList then marks every row that has a non-empty seller as
// "Receive".
std::string localName() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->nickName : std::string();
}

// Searches depth first: a child is tested before its own descendants, and those before the next
// sibling. The root itself is not tested, and null means no match.
engine::GameObject* findObjectUnder(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (engine::GameObject* found = findObjectUnder(child->gameObject(), name)) return found;
    }
    return nullptr;
}

} // namespace

// The two currency names pass before any flag is looked at. Other items need both flags, and
// equipment must also be fixable: an unfixable weapon is refused even with both flags set.
bool TradeUI::isTradable(const VorlikItem& item) {
    const std::string& name = item.gameObject().name();
    if (name == "VIP Token" || name == "Name Tag") return true;
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
    return item.isAuctionable && item.canBeSold && (!equipment || equipment->isFixable());
}

void TradeUI::awake() {
    GenericListUI::awake();
    engine::GameObject& root = gameObject();
    if (ZELText* label = findNamedUnder<ZELText>(root, "WaitingLabel")) waitingLabel = label;
    if (ZELText* label = findNamedUnder<ZELText>(root, "TimerLabel")) timerLabel = label;
    waitingBox = findObjectUnder(root, "WaitingBox");
    // Starts the polling loop; from then on the answers keep it going.
    scheduleRefresh();
    setColumns(1);
    setYPadding(40);
    setXSpacing(-25);
    setActionButton("Options", [self = engine::Ref<TradeUI>(this)] {
        if (TradeUI* t = self.get()) t->showOptions();
    });
    setTitle("Trade");
}

// One turn of the loop: wait REFRESH_DELAY, ask, and let onRefreshAnswer schedule the next turn.
// It must be called once per answer, because a second call would run a second loop beside the
// first.
void TradeUI::scheduleRefresh() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->invokeLater([self = engine::Ref<TradeUI>(this)] {
        TradeUI* screen = self.get();
        if (!screen || screen->destroyed) return;
        NetworkCore* net = hub();
        // Without a connection no answer will come to continue the loop, so the next try is
        // scheduled here.
        if (!net) {
            screen->scheduleRefresh();
            return;
        }
        net->tradeRefresh(screen->modCount, [self](bool timedOut, const gs::Object* answer) {
            if (TradeUI* s = self.get()) s->onRefreshAnswer(timedOut, answer);
        });
    }, REFRESH_DELAY);
}

// Continues the loop through scheduleRefresh unless the screen is destroyed, the player has left
// the peace area or the trade has ended.
void TradeUI::onRefreshAnswer(bool timedOut, const gs::Object* answer) {
    if (destroyed) return;
    // No answer: nothing changes, the loop asks again with the same counter.
    if (timedOut || !answer) return scheduleRefresh();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    // This test comes before the input check, so leaving the area ends the trade even while a
    // popup holds the input. isClosing is set first, otherwise closing would ask the player to
    // confirm.
    if (!player || !player->isInPeaceArea) {
        if (NetworkCore* net = hub()) net->tradeExit();
        isClosing = true;
        setInputable(true);
        closeAndReOpenPreviousUI();
        return;
    }
    // While input is off the answer's contents are skipped, the counter included, so the next
    // request still carries the old modCount.
    if (isInputable()) {
        // A missing timeLeft counts as 0 and ends the trade, while a missing isOver counts as
        // false. An answer with timeLeft 1 and no isOver keeps the screen open.
        if (answer->getBool("isOver").value_or(false) || answer->getLong("timeLeft").value_or(0) <= 0) {
            isClosing = true;
            closeAndReOpenPreviousUI();
            return;
        }
        isCommitted = answer->getBool("isCommitted").value_or(false);
        // An answer without a counter is taken as unchanged.
        const int serverCount = answer->getInt("modCount").value_or(modCount);
        // Any change to the trade clears every seal on the server, so a seal of ours from before it is gone,
        // even when the partner has sealed again since.
        if (!isCommitted || serverCount != modCount) committedByMe = false;
        // Stored only after the comparison above, which needs the old value. With 4 held and 5 in
        // the answer, committedByMe is dropped even if isCommitted is true.
        modCount = serverCount;
        if (isCommitted) {
            // The request to finish is shown only if this player has not sealed; the box appears
            // in both cases.
            if (!committedByMe)
                if (ZELText* label = waitingLabel.get()) label->setText(MessageUI::translate("finishTradeNow"));
            ZELUtil::setActive(waitingBox.get(), true);
        } else if (answer->getBool("isAllJoined").value_or(false)) {
            // The box is hidden only when the trade is unsealed and everyone has joined. If
            // someone is still missing, it stays as it was.
            ZELUtil::setActive(waitingBox.get(), false);
        }
        if (ZELText* label = timerLabel.get()) label->setText(std::to_string(answer->getLong("timeLeft").value_or(0)));
        if (answer->getBool("change").value_or(false)) {
            // Copied because getList reads it whenever the list asks for items, which can be after
            // this handler has returned.
            lastRefresh = *answer;
            getItems = [self = engine::Ref<TradeUI>(this)](ItemsCallback callback, int page, GenericListUI* list) {
                if (TradeUI* t = self.get()) t->getList(std::move(callback), page, list);
            };
            loadFirstPage();
        }
    }
    scheduleRefresh();
}

// Builds the rows from the last stored answer without asking the server. The page number is
// ignored, since the answer holds the whole trade.
void TradeUI::getList(ItemsCallback callback, int page, GenericListUI* list) {
    (void)page;
    std::vector<GenericListItem*> rows;
    if (lastRefresh && list) {
        const gs::Object& answer = *lastRefresh;
        // The arrays run in parallel and ids sets the number of rows. An index that lacks a name,
        // data or seller is skipped, and the others still appear.
        const std::vector<std::string>* ids = answer.getTextArray("ids");
        const std::string me = localName();
        for (std::size_t i = 0; ids && i < ids->size(); ++i) {
            const std::string* name = textEntry(answer, "names", i);
            const std::string* data = textEntry(answer, "datas", i);
            const std::string* seller = textEntry(answer, "sellers", i);
            if (!name || !data || !seller) continue;
            VorlikItem* copy = nullptr;
            ButtonListItem* row = savedItemRow(ROW_TEMPLATE, *name, *data, *list, copy);
            if (!row) continue;
            const auto [prefix, count] = stackTexts(*copy);
            // The local player's own items are labelled "Give" and all others "Receive", judged by
            // comparing the seller with the local nickName.
            const std::string side = *seller == me
                                         ? "<color=#FF3300>" + MessageUI::translate("Give") + ":</color>"
                                         : "<color=#EDF04E>" + MessageUI::translate("Receive") + ":</color>";
            // The owner is copied because the seller pointer refers into lastRefresh, which the
            // next change overwrites. The item is held by reference and tested on the click, as
            // its row may have been replaced.
            row->setLabel(side + "  <color=#BDD2FC>" + prefix + copy->getDisplayName() + "</color>",
                          [item = engine::Ref<VorlikItem>(copy), owner = *seller] {
                              VorlikItem* shown = item.get();
                              if (!shown) return;
                              if (auto* view = ZELUtil::findOrCreate<TradeViewUI>()) view->setItem(*shown, owner);
                          });
            row->setCount(count);
            rows.push_back(row);
        }
    }
    // The callback runs even with no rows, so the list receives an empty result instead of
    // waiting.
    if (callback) callback(rows);
}

// Reuses the generic list as a small menu whose items come from a local table instead of the
// server.
void TradeUI::showOptions() {
    auto* options = ZELUtil::instantiate<GenericListUI>();
    if (!options) return;
    options->disablePaging = true;
    const engine::Ref<TradeUI> self(this);
    const engine::Ref<GenericListUI> list(options);
    options->getItems = [self, list](ItemsCallback callback, int, GenericListUI* listUI) {
        std::vector<GenericListItem*> rows;
        // Each label is paired with the TradeUI method it runs, so a further option needs only
        // another pair here.
        const std::pair<const char*, void (TradeUI::*)()> choices[] = {{"Add Item", &TradeUI::onAddItem},
                                                                       {"Accept Trade", &TradeUI::onAcceptTrade}};
        for (const auto& choice : choices) {
            const auto action = choice.second;  // a copy a lambda can capture (clang 14 takes no bindings)
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
            if (!row) continue;
            row->setOwnerUI(listUI);
            row->setLabel(choice.first, [self, list, action] {
                if (GenericListUI* l = list.get()) l->closeAndReOpenPreviousUI();
                ZELUtil* util = ZELUtil::getInstance();
                if (!util) return;
                // A frame later, once the options are gone and the trade screen is current again.
                util->invokeLater([self, action] {
                    if (TradeUI* t = self.get()) (t->*action)();
                });
            });
            rows.push_back(row);
        }
        if (listUI) listUI->setTitle("Options");
        if (callback) callback(rows);
    };
}

void TradeUI::onAddItem() {
    // A seal from either side blocks adding. The player who sealed is told to wait, the other that
    // the trade is already sealed.
    if (isCommitted) return tellBlocking(committedByMe ? "Waiting..." : "tradeAlreadySealed");
    // The test returns null for an item that may be picked and a message key for one that may not.
    pickInventoryItem([](const VorlikItem& item) { return isTradable(item) ? nullptr : "cannotChooseItem"; },
                      [](VorlikItem& item) {
                          if (auto* screen = ZELUtil::findOrCreate<TradeSellUI>()) screen->setItem(item);
                      });
}

void TradeUI::onAcceptTrade() {
    // Only the player's own seal blocks a second one. When just the partner has sealed,
    // isCommitted is true but committedByMe is false, and the confirmation opens.
    if (isCommitted && committedByMe) return tellBlocking("Waiting...");
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("sealTrade"),
                           [self = engine::Ref<TradeUI>(this)] {
                               TradeUI* t = self.get();
                               if (!t) return;
                               // Set at once, without waiting for the server. A later refresh
                               // clears it if the trade is reported unsealed or the counter has
                               // moved.
                               t->committedByMe = true;
                               if (NetworkCore* net = hub()) net->tradeCommit();
                           },
                           nullptr)
        .setBlocking(true);
}

// Closing asks first unless isClosing is set, as it is when the refresh loop ends the trade
// itself.
void TradeUI::closeAndReOpenPreviousUI() {
    if (isClosing) return GenericListUI::closeAndReOpenPreviousUI();
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("quitTradeConf"),
                           [self = engine::Ref<TradeUI>(this)] {
                               TradeUI* t = self.get();
                               if (!t) return;
                               t->isClosing = true;
                               // Calls the base version directly, because this override would go
                               // through its own check again. The server is told from onDestroy,
                               // not here.
                               t->GenericListUI::closeAndReOpenPreviousUI();
                           },
                           nullptr)
        .setBlocking(true);
}

// Sends the exit whichever way the screen goes away, so a confirmed quit needs no request of its
// own.
void TradeUI::onDestroy() {
    GenericListUI::onDestroy();
    if (NetworkCore* net = hub()) net->tradeExit();
}

} // namespace game
