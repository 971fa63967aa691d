// The computer's player-versus-player lists: bounties, running duels and tournaments.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "engine/Log.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/BountyPutUI.h"
#include "social/DuelInfoUI.h"
#include "social/TournamentUI.h"

namespace game {

namespace {

NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

const std::string* entry(const gs::Object& answer, std::string_view key, std::size_t i) {
    const std::vector<std::string>* values = answer.getTextArray(key);
    return values && i < values->size() ? &(*values)[i] : nullptr;
}

std::string entryOr(const gs::Object& answer, std::string_view key, std::size_t i) {
    const std::string* value = entry(answer, key, i);
    return value ? *value : std::string();
}

// The shared start of a server page: none while the list takes no input or without a connection.
NetworkCore* beginPage(GenericListUI* listUI, const char* what) {
    if (!listUI || !listUI->isInputable()) return nullptr;
    listUI->setTitle(ComputerUI::LOADING_TITLE);
    listUI->setInputable(false);
    NetworkCore* network = hub();
    if (!network) {
        engine::Log::warning(std::string(what) + " without a connection");
        listUI->setInputable(true);
    }
    return network;
}

// A computer that is never shown lives as long as the list it opened.
void keepWith(ComputerUI& computer, GenericListUI& list) {
    if (!computer.gameObject().activeSelf()) computer.transform().setParent(&list.transform(), false);
}

// One bounty row from entry i; none when the reward's template cannot be made. The row's name is never
// a template: only "names" chooses what is built.
ButtonListItem* bountyRow(const gs::Object& answer, std::size_t i, GenericListUI& list, ComputerUI& computer) {
    const std::string* name = entry(answer, "names", i);
    if (!name) return nullptr;
    VorlikItem* made = instantiateItem(*name, "bounty reward");
    if (!made) return nullptr;
    auto* row = ZELUtil::instantiate<ButtonListItem>(ComputerUI::MARKET_ROW_TEMPLATE);
    if (!row) {
        made->engine().destroy(&made->gameObject());
        return nullptr;
    }
    row->setOwnerUI(&list);
    VorlikItem* copy = row->setIconItem(*made);
    made->engine().destroy(&made->gameObject());
    if (!copy) {
        row->engine().destroy(&row->gameObject());
        return nullptr;
    }
    ItemSerializer record;
    if (const std::string* data = entry(answer, "datas", i); data && record.fromJson(*data))
        copy->loadToItemList(0, record);
    std::string count;
    if (auto* stack = dynamic_cast<GroupedItem*>(copy); stack && stack->getCount() >= 2)
        count = "x" + std::to_string(stack->getCount());
    const std::string target = entryOr(answer, "itemIds", i);
    row->setLabel("[FFBF00]Target: [-][BDD2FC]" + target + "[-]",
                  [item = engine::Ref<VorlikItem>(copy), target, why = entryOr(answer, "reasons", i),
                   placer = entryOr(answer, "sellers", i), self = engine::Ref<ComputerUI>(&computer)] {
                      VorlikItem* shown = item.get();
                      if (!shown) return;
                      if (auto* screen = ZELUtil::findOrCreate<BountyGetUI>())
                          screen->setBounty(shown, target, why, placer, self.get());
                  });
    row->setCount(count);
    return row;
}

ButtonListItem* plainRow(const std::string& label, std::function<void()> action) {
    auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem2");
    if (row) row->setLabel(label, std::move(action));
    return row;
}

// Rows go to the list only when there are any; an empty answer says so in the title.
void finishMatches(GenericListUI& list, const char* title, const std::vector<GenericListItem*>& rows,
                   const GenericListUI::ItemsCallback& callback) {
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
    keepWith(*this, *list);
    list->disablePaging = true;
    list->setTitle("Bounty Hunter");
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int,
                                                           GenericListUI* listUI) {
        ComputerUI* c = self.get();
        if (!c || !listUI) return;
        std::vector<GenericListItem*> rows;
        const std::pair<const char*, void (ComputerUI::*)()> entries[] = {
            {"Create Bounty", &ComputerUI::onCreateBountyClicked},
            {"List Bounty", &ComputerUI::onGetBountyListClicked}};
        for (const auto& [label, action] : entries) {
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
            if (!row) continue;
            row->setOwnerUI(listUI);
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
    auto* inventory = ZELUtil::findOrCreate<InventoryUI_New>();
    if (!inventory) return;
    const engine::Ref<InventoryUI_New> picker(inventory);
    inventory->onOverridedSelectItem = [picker](VorlikItem& item) {
        if (!item.isAuctionable || !item.canBeSold) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string("cannotChooseItem"), true);
            return;
        }
        const engine::Ref<VorlikItem> picked(&item);
        // The override is this closure: it is held here, not destroyed, while it still runs.
        InventoryUI_New::SelectItemOverride keep;
        if (InventoryUI_New* inv = picker.get()) {
            keep = std::move(inv->onOverridedSelectItem);
            inv->onOverridedSelectItem = nullptr;
            inv->closeAndReOpenPreviousUI();
        }
        VorlikItem* live = picked.get();
        if (!live) return;
        if (auto* screen = ZELUtil::findOrCreate<BountyPutUI>()) screen->setItem(*live);
    };
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string("bountyTut"), true);
}

