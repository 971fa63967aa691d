// The computer's fight statistics (overall and per player) and clan scores, all score-row list pages.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUIPages.h"
#include "engine/Log.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/ClanBadgeUI.h"
#include "social/PlayerInfoUI.h"
#include "social/ScoreItem.h"
#include "ui/MessageUI.h"

namespace game {

namespace {

constexpr float MENU_Y_SPACING = 40;

// Header and data rows share this path and the same templates; a header differs by its flag and by
// the empty key its callers pass. Null means the template could not be made, and callers then
// leave the row out.
ScoreItem* scoreRow(const char* templateName, GenericListUI& list, bool header, const std::string& key,
                    const std::string& name, const std::string& second, const std::string& third) {
    auto* row = ZELUtil::instantiate<ScoreItem>(templateName);
    if (!row) return nullptr;
    row->isHeader = header;
    row->setOwnerUI(&list);
    row->setRow(key, name, second, third);
    return row;
}

// Also handed by address to showFindPlayerUI as its onFound callback, so the signature has to fit
// that parameter.
void openProfile(const std::string& name) {
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
}

// A menu row: while the list takes input, a tap closes the list and runs the action.
void addMenuRow(std::vector<GenericListItem*>& rows, GenericListUI& list, const std::string& label,
                std::function<void()> action) {
    auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
    if (!row) return;
    row->setOwnerUI(&list);
    row->setLabel(label, [menu = engine::Ref<GenericListUI>(&list), action = std::move(action)] {
        GenericListUI* m = menu.get();
        if (!m || !m->isInputable()) return;
        // The menu goes before the action runs, so a screen the action opens does not end up above
        // a menu that is about to close.
        m->closeAndReOpenPreviousUI();
        action();
    });
    rows.push_back(row);
}

// A header-less list of menu rows.
GenericListUI* optionsList(const std::string& title,
                           std::vector<std::pair<std::string, std::function<void()>>> entries) {
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return nullptr;
    list->disablePaging = true;
    // Title and entries are captured by value because the list may ask for its rows long after
    // this function has returned, and more than once. No request is made, so the input is tested
    // but not switched off.
    list->getItems = [title, entries](GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
        if (!listUI || !listUI->isInputable()) return;
        std::vector<GenericListItem*> rows;
        for (const auto& [label, action] : entries) addMenuRow(rows, *listUI, label, action);
        listUI->setTitle(title);
        if (callback) callback(rows);
    };
    return list;
}

// Reloads a list from its first page one frame later.
void reloadLater(const engine::Ref<GenericListUI>& list) {
    // The choice that asks for the reload runs in the same tap that closed its menu, so the reload
    // is put off until that tap is over. The list is looked up again then, as it may have gone in
    // between.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([list] {
            if (GenericListUI* l = list.get()) l->loadFirstPage();
        });
}

// One choice of a statistics list's options: the sort mode and, when it names one, the key.
struct SortChoice {
    const char* label;
    // The overall list shows 1 as "(Most Recent)" and 2 as "(Most Count)"; both list requests also
    // derive a flag from mode == 2.
    int mode;
    // Without a value the current key stays. "Sort by time" chosen after "Biggest Losers"
    // therefore still lists "diecount_", now with mode 1.
    std::optional<std::string> key;
};

// The list's "Options" button: a menu titled `title` (read when it opens) whose choices set the computer's
// sort `mode` and `key` and reload the list.
void sortOptionsButton(ComputerUI& computer, GenericListUI& list, int ComputerUI::*mode, std::string ComputerUI::*key,
                       std::function<std::string(const ComputerUI&)> title, std::vector<SortChoice> choices) {
    const engine::Ref<ComputerUI> self(&computer);
    const engine::Ref<GenericListUI> stats(&list);
    // The button may be pressed at any time while the list is open, so the title is worked out at
    // the press from the computer's state of that moment.
    list.setActionButton("Options", [self, stats, mode, key, title = std::move(title), choices = std::move(choices)] {
        ComputerUI* c = self.get();
        if (!c) return;
        std::vector<std::pair<std::string, std::function<void()>>> entries;
        // Each entry captures its own copy of the choice, because the menu's closures outlive this
        // loop and may outlive the button as well.
        for (const SortChoice& choice : choices)
            entries.emplace_back(choice.label, [self, stats, mode, key, choice] {
                ComputerUI* cu = self.get();
                if (!cu) return;
                // The member pointers say which pair of fields to change, which lets the overall
                // and the per-player list share this code. Both fields must be written before the
                // reload, since the page request reads them.
                cu->*mode = choice.mode;
                if (choice.key) cu->*key = *choice.key;
                reloadLater(stats);
            });
        optionsList(title(*c), std::move(entries));
    });
}

} // namespace

