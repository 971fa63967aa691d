/*
 * Fills the labels of friend and message rows and carries out their button clicks, most of which
 * end in a request to the server. Click handlers first ask whether the inbox takes input, and
 * requests that change a row switch that input off while they run. Accepting a message of type 5
 * or 7 to 12 deletes it first and does the real work in deleteMessage's onDone, whereas types 2
 * and 4 send the acceptance first and delete afterwards. Answers come later, so callbacks hold
 * Refs or copies and look up the player and hub anew.
 */
#include "social/Inbox.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "social/Composer.h"
#include "social/TournamentUI.h"
#include "social/PlayerInfoUI.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "ui/MessageUI.h"
#include "economy/TradeUI.h"
#include "world/Portal.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include <ui/Controls.h>

namespace game {

namespace {

// Without a ZELUtil instance the function is dropped and never runs.
void later(std::function<void()> f) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(f));
}
void blockingMessage(const std::string& key, ZELUtil::Callback onClose = nullptr) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage({key}, std::move(onClose), true, true, std::nullopt);
}
void confirm(const std::vector<std::string>& txts, ZELUtil::Callback yes) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showConfirmation(txts, std::move(yes), nullptr);
}
// Callbacks call this again instead of keeping the pointer, since the player or the hub may have
// changed by the time an answer arrives.
NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    return p ? p->getNetworkCore() : nullptr;
}
void closeInbox() {
    if (Inbox* inbox = ZELUtil::findOrCreate<Inbox>()) inbox->closeAndReOpenPreviousUI();
}

// The clan-war invitation's refusals, shared with the dispatcher's clan-war row.
const char* clanWarErrorKey(std::int32_t err) {
    // A code outside 1 to 6 gives null, which the caller must test before logging.
    switch (err) {
    case 1: return "alreadyInAWar";
    case 2: return "enemyClanIsInAWar";
    case 3: return "yourClanIsInAWar";
    case 4: return "enNotEnoughClanMembers";
    case 5: return "notEnoughClanMembersOn";
    case 6: return "somethingWentWrong";
    default: return nullptr;
    }
}

// A location invitation's place, once its row is gone: two fields travel by scene and room, four by scene,
// room, portal and position; a clan-war call asks for the rules first and joins only a war still on.
void travelTo(const InboxRecord& record) {
    NetworkCore* hub = playerHub();
    if (!hub) return;
    // This reading accepts whatever scene is named, as it only decides whether the rules must be
    // confirmed first.
    const auto anyScene = [](std::string_view) { return true; };
    const auto kind = NetworkSocial::readLocationInvitation(record.variable, anyScene);
    // Both paths below share this step. It captures nothing and finds the player at the moment of
    // travel, so it can be copied into the confirmation and run much later.
    const auto go = [](const LocationInvitation& place) {
        PlayerAttackComponent* pl = ZELUtil::getPlayer();
        if (!pl) return;
        closeInbox();
        switch (place.kind) {
        case LocationInvitation::Kind::ClanWar: return pl->joinWarRoom(place.scene, place.room);
        case LocationInvitation::Kind::Place:
            return pl->gotoPlayerLocation(place.scene, place.room, place.portalId,
                                          glm::vec3(place.position[0], place.position[1], place.position[2]));
        case LocationInvitation::Kind::Scene:
            // The room has to be set before gotoLevel, which is given only the scene.
            pl->expliciteRoomNameToGoTo = place.room;
            pl->gotoLevel(true, place.scene);
            return;
        }
    };
    // An invitation that cannot be read takes the direct path too; when acceptLocationInvitation
    // returns false, the inbox is simply closed.
    if (!kind || kind->kind != LocationInvitation::Kind::ClanWar) {
        if (!hub->acceptLocationInvitation(record, go)) closeInbox();
        return;
    }
    // The record is captured by value because the row it came from has already been removed. The
    // message is deleted by now as well, so declining the rules leaves no invitation to open
    // again.
    confirm({"clanRules1", "clanRules2"}, [record, go] {
        if (NetworkCore* h = playerHub())
            if (!h->acceptLocationInvitation(record, go, [] { blockingMessage("warIsOver"); })) closeInbox();
    });
}

} // namespace

