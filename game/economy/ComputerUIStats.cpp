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

ScoreItem* scoreRow(const char* templateName, GenericListUI& list, bool header, const std::string& key,
                    const std::string& name, const std::string& second, const std::string& third) {
    auto* row = ZELUtil::instantiate<ScoreItem>(templateName);
    if (!row) return nullptr;
    row->isHeader = header;
    row->setOwnerUI(&list);
    row->setRow(key, name, second, third);
    return row;
}

void openProfile(const std::string& name) {
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
}

// A header-less list of button rows, each working only while the list takes input.
GenericListUI* optionsList(const std::string& title,
                           std::vector<std::pair<std::string, std::function<void()>>> entries) {
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return nullptr;
    list->disablePaging = true;
    list->getItems = [title, entries](GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
        if (!listUI || !listUI->isInputable()) return;
        std::vector<GenericListItem*> rows;
        const engine::Ref<GenericListUI> self(listUI);
        for (const auto& [label, action] : entries) {
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
            if (!row) continue;
            row->setOwnerUI(listUI);
            row->setLabel(label, [self, action = action] {
                GenericListUI* l = self.get();
                if (!l || !l->isInputable()) return;
                l->closeAndReOpenPreviousUI();
                action();
            });
            rows.push_back(row);
        }
        listUI->setTitle(title);
        if (callback) callback(rows);
    };
    return list;
}

// Reloads a list from its first page one frame later.
void reloadLater(const engine::Ref<GenericListUI>& list) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([list] {
            if (GenericListUI* l = list.get()) l->loadFirstPage();
        });
}

} // namespace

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
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getKillStatsMenu(std::move(callback), page, listUI);
    };
}

void ComputerUI::getKillStatsMenu(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<ComputerUI> self(this);
    const engine::Ref<GenericListUI> menu(listUI);
    std::vector<GenericListItem*> rows;
    auto add = [&](const std::string& label, std::function<void()> action) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        if (!row) return;
        row->setOwnerUI(listUI);
        row->setLabel(label, [menu, action] {
            GenericListUI* m = menu.get();
            if (!m || !m->isInputable()) return;
            m->closeAndReOpenPreviousUI();
            action();
        });
        rows.push_back(row);
    };
    const std::pair<const char*, const char*> kinds[] = {{"Regular Fights", ""},
                                                         {"Duel Fights", "duel_"},
                                                         {"Prize Fights", "prize_"},
                                                         {"Bounty Hunts", "bounty_"},
                                                         {"Tournament Fights", "trnmt_"}};
    for (const auto& [label, prefix] : kinds)
        add(label, [self, prefix = std::string(prefix)] {
            if (ComputerUI* c = self.get()) c->showKillStats(prefix);
        });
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
    killStatPrefix = prefix;
    killStatSortMode = 2;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    keepComputerWith(*this, *list);
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getKillStatList(std::move(callback), page, listUI);
    };
    initKillStatSortButton(list);
}

void ComputerUI::initKillStatSortButton(GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<ComputerUI> self(this);
    const engine::Ref<GenericListUI> stats(listUI);
    listUI->setActionButton("Options", [self, stats] {
        ComputerUI* c = self.get();
        if (!c) return;
        auto set = [self, stats](int mode, std::optional<std::string> key) {
            return [self, stats, mode, key] {
                ComputerUI* cu = self.get();
                if (!cu) return;
                cu->killStatSortMode = mode;
                if (key) cu->killStatKey = *key;
                reloadLater(stats);
            };
        };
        optionsList(killStatTitle(c->killStatPrefix, false), {{"Best Fighters", set(2, "killcount_")},
                                                               {"Biggest Losers", set(2, "diecount_")},
                                                               {"Sort by score", set(2, std::nullopt)},
                                                               {"Sort by time", set(1, std::nullopt)}});
    });
}

void ComputerUI::getKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "fight statistics");
    if (!network) return;
    const int mode = killStatSortMode;
    network->getAuctionItems(
        killStatKey, std::nullopt, mode, page, false, mode == 2, killStatPrefix,
        pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback, mode](GenericListUI& l,
                                                                                  const gs::Object& answer) {
            ComputerUI* c = self.get();
            if (!c) return;
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            if (types && !types->empty()) {
                const bool wins = c->killStatKey == "killcount_";
                if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE, l, true, "", "Player", wins ? "Wins" : "Loss",
                                            wins ? "Loss" : "Wins"))
                    rows.push_back(h);
            }
            for (std::size_t i = 0; types && i < types->size(); ++i) {
                const std::string name = textEntryOr(answer, "itemIds", i);
                ScoreItem* row = scoreRow(ScoreItem::TEMPLATE, l, false, (*types)[i], name,
                                          textEntryOr(answer, "pricesOrig", i), textEntryOr(answer, "prices", i));
                if (!row) continue;
                row->onClickEvent = [name] { openProfile(name); };
                rows.push_back(row);
            }
            l.setTitle(killStatTitle(c->killStatPrefix, false) + (mode == 1 ? "(Most Recent)" : "(Most Count)"));
            if (callback) callback(rows);
        }));
}