// No prefix and "" mean the same, and an unknown prefix falls through to the last line as well.
// forPlayer matters only there: "" gives "Fights" after a player's name and "Fight Stats" for the
// overall list, while "duel_" gives "Duel Fights" in both.
std::string ComputerUI::killStatTitle(const std::optional<std::string>& prefix, bool forPlayer) {
    const std::string kind = prefix.value_or("");
    if (kind == "duel_") return "Duel Fights";
    if (kind == "prize_") return "Prize Fights";
    if (kind == "bounty_") return "Bounty Hunts";
    if (kind == "trnmt_") return "Tournament Fights";
    return forPlayer ? "Fights" : "Fight Stats";
}

// ---- the menu

void ComputerUI::onKillStatsClicked() {
    PlatformServices::logEvent("KillStats");
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    list->disablePaging = true;
    servePages(*this, *list, &ComputerUI::getKillStatsMenu);
}

// The rows are built at once without a request, so this neither takes a connection nor switches
// the input off, and the page number has no use.
void ComputerUI::getKillStatsMenu(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<ComputerUI> self(this);
    std::vector<GenericListItem*> rows;
    // Capturing by reference is fine for this helper because it is used only during this call. The
    // actions given to it run later, so they must capture by value, as self and prefix are below.
    auto add = [&](const std::string& label, std::function<void()> action) {
        addMenuRow(rows, *listUI, label, std::move(action));
    };
    // The second value becomes killStatPrefix and has to match one that killStatTitle knows, or
    // the opened list gets the general title. The empty prefix does so on purpose: "Regular
    // Fights" opens a list titled "Fight Stats".
    const std::pair<const char*, const char*> kinds[] = {{"Regular Fights", ""},
                                                         {"Duel Fights", "duel_"},
                                                         {"Prize Fights", "prize_"},
                                                         {"Bounty Hunts", "bounty_"},
                                                         {"Tournament Fights", "trnmt_"}};
    for (const auto& [label, prefix] : kinds)
        add(label, [self, prefix = std::string(prefix)] {
            if (ComputerUI* c = self.get()) c->showKillStats(prefix);
        });
    // This entry does not need the computer: showFindPlayerUI is static, so the search works even
    // after the computer is gone. An unknown name leads to a question whose confirmation invites
    // friends; declining has no callback.
    add("Find Player", [] {
        showFindPlayerUI(&openProfile, [] {
            if (ZELUtil* util = ZELUtil::getInstance())
                util->showConfirmation(std::string("noSuchPlayerInvite"),
                                       [] { PlatformServices::inviteFriends(MessageUI::translate("inviteFriends")); },
                                       nullptr)
                    .setBlocking(true);
        });
    });
    listUI->setYPadding(MENU_Y_SPACING);
    listUI->setTitle("Fight Stats");
    if (callback) callback(rows);
}

// ---- the overall list

void ComputerUI::showKillStats(const std::string& prefix) {
    // The prefix and sort mode are shared by the requests, the titles and the options menu, so
    // they are set before the list can load. killStatKey is not touched, so the last choice
    // between winners and losers carries over to the next kind of fight.
    killStatPrefix = prefix;
    killStatSortMode = 2;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    servePages(*this, *list, &ComputerUI::getKillStatList);
    initKillStatSortButton(list);
}

void ComputerUI::initKillStatSortButton(GenericListUI* listUI) {
    if (!listUI) return;
    // The first two choices set both key and mode, the last two only the mode. The title function
    // reads the prefix from the computer, so the menu is named after the kind of fight on show.
    sortOptionsButton(*this, *listUI, &ComputerUI::killStatSortMode, &ComputerUI::killStatKey,
                      [](const ComputerUI& c) { return killStatTitle(c.killStatPrefix, false); },
                      {{"Best Fighters", 2, "killcount_"},
                       {"Biggest Losers", 2, "diecount_"},
                       {"Sort by score", 2, std::nullopt},
                       {"Sort by time", 1, std::nullopt}});
}

