// The computer screen, its market menu and the pages it opens.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/AuctionSellUI.h"
#include "economy/ComputerUIPages.h"
#include "economy/PickedItemCopy.h"
#include "economy/QuickSellUI.h"
#include "economy/StoreLoader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <ui/Controls.h>

namespace game {

namespace {

// Routes the computer screen's button messages to handlers that open store fronts, the market menu
// or list screens. A list screen is filled by callback: a handler sets getItems on the list, and
// the page method it names builds rows and passes them to the callback it was given. The market
// pages share the run-wide listSortMode and isStaticStore, so both must hold their values before a
// page is requested. Market and crafting handlers return at once while the economy is off. A store
// front that cannot be found or created is logged and skipped.
void openStoreFront(std::string_view name) {
    StoreLoader* loader = ZELUtil::findOrCreate<StoreLoader>(name);
    if (!loader) {
        engine::Log::warning("no store front " + std::string(name));
        return;
    }
    loader->openStore(true);
}

// Reads the sort mode at the moment of the call, so the title follows the mode in force when an
// answer arrives. Any mode other than 1 gives "Lowest Prices".
std::string marketTitle() {
    return std::string("For Sale: ") + (ComputerUI::listSortMode == 1 ? "Latest Items" : "Lowest Prices");
}

// Looks the field up by name for each request, so the request uses the text present at that
// moment. A missing field or component gives an empty search text.
std::string searchText() {
    engine::GameObject* field = engine::Engine::current().find(ComputerUI::MARKET_SEARCH_FIELD);
    const ui::InputField* input = field ? field->getComponent<ui::InputField>() : nullptr;
    return input ? input->text() : std::string();
}

// One market row from entry i of the answer; none when the entry is incomplete or names no item template.
ButtonListItem* marketRow(const gs::Object& answer, std::size_t i, GenericListUI& list) {
    // The arrays run in parallel: index i in each one describes the same sale. One missing value
    // drops the whole row, so the buy screen never receives a partly filled offer.
    const std::string* name = textEntry(answer, "names", i);
    const std::string* data = textEntry(answer, "datas", i);
    const std::string* price = textEntry(answer, "prices", i);
    const std::string* currency = textEntry(answer, "currencies", i);
    const std::string* date = textEntry(answer, "dates", i);
    const std::string* seller = textEntry(answer, "sellers", i);
    if (!name || !data || !price || !currency || !date || !seller) {
        engine::Log::warning("market row " + std::to_string(i) + " is incomplete");
        return nullptr;
    }
    // savedItemRow hands the item back through this pointer. It is dereferenced below without a
    // check of its own, so a returned row has to come with an item.
    VorlikItem* copy = nullptr;
    ButtonListItem* row = savedItemRow(ComputerUI::MARKET_ROW_TEMPLATE, *name, *data, list, copy, "market item");
    if (!row) return nullptr;
    const auto [prefix, count] = stackTexts(*copy);
    // With an empty prefix, the name "Sword", price "50" and currency "gold", the text is "Sword
    // for 50 gold" with the colour marks left out.
    const std::string label = "[BDD2FC]" + prefix + copy->getDisplayName() + "[-] for [EDF04E]" + *price + " " +
                              *currency + "[-]";
    // The tap comes after this function has returned, so the texts are copied into the action
    // instead of pointing into the answer. The item is held by a Ref and looked up again at the
    // tap.
    row->setLabel(label, [item = engine::Ref<VorlikItem>(copy), price = *price, currency = *currency, date = *date,
                          seller = *seller] {
        VorlikItem* shown = item.get();
        if (!shown) return;
        if (auto* screen = ZELUtil::findOrCreate<AuctionBuyUI>()) screen->setItem(*shown, price, currency, date, seller);
    });
    row->setCount(count);
    return row;
}

} // namespace

// Missing settings count as an open economy. The empty test has to come first, because front() on
// an empty container is undefined.
bool ComputerUI::isEconomyOff() {
    return !GameStart::miscServerData.empty() && GameStart::miscServerData.front() == "0";
}

void ComputerUI::onEnable() {
    AbstractUI::onEnable();
    // Comes after the base call, so the screen is left without input whatever the base class did.
    // The delayed call below switches input on again.
    setInputable(false);
    if (ZELUtil* util = ZELUtil::getInstance()) {
        // The screen may be gone when the delay ends, so the action holds a Ref and checks it
        // instead of using this directly.
        util->invokeLater([self = engine::Ref<ComputerUI>(this)] {
            if (ComputerUI* c = self.get()) c->enableInput();
        }, INPUT_DELAY);
    }
    PlatformServices::logEvent("ComputerUI");
}

// Matches the message by its exact name, first among the member handlers and then among the static
// ones. Names in neither table go to the base class.
bool ComputerUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    using Handler = void (ComputerUI::*)();
    static const std::pair<std::string_view, Handler> HANDLERS[] = {
        {"onStoreClicked", &ComputerUI::onStoreClicked},
        {"onHouseClicked", &ComputerUI::onHouseClicked},
        {"onCraftClicked", &ComputerUI::onCraftClicked},
        {"onForumClicked", &ComputerUI::onForumClicked},
        {"onWarableClansClicked", &ComputerUI::onWarableClansClicked},
        {"onBountyHunterClicked", &ComputerUI::onBountyHunterClicked},
        {"onGetDuelListClicked", &ComputerUI::onGetDuelListClicked},
        {"onKillStatsClicked", &ComputerUI::onKillStatsClicked},
        {"onClanScoresClicked", &ComputerUI::onClanScoresClicked},
        {"onJoinableTournamentListClicked", &ComputerUI::onJoinableTournamentListClicked},
        {"onSpectateTournamentListClicked", &ComputerUI::onSpectateTournamentListClicked},
        {"onHelpClicked", &ComputerUI::onHelpClicked},
        {"onLunchMoneyClicked", &ComputerUI::onLunchMoneyClicked},
        {"onBeatDownsClicked", &ComputerUI::onBeatDownsClicked},
        {"onLeaderBoardsClicked", &ComputerUI::onLeaderBoardsClicked},
        {"onCloseClicked", &ComputerUI::onCloseClicked},
    };
    // Static functions need a table of their own, because a plain function pointer and a pointer
    // to member are different types and are called differently.
    static const std::pair<std::string_view, void (*)()> STATIC_HANDLERS[] = {
        {"onShopClicked", &ComputerUI::onShopClicked},
        {"onBuyClicked", &ComputerUI::onBuyClicked},
        {"onSellClicked", &ComputerUI::onSellClicked},
    };
    for (const auto& [name, handler] : HANDLERS) {
        if (message != name) continue;
        // A button of a screen that takes no input does nothing.
        if (isInputable()) (this->*handler)();
        // A known name counts as handled even when input is off, so the base class does not get
        // the ignored tap.
        return true;
    }
    for (const auto& [name, handler] : STATIC_HANDLERS) {
        if (message != name) continue;
        if (isInputable()) handler();
        return true;
    }
    return AbstractUI::onMessage(message, arg);
}