// ---- one player's list

void ComputerUI::onIndiKillStatsClicked(const std::string& playerName) {
    indiKillStatPlayer = playerName;
    indiKillStatKey = "killedby_";
    indiKillStatSortMode = 2;
    GenericListUI* list = indiKillStatListUI.get();
    const bool reused = list != nullptr && !list->destroyed;
    if (!reused) {
        list = ZELUtil::instantiate<GenericListUI>();
        if (!list) return;
        keepComputerWith(*this, *list);
        indiKillStatListUI = engine::Ref<GenericListUI>(list);
    }
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getIndiKillStatList(std::move(callback), page, listUI);
    };
    initIndiKillStatSortButton(list);
    if (reused) list->loadFirstPage();
}

void ComputerUI::initIndiKillStatSortButton(GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<ComputerUI> self(this);
    const engine::Ref<GenericListUI> stats(listUI);
    listUI->setActionButton("Options", [self, stats] {
        ComputerUI* c = self.get();
        if (!c) return;
        auto set = [self, stats](int mode, std::optional<std::string> key) {
            return [self, stats, mode, key] {
                ComputerUI* cu = self.get();
                if (!cu) return;
                cu->indiKillStatSortMode = mode;
                if (key) cu->indiKillStatKey = *key;
                reloadLater(stats);
            };
        };
        optionsList(c->indiKillStatPlayer + " " + killStatTitle(c->killStatPrefix, true),
                    {{"Wins", set(2, "killedby_")},
                     {"Loss", set(2, "killed_")},
                     {"Sort by score", set(2, std::nullopt)},
                     {"Sort by time", set(1, std::nullopt)}});
    });
}

void ComputerUI::getIndiKillStatList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "player statistics");
    if (!network) return;
    const int mode = indiKillStatSortMode;
    network->getAuctionItems(
        indiKillStatKey + indiKillStatPlayer, std::nullopt, mode, page, false, mode == 2, killStatPrefix,
        pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback](GenericListUI& l, const gs::Object& answer) {
            ComputerUI* c = self.get();
            if (!c) return;
            const engine::Ref<GenericListUI> list(&l);
            const std::vector<std::string>* types = answer.getTextArray("types");
            std::vector<GenericListItem*> rows;
            if (types && !types->empty())
                if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE2, l, true, "",
                                            c->indiKillStatKey == "killedby_" ? "Loser" : "Winner", "Count", "Time"))
                    rows.push_back(h);
            for (std::size_t i = 0; types && i < types->size(); ++i) {
                const std::string name = textEntryOr(answer, "itemIds", i);
                ScoreItem* row = scoreRow(ScoreItem::TEMPLATE2, l, false, (*types)[i], name,
                                          textEntryOr(answer, "pricesOrig", i), textEntryOr(answer, "currencies", i));
                if (!row) continue;
                row->onClickEvent = [list, name] {
                    GenericListUI* shown = list.get();
                    AbstractUI* below = shown ? shown->previousUI.get() : nullptr;
                    below = below ? below->previousUI.get() : nullptr;
                    if (below) {
                        // Closing the screen two below takes the statistics page and this list with it.
                        below->activate();
                        below->closeAndReOpenPreviousUI();
                    }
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
    list->disablePaging = false;
    list->getItems = &ComputerUI::getItems;
}

void ComputerUI::getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "clan scores");
    if (!network) return;
    network->getClanScores(page, pageAnswer(*listUI, [callback](GenericListUI& l, const gs::Object& answer) {
        const std::vector<std::string>* scores = answer.getTextArray("scores");
        const std::vector<std::int32_t>* beatdowns = answer.getIntArray("beatdowns");
        const std::vector<std::int32_t>* wins = answer.getIntArray("wins");
        auto number = [](const std::vector<std::int32_t>* values, std::size_t i) {
            return std::to_string(values && i < values->size() ? (*values)[i] : 0);
        };
        std::vector<GenericListItem*> rows;
        if (scores && !scores->empty())
            if (ScoreItem* h = scoreRow(ScoreItem::TEMPLATE, l, true, "", "Clan", "Beat Downs", "Wins"))
                rows.push_back(h);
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
        l.setTitle("Clan Scores");
        if (callback) callback(rows);
    }));
}

} // namespace game