void ComputerUI::getKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "fight statistics");
    if (!network) return;
    // The answer arrives later, and the options may have changed the field by then. The copy makes
    // the title describe the mode that was actually requested.
    const int mode = killStatSortMode;
    network->getAuctionItems(
        killStatKey, std::nullopt, mode, page, false, mode == 2, killStatPrefix,
        pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback, mode](GenericListUI& l,
                                                                                  const gs::Object& answer) {
            ComputerUI* c = self.get();
            if (!c) return;
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            // A heading is added only above actual entries, so an empty page has no rows at all.
            if (types && !types->empty()) {
                // The data columns are filled from the same two arrays for either key, so the
                // headings change places instead. With "killcount_" they read Player, Wins, Loss;
                // with "diecount_" Player, Loss, Wins.
                const bool wins = c->killStatKey == "killcount_";
                if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE, l, true, "", "Player", wins ? "Wins" : "Loss",
                                            wins ? "Loss" : "Wins"))
                    rows.push_back(h);
            }
            // "types" sets the number of rows and gives each its key. A shorter companion array
            // leaves a blank text in the row instead of dropping it.
            for (std::size_t i = 0; types && i < types->size(); ++i) {
                const std::string name = textEntryOr(answer, "itemIds", i);
                ScoreItem* row = scoreRow(ScoreItem::TEMPLATE, l, false, (*types)[i], name,
                                          textEntryOr(answer, "pricesOrig", i), textEntryOr(answer, "prices", i));
                if (!row) continue;
                // The name is captured by value, since the answer is no longer at hand when the
                // row is tapped.
                row->onClickEvent = [name] { openProfile(name); };
                rows.push_back(row);
            }
            l.setTitle(killStatTitle(c->killStatPrefix, false) + (mode == 1 ? "(Most Recent)" : "(Most Count)"));
            if (callback) callback(rows);
        }));
}

// ---- one player's list

void ComputerUI::onIndiKillStatsClicked(const std::string& playerName) {
    // The player, key and mode are reset at every opening, before any page is requested, so each
    // player starts with wins by count. killStatPrefix is left alone: after the duel statistics,
    // Bob's list is titled "Bob Duel Fights".
    indiKillStatPlayer = playerName;
    indiKillStatKey = "killedby_";
    indiKillStatSortMode = 2;
    GenericListUI* list = indiKillStatListUI.get();
    // A Ref that still yields an object is not enough: the list may already be marked destroyed,
    // and then a new one is made.
    const bool reused = list != nullptr && !list->destroyed;
    if (!reused) {
        list = ZELUtil::instantiate<GenericListUI>();
        if (!list) return;
        keepComputerWith(*this, *list);
        indiKillStatListUI = engine::Ref<GenericListUI>(list);
    }
    servePages(*this, *list, &ComputerUI::getIndiKillStatList);
    initIndiKillStatSortButton(list);
    // A reused list may still show the player looked up before, so it has to be told to load
    // again. This comes last, once the loader and the options are in place.
    if (reused) list->loadFirstPage();
}

void ComputerUI::initIndiKillStatSortButton(GenericListUI* listUI) {
    if (!listUI) return;
    // The menu title is put together at the press, for example "Bob Fights" for player Bob without
    // a prefix.
    sortOptionsButton(*this, *listUI, &ComputerUI::indiKillStatSortMode, &ComputerUI::indiKillStatKey,
                      [](const ComputerUI& c) { return c.indiKillStatPlayer + " " + killStatTitle(c.killStatPrefix, true); },
                      {{"Wins", 2, "killedby_"},
                       {"Loss", 2, "killed_"},
                       {"Sort by score", 2, std::nullopt},
                       {"Sort by time", 1, std::nullopt}});
}

