// Creating a tournament, its participants list and its details.

#include "social/TournamentUI.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/ComputerUI.h"
#include "economy/NamedWidgets.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include <engine/Log.h>
#include <ui/Controls.h>

#include <limits>

namespace game {

namespace {

NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

// Without a ZELUtil instance the action is dropped and does not run at all.
void later(std::function<void()> action, float seconds) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(action), seconds);
}

// Empty both when the field was not found and when its text cannot be read as a whole number, so
// callers need a single test.
std::optional<std::int32_t> wholeNumberIn(const engine::Ref<ui::InputField>& input) {
    const ui::InputField* field = input.get();
    return field ? parseWholeNumber(field->text()) : std::nullopt;
}

void setLabel(const engine::Ref<ZELText>& label, const std::string& text) {
    if (ZELText* t = label.get()) t->setLiteralText(text);
}

// The name a list row or label shows: as written, never a key or markup.
std::string shownName(const std::string& name) { return ZELUtil::neutralizeMarkup(name); }

} // namespace

// ---- create screen

void TournamentUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    hostValue = findNamedUnder<ZELText>(root, "hostValue");
    prizeValue = findNamedUnder<ZELText>(root, "prizeValue");
    maxPlayersValue = findNamedUnder<ui::InputField>(root, "maxPlayersValue");
    minLevelValue = findNamedUnder<ui::InputField>(root, "minLevelValue");
    maxLevelValue = findNamedUnder<ui::InputField>(root, "maxLevelValue");
    feeValue = findNamedUnder<ui::InputField>(root, "feeValue");
    inviteOnlyCheckbox = findNamedUnder<ui::Toggle>(root, "inviteOnlyCheckbox");
    noSpecCheckbox = findNamedUnder<ui::Toggle>(root, "noSpecCheckbox");
    currencyPopup = findNamedUnder<ui::Dropdown>(root, "CurrencyPopup");
}

void TournamentUI::start() {
    bindWidgets();
    if (const PlayerAttackComponent* me = ZELUtil::getPlayer(true)) setLabel(hostValue, shownName(me->nickName));
}

std::string TournamentUI::chosenCurrency() const {
    const ui::Dropdown* list = currencyPopup.get();
    // A missing list answers with the prefix that marks no choice, so callers handle both cases
    // with one starts_with test.
    return list ? list->selectedText() : std::string(NO_CURRENCY_PREFIX);
}

void TournamentUI::update() {
    // The prize is worked out again on each update. While a number or the currency is missing, the
    // label keeps its last text. A fee of 50 with 8 players in Lunch Money gives "400 Lunch
    // Money".
    const std::optional<std::int32_t> fee = wholeNumberIn(feeValue);
    const std::optional<std::int32_t> players = wholeNumberIn(maxPlayersValue);
    const std::string currency = chosenCurrency();
    if (!fee || !players || currency.starts_with(NO_CURRENCY_PREFIX)) return;
    // Wide enough for any two typed numbers.
    const std::int64_t prize = std::int64_t(*fee) * std::int64_t(*players);
    setLabel(prizeValue, std::to_string(prize) + " " + currency);
}

