// Clans (create or update, members, roles, invitations, scores) and clan wars.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

namespace game {

namespace {

// Builds and sends the clan and clan war requests, and limits how often one kill is reported.
// Requests that want an answer hand tracked a builder lambda and the caller's callback; the score
// update and the war room request go out through notice, which takes a finished object and no
// callback. Builders capture their arguments by value because they can run again for a repeated
// send, after the calling method has returned. The only state kept here is the last reported
// victim and its time, used by reportClanKill.
gs::Object withClan(std::int16_t code, const std::string& clan) { return withCode(code).putText("clan", clan); }

// Seconds in which a second report of the same victim is the same death.
constexpr double CLAN_KILL_REPORT_WINDOW = 3.0;

} // namespace

// Splits a location at its single comma: "a,b" gives "a" and "b". No comma, an empty side as in
// ",b" or "a,", or more than one comma gives none. Spaces are kept, so "a, b" yields " b" as the
// second part.
std::optional<std::pair<std::string, std::string>> NetworkSocial::readWarLocation(std::string_view location) {
    const std::size_t comma = location.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 >= location.size()) return std::nullopt;
    // A second comma would make the split ambiguous, so "a,b,c" is refused rather than cut at the
    // first one.
    if (location.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    return std::pair{std::string(location.substr(0, comma)), std::string(location.substr(comma + 1))};
}

void NetworkSocial::saveClan(std::string clan, std::string description, ResponseCallback callback) {
    // Create or update is decided from the local clan at every send, repetitions included.
    tracked(
        [this, clan, description] {
            // Looked up inside the builder, not captured outside it, so that a repetition sees the
            // clan as it is then. Without a local player the request is a create.
            const PlayerAttackComponent* player = localPlayer();
            const bool hasClan = player && !player->clan.empty();
            return withCode(hasClan ? ActionCodes::ACTION_UPDATE_CLAN : ActionCodes::ACTION_CREATE_CLAN)
                .putText("clan", clan)
                .putText("description", description);
        },
        std::move(callback), [](const gs::Object&) { PlatformServices::logEvent("created clan"); });
}

void NetworkSocial::getClan(std::string clan, ResponseCallback callback) {
    tracked([clan] { return withClan(ActionCodes::ACTION_GET_CLAN, clan); }, std::move(callback));
}

void NetworkSocial::getClanMembers(std::string clan, std::int32_t pageNumber, ResponseCallback callback) {
    tracked([clan, pageNumber] { return withClan(ActionCodes::ACTION_GET_CLAN_MEMBERS, clan).putInt("pageNumber", pageNumber); },
            std::move(callback));
}

void NetworkSocial::deleteClan(std::string clan, ResponseCallback callback) {
    tracked([clan] { return withClan(ActionCodes::ACTION_DELETE_CLAN, clan); }, std::move(callback));
}

// The member comes first and the clan second; both are strings, so a swapped call would still
// compile.
void NetworkSocial::deleteClanMember(std::string memberName, std::string clan, ResponseCallback callback) {
    tracked([memberName, clan] {
        return withClan(ActionCodes::ACTION_DELETE_CLAN_MEMBER, clan).putText("memberName", memberName);
    }, std::move(callback));
}

// Both role flags go out with every call, so a caller changing one role must also pass the
// intended value of the other.
void NetworkSocial::setClanMember(std::string clanMember, std::string clan, bool isAdmin, bool isCoLeader,
                                  ResponseCallback callback) {
    tracked(
        [clanMember, clan, isAdmin, isCoLeader] {
            return withCode(ActionCodes::ACTION_SET_CLAN_MEMBER)
                .putText("clanMember", clanMember)
                .putText("clan", clan)
                .putBool("isAdmin", isAdmin)
                .putBool("isCoLeader", isCoLeader);
        },
        std::move(callback));
}

void NetworkSocial::sendClanInvite(std::string toId, std::string clan, ResponseCallback callback) {
    tracked([toId, clan] { return withCode(ActionCodes::ACTION_SEND_CLAN_INVITE).putText("toId", toId).putText("clan", clan); },
            std::move(callback));
}

// The inviter travels under the same key, toId, that the invitation uses for the invited player.
void NetworkSocial::sendClanInviteAccepted(std::string inviter, std::string clan, ResponseCallback callback) {
    tracked([inviter, clan] {
        return withCode(ActionCodes::ACTION_ACCEPT_CLAN_INVITE).putText("toId", inviter).putText("clan", clan);
    }, std::move(callback));
}

void NetworkSocial::getOnlineClanMembersCount(std::string clan, ResponseCallback callback) {
    tracked([clan] { return withClan(ActionCodes::ACTION_GET_ONLINE_CLAN_MEMBERS_COUNT, clan); }, std::move(callback));
}

void NetworkSocial::getClanScores(std::int32_t pageNumber, ResponseCallback callback) {
    tracked([pageNumber] { return withCode(ActionCodes::ACTION_GET_CLAN_SCORES).putInt("pageNumber", pageNumber); },
            std::move(callback));
}

// Sent as a notice, so the caller gets no answer and cannot learn from here whether the score was
// counted.
void NetworkSocial::updateClanScore(std::string clan, std::int32_t beatdowns, std::int32_t wins, std::string victim) {
    notice(withCode(ActionCodes::ACTION_UPDATE_CLAN_SCORE)
               .putText("clan", clan)
               .putInt("beatdowns", beatdowns)
               .putInt("wins", wins)
               .putText("victim", victim),
           true);
}

// Turns a death seen in the room into at most one score update. It needs a local player with a
// clan and a named victim, then this client as the beater, and last a report that is not a repeat.
void NetworkSocial::reportClanKill(std::string_view victim, std::string_view beatenBy) {
    const PlayerAttackComponent* player = localPlayer();
    if (!player || player->clan.empty() || victim.empty()) return;
    // Every client in the room sees the death; only the beater's reports it.
    if (beatenBy.empty() || beatenBy != hub().playerName) return;
    // Without an engine the time is taken as 0, so reports made in that state all carry the same
    // time.
    const engine::Engine* engine = engine::Engine::currentOrNull();
    const double now = engine ? engine->timeAsDouble() : 0.0;
    // With a window of 3 seconds, a victim reported at 10.0 is skipped at 12.0 and reported again
    // at 13.0, since the difference must be below the window. A negative last time never matches.
    // A skipped repeat returns before the time is stored, so it does not extend the window.
    if (victim == lastClanKillVictim && lastClanKillTime >= 0 && now - lastClanKillTime < CLAN_KILL_REPORT_WINDOW) {
        return;
    }
    // The victim is a view into the caller's text, so it is copied to outlive this call. Only the
    // latest victim is remembered; another victim's report replaces it.
    lastClanKillVictim = std::string(victim);
    lastClanKillTime = now;
    // One kill counts as one beatdown and no win, credited to the local player's clan.
    updateClanScore(player->clan, 1, 0, std::string(victim));
}

void NetworkSocial::getWarableClans(ResponseCallback callback) {
    tracked([] { return withCode(ActionCodes::ACTION_GET_WARABLE_CLANS); }, std::move(callback));
}

// The sending clan goes under myClan and the challenged one under clan; the parameters follow the
// same order.
void NetworkSocial::sendWarReqToClan(std::string myClan, std::string clan, std::string map, ResponseCallback callback) {
    tracked(
        [myClan, clan, map] {
            return withCode(ActionCodes::ACTION_SEND_WAR_REQ_TO_CLAN).putText("myClan", myClan).putText("clan", clan).putText("map", map);
        },
        std::move(callback));
}

void NetworkSocial::inviteClanWarParticipants(std::string inviter, std::string challengerClan,
                                              std::string challengeeClan, std::optional<std::string> map,
                                              ResponseCallback callback) {
    tracked(
        [inviter, challengerClan, challengeeClan, map] {
            gs::Object o = withCode(ActionCodes::ACTION_INVITE_CLAN_WAR_PARTICIPANTS)
                               .putText("cc", challengerClan)
                               .putText("ac", challengeeClan)
                               .putText("inviter", inviter);
            // Without a map the key is left out altogether, which differs from sending an empty
            // text.
            if (map) o.putText("map", *map);
            return o;
        },
        std::move(callback));
}

void NetworkSocial::isClanWarOn(std::string location, ResponseCallback callback) {
    tracked([location] { return withCode(ActionCodes::ACTION_IS_CLAN_WAR_ON).putText("loc", location); }, std::move(callback));
}

// The room goes under loc, the same key isClanWarOn uses for its location, but no callback reports
// the outcome.
void NetworkSocial::requestWarRoom(std::string room) {
    notice(withCode(ActionCodes::ACTION_JOIN_WAR_ROOM).putText("loc", room), true);
}

} // namespace game