void ComputerUI::getIndiKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "player statistics");
    if (!network) return;
    const int mode = indiKillStatSortMode;
    // The player's name is part of the key here: "killedby_" and Bob make "killedby_Bob".
    // Switching to "killed_" thus asks for the opposite side of the same player's fights.
    network->getAuctionItems(
        indiKillStatKey + indiKillStatPlayer, std::nullopt, mode, page, false, mode == 2, killStatPrefix,
        pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback](GenericListUI& l, const gs::Object& answer) {
            ComputerUI* c = self.get();
            if (!c) return;
            const engine::Ref<GenericListUI> list(&l);
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            // The first column names the opponent. Under "killedby_", the choice labelled "Wins",
            // the opponents are those who lost, hence "Loser"; under "killed_" they are winners.
            if (types && !types->empty())
                if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE2, l, true, "",
                                            c->indiKillStatKey == "killedby_" ? "Loser" : "Winner", "Count", "Time"))
                    rows.push_back(h);
            // These rows take their third column from "currencies", not from "prices" as the
            // overall list does; it stands under the "Time" heading, so the array's name says
            // little about its use here.
            for (std::size_t i = 0; types && i < types->size(); ++i) {
                const std::string name = textEntryOr(answer, "itemIds", i);
                ScoreItem* row = scoreRow(ScoreItem::TEMPLATE2, l, false, (*types)[i], name,
                                          textEntryOr(answer, "pricesOrig", i), textEntryOr(answer, "currencies", i));
                if (!row) continue;
                row->onClickEvent = [list, name] {
                    GenericListUI* shown = list.get();
                    // Walks two screens back, testing every step. If the list or either screen is
                    // missing, nothing is closed and the tap just opens the profile.
                    AbstractUI* below = shown ? shown->previousUI.get() : nullptr;
                    below = below ? below->previousUI.get() : nullptr;
                    if (below) {
                        // Closing the screen two below takes the statistics page and this list with it.
                        below->activate();
                        below->closeAndReOpenPreviousUI();
                    }
                    // The profile waits until the screens have finished closing in this tap, so it
                    // is not caught up in that. The name is copied into the delayed call, because
                    // the row it came from may be gone by then.
                    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater([name] { openProfile(name); });
                };
                rows.push_back(row);
            }
            l.setTitle(c->indiKillStatPlayer + " " + killStatTitle(c->killStatPrefix, true));
            if (callback) callback(rows);
        }));
}

// ---- clan scores

void ComputerUI::onClanScoresClicked() {
    PlatformServices::logEvent("ClanScore");
    if (!isInputable()) return;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    keepComputerWith(*this, *list);
    // The duel and tournament lists ask for a list under the same name and switch its paging off.
    // Since findOrCreate can hand back one that exists, paging is switched on explicitly here.
    list->disablePaging = false;
    // Assigned without an object, so getItems is a static member and the scores can load without a
    // living computer.
    list->getItems = &ComputerUI::getItems;
}

void ComputerUI::getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "clan scores");
    if (!network) return;
    network->getClanScores(page, pageAnswer(*listUI, [callback](GenericListUI& l, const gs::Object& answer) {
        const std::vector<std::string>* scores = answer.getTextArray("scores");
        const std::vector<std::int32_t>* beatdowns = answer.getIntArray("beatdowns");
        const std::vector<std::int32_t>* wins = answer.getIntArray("wins");
        // Counts are optional: a missing or shorter array gives "0" rather than a skipped row.
        // With three scores and two wins, i = 2 is past the end and the third clan shows 0 wins.
        auto number = [](const std::vector<std::int32_t>* values, std::size_t i) {
            return std::to_string(values && i < values->size() ? (*values)[i] : 0);
        };
        std::vector<GenericListItem*> rows;
        if (scores && !scores->empty())
            if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE, l, true, "", "Clan", "Beat Downs", "Wins"))
                rows.push_back(h);
        // The score text serves as the row's key and is not one of the three shown columns, which
        // hold the clan, its beat downs and its wins.
        for (std::size_t i = 0; scores && i < scores->size(); ++i) {
            const std::string clan = textEntryOr(answer, "clans", i);
            ScoreItem* row = scoreRow(ScoreItem::TEMPLATE, l, false, (*scores)[i], clan, number(beatdowns, i),
                                      number(wins, i));
            if (!row) continue;
            row->onClickEvent = [clan] {
                if (auto* badge = ZELUtil::findOrCreate<ClanBadgeUI>()) badge->setClan(clan);
            };
            rows.push_back(row);
        }
        // Set on every answer that arrives in time, even one without scores, so the loading title
        // does not stay on an empty page.
        l.setTitle("Clan Scores");
        if (callback) callback(rows);
    }));
}

} // namespace game