// ---- buttons

void ComputerUI::onStoreClicked() { openStoreFront(SPECIAL_DEALER); }
void ComputerUI::onHouseClicked() { openStoreFront(HOUSE_STORE); }

void ComputerUI::onHelpClicked() {
    PlatformServices::logEvent("onHelpClicked");
    PlatformServices::openTutorialsSite();
}

void ComputerUI::onLunchMoneyClicked() { PlatformServices::reportMoneyScore(); }
void ComputerUI::onBeatDownsClicked() { PlatformServices::reportBeatDownsScore(); }

void ComputerUI::onLeaderBoardsClicked() {
    // The method is public, so it tests the input state itself for callers that do not come
    // through onMessage. In the editor it does nothing.
    if (!isInputable() || engine().device().isEditor) return;
    PlatformServices::showLeaderboards();
}

void ComputerUI::onCloseClicked() {
    if (isInputable()) closeAndReOpenPreviousUI();
}

// ---- market

void ComputerUI::onShopClicked() {
    if (isEconomyOff()) return;
    // The list is shared by name, so an existing one may come back with settings from earlier use.
    // Paging and the row source are therefore both set here.
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    list->disablePaging = true;
    list->getItems = &ComputerUI::getMarketMenu;
}

void ComputerUI::getMarketMenu(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    // On this early return the callback is not run, so the list receives no rows.
    if (!listUI || !listUI->isInputable()) return;
    std::vector<GenericListItem*> rows;
    const std::pair<const char*, void (*)()> entries[] = {{"Buy", &ComputerUI::onBuyClicked},
                                                         {"Sell", &ComputerUI::onSellClicked}};
    for (const auto& [label, action] : entries) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        // A row that cannot be created is left out, and the other entry is still offered.
        if (!row) continue;
        row->setOwnerUI(listUI);
        row->setLabel(label, action);
        rows.push_back(row);
    }
    listUI->setTitle(MARKET_TITLE);
    if (callback) callback(rows);
}

