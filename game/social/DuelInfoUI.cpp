// The duel screen and its betting dialogue.

#include "social/DuelInfoUI.h"

#include "core/ZELUtil.h"
#include "economy/AuctionBuyUI.h"
#include "economy/ComputerUI.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/CharacterSettingsModel.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"
#include "ui/ScreenAnswer.h"
#include "ui/ZELText.h"

#include <engine/Log.h>

#include <algorithm>
#include <cctype>

namespace game {

namespace {

// Null without a player or without a connection, so callers have a single test to make.
NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

} // namespace

// Accepts 1 to 100 bytes of letters, digits, underscore, hyphen, dot and space. "rink_12" passes,
// while "a/b" fails on the slash and an empty name fails at once.
bool DuelInfoUI::isPlainRoomName(std::string_view room) {
    if (room.empty() || room.size() > 100) return false;
    return std::all_of(room.begin(), room.end(), [](char c) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ';
    });
}

// Must be called before start, which writes both names and asks the server about them. The
// computer screen is the one onDimensionReceived closes when the player goes to watch; it may be
// null.
void DuelInfoUI::setDuel(std::string a, std::string b, std::string id, ComputerUI* computer) {
    playerA = std::move(a);
    playerB = std::move(b);
    sessionId = std::move(id);
    computerUI = computer;
}

void DuelInfoUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    levelA = findNamedUnder<ZELText>(root, "DuelLevelValue");
    levelB = findNamedUnder<ZELText>(root, "DuelLevelValue2");
    nameA = findNamedUnder<ZELText>(root, "DuelInfoPlayerNameLabel");
    nameB = findNamedUnder<ZELText>(root, "DuelInfoPlayerNameLabel2");
    betsA = findNamedUnder<ZELText>(root, "BettingsLabel");
    betsB = findNamedUnder<ZELText>(root, "BettingsLabel2");
    previewA = findNamedUnder<CharacterSettingsModel>(root, "DuelPlayerProfileImage");
    previewB = findNamedUnder<CharacterSettingsModel>(root, "DuelPlayerProfileImage2");
}

void DuelInfoUI::start() {
    bindWidgets();
    // The models stay hidden until fillSide has a look to put on them, so a player without a
    // profile never shows a default figure.
    for (CharacterSettingsModel* preview : {previewA.get(), previewB.get()})
        if (preview) preview->gameObject().setActive(false);
    // Player names are shown as written, never looked up as keys.
    if (ZELText* t = nameA.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(playerA));
    if (ZELText* t = nameB.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(playerB));
    NetworkCore* hub = playerHub();
    if (!hub) return;
    // Input stays off through both profile requests, which run one after the other: A's answer
    // starts B's, and B's answer turns input back on. The bets are asked for separately and do not
    // hold up the screen.
    setInputable(false);
    hub->getPlayerInfo(playerA, answerToScreen(*this, &DuelInfoUI::onPlayerAInfo));
    refreshBets();
}

bool DuelInfoUI::fillSide(const gs::Object& answer, ZELText* name, ZELText* level, CharacterSettingsModel* preview) {
    // An answer without a bio is taken as a deleted player. The name label gets the suffix, level
    // and preview are left alone, and false tells the caller to stop.
    if (!answer.getText("bio")) {
        if (name) name->setLiteralText(name->text() + " (Deleted)");
        return false;
    }
    if (level) level->setText(std::to_string(answer.getInt("level").value_or(0)));
    if (preview) {
        // The order matters to the look: the object is activated, the base settings are loaded,
        // and the worn items are put on top of them.
        preview->gameObject().setActive(true);
        const std::string* look = answer.getText("characterSettings");
        // Missing settings are passed as empty text, whereas a missing item list skips the
        // equipping step.
        preview->setCharacterSettings(look ? *look : std::string());
        preview->loadCharacterSettings();
        if (const std::string* worn = answer.getText("equippedList")) preview->loadEquipedItemsFromString(*worn);
        // Both previews render with the screen's camera.
        ZELUtil::setLayerRecursively(preview->transform(), PREVIEW_LAYER);
    }
    return true;
}

void DuelInfoUI::onPlayerAInfo(const gs::Object& answer) {
    if (!fillSide(answer, nameA.get(), levelA.get(), previewA.get())) {
        // Each way out that does not ask for B has to restore input itself, as onPlayerBInfo will
        // then not run.
        setInputable(true);
        return;
    }
    NetworkCore* hub = playerHub();
    if (!hub) {
        setInputable(true);
        return;
    }
    hub->getPlayerInfo(playerB, answerToScreen(*this, &DuelInfoUI::onPlayerBInfo));
}

void DuelInfoUI::onPlayerBInfo(const gs::Object& answer) {
    setInputable(true);
    fillSide(answer, nameB.get(), levelB.get(), previewB.get());
}

void DuelInfoUI::refreshBets() {
    NetworkCore* hub = playerHub();
    if (!hub) return;
    // The request names A before B, matching the labels: "bettings1" belongs to A and "bettings2"
    // to B. An absent answer leaves the totals on display unchanged.
    hub->getDuelBet(sessionId, playerA, playerB, [self = engine::Ref<DuelInfoUI>(this)](bool, const gs::Object* answer) {
        DuelInfoUI* screen = self.get();
        if (screen && !screen->destroyed && answer) screen->onBetsReceived(*answer);
    });
}