// ---- friend rows ---------------------------------------------------------------------------------------

void InboxFriendRow::onEnable() {
    // Deferred, so that a friendName assigned after the row was enabled still reaches the label.
    // The row may be destroyed in between, hence the test.
    later([self = engine::Ref<InboxFriendRow>(this)] {
        if (!self || self->destroyed) return;
        self->friendLabel = self->friendName;
        self->showText("FriendLabel", self->friendName, true);
    });
}

// Setting a box runs its change handler, which sends nothing while the inbox waits for the preferences.
void InboxFriendRow::setLoginNotification(std::int32_t value) {
    // The number and the flag are stored before the box is touched, because setting the box can
    // run the change handler. Only 1 ticks the box; another value shows it empty.
    loginNotification = value;
    loginNotificationCheckbox = value == 1;
    if (ui::Toggle* box = findNamedUnder<ui::Toggle>(gameObject(), "LoginNotificationCheckbox")) box->setIsOn(value == 1);
}
void InboxFriendRow::setMessageNotification(std::int32_t value) {
    messageNotification = value;
    messageNotificationCheckbox = value == 1;
    if (ui::Toggle* box = findNamedUnder<ui::Toggle>(gameObject(), "MessageNotificationCheckbox")) box->setIsOn(value == 1);
}

void InboxFriendRow::OnLoginNotificationChecked() {
    Inbox* inbox = findInbox();
    // Leaving here before loginNotification changes keeps the stored value as the server gave it
    // while the inbox takes no input.
    if (!inbox || !inbox->isInputable()) return;
    loginNotification = loginNotificationCheckbox ? 1 : 0;
    setFriendPreference();
}
void InboxFriendRow::OnMessageNotificationChecked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    messageNotification = messageNotificationCheckbox ? 1 : 0;
    setFriendPreference();
}

void InboxFriendRow::setFriendPreference() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    NetworkCore* h = playerHub();
    // Both preferences travel in one call, so the one not clicked is sent with its stored value:
    // with login 1 and message 0, ticking the message box sends 1 and 1. Nothing is sent before
    // isReady, or for a name that is no longer a friend.
    if (!isReady || !p || !h || !p->isFriend(friendName)) return;
    h->setFriendPreference(friendName, loginNotification, messageNotification);
}

void InboxFriendRow::onDeleteClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    confirm({MessageUI::translateWithArg("sureToDeleteFriend", friendName)},
            [self = engine::Ref<InboxFriendRow>(this)] {
                if (self && !self->destroyed) self->deleteFriend();
            });
}

void InboxFriendRow::deleteFriend() {
    if (!NetworkCore::isNetworkMode) return;
    Inbox* inbox = findInbox();
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!inbox || !p) return;
    inbox->setInputable(false);
    deleteLabel = "Wait...";
    showButtonText("DeleteButton", deleteLabel);
    // The name is copied because the callbacks below need it even if the row is gone when they
    // run.
    const std::string name = friendName;
    // Two requests in sequence: the player's deleteFriend, then the hub's unFriend from within its
    // callback. The row is removed only when the second one answers.
    p->deleteFriend(name, [self = engine::Ref<InboxFriendRow>(this), inbox = engine::Ref<Inbox>(inbox), name](bool, const gs::Object*) {
        NetworkCore* h = playerHub();
        if (!h) return;
        h->unFriend(name, [self, inbox](bool, const gs::Object*) {
            // Inbox and row are tested apart, so the inbox gets its input back even when the row
            // no longer exists.
            if (inbox) inbox->setInputable(true);
            if (self && !self->destroyed) self->remove();
        });
    });
}

// ---- message rows --------------------------------------------------------------------------------------

PlayerAttackComponent* InboxRow::player() { return ZELUtil::getPlayer(); }