void TournamentUI::onStartClicked() {
    if (!isInputable()) return;
    // The checks go in order: numbers present, ranges, currency, the host's own means, then the
    // confirmation. The first one that fails stops the start.
    const std::optional<std::int32_t> players = wholeNumberIn(maxPlayersValue);
    const std::optional<std::int32_t> minLevel = wholeNumberIn(minLevelValue);
    const std::optional<std::int32_t> maxLevel = wholeNumberIn(maxLevelValue);
    const std::optional<std::int32_t> fee = wholeNumberIn(feeValue);
    // Tests whether a number was read, not its value, so a fee of 0 passes here and in the range
    // check. That check multiplies in 64 bits and refuses a prize above 2147483647: a fee of
    // 300000000 for 8 players would make 2400000000.
    if (!players || !minLevel || !maxLevel || !fee) return tell("pleaseFill");
    // A tournament nobody could enter or that could not pay out is no tournament.
    if (*players < 2 || *minLevel < 1 || *minLevel > *maxLevel || *fee < 0 ||
        std::int64_t(*fee) * std::int64_t(*players) > std::numeric_limits<std::int32_t>::max())
        return tell("pleaseFill");
    // Shared with the participants list, whose title shows it as the upper number.
    maxPlayers = *players;
    const std::string currency = chosenCurrency();
    if (currency.starts_with(NO_CURRENCY_PREFIX)) return tell("pleaseSelectCurrency");
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!me) return;
    // The host must own one fee, not the whole prize: with a fee of 50 and 8 players that is 50,
    // not 400. The two item currencies below are measured the same way by their count.
    if (currency == "Lunch Money" && me->getLunchMoney() < *fee) return ZELUtil::offerMoreMoney();
    if (currency == "Name Tag") {
        const NameTag* tags = me->getItemOfType<NameTag>();
        if (!tags || tags->getCount() < *fee) return ZELUtil::showTagsRequiredMessage();
    }
    if (currency == "VIP Token") {
        const VipToken* vips = me->getItemOfType<VipToken>();
        if (!vips || vips->getCount() < *fee) return ZELUtil::offerMoreVipTokens();
    }
    // A checkbox that was not found counts as off.
    const bool isPrivate = inviteOnlyCheckbox && inviteOnlyCheckbox->isOn();
    const bool noSpec = noSpecCheckbox && noSpecCheckbox->isOn();
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The values are copied at this moment, so edits to the fields while the question is open do
    // not change what is created.
    util->showConfirmation("confirmStartTournament",
                           [self = engine::Ref<TournamentUI>(this), p = *players, f = *fee, currency, isPrivate,
                            lo = *minLevel, hi = *maxLevel, noSpec] {
                               // The screen may have gone before the yes; nothing is created then.
                               if (TournamentUI* screen = self.get()) screen->create(p, f, currency, isPrivate, lo, hi, noSpec);
                           },
                           nullptr)
        .setBlocking(true)
        .setTitle("Tournament");
}

void TournamentUI::create(std::int32_t players, std::int32_t fee, std::string currency, bool isPrivate,
                          std::int32_t minLevel, std::int32_t maxLevel, bool noSpec) {
    NetworkCore* hub = playerHub();
    if (!hub || destroyed) return;
    // Keeps onStartClicked from starting a second tournament while the request is out; the answer
    // callback turns input on again.
    setInputable(false);
    // Refused while the hub is in network mode: the screen closes once it is inputable again.
    closeAndReOpenPreviousUI();
    hub->createTournament(players, fee, std::move(currency), isPrivate, minLevel, maxLevel, noSpec,
                          [self = engine::Ref<TournamentUI>(this)](bool, const gs::Object* answer) {
                              TournamentUI* screen = self.get();
                              // An open screen handles the answer itself. A closed one leaves only
                              // the step to the participants list, and that only on a true status.
                              if (screen && !screen->destroyed) {
                                  screen->setInputable(true);
                                  if (answer) screen->onTournamentCreated(*answer);
                              } else if (answer && answer->getBool("status").value_or(false)) {
                                  // The screen closed already (offline close): the host still waits in his list.
                                  if (const PlayerAttackComponent* me = ZELUtil::getPlayer(true))
                                      showParticipantList(me->nickName, false);
                              }
                          });
}

void TournamentUI::onTournamentCreated(const gs::Object& answer) {
    // The close below needs a screen that takes input, so the method sees to that itself and does
    // not rely on its caller.
    setInputable(true);
    // A refusal leaves the screen open with its fields, so the host can change them and try again.
    if (!answer.getBool("status").value_or(false)) return;
    closeAndReOpenPreviousUI();
    // A tournament goes by the name of its host, so the own nickname is what the list is opened
    // with.
    if (const PlayerAttackComponent* me = ZELUtil::getPlayer(true)) showParticipantList(me->nickName, false);
}

bool TournamentUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onStartClicked") onStartClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- participants list

