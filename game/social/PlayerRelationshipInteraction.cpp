/*
 * Builds the menu on another player's character and carries out the entry picked from it. The menu
 * depends on the state of the local player and the target at that moment, and beInteractedBy tests
 * for the texts offered there, so the wording in both places has to match. Friend and clan actions
 * ask for confirmation before they go ahead, while duel, trade and party requests go to the
 * network hub at once. Two static lists remember accepted requests and stop a second one to the
 * same player.
 */
#include "social/PlayerRelationshipInteraction.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/PlayerInfoUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/Interactor.h"

#include <engine/GameObject.h>

#include <algorithm>

namespace game {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void blockingMessage(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

void confirm(const std::string& key, const std::string& name, ZELUtil::Callback yes) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showConfirmation(std::vector<std::string>{MessageUI::translateWithArg(key, name)}, std::move(yes), nullptr)
            .setBlocking(true);
}

void gameMessage(const std::string& key, const std::string& name) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(key, name);
}

// What each action's callbacks need after the menu has gone.
struct ActionRecord {
    // A reference and not a pointer: the player may be gone when a confirmation or a server answer
    // arrives, and hub() then gives null.
    engine::Ref<PlayerAttackComponent> player;
    std::string playerName;
    NetworkCore* hub() const {
        PlayerAttackComponent* p = player.get();
        return p ? p->getNetworkCore() : nullptr;
    }
};

} // namespace

bool PlayerRelationshipInteraction::isRequestAccepted(const gs::Object* answer) {
    return answer && answer->getBool("status").value_or(false);
}

// ---- the menu

std::vector<std::string> PlayerInteractiveObject::getMenuOptions() {
    std::vector<std::string> options{"Info"};
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    auto* target = getComponent<NetworkAttackComponent>();
    // The relationship entries need both characters and a local player outside a clan war; Info,
    // Trade and Cancel do not depend on this block.
    if (me && target && !me->isInClanWar) {
        const bool friendOf = me->isFriend(gameObject().name());
        if (friendOf) {
            options.emplace_back("Un-friend");
            // Free to invite means no known party leader, an empty leader name, or being the
            // leader. Someone led by another player does not get the party entry.
            const bool leaderFree = !me->partLeader || me->partLeader->empty() || *me->partLeader == me->nickName;
            const bool inParty = me->partyMembers && contains(*me->partyMembers, target->nickName);
            if (me->getLevel() >= 2 && target->getLevel() >= 2 && leaderFree && !inParty)
                options.emplace_back("Invite To Party");
        } else {
            options.emplace_back("Let's be friends!");
        }
        if (target->ver) options.emplace_back("Duel");
        // Only a friend without a clan can be invited, and only by a clan admin; kicking needs the
        // clan leader and a target of the same clan.
        if (friendOf && me->isClanAdmin && target->clan.empty()) options.emplace_back("Join my clan!");
        if (me->isClanLeader && target->isSameClan(*me)) options.emplace_back("Kick from clan!");
    }
    if (me && me->isInPeaceArea) options.emplace_back("Trade");
    options.emplace_back("Cancel");
    return options;
}

// ---- carrying an entry out

void PlayerRelationshipInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    auto* me = interactor.getComponent<PlayerAttackComponent>();
    NetworkCore* hub = me ? me->getNetworkCore() : nullptr;
    if (!me || !hub) return;
    auto* target = getComponent<NetworkAttackComponent>();
    const ActionRecord record{engine::Ref<PlayerAttackComponent>(me), gameObject().name()};
    const std::string& name = record.playerName;

    // The test looks for a part of the text and respects case: "Let's be friends!" contains
    // "friends" but "Un-friend" does not, so the two entries are not mixed up.
    if (action.find("friends") != std::string::npos) {
        if (me->isFriend(name)) return blockingMessage("alreadyFriends");
        if (contains(sentFriendRequestsTo, name)) return blockingMessage("friendRequestAlreadySent");
        return confirm("wannaAddAsFriend", name, [record] {
            NetworkCore* h = record.hub();
            if (!h) return;
            h->sendFriendRequest(record.playerName, [record](bool, const gs::Object* answer) {
                if (!isRequestAccepted(answer)) return blockingMessage("somethingWentWrong");
                gameMessage("friendRequestSent", record.playerName);
                // Remembered only after the server accepted, so a failed or refused request can be
                // tried again.
                sentFriendRequestsTo.push_back(record.playerName);
            });
        });
    }
    if (action.find("Un-friend") != std::string::npos) {
        return confirm("sureToDeleteFriend", name, [record] {
            PlayerAttackComponent* p = record.player.get();
            if (!p) return;
            p->deleteFriend(record.playerName, [record](bool, const gs::Object*) {
                // Sent from the callback of deleteFriend, whatever result that reports.
                if (NetworkCore* h = record.hub()) h->unFriend(record.playerName, nullptr);
            });
        });
    }
    if (action.find("Join") != std::string::npos) {
        // Checked again here, since the clan or the admin right may have changed after the menu
        // was built.
        if (!target || !target->clan.empty() || !me->isClanAdmin) return;
        if (contains(sentClanInvitesTo, name)) return blockingMessage("friendRequestAlreadySent");
        return confirm("wannaSendClanInvite", name, [record] {
            NetworkCore* h = record.hub();
            // The clan is read when the player agrees, not when the menu was opened.
            PlayerAttackComponent* p = record.player.get();
            if (!h || !p) return;
            h->sendClanInvite(record.playerName, p->clan, [record](bool, const gs::Object* answer) {
                if (!isRequestAccepted(answer)) return blockingMessage("somethingWentWrong");
                gameMessage("clanInviteSent", record.playerName);
                sentClanInvitesTo.push_back(record.playerName);
            });
        });
    }
    if (action.find("Kick") != std::string::npos) {
        return confirm("sureToDeleteClanMember", name, [record] {
            NetworkCore* h = record.hub();
            PlayerAttackComponent* p = record.player.get();
            if (h && p) h->deleteClanMember(record.playerName, p->clan, nullptr);
        });
    }
    if (action == "Info") {
        float ping = 0;
        if (target) {
            // The last measured value goes to the profile while a new measurement is requested.
            // Without a target it stays 0, and the profile then hides its ping row.
            ping = target->ping;
            hub->pingPlayer(*target);
        }
        if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerNameAndPing(name, ping);
        return;
    }
    // Whole texts are compared from here on; "Cancel" fits none of the tests and so does nothing.
    if (action == "Duel") return hub->sendDuelRequest(name);
    if (action == "Trade") return hub->sendTradeRequest(name);
    if (action == "Invite To Party") return hub->sendPartyInvite(name);
}

} // namespace game
