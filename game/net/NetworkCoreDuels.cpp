// Duels, duel bets and tournaments.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

namespace game {

// Entries sit under the keys "0", "1", "2" and so on, and the first missing key ends the list. If
// "1" holds only two texts while "0" and "2" are whole, the result has two sessions, so a position
// in it need not equal the server's key.
std::vector<std::array<std::string, 3>> NetworkSocial::readDuelSessions(const gs::Object& answer) {
    std::vector<std::array<std::string, 3>> sessions;
    for (std::size_t i = 0;; ++i) {
        const std::string key = std::to_string(i);
        if (!answer.contains(key)) break;
        const std::vector<std::string>* entry = answer.getTextArray(key);
        if (!entry || entry->size() != 3) continue;  // malformed: skipped, the list goes on
        sessions.push_back({(*entry)[0], (*entry)[1], (*entry)[2]});
    }
    return sessions;
}

// The room is the second text of "dim". A missing list, fewer than two texts or an empty second
// one gives no value, so a returned name is never empty.
std::optional<std::string> NetworkSocial::duelRoom(const gs::Object& answer) {
    const std::vector<std::string>* dim = answer.getTextArray("dim");
    if (!dim || dim->size() < 2 || (*dim)[1].empty()) return std::nullopt;
    return (*dim)[1];
}

// Sent as a notice without a callback, so the caller learns nothing here about how it went.
void NetworkSocial::sendDuelRequest(std::string toId) {
    notice(withCode(ActionCodes::ACTION_DUEL_REQUEST).putText("toId", toId), false);
}

void NetworkSocial::acceptDuelRequest(std::string fromId, ResponseCallback callback) {
    // tracked gets a function that builds the message, not the message itself, so that a
    // repetition can build it anew. That may happen after this method has returned, which is why
    // fromId is captured by copy.
    tracked([fromId] { return withCode(ActionCodes::ACTION_DUEL_REQUEST_ACCEPT).putText("fromId", fromId); },
            std::move(callback));
}

void NetworkSocial::getDuelSessionList(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_DUEL_GET_LIST); }, std::move(callback));
}

// The session travels as "sessionId" here, while the two bet requests below send it as "id"; the
// keys are not interchangeable.
void NetworkSocial::duelGetDimension(std::string sessionId, ResponseCallback callback) {
    tracked([sessionId] { return withCode(ActionCodes::ACTION_DUEL_GET_DIMENSION).putText("sessionId", sessionId); },
            std::move(callback));
}

void NetworkSocial::duelShowUp(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_DUEL_SHOWUP); }, std::move(callback));
}

void NetworkSocial::duelKeepAlive() { notice(withCode(ActionCodes::ACTION_DUEL_KEEP_ALIVE), true); }

void NetworkSocial::getDuelBet(std::string sessionId, std::string playerA, std::string playerB,
                               ResponseCallback callback) {
    // Nothing at all while logged out, the repetitions included.
    tracked(
        [sessionId, playerA, playerB] {
            // Both players are named along with the session, so the caller has to know the pairing
            // already.
            return withCode(ActionCodes::ACTION_GET_DUEL_BET).putText("id", sessionId).putText("playerA", playerA).putText("playerB", playerB);
        },
        std::move(callback), {}, true, /*onlyLoggedIn=*/true);
}

// Unlike getDuelBet this has no callback; the caller gets no word here on whether the bet was
// taken.
void NetworkSocial::placeDuelBet(std::string sessionId, std::string bettingOn, std::int32_t amount) {
    notice(withCode(ActionCodes::ACTION_PLACE_DUEL_BET).putText("id", sessionId).putText("bettingOn", bettingOn).putInt("amount", amount),
           true);
}

void NetworkSocial::createTournament(std::int32_t maxParticipants, std::int32_t entryFee, std::string currency,
                                     bool isPrivate, std::int32_t minLevel, std::int32_t maxLevel, bool isNoSpec,
                                     ResponseCallback callback) {
    tracked(
        [=] {
            // The level limits go out as "minLvl" and "maxLvl", shorter than the parameter names;
            // the values are passed on as given.
            return withCode(ActionCodes::ACTION_CREATE_TOURNAMENT)
                .putInt("maxParticipants", maxParticipants)
                .putInt("entryFee", entryFee)
                .putInt("minLvl", minLevel)
                .putInt("maxLvl", maxLevel)
                .putText("currency", currency)
                .putBool("isPrivate", isPrivate)
                .putBool("isNoSpec", isNoSpec);
        },
        std::move(callback));
}

// The flag is part of the request, so the choice between started and other tournaments is left to
// the answering side; nothing is filtered here.
void NetworkSocial::getTournamentList(bool started, ResponseCallback callback) {
    tracked([started] { return withCode(ActionCodes::ACTION_LIST_TOURNAMENT).putBool("started", started); }, std::move(callback));
}

void NetworkSocial::getTournament(std::string tournament, ResponseCallback callback) {
    tracked([tournament] { return withCode(ActionCodes::ACTION_GET_TOURNAMENT).putText("tournament", tournament); },
            std::move(callback));
}

// The name goes under "tournament", the same key that getTournament and spectateTournament use.
void NetworkSocial::joinTournament(std::string tournamentName, ResponseCallback callback) {
    tracked([tournamentName] { return withCode(ActionCodes::ACTION_JOIN_TOURNAMENT).putText("tournament", tournamentName); },
            std::move(callback));
}

// Names only the invited player; the message does not say which tournament is meant.
void NetworkSocial::inviteToTournament(std::string toInvite) {
    notice(withCode(ActionCodes::ACTION_INVITE_TO_TOURNAMENT).putText("toInvite", toInvite), false);
}

void NetworkSocial::getTournamentParticipants(std::string tournament, ResponseCallback callback) {
    tracked([tournament] { return withCode(ActionCodes::ACTION_GET_TOURNAMENT_PARTICIPANTS).putText("tournament", tournament); },
            std::move(callback));
}

// A notice like the invitation: there is no callback to tell whether watching was allowed.
void NetworkSocial::spectateTournament(std::string tournament) {
    notice(withCode(ActionCodes::ACTION_SPECTATE_TOURNAMENT).putText("tournament", tournament), false);
}

// Carries nothing but its code, as do the two questions below, so neither the player nor the
// tournament is named in the message. The result reaches the caller only through the callback.
void NetworkSocial::waitForTournamentMatchToStart(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_WAIT_FOR_TOURNAMENT_MATCH_TO_START); }, std::move(callback));
}

void NetworkSocial::isTournamentParticipant(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_IS_TOURNAMENT_PARTICIPANT); }, std::move(callback));
}

// A separate request from isTournamentParticipant: the two codes are answered independently, so
// one result should not stand in for the other.
void NetworkSocial::isInTournamentRing(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_IS_IN_TOURNAMENT_RING); }, std::move(callback));
}

} // namespace game