GenericListUI* TournamentUI::showParticipantList(const std::string& name, bool viewOnlyMode) {
    // The list state is static and serves one list at a time, so it is reset before a new list is
    // created.
    lastParticipants.clear();
    viewOnly = viewOnlyMode;
    tournamentName = name;
    loadingShown = false;
    // Each opening gets a new number. Timers and answers carry the number they started with and
    // stop when it differs: once a second list has opened as 2, a refresh that holds 1 does
    // nothing.
    ++listGeneration;
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        return nullptr;
    }
    // Gives the list its source of rows; after the first call getPlayerList and doGetPlayerList
    // keep the refresh going by timer.
    list->getItems = &TournamentUI::getPlayerList;
    // Only someone waiting in the tournament is asked before leaving; a viewer's list keeps its
    // normal close.
    if (!viewOnlyMode) {
        // The handler is stored in the list itself and its callback may run later, so it works
        // with a reference it can check and not with the pointer.
        const engine::Ref<GenericListUI> self(list);
        list->onOverrideCloseClickedEvent = [self] {
            ZELUtil* util = ZELUtil::getInstance();
            if (!util) return;
            util->showConfirmation("quitTournamentUI",
                                   [self] {
                                       AbstractUI::backToInteractionUI();
                                       // Opened with no interaction menu below: the list itself goes.
                                       if (GenericListUI* l = self.get(); l && !l->destroyed && !l->closed) {
                                           // getPlayerList may have switched input off for a ping
                                           // still under way, and the close needs it on.
                                           l->setInputable(true);
                                           l->closeAndReOpenPreviousUI();
                                       }
                                   },
                                   nullptr)
                .setBlocking(true);
        };
    }
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // Only the host gets the invite button, recognised by the tournament bearing the own nickname.
    if (me && me->nickName == name) {
        list->setActionButton("invite", [] {
            // The first callback receives the name of a player who was found; the second one tells
            // that there is no such player.
            ComputerUI::showFindPlayerUI(
                [](const std::string& found) {
                    if (NetworkCore* hub = playerHub()) hub->inviteToTournament(found);
                },
                [] { tell("noSuchPlayerEasy"); });
        });
    }
    return list;
}

void TournamentUI::getPlayerList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list) {
    const engine::Ref<GenericListUI> ref(list);
    // Refreshes end with their list, and when a newer list took over the shared state.
    if (!AbstractUI::exists(engine::Ref<AbstractUI>(list))) return;
    // Only for the first load of a list; otherwise each refresh would replace the count in the
    // title with this text.
    if (!loadingShown) {
        list->setTitle("Loading...");
        loadingShown = true;
    }
    list->disablePaging = true;
    // A viewer does not wait in the tournament, so the ping is skipped and the names are fetched
    // directly.
    if (viewOnly) return doGetPlayerList(std::move(callback), page, list);
    list->setInputable(false);
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    NetworkCore* hub = playerHub();
    // Copied now, because the static counter may have moved on by the time the callbacks compare
    // it.
    const std::uint64_t generation = listGeneration;
    // The ping needs a player, a hub, the peace area and a login. When one of them is missing the
    // attempt is put off by REFRESH_SECONDS, not given up.
    if (!me || !hub || !me->isInPeaceArea || !NetworkCore::isLoggedIn) {
        // Nothing is sent now; the list takes input again and tries at the next refresh.
        list->setInputable(true);
        later([callback, page, ref, generation] {
            // A timer left over from an older list must not start a second refresh cycle on the
            // shared state, and the list may have gone in the meantime.
            if (generation == listGeneration && ref) getPlayerList(callback, page, ref.get());
        }, REFRESH_SECONDS);
        return;
    }
    hub->pingTournamentWaitingScreen([callback, page, ref, generation](bool, const gs::Object* answer) {
        GenericListUI* l = ref.get();
        if (!l || l->destroyed || generation != listGeneration) return;
        l->setInputable(true);
        if (!answer) return;
        // A true status leads on to the names. A false or missing one ends the wait: the player
        // goes back to the interaction menu, or the list closes.
        if (answer->getBool("status").value_or(false)) return doGetPlayerList(callback, page, l);
        AbstractUI::backToInteractionUI();
        // Opened with no interaction menu below: the list itself goes.
        if (!l->destroyed && !l->closed) l->closeAndReOpenPreviousUI();
    });
}