void DuelInfoUI::onBetsReceived(const gs::Object& answer) {
    // A missing total is shown as 0 followed by the suffix.
    if (ZELText* t = betsA.get()) t->setLiteralText(std::to_string(answer.getInt("bettings1").value_or(0)) + BETS_SUFFIX);
    if (ZELText* t = betsB.get()) t->setLiteralText(std::to_string(answer.getInt("bettings2").value_or(0)) + BETS_SUFFIX);
}

// ---- watching

void DuelInfoUI::onWatchClicked() {
    if (!isInputable()) return;
    NetworkCore* hub = playerHub();
    if (!hub) return;
    // Input is off until onDimensionReceived, so repeated clicks do not send several requests.
    setInputable(false);
    hub->duelGetDimension(sessionId, answerToScreen(*this, &DuelInfoUI::onDimensionReceived));
}

void DuelInfoUI::onDimensionReceived(const gs::Object& answer) {
    setInputable(true);
    const std::vector<std::string>* dim = answer.getTextArray("dim");
    if (!dim || dim->empty()) return;
    // The length of "dim" tells the cases apart. A single entry is a message key to show, such as
    // a reason for not watching; with two or more, the second entry is the room name, and an empty
    // list does nothing.
    if (dim->size() == 1) return tell((*dim)[0]);
    const std::string room = (*dim)[1];
    // The name comes from the server and is about to be used as a destination, so it is checked
    // while the screen is still open. A refused name leaves the player here with a message.
    if (!isPlainRoomName(room)) {
        engine::Log::warning("duel room refused");
        return tell("somethingWrong");
    }
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) return;
    // When the duel was opened from a computer that still exists, that screen is closed in place
    // of this one. It is made inputable first.
    if (ComputerUI* computer = computerUI.get(); computer && !computer->destroyed) {
        computer->setInputable(true);
        computer->closeAndReOpenPreviousUI();
    } else {
        closeAndReOpenPreviousUI();
    }
    // The room is stored before the level change starts, so the destination is already known when
    // gotoLevel runs.
    player->expliciteRoomNameToGoTo = room;
    player->gotoLevel(true, RINK_SCENE);
}

// ---- betting

void DuelInfoUI::onBetClicked() {
    if (isInputable()) showBettingUI(playerA);
}

void DuelInfoUI::onBetClicked2() {
    if (isInputable()) showBettingUI(playerB);
}

// Builds the betting dialogue out of the general list screen: one row with instructions, one with
// the input field, and a submit button. The fighter is remembered in bettingOn because the submit
// callback carries no argument.
void DuelInfoUI::showBettingUI(const std::string& fighter) {
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    bettingOn = fighter;
    bettingList = list;
    list->disablePaging = true;
    list->setTitle(MessageUI::translate("bettingLabel"));
    // The list keeps these callbacks and could outlive the duel screen, so they hold a handle
    // instead of a raw this pointer.
    engine::Ref<DuelInfoUI> self(this);
    list->getItems = [self](GenericListUI::ItemsCallback rows, int, GenericListUI* owner) {
        std::vector<GenericListItem*> out;
        // Each row is added only if its template could be created, so a missing one shortens the
        // list rather than putting a null in it.
        if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
            label->setText(MessageUI::translate("bettingInstructions"));
            label->gameObject().setName("0");
            label->setOwnerUI(owner);
            out.push_back(label);
        }
        if (auto* input = ZELUtil::instantiate<InputAndPreviewListItem>(InputAndPreviewListItem::TEMPLATE)) {
            input->setOwnerUI(owner);
            // onBettingSubmit reads the amount through this handle, so it has to be stored when
            // the row is built.
            if (DuelInfoUI* screen = self.get()) screen->bettingInput = input;
            out.push_back(input);
        }
        if (rows) rows(out);
    };
    list->setActionButton("Submit", [self] {
        if (DuelInfoUI* screen = self.get()) screen->onBettingSubmit();
    });
}

void DuelInfoUI::onBettingSubmit() {
    GenericListUI* list = bettingList.get();
    if (!list) return;
    InputAndPreviewListItem* row = bettingInput.get();
    const std::string typed = row ? row->getInputText() : std::string();
    // An untouched field, or an input row that is gone, is ignored without a message and the
    // dialogue stays open.
    if (isBlank(typed)) return;
    const std::optional<std::int32_t> amount = parseWholeNumber(typed);
    // Text that does not parse as a whole number gets the same message as an amount below MIN_BET.
    // The dialogue stays open for another try.
    if (!amount || *amount < MIN_BET) return tell("duelBettingMinAmount");
    // Without a connection no bet is placed, yet the dialogue still closes. The totals are then
    // requested from the server rather than added up here.
    if (NetworkCore* hub = playerHub()) hub->placeDuelBet(sessionId, bettingOn, *amount);
    list->closeAndReOpenPreviousUI();
    refreshBets();
}

// ---- profiles

void DuelInfoUI::onMoreClicked() {
    // Profiles cannot be opened while a duel request is pending.
    if (!isInputable()) return;
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(playerA);
}

void DuelInfoUI::onMoreClicked2() {
    if (!isInputable()) return;
    if (auto* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(playerB);
}

// Unknown message names fall through to AbstractUI, and closing is handled here directly, even
// while input is off.
bool DuelInfoUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onWatchClicked") onWatchClicked();
    else if (message == "onBetClicked") onBetClicked();
    else if (message == "onBetClicked2") onBetClicked2();
    else if (message == "onMoreClicked") onMoreClicked();
    else if (message == "onMoreClicked2") onMoreClicked2();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
