// The computer's player-versus-player lists: bounties, running duels and tournaments.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUIPages.h"
#include "economy/PickedItemCopy.h"
#include "engine/Log.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/BountyPutUI.h"
#include "social/DuelInfoUI.h"
#include "social/TournamentUI.h"

namespace game {

namespace {

// One bounty row from entry i; none when the reward's template cannot be made. The row's name is never
// a template: only "names" chooses what is built.
ButtonListItem* bountyRow(const gs::Object& answer, std::size_t i, GenericListUI& list, ComputerUI& computer) {
    // The name is the one text a row cannot do without: when it is missing the entry is skipped,
    // while the other texts fall back to "" through textEntryOr.
    const std::string* name = textEntry(answer, "names", i);
    if (!name) return nullptr;
    VorlikItem* copy = nullptr;
    ButtonListItem* row = savedItemRow(ComputerUI::MARKET_ROW_TEMPLATE, *name, textEntryOr(answer, "datas", i), list,
                                       copy, "bounty reward");
    if (!row) return nullptr;
    // The copy is dereferenced without a test, so savedItemRow must have set it whenever it
    // returns a row. Keep this below the row check.
    const std::string count = stackTexts(*copy).second;
    const std::string target = textEntryOr(answer, "itemIds", i);
    // The tap comes after the answer has been handled, so the closure keeps its own copies of the
    // texts and holds the item and the computer through Refs. The item is looked up again at the
    // tap, and nothing opens if it is gone.
    row->setLabel("[FFBF00]Target: [-][BDD2FC]" + target + "[-]",
                  [item = engine::Ref<VorlikItem>(copy), target, why = textEntryOr(answer, "reasons", i),
                   placer = textEntryOr(answer, "sellers", i), self = engine::Ref<ComputerUI>(&computer)] {
                      VorlikItem* shown = item.get();
                      if (!shown) return;
                      if (auto* screen = ZELUtil::findOrCreate<BountyGetUI>())
                          screen->setBounty(shown, target, why, placer, self.get());
                  });
    row->setCount(count);
    return row;
}

// A null result means the template could not be made; callers leave such a row out rather than
// give up the whole list.
ButtonListItem* plainRow(const std::string& label, std::function<void()> action) {
    auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem2");
    if (row) row->setLabel(label, std::move(action));
    return row;
}

// Rows go to the list only when there are any; an empty answer says so in the title.
void finishMatches(GenericListUI& list, const char* title, const std::vector<GenericListItem*>& rows,
                   const GenericListUI::ItemsCallback& callback) {
    // With no rows the callback is not called at all, so the title is the list's only sign that
    // the answer has arrived.
    if (rows.empty()) {
        list.setTitle(ComputerUI::NO_MATCH_TITLE);
        return;
    }
    list.setTitle(title);
    if (callback) callback(rows);
}

} // namespace

// ---- bounties

void ComputerUI::onBountyHunterClicked() {
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    list->disablePaging = true;
    list->setTitle("Bounty Hunter");
    // This menu is built on the spot, without a request, so the list's input is never switched off
    // here. The closure holds a Ref, since the list may ask for its rows when the computer is
    // already gone.
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int,
                                                           GenericListUI* listUI) {
        ComputerUI* c = self.get();
        if (!c || !listUI) return;
        std::vector<GenericListItem*> rows;
        // Label and handler stay together in one table: a further menu row needs just another pair
        // here, with a handler that takes no arguments.
        const std::pair<const char*, void (ComputerUI::*)()> entries[] = {
            {"Create Bounty", &ComputerUI::onCreateBountyClicked},
            {"List Bounty", &ComputerUI::onGetBountyListClicked}};
        for (const auto& [label, action] : entries) {
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
            if (!row) continue;
            row->setOwnerUI(listUI);
            // The init capture copies the member pointer out of the structured binding, which
            // C++17 does not let a lambda capture by its plain name.
            row->setLabel(label, [self, action = action] {
                if (ComputerUI* cu = self.get()) (cu->*action)();
            });
            rows.push_back(row);
        }
        if (callback) callback(rows);
    };
}

void ComputerUI::onCreateBountyClicked() {
    if (isEconomyOff()) return;
    // An item needs both flags. One with isAuctionable set but canBeSold clear gets the
    // "cannotChooseItem" message, and the inventory goes on waiting for another choice.
    pickInventoryItem([](const VorlikItem& item) { return item.isAuctionable && item.canBeSold ? nullptr : "cannotChooseItem"; },
                      [](VorlikItem& item) {
                          if (auto* screen = ZELUtil::findOrCreate<BountyPutUI>()) screen->setItem(item);
                      },
                      "bountyTut");
}