void TournamentUI::doGetPlayerList(GenericListUI::ItemsCallback callback, int page, GenericListUI* list) {
    const engine::Ref<GenericListUI> ref(list);
    NetworkCore* hub = playerHub();
    if (!ref || list->destroyed || !hub) return;
    const std::uint64_t generation = listGeneration;
    hub->getTournamentParticipants(tournamentName, [callback, page, ref, generation](bool, const gs::Object* answer) {
        GenericListUI* l = ref.get();
        if (!l || l->destroyed || generation != listGeneration || !answer) return;
        const std::vector<std::string>* names = answer->getTextArray("list");
        // An answer without a list of names closes this screen, and no further refresh is planned.
        if (!names) {
            l->setInputable(true);
            l->closeAndReOpenPreviousUI();
            return;
        }
        handlePlayerList(*names, callback, l);
        // The next round is planned only after this answer was handled, so a slow server does not
        // get overlapping requests from one refresh cycle.
        later([callback, page, ref, generation] {
            if (generation == listGeneration && ref) getPlayerList(callback, page, ref.get());
        }, REFRESH_SECONDS);
    });
}

void TournamentUI::handlePlayerList(const std::vector<std::string>& names, GenericListUI::ItemsCallback callback,
                                    GenericListUI* list) {
    ZELUtil* util = ZELUtil::getInstance();
    // With another screen on top, such as a profile opened from a row, the names are not stored
    // either, so a change is drawn by the first refresh after the list is active again.
    if (!util || util->getCurrentActiveUI() != list) return;
    // Unchanged names keep their rows, which spares a rebuild at each refresh. The comparison
    // includes the order, so the same names in another order count as a change.
    if (names == lastParticipants) return;
    lastParticipants = names;
    if (names.empty()) {
        list->setTitle("Waiting...");
        return;
    }
    std::vector<GenericListItem*> rows;
    for (const std::string& name : names) {
        auto* row = ZELUtil::instantiate<ButtonListItem>(ROW_TEMPLATE);
        if (!row) continue;
        row->setOwnerUI(list);
        // The click action takes its own copy of the name, because the vector is only borrowed
        // from the server answer and a click comes later.
        row->setLabel(name, [name] {
            if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
        });
        // Has to follow setLabel, whose text it replaces with the name as written.
        if (ZELText* label = row->mainLabel.get()) label->setLiteralText(shownName(name));
        rows.push_back(row);
    }
    // Holds only the closing bracket, and the titles add the opening one: 3 rows with a maximum of
    // 8 give "3/8)", which a viewer sees as the translated word and "(3/8)". Rows that could not
    // be created are not counted.
    const std::string count = std::to_string(rows.size()) + "/" + std::to_string(maxPlayers) + ")";
    list->setTitle(viewOnly ? MessageUI::translate("Participants") + " (" + count
                            : MessageUI::translate("waitForPlayers") + "(" + count);
    if (callback) callback(rows);
}

// ---- details

void TournamentInfoUI::start() {
    engine::GameObject& root = gameObject();
    hostValue = findNamedUnder<ZELText>(root, "hostValue");
    maxPlayersValue = findNamedUnder<ZELText>(root, "maxPlayersValue");
    minLevelValue = findNamedUnder<ZELText>(root, "minLevelValue");
    maxLevelValue = findNamedUnder<ZELText>(root, "maxLevelValue");
    feeValue = findNamedUnder<ZELText>(root, "feeValue");
    prizeValue = findNamedUnder<ZELText>(root, "prizeValue");
    inviteOnlyValue = findNamedUnder<ZELText>(root, "inviteOnlyValue");
    noSpecValue = findNamedUnder<ZELText>(root, "noSpecValue");
    // The name comes from the opener and is shown at once; the other values wait for the answer.
    setLabel(hostValue, shownName(tournamentName));
    NetworkCore* hub = playerHub();
    if (!hub) return;
    hub->getTournament(tournamentName, [self = engine::Ref<TournamentInfoUI>(this)](bool, const gs::Object* answer) {
        TournamentInfoUI* screen = self.get();
        if (screen && !screen->destroyed && answer) screen->onTournamentReceived(*answer);
    });
}