void ComputerUI::onGetBountyListClicked() {
    if (isEconomyOff()) return;
    listSortMode = 1;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepWith(*this, *list);
    list->disablePaging = false;
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getBountyList(std::move(callback), page, listUI);
    };
}

void ComputerUI::getBountyList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    if (!listUI || !listUI->isInputable() || isEconomyOff()) return;
    NetworkCore* network = beginPage(listUI, "bounty list");
    if (!network) return;
    network->getAuctionItems(
        "bounty_", listSortMode, page,
        [self = engine::Ref<ComputerUI>(this), list = engine::Ref<GenericListUI>(listUI),
         callback](bool timedOut, const gs::Object* answer) {
            GenericListUI* l = list.get();
            if (!l) return;
            l->setInputable(true);
            ComputerUI* c = self.get();
            if (timedOut || !answer || !c) return;
            const std::vector<std::string>* types = answer->getTextArray("types");
            std::vector<GenericListItem*> rows;
            for (std::size_t i = 0; types && i < types->size(); ++i)
                if (ButtonListItem* row = bountyRow(*answer, i, *l, *c)) rows.push_back(row);
            l->setTitle("Bounty List");
            if (callback) callback(rows);
        });
}

// ---- duels

void ComputerUI::onGetDuelListClicked() {
    PlatformServices::logEvent("ListDuel");
    if (!isInputable()) return;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    keepWith(*this, *list);
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getDuelList(std::move(callback), page, listUI);
    };
}

void ComputerUI::getDuelList(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    NetworkCore* network = beginPage(listUI, "duel list");
    if (!network) return;
    listUI->disablePaging = true;
    network->getDuelSessionList([self = engine::Ref<ComputerUI>(this), list = engine::Ref<GenericListUI>(listUI),
                                 callback](bool timedOut, const gs::Object* answer) {
        GenericListUI* l = list.get();
        if (!l) return;
        l->setInputable(true);
        if (timedOut || !answer) return;
        std::vector<GenericListItem*> rows;
        for (const auto& [id, a, b] : NetworkCore::readDuelSessions(*answer)) {
            ButtonListItem* row = plainRow(a + " [BDD2FC]vs[-] " + b, [self, list, a = a, b = b, id = id] {
                GenericListUI* shownList = list.get();
                if (!shownList || !shownList->isInputable()) return;
                if (auto* screen = ZELUtil::findOrCreate<DuelInfoUI>()) screen->setDuel(a, b, id, self.get());
            });
            if (row) rows.push_back(row);
        }
        finishMatches(*l, "Duel Matches", rows, callback);
    });
}

// ---- tournaments

void ComputerUI::onJoinableTournamentListClicked() { openTournamentList(false); }
void ComputerUI::onSpectateTournamentListClicked() { openTournamentList(true); }

void ComputerUI::openTournamentList(bool started) {
    showStartedTournaments = started;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    keepWith(*this, *list);
    list->getItems = &ComputerUI::getTournamentList;
    list->setActionButton("Create", [] { ZELUtil::findOrCreate<TournamentUI>(); });
}

void ComputerUI::getTournamentList(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    NetworkCore* network = beginPage(listUI, "tournament list");
    if (!network) return;
    listUI->disablePaging = true;
    network->getTournamentList(showStartedTournaments, [list = engine::Ref<GenericListUI>(listUI),
                                                        callback](bool timedOut, const gs::Object* answer) {
        GenericListUI* l = list.get();
        if (!l) return;
        l->setInputable(true);
        if (timedOut || !answer) return;
        std::vector<GenericListItem*> rows;
        if (const auto* names = answer->getTextArray("list"))
            for (const std::string& name : *names)
                if (ButtonListItem* row = plainRow(name, [name] {
                        if (auto* screen = ZELUtil::findOrCreate<TournamentInfoUI>()) screen->setTournament(name);
                    }))
                    rows.push_back(row);
        finishMatches(*l, "Tournaments", rows, callback);
    });
}

} // namespace game