void ComputerUI::onBuyClicked() {
    if (isEconomyOff()) return;
    // Each opening starts with the newest items. This also clears the recipe index mode 3, which
    // the crafting pages can leave in the same variable.
    listSortMode = 1;
    auto* list = ZELUtil::instantiate<GenericListUI>(isStaticStore ? "GenericListUI" : MARKET_LIST_TEMPLATE);
    if (!list) {
        engine::Log::warning("market list template is missing");
        return;
    }
    list->getItems = &ComputerUI::getAuctionList;
    // Must follow the reset of listSortMode, because the button's text is chosen from it.
    initAuctionSortButton(list);
    // For a static store initAuctionSortButton returns without setting anything, which leaves the
    // action button free for selling.
    if (isStaticStore) {
        // A dealer's list sells back to the dealer instead of sorting.
        list->setActionButton("Sell", [] {
            PlatformServices::logEvent("QuickSell_Click");
            QuickSellUI::Sell();
        });
    }
}

void ComputerUI::initAuctionSortButton(GenericListUI* listUI) {
    if (!listUI || isStaticStore) return;
    const engine::Ref<GenericListUI> self(listUI);
    // The text names the order a tap will switch to, not the current one: in mode 1, by date, the
    // button reads "Sort Price".
    listUI->setActionButton(listSortMode == 1 ? "Sort Price" : "Sort Date", [self] {
        GenericListUI* list = self.get();
        if (!list || !list->isInputable()) return;
        // The mode changes before the relabelling and the reload, since both read it. Mode 1
        // becomes 2, and any other value becomes 1.
        listSortMode = listSortMode == 1 ? 2 : 1;
        initAuctionSortButton(list);
        list->loadFirstPage();
    });
}

void ComputerUI::getAuctionList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    if (!listUI || !listUI->isInputable() || isEconomyOff()) return;
    NetworkCore* network = beginListPage(listUI, "market list");
    if (!network) return;
    network->getAuctionItems(
        "auction", searchText(), listSortMode, page,
        pageAnswer(*listUI, [callback](GenericListUI& list, const gs::Object& answer) {
            // The "types" array only sets how many entries are read. Without it the page is still
            // delivered, with a title and no rows.
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            // Incomplete entries are skipped, so a page can hold fewer rows than the answer has
            // entries.
            for (std::size_t i = 0; types && i < types->size(); ++i)
                if (ButtonListItem* row = marketRow(answer, i, list)) rows.push_back(row);
            list.setTitle(marketTitle());
            if (callback) callback(rows);
        }));
}

// ---- the auction sale pick

void ComputerUI::onSellClicked() {
    if (isEconomyOff()) return;
    // The first function returns null for an item that may be picked, or else the key of the
    // refusal message. The second receives the picked item.
    pickInventoryItem(
        [](const VorlikItem& item) -> const char* {
            const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
            // The fixable test applies to equipment only. An item of another class passes it but
            // must still be both auctionable and sellable.
            const bool suitable = (!equipment || equipment->isFixable()) && item.isAuctionable && item.canBeSold;
            return suitable ? nullptr : "cannotSellItem";
        },
        [](VorlikItem& item) {
            if (auto* screen = ZELUtil::findOrCreate<AuctionSellUI>()) screen->setItem(item);
        },
        "auctionSellTut");
}

// ---- crafting

void ComputerUI::onCraftClicked() {
    if (isEconomyOff()) return;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    // getCraftButtons ignores the page number and returns all categories at once, so further pages
    // would repeat the same rows.
    list->disablePaging = true;
    servePages(*this, *list, &ComputerUI::getCraftButtons);
}

void ComputerUI::getCraftButtons(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    (void)page;
    if (!listUI || !listUI->isInputable()) return;
    std::vector<GenericListItem*> rows;
    for (const std::string& category : craftCategory) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        if (!row) continue;
        row->setOwnerUI(listUI);
        // The category is copied into the action, because the loop variable is only a reference
        // into the run-wide craftCategory list.
        row->setLabel(category, [self = engine::Ref<ComputerUI>(this), category] {
            if (ComputerUI* c = self.get()) {
                // Stored before the call, because getCraftList later reads the category from this
                // field when it sends the request.
                c->selectedCraftCategory = category;
                c->onCraftCategoryClicked();
            }
        });
        rows.push_back(row);
    }
    listUI->setTitle(CRAFT_TITLE);
    if (callback) callback(rows);
}

} // namespace game
