/*
 * Fills a generic list with a store's offers, one server page at a time. Opening a store records
 * its id and gives the list a page callback, which locks the list, sends the request and hands the
 * answer to showPage. That unlocks the list and builds a row per complete offer. The store id is
 * shared state: page requests read it, and so does a row when it is clicked.
 */
#include "economy/DynamicStoreList.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/PickedItemCopy.h"
#include "economy/StoreUI.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/Log.h>

namespace game {

void StoreUI::openDynamicStore(const std::string& storeId) {
    // Set before the list gets its callback, since getAuctionList has no store parameter and reads
    // the id from here.
    dynamicStoreId = storeId;
    auto* list = ZELUtil::instantiate<GenericListUI>(DynamicStoreList::LIST_TEMPLATE);
    if (!list) {
        engine::Log::warning("dynamic store list template is missing");
        return;
    }
    list->getItems = &StoreUI::getAuctionList;
}

void StoreUI::getAuctionList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    // Not inputable: a page is on its way.
    if (!listUI || !listUI->isInputable()) return;
    listUI->setTitle(DynamicStoreList::LOADING_TITLE);
    // Locks the list against a second request while this one runs; showPage is what unlocks it, so
    // every path from here has to reach it.
    listUI->setInputable(false);
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) {
        engine::Log::warning("dynamic store list without a connection");
        // Reported as a timeout, so the list is unlocked, gets its normal title and receives an
        // empty page.
        DynamicStoreList::showPage(*listUI, callback, true, nullptr);
        return;
    }
    // The list may be closed before the answer comes, so it is held by Ref and a late answer is
    // dropped.
    hub->getDynStoreList(dynamicStoreId, page,
                         [self = engine::Ref<GenericListUI>(listUI), callback](bool timedOut, const gs::Object* answer) {
                             if (GenericListUI* list = self.get()) DynamicStoreList::showPage(*list, callback, timedOut, answer);
                         });
}

void DynamicStoreList::showPage(GenericListUI& list, const GenericListUI::ItemsCallback& callback, bool timedOut,
                                const gs::Object* answer) {
    list.setInputable(true);
    // A missing name ends the page, but an unusable offer is only skipped: with name0, name1 and
    // name2 present and price1 absent, rows 0 and 2 appear.
    std::vector<GenericListItem*> rows;
    if (!timedOut && answer)
        for (int i = 0; answer->getText("name" + std::to_string(i)); ++i)
            if (ButtonListItem* row = offerRow(list, *answer, i)) rows.push_back(row);
    list.setTitle(TITLE);
    if (callback) callback(rows);
}

ButtonListItem* DynamicStoreList::offerRow(GenericListUI& list, const gs::Object& answer, int i) {
    const std::string n = std::to_string(i);
    const std::string* name = answer.getText("name" + n);
    const std::string* data = answer.getText("data" + n);
    const std::string* currency = answer.getText("vc" + n);
    const std::optional<std::int32_t> price = answer.getInt("price" + n);
    ItemSerializer record;
    // The record is parsed here only as a test, before any object is created; savedItemRow gets
    // the raw text and applies it itself.
    if (!name || !data || !currency || !price || !record.fromJson(*data)) {
        engine::Log::warning("dynamic store offer " + n + " is incomplete");
        return nullptr;
    }
    VorlikItem* copy = nullptr;
    ButtonListItem* row = savedItemRow(ROW_TEMPLATE, *name, *data, list, copy, "dynamic store item");
    if (!row) return nullptr;
    // A stack of 5 at a price of 40 reads "5 <name> for 40 <currency>" and shows "x5" as its
    // count; a single item has neither number.
    const auto [prefix, countText] = stackTexts(*copy);
    const std::string priceText = std::to_string(*price);
    row->setLabel("[BDD2FC]" + prefix + copy->gameObject().name() + "[-] for [EDF04E]" + priceText + " " + *currency +
                      "[-]",
                  [offer = engine::Ref<VorlikItem>(copy), priceText, currency = *currency] {
                      // The click uses the row's icon copy, which may be gone by then; price and
                      // currency were copied into the action, so it needs nothing from the answer.
                      VorlikItem* shown = offer.get();
                      if (!shown) return;
                      if (auto* screen = ZELUtil::findOrCreate<AuctionBuyUI>()) {
                          screen->setItem(*shown, priceText, currency, AuctionBuyUI::STORE_DATE,
                                          AuctionBuyUI::STORE_SELLER, AuctionBuyUI::OfferKind::StoreOffer);
                          // Read at the click, not when the row was built, so it is the id of the
                          // store opened last.
                          screen->dynamicStoreId = StoreUI::dynamicStoreId;
                      }
                  });
    row->setCount(countText);
    return row;
}

} // namespace game
