// The two small screens of a trade: putting an item in, and one item's view with the take-back.

#include "economy/TradeItemUI.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "items/VorlikItem.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"

#include <engine/Schema.h>
#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

namespace {

// Null without a player or without a connection, so callers test the result before sending.
NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

} // namespace

// The source stays linked to the player's own item for its serial and count, while the screen
// shows a copy. start() binds that copy, so it must be set by the time start() runs.
void TradeSellUI::setItem(VorlikItem& picked) {
    sourceItem = &picked;
    item = copyPickedItem(*this, picked);
}

void TradeSellUI::start() {
    bindPickedItemScreen(*this, itemLabel, countInput, statsLabel, item.get(), "trade item screen without an item");
}

void TradeSellUI::onSellClicked() {
    VorlikItem* shown = item.get();
    const std::optional<int> count = countToPut(*this, sourceItem.get(), shown, countInput.get(), CountRules{});
    // Without an accepted count nothing is sent and the screen stays open for another try.
    if (!count) return;
    NetworkCore* net = hub();
    // An item that never had a serial (a pick-up the server handed out) gets one now, as for the locker: the
    // server binds it to the serial-less stack it holds.
    if (VorlikItem* source = sourceItem.get(); net && source && (!source->sn || source->sn->find_first_not_of(" \t") == std::string::npos)) {
        // The new serial goes on the player's own item first and then on the copy, because the
        // request below reads it from the copy. A serial made only of spaces or tabs counts as
        // missing.
        source->sn = NetworkFeatures::makeSerial(net->playerName, NetworkFeatures::itemNameOf(*source));
        shown->sn = source->sn;
    }
    if (net) net->tradeAdd(shown->sn.value_or(""), *count);
    closeAndReOpenPreviousUI();
}

// Messages not handled here go on to the base screen, whose result is returned.
bool TradeSellUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSellClicked") onSellClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

void TradeViewUI::setItem(VorlikItem& shown, const std::string& owner) {
    item = &shown;
    seller = owner;
}

void TradeViewUI::start() {
    engine::GameObject& root = gameObject();
    itemLabel = findNamedUnder<ui::Text>(root, "ItemValue");
    statsLabel = findNamedUnder<ui::Text>(root, "StatsValue");
    sellerLabel = findNamedUnder<ui::Text>(root, "SellerValue");
    VorlikItem* shown = item.get();
    // Without an item the three labels keep the text they had and no preview is made.
    if (!shown) return engine::Log::warning("trade item view without an item");
    if (ui::Text* label = itemLabel.get()) label->setText(stackTexts(*shown).first + shown->getDisplayName());
    if (ui::Text* label = statsLabel.get()) label->setText(shown->getInfoText());
    if (ui::Text* label = sellerLabel.get()) label->setText(seller);
    showItemPreviews(*this, *shown);
}

void TradeViewUI::onInfoClicked() {
    if (!isInputable()) return;
    if (auto* profile = ZELUtil::findOrCreate<PlayerInfoUI>()) profile->setPlayerName(seller);
}

// Asks for the item back. No row is removed here: TradeUI rebuilds its rows when a later answer
// reports a change.
void TradeViewUI::onBuyClicked() {
    if (!isInputable()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    // The owner's name must match the player's nickName exactly, including case. Anyone else, or a
    // missing player, gets the message and the screen stays open.
    if (!player || seller != player->nickName) return tellBlocking("youDontOwnThis");
    VorlikItem* shown = item.get();
    if (!shown) return;
    // The serial is what tells the server which item to take out; an item without one sends an
    // empty text.
    if (NetworkCore* net = hub()) net->tradeRemove(shown->sn.value_or(""));
    closeAndReOpenPreviousUI();
}

bool TradeViewUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onBuyClicked") onBuyClicked();
    else if (message == "onInfoClicked") onInfoClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game

namespace game {

// The static local's initialiser runs on the first call only, so calling this again registers
// nothing twice.
void registerTradeTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<TradeSellUI>("TradeSellUI");
        engine::ComponentTypes::add<TradeViewUI>("TradeViewUI");
        return true;
    }();
    (void)once;
}

} // namespace game
