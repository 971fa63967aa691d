// The forum, bounties, the player-to-player trade, parties and party quests, and the hub's own fetch of
// the queued party data.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "engine/Log.h"
#include "items/VorlikItem.h"
#include "player/PlayerAttackComponent.h"

namespace game {

// ---- answer readers

std::optional<TradeState> NetworkSocial::readTradeState(const gs::Object& answer) {
    // These two fields are required and their absence rejects the whole answer. The other flags
    // and modCount fall back to false or zero when missing.
    auto isOver = answer.getBool("isOver");
    auto timeLeft = answer.getInteger("timeLeft");
    if (!isOver || !timeLeft) return std::nullopt;
    TradeState state;
    state.isOver = *isOver;
    state.timeLeft = *timeLeft;
    state.isAllJoined = answer.getBool("isAllJoined").value_or(false);
    state.isCommitted = answer.getBool("isCommitted").value_or(false);
    state.modCount = answer.getInt("modCount").value_or(0);
    state.change = answer.getBool("change").value_or(false);
    // The item list is read only when the answer is flagged as changed. Otherwise items stays
    // empty, so change is what tells a trade without items from an answer that brought no list.
    if (state.change) {
        const auto* ids = answer.getTextArray("ids");
        const auto* names = answer.getTextArray("names");
        const auto* datas = answer.getTextArray("datas");
        const auto* sellers = answer.getTextArray("sellers");
        const auto* counts = answer.getIntArray("counts");
        // Parallel arrays of one length, or the list is not taken.
        if (!ids || !names || !datas || !sellers || !counts) return std::nullopt;
        const std::size_t n = ids->size();
        // Entry i of each array describes the same item, so one short array would pair names with
        // the wrong sellers or counts. With three ids and two counts the result is none, even
        // though the flags above were read without trouble.
        if (names->size() != n || datas->size() != n || sellers->size() != n || counts->size() != n) return std::nullopt;
        for (std::size_t i = 0; i < n; ++i) {
            state.items.push_back({(*ids)[i], (*names)[i], (*datas)[i], (*sellers)[i], (*counts)[i]});
        }
    }
    return state;
}

// Has three outcomes that callers must keep apart: none means no party update came, an empty state
// means the player is in no party, and a filled one holds the leader and members.
std::optional<PartyState> NetworkSocial::readQueuedParty(const gs::Object& answer, std::string_view localPlayer) {
    const std::vector<gs::Object>* actions = answer.getObjectArray("actions");
    if (!actions) return std::nullopt;
    std::optional<PartyState> party;  // stays none when no party element came
    for (const gs::Object& action : *actions) {
        // Other queued actions are passed over, and so is an element without a code.
        if (action.getInteger("a") != ActionCodes::QUEUED_ACTION_UPDATE_PARTY) continue;
        const gs::Object* data = action.getObject("data");
        const std::string* leader = data ? data->getText("leader") : nullptr;
        const std::vector<std::string>* members = data ? data->getTextArray("members") : nullptr;
        // An update with missing data, no members or an unknown local name counts as being in no
        // party. The pointers are read only once this test has passed.
        bool inParty = leader && members && !members->empty() && !localPlayer.empty();
        if (inParty) {
            // The leader counts as being in the party even when the member list leaves them out:
            // leader "A" with members {"B"} is a party for both "A" and "B", but not for "C".
            inParty = *leader == localPlayer;
            for (const std::string& m : *members) inParty = inParty || m == localPlayer;
        }
        // Each update overwrites the one before, so the last in the list decides. A party followed
        // by an update that does not name the local player ends as an empty state.
        party = inParty ? PartyState{*leader, *members} : PartyState{};
    }
    return party;
}

// ---- forum

void NetworkSocial::getForumCategories(std::int32_t pageNumber, ResponseCallback callback) {
    // The builder owns copies of its arguments, as do the others below, so it can run after this
    // call has returned.
    tracked([pageNumber] { return withCode(ActionCodes::ACTION_GET_FORUM_CATEGORIES).putInt("pageNumber", pageNumber); },
            std::move(callback));
}

void NetworkSocial::getForumTopics(std::string category, std::int32_t pageNumber, ResponseCallback callback) {
    tracked([category, pageNumber] {
        return withCode(ActionCodes::ACTION_GET_FORUM_TOPICS).putInt("pageNumber", pageNumber).putText("category", category);
    }, std::move(callback));
}

void NetworkSocial::getForumPosts(std::string topic, std::int32_t pageNumber, ResponseCallback callback) {
    tracked([topic, pageNumber] {
        return withCode(ActionCodes::ACTION_GET_FORUM_POSTS).putInt("pageNumber", pageNumber).putText("topic", topic);
    }, std::move(callback));
}

void NetworkSocial::postToForum(std::string category, std::int64_t topicCreationDate, std::string subject,
                                std::string body) {
    gs::Object o = withCode(ActionCodes::ACTION_POST_TO_FORUM).putText("category", category);
    // A zero creation date means none was given, and the field is then left out rather than sent
    // as zero.
    if (topicCreationDate != 0) o.putLong("topicCreationDate", topicCreationDate);
    o.putText("subject", subject).putText("body", body);
    notice(std::move(o), true);
}

void NetworkSocial::markForumPostJunk(std::string postId, std::int32_t postRange) {
    notice(withCode(ActionCodes::ACTION_MARK_FORUM_POST_JUNK).putText("postId", postId).putInt("postRange", postRange), true);
}

// ---- bounties

void NetworkSocial::createBounty(const VorlikItem& item, std::int32_t count, std::string target, std::string reason,
                                 ResponseCallback callback) {
    // The reward item goes by its serial; the repetitions carry one request id so it is taken once.
    std::string sn = item.sn.value_or("");
    // The builder takes the serial and the texts by value and keeps no reference to the caller's
    // item, which may change or vanish before a repetition.
    tracked(
        [sn, count, target, reason] {
            return withCode(ActionCodes::ACTION_CREATE_BOUNTY)
                .putText("target", target)
                .putText("reason", reason)
                .putText("itemId", sn)
                .putInt("count", count);
        },
        std::move(callback), {}, true, false, /*appliesOnce=*/true);
}

void NetworkSocial::gotoBounty(std::string target, ResponseCallback callback) {
    tracked([target] { return withCode(ActionCodes::ACTION_GOTO_BOUNTY).putText("target", target); }, std::move(callback));
}

// ---- trade

void NetworkSocial::sendTradeRequest(std::string to) {
    notice(withCode(ActionCodes::ACTION_TRADE_REQUEST).putText("to", to), false);
}

void NetworkSocial::tradeAccept(std::string from, ResponseCallback callback) {
    tracked([from] { return withCode(ActionCodes::ACTION_TRADE_ACCEPT).putText("from", from); }, std::move(callback));
}

void NetworkSocial::tradeRefresh(std::int32_t modCount, ResponseCallback callback) {
    // The count travels under the same key from which readTradeState takes the one in an answer.
    tracked([modCount] { return withCode(ActionCodes::ACTION_TRADE_REFRESH).putInt("modCount", modCount); }, std::move(callback));
}

void NetworkSocial::tradeAdd(std::string itemId, std::int32_t count) {
    // Adding, removing and committing go out as notices without a callback, so a caller gets no
    // result from them here.
    notice(withCode(ActionCodes::ACTION_TRADE_ADD).putText("itemId", itemId).putInt("count", count), false);
}

void NetworkSocial::tradeRemove(std::string itemId) {
    notice(withCode(ActionCodes::ACTION_TRADE_REMOVE).putText("itemId", itemId), false);
}

void NetworkSocial::tradeCommit() { notice(withCode(ActionCodes::ACTION_TRADE_COMMIT), false); }

void NetworkSocial::tradeExit() {
    // Repeated until the server answers; the answer itself says nothing.
    tracked([] { return withCode(ActionCodes::ACTION_TRADE_EXIT); }, nullptr);
}

// ---- party

void NetworkSocial::sendPartyInvite(std::string to) {
    notice(withCode(ActionCodes::ACTION_SEND_PARTY_INVITE).putText("to", to), true);
}

void NetworkSocial::acceptPartyInvite(std::string from) {
    notice(withCode(ActionCodes::ACTION_ACCEPT_PARTY_INVITE).putText("from", from), true);
}

void NetworkSocial::removePartyMember(std::string toRemove) {
    notice(withCode(ActionCodes::ACTION_REMOVE_PARTY_MEMBER).putText("toRemove", toRemove), true);
}

void NetworkSocial::sendPartyQuestInvite(std::string sceneName, std::int32_t npcCount) {
    notice(withCode(ActionCodes::ACTION_SEND_PARTY_QUEST_INVITE).putText("sceneName", sceneName).putInt("npcCount", npcCount),
           true);
}

void NetworkSocial::acceptPartyQuestInvite() { notice(withCode(ActionCodes::ACTION_ACCEPT_PARTY_QUEST_INVITE), true); }

void NetworkSocial::announceDeathInPartyQuest() { notice(withCode(ActionCodes::ACTION_DIE_IN_PARTY_QUEST), true); }

void NetworkCore::requestQueuedActionData() {
    sendRequest(withCode(ACTION_REQUEST_QUEUED_ACTION_DATA), 0,
                [this](bool timedOut, const gs::Object* answer) { onQueuedActionData(timedOut, answer); });
}

// A time-out or a missing answer starts the hub's request afresh, with no limit on the attempts at
// this point. An answer goes through readQueuedParty and is then followed by the request to delete
// the queued data.
void NetworkSocial::onQueuedActionData(bool timedOut, const gs::Object* answer) {
    if (timedOut || !answer) {
        hub().requestQueuedActionData();
        return;
    }
    // Without an action list there is nothing to apply, so no delete request is sent either.
    if (!answer->contains("actions")) return;
    PlayerAttackComponent* player = localPlayer();
    // Party lists are matched against the character's nickname; the hub's own name stands in while
    // there is no player or the nickname is still empty.
    const std::string name = player && !player->nickName.empty() ? player->nickName : hub().playerName;
    // No party update leaves the player's fields as they are, whereas an empty state overwrites
    // them and so clears a party that has ended.
    if (std::optional<PartyState> party = readQueuedParty(*answer, name); party && player) {
        player->partLeader = party->leader;
        player->partyMembers = party->members;
    }
    // Comes last, after the party has been copied to the player, and is sent whether or not a
    // party update was among the actions.
    deleteQueuedActionData();
}

void NetworkSocial::deleteQueuedActionData() {
    tracked([] { return withCode(ActionCodes::ACTION_DELETE_QUEUED_ACTION_DATA); }, nullptr, {}, true, /*onlyLoggedIn=*/true);
}

} // namespace game