void ComputerUI::onGetBountyListClicked() {
    if (isEconomyOff()) return;
    // getBountyList reads this field again for each page it requests, so it is set before the list
    // can ask for its first one.
    listSortMode = 1;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    list->disablePaging = false;
    servePages(*this, *list, &ComputerUI::getBountyList);
}

void ComputerUI::getBountyList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    // The economy test has to come before beginListPage. That call switches the list's input off
    // and leaves it to the answer to restore it, so returning after it without a request would
    // leave the list locked.
    if (!listUI || !listUI->isInputable() || isEconomyOff()) return;
    NetworkCore* network = beginListPage(listUI, "bounty list");
    if (!network) return;
    network->getAuctionItems(
        "bounty_", listSortMode, page,
        pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback](GenericListUI& l, const gs::Object& answer) {
            ComputerUI* c = self.get();
            if (!c) return;
            // The length of "types" decides how many entries are visited, and the other arrays are
            // read at the same index. With three types but two names, i = 2 finds no name and
            // bountyRow returns none, so two rows remain at most.
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            for (std::size_t i = 0; types && i < types->size(); ++i)
                if (ButtonListItem* row = bountyRow(answer, i, l, *c)) rows.push_back(row);
            // Unlike the duel and tournament lists, this one keeps its title and calls back even
            // without rows, because an empty page can also follow full ones when paging is on.
            l.setTitle("Bounty List");
            if (callback) callback(rows);
        }));
}

// ---- duels

void ComputerUI::onGetDuelListClicked() {
    // Logged before the input test, so a tap that is then ignored still counts as an event.
    PlatformServices::logEvent("ListDuel");
    if (!isInputable()) return;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    keepComputerWith(*this, *list);
    servePages(*this, *list, &ComputerUI::getDuelList);
}

// The page number is ignored because the sessions come in a single answer, and paging is switched
// off to match. A null list is already turned away by beginListPage, so listUI can be used once a
// connection is returned.
void ComputerUI::getDuelList(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "duel list");
    if (!network) return;
    listUI->disablePaging = true;
    network->getDuelSessionList(pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this),
                                                     callback](GenericListUI& l, const gs::Object& answer) {
        // The rows' closures outlive this call, so they get a Ref to the list instead of the
        // reference l.
        const engine::Ref<GenericListUI> list(&l);
        std::vector<GenericListItem*> rows;
        for (const auto& [id, a, b] : NetworkCore::readDuelSessions(answer)) {
            ButtonListItem* row = plainRow(a + " [BDD2FC]vs[-] " + b, [self, list, a = a, b = b, id = id] {
                GenericListUI* shownList = list.get();
                // A tap is dropped while the list is loading again, since its rows may then be
                // about to be replaced.
                if (!shownList || !shownList->isInputable()) return;
                if (auto* screen = ZELUtil::findOrCreate<DuelInfoUI>()) screen->setDuel(a, b, id, self.get());
            });
            if (row) rows.push_back(row);
        }
        finishMatches(l, "Duel Matches", rows, callback);
    }));
}

// ---- tournaments

void ComputerUI::onJoinableTournamentListClicked() { openTournamentList(false); }
void ComputerUI::onSpectateTournamentListClicked() { openTournamentList(true); }

void ComputerUI::openTournamentList(bool started) {
    // getTournamentList reads this flag when it sends the request, so it has to be set before the
    // list is given its loader.
    showStartedTournaments = started;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    keepComputerWith(*this, *list);
    // The loader is assigned without an object, which works because it is a static member. The
    // flag it reads is therefore static too: one value shared by all computers, and the last
    // opened kind of list decides it.
    list->getItems = &ComputerUI::getTournamentList;
    list->setActionButton("Create", [] { ZELUtil::findOrCreate<TournamentUI>(); });
}

void ComputerUI::getTournamentList(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "tournament list");
    if (!network) return;
    listUI->disablePaging = true;
    network->getTournamentList(showStartedTournaments, pageAnswer(*listUI, [callback](GenericListUI& l,
                                                                                  const gs::Object& answer) {
        std::vector<GenericListItem*> rows;
        // An answer without "list" is treated like an empty one: no rows are made and
        // finishMatches shows the no-match title.
        if (const auto* names = answer.getTextArray("list"))
            for (const std::string& name : *names)
                if (ButtonListItem* row = plainRow(name, [name] {
                        if (auto* screen = ZELUtil::findOrCreate<TournamentInfoUI>()) screen->setTournament(name);
                    }))
                    rows.push_back(row);
        finishMatches(l, "Tournaments", rows, callback);
    }));
}

} // namespace game