void InboxRow::onEnable() {
    later([self = engine::Ref<InboxRow>(this)] {
        if (self && !self->destroyed) self->refresh();
    });
}

void InboxRow::setSubject(const std::string& text) {
    // A letter's subject is what its sender typed; the server names every request and notice by a text key.
    const std::string shown = type == 1 ? text : MessageUI::translate(text);
    // The field holds the text as it is, while the widget gets the neutralized copy. An unread
    // subject "[b]Hi" is kept with its brackets after the marker here, and only the label's
    // version is altered.
    subjectLabel = hasBeenRead == 0 ? newMarker + shown : shown;
    // Only the marker is markup.
    const std::string plain = ZELUtil::neutralizeMarkup(shown, true);
    // Passed as literal because the key lookup, where one applies, has already been done above.
    showText("SubjectLabel", hasBeenRead == 0 ? newMarker + plain : plain, true);
}

void InboxRow::refresh() {
    dateLabel = date;
    fromLabel = fromId;
    showText("DateLabel", date, true);
    showText("FromLabel", ZELUtil::neutralizeMarkup(fromId, true), true);
    setSubject(subject);
    // Types that ask for something get "Accept". Types 3 and 6 are plain notices whose "OK"
    // deletes them, so a separate delete button would do the same thing and is hidden. Type 1
    // keeps the action label it already has.
    switch (type) {
    case 2: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: setActionLabel("Accept"); break;
    case 3: case 6:
        setActionLabel("OK");
        deleteButtonShown = false;
        showWidget("DeleteButton", false);
        break;
    default: break;
    }
}

// Deletes the message on the server, then in the answer restores input, removes the row, adds the
// sender as a friend if asked, and runs onDone, in that order. It does not test whether the inbox
// takes input, so callers that have switched it off themselves can still use it.
void InboxRow::deleteMessage(bool addFriend, std::function<void()> onDone) {
    if (!NetworkCore::isNetworkMode) return;
    Inbox* inbox = findInbox();
    NetworkCore* h = playerHub();
    if (!inbox || !h) return;
    inbox->setInputable(false);
    setDeleteLabel("Wait...");
    // The sender's name is copied into the callback because the row is removed before addFriend
    // uses it.
    h->deleteOfflineMessage(id, [self = engine::Ref<InboxRow>(this), inbox = engine::Ref<Inbox>(inbox), addFriend,
                                 from = fromId, onDone = std::move(onDone)](bool, const gs::Object*) {
        if (inbox) inbox->setInputable(true);
        if (self && !self->destroyed) self->remove();
        if (addFriend)
            if (PlayerAttackComponent* p = ZELUtil::getPlayer()) p->addFriend(from, true, nullptr);
        // Runs whatever the answer says and after the row's removal, so an onDone must work from
        // copies and not from the row.
        if (onDone) onDone();
    });
}

void InboxRow::onDeleteClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    confirm({"sureToDeleteMsg"}, [self = engine::Ref<InboxRow>(this)] {
        if (self && !self->destroyed) self->deleteMessage(false);
    });
}

void InboxRow::onInfoClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(fromId);
}

// The body must have been fetched before; onActionClicked sees to that for a letter opened the
// first time.
void InboxRow::openReply() {
    if (Composer* composer = ZELUtil::findOrCreate<Composer>()) composer->setRecipient(fromId, subject, msgBody, false);
}

// An active quest counts even when there is no player; the other three reasons are read from the
// player.
bool InboxRow::busyForTravel() {
    PlayerAttackComponent* p = player();
    return NewQuest::hasActiveQuest() || (p && (p->hasNetworkEnemy() || p->isInClanWar || p->isInPrizeFightMode));
}