void TournamentInfoUI::onTournamentReceived(const gs::Object& answer) {
    const std::optional<bool> hasStarted = answer.getBool("started");
    // The field "started" decides whether there is a tournament to show: without it the screen
    // closes, while the other values may be missing and then become 0, false or an empty text.
    if (!hasStarted) {
        setInputable(true);
        closeAndReOpenPreviousUI();
        return;
    }
    started = *hasStarted;
    maxParticipants = answer.getInt("maxPlayers").value_or(0);
    minLevel = answer.getInt("minLvl").value_or(0);
    maxLevel = answer.getInt("maxLvl").value_or(0);
    fee = answer.getInt("fee").value_or(0);
    const std::string* cur = answer.getText("currency");
    currency = cur ? *cur : std::string();
    inviteOnly = answer.getBool("invite").value_or(false);
    noSpec = answer.getBool("noSpec").value_or(false);
    // The participants list takes its upper number from here, so this has to be set before that
    // list is opened from this screen.
    TournamentUI::maxPlayers = maxParticipants;
    setLabel(maxPlayersValue, std::to_string(maxParticipants));
    setLabel(minLevelValue, std::to_string(minLevel));
    setLabel(maxLevelValue, std::to_string(maxLevel));
    // The currency name comes from the server, so its markup is neutralized before it goes into
    // the two labels.
    const std::string shownCurrency = shownName(currency);
    setLabel(feeValue, std::to_string(fee) + " " + shownCurrency);
    // Multiplied in 64 bits: 8 players with a fee of 500000000 make 4000000000, too much for a
    // 32-bit number.
    setLabel(prizeValue, std::to_string(std::int64_t(maxParticipants) * std::int64_t(fee)) + " " + shownCurrency);
    if (ZELText* t = inviteOnlyValue.get()) t->setText(inviteOnly ? "Yes" : "No");
    if (ZELText* t = noSpecValue.get()) t->setText(noSpec ? "Yes" : "No");
}

void TournamentInfoUI::onStartClicked() {
    if (!isInputable()) return;
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) return;
    list->disablePaging = true;
    // The options list may outlive this screen; the reference is empty then and no rows are
    // delivered.
    list->getItems = [self = engine::Ref<TournamentInfoUI>(this)](GenericListUI::ItemsCallback rows, int page,
                                                                  GenericListUI* owner) {
        if (TournamentInfoUI* screen = self.get()) screen->getOptions(std::move(rows), page, owner);
    };
}

void TournamentInfoUI::getOptions(GenericListUI::ItemsCallback callback, int, GenericListUI* list) {
    std::vector<GenericListItem*> rows;
    const engine::Ref<TournamentInfoUI> self(this);
    // Takes the action as a member pointer and calls it through the reference, so a click after
    // this screen has gone does nothing.
    auto add = [&](const char* text, void (TournamentInfoUI::*action)()) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        if (!row) return;
        row->setOwnerUI(list);
        row->setLabel(text, [self, action] {
            if (TournamentInfoUI* screen = self.get()) (screen->*action)();
        });
        rows.push_back(row);
    };
    add("Show Participants", &TournamentInfoUI::onShowParticipantsClicked);
    // A tournament under way is offered for watching, one that has not begun for joining; the
    // state is that of the last answer.
    if (started) add("Watch Tournament", &TournamentInfoUI::onSpectateClicked);
    else add("Join Tournament", &TournamentInfoUI::onJoinClicked);
    if (list) {
        list->setYPadding(5);
        list->setTitle("Options");
    }
    if (callback) callback(rows);
}

// Opened as view only: no waiting ping is sent, and closing asks no question.
void TournamentInfoUI::onShowParticipantsClicked() { TournamentUI::showParticipantList(tournamentName, true); }

void TournamentInfoUI::onSpectateClicked() {
    if (NetworkCore* hub = playerHub()) hub->spectateTournament(tournamentName);
}

void TournamentInfoUI::onJoinClicked() {
    NetworkCore* hub = playerHub();
    if (!hub) return;
    hub->joinTournament(tournamentName, [self = engine::Ref<TournamentInfoUI>(this)](bool, const gs::Object* answer) {
        TournamentInfoUI* screen = self.get();
        if (screen && answer) screen->onJoinAnswered(*answer);
    });
}

void TournamentInfoUI::onJoinAnswered(const gs::Object& answer) {
    // A player who got in lands on the waiting list, which pings the server and asks before it
    // closes; a refusal changes nothing here.
    if (answer.getBool("status").value_or(false)) TournamentUI::showParticipantList(tournamentName, false);
}

bool TournamentInfoUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onStartClicked") onStartClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