// Carries out the row's main button according to the message type. Where a case refuses with a
// blocking message it returns before deleting, so the message stays in the inbox and can be
// accepted later.
void InboxRow::onActionClicked() {
    Inbox* inbox = findInbox();
    NetworkCore* h = playerHub();
    PlayerAttackComponent* p = player();
    if (!NetworkCore::isNetworkMode || !inbox || !inbox->isInputable() || !h || !p) return;
    engine::Ref<InboxRow> self(this);
    engine::Ref<Inbox> box(inbox);
    switch (type) {
    case 1:
        // A body already fetched is reused, so a second click opens the composer without a
        // request. An empty body is asked for again.
        if (!msgBody.empty()) return openReply();
        inbox->setInputable(false);
        setActionLabel("Wait...");
        h->getOfflineMessageBody(id, [self, box](bool, const gs::Object* answer) {
            if (box) box->setInputable(true);
            if (!self || self->destroyed) return;
            self->setActionLabel("Read");
            const std::string* body = answer ? answer->getText("msgBody") : nullptr;
            // Without an answer or its "msgBody" field the body becomes empty, and the composer
            // still opens.
            self->msgBody = body ? *body : std::string();
            self->hasBeenRead = 1;
            self->openReply();
        });
        return;
    case 2:
        inbox->setInputable(false);
        setActionLabel("Wait...");
        // The answer's "status" decides only whether the sender is also added as a friend; the
        // message is deleted either way. Input stays off across both requests and comes back with
        // the deletion's answer.
        h->sendFriendRequestAccepted(fromId, [self](bool, const gs::Object* answer) {
            if (self && !self->destroyed) self->deleteMessage(answer && answer->getBool("status").value_or(false));
        });
        return;
    case 3: case 6:
        setActionLabel("Wait...");
        return deleteMessage(false);
    case 4:
        // A player who already has a clan cannot take the invitation, so the click just deletes it
        // without sending an acceptance.
        if (!p->clan.empty()) return deleteMessage(false);
        inbox->setInputable(false);
        setActionLabel("Wait...");
        h->sendClanInviteAccepted(fromId, variable, [self](bool, const gs::Object* answer) {
            if (!self || self->destroyed) return;
            const bool ok = answer && answer->getBool("status").value_or(false);
            // On success the clan is set on the player at once from the message's variable, and
            // deleteMessage(ok) then also adds the inviter as a friend.
            if (ok)
                if (PlayerAttackComponent* pl = ZELUtil::getPlayer()) pl->clan = self->variable;
            self->deleteMessage(ok);
        });
        return;
    case 5: {
        if (busyForTravel()) return blockingMessage("cannotLeaveFight");
        // The record copies the row's fields because travelTo runs after the row has been removed.
        InboxRecord record{id, fromId, subject, date, type, hasBeenRead != 0, variable};
        return deleteMessage(false, [record] { travelTo(record); });
    }
    case 7:
        if (busyForTravel()) return blockingMessage("cannotLeaveFight");
        return deleteMessage(false, [from = fromId] {
            NetworkCore* hub = playerHub();
            if (!hub) return;
            hub->acceptDuelRequest(from, [](bool, const gs::Object* answer) {
                // A missing answer, a missing "good" and a false one are all treated as an expired
                // request.
                if (answer && answer->getBool("good").value_or(false))
                    closeInbox();
                else
                    blockingMessage("requestExpired");
            });
        });
    case 8:
        return deleteMessage(false, [from = fromId] {
            NetworkCore* hub = playerHub();
            if (!hub) return;
            hub->tradeAccept(from, [](bool, const gs::Object* answer) {
                PlayerAttackComponent* pl = ZELUtil::getPlayer();
                const std::string* with = answer ? answer->getText("with") : nullptr;
                // The peace area is tested here, when the answer arrives, and not at the click,
                // since the player may have walked out in the meantime.
                if (!answer || !answer->getBool("good").value_or(false) || !pl || !pl->isInPeaceArea || !with)
                    return blockingMessage("requestExpired");
                closeInbox();
                // The partner's name is copied out of the answer, as the pointer must not be
                // relied on once this callback has returned. The trade screen opens in a deferred
                // call, after the inbox has been closed.
                later([partner = *with] {
                    TradeUI* screen = ZELUtil::findOrCreate<TradeUI>();
                    if (!screen) return;
                    screen->setPartner(partner);
                    screen->disablePaging = true;
                    // Hands back an empty set of rows at once, so the screen starts without
                    // offers.
                    screen->getItems = [](GenericListUI::ItemsCallback rows, int, GenericListUI*) { rows({}); };
                });
            });
        });
    case 9:
        if (!p->isInPeaceArea) return blockingMessage("mustPeaceArea");
        // For this type fromId is used as the tournament's name.
        return deleteMessage(false, [name = fromId] {
            AbstractUI::backToInteractionUI();
            if (auto* details = ZELUtil::findOrCreate<TournamentInfoUI>()) details->setTournament(name);
        });
    case 10:
        if (NewQuest::hasActiveQuest()) return blockingMessage("alreadyInQuest");
        if (p->isInClanWar) return blockingMessage("clanWarStarted");
        return deleteMessage(false, [from = fromId] {
            if (NetworkCore* hub = playerHub()) hub->acceptPartyInvite(from);
        });
    case 11:
        // A network enemy blocks the quest only outside a peace area; inside one the check passes
        // and the quest check decides.
        if (!p->isInPeaceArea && p->hasNetworkEnemy()) return blockingMessage("cannotLeaveFight");
        if (NewQuest::hasActiveQuest()) return blockingMessage("alreadyInQuest");
        // Deletion and acceptance hang on the closing of this message, so nothing is sent until
        // the player has dismissed it. The row may be gone by then.
        return blockingMessage("partyMemDie", [self] {
            if (self && !self->destroyed)
                self->deleteMessage(false, [] {
                    if (NetworkCore* hub = playerHub()) hub->acceptPartyQuestInvite();
                });
        });
    case 12:
        return deleteMessage(false, [variable = variable] {
            PlayerAttackComponent* pl = ZELUtil::getPlayer();
            // These conditions are tested after the deletion, against the player's state at that
            // moment, and failing them ends the case without a message. A clan name made only of
            // spaces and tabs counts as no clan.
            if (!pl || !(pl->isClanLeader || pl->isCoLeader) || pl->clan.find_first_not_of(" \t") == std::string::npos ||
                pl->isInClanWar || NewQuest::hasActiveQuest() || pl->isInPrizeFightMode || pl->hasNetworkEnemy())
                return;
            // The variable holds the clan and the map, split at the first comma: "Wolves,Harbor"
            // gives "Wolves" and "Harbor". Without a comma the whole text is the clan and the map
            // is empty. Further commas stay in the map.
            const auto comma = variable.find(',');
            const std::string clan = variable.substr(0, comma);
            const std::string map = comma == std::string::npos ? std::string() : variable.substr(comma + 1);
            // The map is translated for display only; the request below sends it untranslated.
            confirm({MessageUI::translateWithArg("warRequest1", clan) + "\n[F5B800]At: " + Portal::translate(map) + "[-]", "clanRules1",
                     "clanRules2"},
                    [clan, map] {
                        // Player and hub are looked up again, because the confirmation can stay
                        // open for a while.
                        PlayerAttackComponent* me = ZELUtil::getPlayer();
                        NetworkCore* hub = playerHub();
                        if (!me || !hub) return;
                        hub->inviteClanWarParticipants(me->nickName, clan, me->clan, map, [](bool, const gs::Object* a) {
                            if (!a) return;
                            if (auto err = a->getInt("err")) {
                                // A refusal goes to the game log under its key, and a code without
                                // a key is passed over. The inbox stays open in both cases.
                                if (const char* key = clanWarErrorKey(*err))
                                    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(key);
                                return;
                            }
                            const std::string* loc = a->getText("loc");
                            // If "loc" is missing or cannot be read, the inbox still closes but
                            // the player does not travel.
                            auto where = loc ? NetworkSocial::readWarLocation(*loc) : std::nullopt;
                            closeInbox();
                            if (where)
                                if (PlayerAttackComponent* pl2 = ZELUtil::getPlayer()) pl2->joinWarRoom(where->first, where->second);
                        });
                    });
        });
    default: return;
    }
}

} // namespace game
