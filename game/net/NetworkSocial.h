#pragma once
// The hub's operations between players: friends and the inbox, player profiles, clans and clan wars, duels
// and bets, tournaments, the forum, bounties, trades and parties. Requests are tracked with resend, notices
// go one way over TCP (the shapes of NetworkFeatures). NetworkCore derives from this class; the families live
// in NetworkCoreFriends.cpp, NetworkCoreClans.cpp, NetworkCoreDuels.cpp and NetworkCoreParty.cpp (forum,
// bounty, trade, party). The answer readers here are pure, for the screens and for tests.

#include "gswire/Value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class NetworkCore;
class VorlikItem;
class PlayerAttackComponent;

using ResponseCallback = std::function<void(bool timedOut, const gs::Object* answer)>;

// One row of an inbox page ("0", "1", ... each a text array of seven entries).
struct InboxRecord {
    std::string id;
    std::string fromId;
    std::string subject;
    std::string date;
    std::int32_t type = 0;
    bool hasBeenRead = false;
    std::string variable;
};

// Inbox message kinds.
enum class InboxKind : std::int32_t {
    Plain = 1,
    FriendRequest = 2,
    Notice = 3,
    ClanInvitation = 4,
    LocationInvitation = 5,
    Notice2 = 6,
    DuelChallenge = 7,
    TradeRequest = 8,
    TournamentInvitation = 9,
    PartyInvitation = 10,
    PartyQuestInvitation = 11,
    ClanWarRequest = 12,
};

// Where a location invitation (kind 5) sends the player, checked before any travel.
struct LocationInvitation {
    enum class Kind { ClanWar, Place, Scene };
    Kind kind = Kind::Scene;
    std::string scene;
    std::string room;
    std::int32_t portalId = -1;                 // Place only
    std::array<float, 3> position{0, 0, 0};     // Place only
};

// The trade's state as one refresh answer gives it.
struct TradeState {
    struct Entry {
        std::string id, name, data, seller;
        std::int32_t count = 0;
    };
    bool isOver = false;
    std::int64_t timeLeft = 0;
    bool isAllJoined = false;
    bool isCommitted = false;
    std::int32_t modCount = 0;
    bool change = false;
    std::vector<Entry> items;  // only when change

    // The trade screen closes on this answer.
    bool closes() const { return isOver || timeLeft <= 0; }
};

// The party the queued party data puts the player in; both none when not in a party.
struct PartyState {
    std::optional<std::string> leader;
    std::optional<std::vector<std::string>> members;
};

class NetworkSocial {
public:
    // Services of other subsystems these operations reach; their owners plug in here.
    struct SocialServices {
        // The scenes a location invitation may name (the managed scene registry).
        // Unset: the scenes the engine can load.
        std::function<bool(std::string_view scene)> isKnownScene;
    };
    static inline SocialServices socialServices;

    // ---- answer readers ------------------------------------------------------------------------------
    // Inbox records "0", "1", ... until the first missing index; a malformed record is skipped with a
    // warning (the reading goes on: its index is present).
    static std::vector<InboxRecord> readInbox(const gs::Object& answer);
    static std::optional<InboxRecord> readInboxRecord(const std::vector<std::string>& entries);
    static constexpr std::size_t INBOX_PAGE_SIZE = 10;
    // A location invitation's variable, whole or not at all: the scene must be known and every number
    // must be a plain finite decimal.
    static std::optional<LocationInvitation> readLocationInvitation(std::string_view variable,
                                                                    const std::function<bool(std::string_view)>& isKnownScene);
    // The friend preference answer: the two integers of friend k, none when the answer has no such entries.
    static std::optional<std::pair<std::int32_t, std::int32_t>> friendPreference(const gs::Object& answer, std::size_t k);
    // Duel session entries "0", "1", ... until the first missing index (id, player A, player B).
    static std::vector<std::array<std::string, 3>> readDuelSessions(const gs::Object& answer);
    // The room of a watchable duel ("dim" of two or more entries), none otherwise.
    static std::optional<std::string> duelRoom(const gs::Object& answer);
    static std::optional<TradeState> readTradeState(const gs::Object& answer);
    // The party after the queued action data; none when the answer has no "actions" (nothing changes).
    static std::optional<PartyState> readQueuedParty(const gs::Object& answer, std::string_view localPlayer);
    // The war location text "scene,room".
    static std::optional<std::pair<std::string, std::string>> readWarLocation(std::string_view location);

    // ---- sign-in secret ------------------------------------------------------------------------------
    // The sign-in keeps the account password here, in guarded memory and never on disk, so outgoing texts
    // can be scrubbed of it. Clearing wipes it.
    static void setSignInPassword(std::string_view password);
    static void clearSignInPassword();
    static bool hasSignInPassword();
    // Valid until the next set or clear.
    static std::string_view signInPassword();
    // The text with the player's own password and sign-in e-mail replaced by made-up values.
    static std::string scrubCredentials(std::string_view text);

    // ---- friends, inbox, players ---------------------------------------------------------------------
    void sendFriendRequest(std::string toId, ResponseCallback callback);
    void sendFriendRequestAccepted(std::string toId, ResponseCallback callback);
    void unFriend(std::string playerName, ResponseCallback callback);
    void getFriendPreference(std::vector<std::string> friendIds, ResponseCallback callback);
    void setFriendPreference(std::string friendId, std::int32_t preference1, std::int32_t preference2);
    void sendOfflineMessage(std::string toId, std::string subject, std::string msgBody, bool isClanMsg,
                            ResponseCallback callback);
    void getOfflineMessages(std::int32_t pageNumber, ResponseCallback callback);
    void getOfflineMessageBody(std::optional<std::string> msgId, ResponseCallback callback);
    void deleteOfflineMessage(std::optional<std::string> msgId, ResponseCallback callback);
    void deleteActionMessage(std::int64_t range, ResponseCallback callback);
    void getPlayerInfo(std::string playerName, ResponseCallback callback);
    void sendItem(std::string toId, std::string item, ResponseCallback callback);
    void sendHouseInvite(std::string toId, std::optional<std::string> id, std::optional<std::string> scene,
                         std::int32_t portalId, std::array<float, 3> pos, ResponseCallback callback);
    // Acts on a location invitation (inbox kind 5): rejected with a warning unless it reads whole and names
    // a known scene; a clan war is joined only once the server says it is still on. travel gets the checked
    // place; warIsOver runs when the server says the war has ended. False when rejected at once.
    bool acceptLocationInvitation(const InboxRecord& record, std::function<void(const LocationInvitation&)> travel,
                                  std::function<void()> warIsOver = {});
    void reportToxic(std::string target);
    void mutePlayer(std::string target);

    // ---- clans and clan wars -------------------------------------------------------------------------
    void saveClan(std::string clan, std::string description, ResponseCallback callback);
    void getClan(std::string clan, ResponseCallback callback);
    void getClanMembers(std::string clan, std::int32_t pageNumber, ResponseCallback callback);
    void deleteClan(std::string clan, ResponseCallback callback);
    void deleteClanMember(std::string memberName, std::string clan, ResponseCallback callback);
    void setClanMember(std::string clanMember, std::string clan, bool isAdmin, bool isCoLeader,
                       ResponseCallback callback);
    void sendClanInvite(std::string toId, std::string clan, ResponseCallback callback);
    void sendClanInviteAccepted(std::string inviter, std::string clan, ResponseCallback callback);
    void getOnlineClanMembersCount(std::string clan, ResponseCallback callback);
    void getClanScores(std::int32_t pageNumber, ResponseCallback callback);
    // victim: the beaten player, so the server counts each beat-down once.
    void updateClanScore(std::string clan, std::int32_t beatdowns, std::int32_t wins, std::string victim);
    // A remote player beaten by the local player died: one beat-down for the local clan. Only the beater's
    // client reports, once per death.
    void reportClanKill(std::string_view victim, std::string_view beatenBy);
    void getWarableClans(ResponseCallback callback);
    void sendWarReqToClan(std::string myClan, std::string clan, std::string map, ResponseCallback callback);
    void inviteClanWarParticipants(std::string inviter, std::string challengerClan, std::string challengeeClan,
                                   std::optional<std::string> map, ResponseCallback callback);
    void isClanWarOn(std::string location, ResponseCallback callback);
    void requestWarRoom(std::string room);

    // ---- duels, bets, tournaments --------------------------------------------------------------------
    void sendDuelRequest(std::string toId);
    void acceptDuelRequest(std::string fromId, ResponseCallback callback);
    void getDuelSessionList(ResponseCallback callback);
    void duelGetDimension(std::string sessionId, ResponseCallback callback);
    void duelShowUp(ResponseCallback callback);
    void duelKeepAlive();
    void getDuelBet(std::string sessionId, std::string playerA, std::string playerB, ResponseCallback callback);
    void placeDuelBet(std::string sessionId, std::string bettingOn, std::int32_t amount);
    void createTournament(std::int32_t maxParticipants, std::int32_t entryFee, std::string currency, bool isPrivate,
                          std::int32_t minLevel, std::int32_t maxLevel, bool isNoSpec, ResponseCallback callback);
    void getTournamentList(bool started, ResponseCallback callback);
    void getTournament(std::string tournament, ResponseCallback callback);
    void joinTournament(std::string tournamentName, ResponseCallback callback);
    void inviteToTournament(std::string toInvite);
    void getTournamentParticipants(std::string tournament, ResponseCallback callback);
    void spectateTournament(std::string tournament);
    void waitForTournamentMatchToStart(ResponseCallback callback);
    void isTournamentParticipant(ResponseCallback callback);
    void isInTournamentRing(ResponseCallback callback);

    // ---- forum, bounty, trade, party -----------------------------------------------------------------
    void getForumCategories(std::int32_t pageNumber, ResponseCallback callback);
    void getForumTopics(std::string category, std::int32_t pageNumber, ResponseCallback callback);
    void getForumPosts(std::string topic, std::int32_t pageNumber, ResponseCallback callback);
    void postToForum(std::string category, std::int64_t topicCreationDate, std::string subject, std::string body);
    void markForumPostJunk(std::string postId, std::int32_t postRange);
    void createBounty(const VorlikItem& item, std::int32_t count, std::string target, std::string reason,
                      ResponseCallback callback);
    void gotoBounty(std::string target, ResponseCallback callback);
    void sendTradeRequest(std::string to);
    void tradeAccept(std::string from, ResponseCallback callback);
    void tradeRefresh(std::int32_t modCount, ResponseCallback callback);
    void tradeAdd(std::string itemId, std::int32_t count);
    void tradeRemove(std::string itemId);
    void tradeCommit();
    void tradeExit();
    void sendPartyInvite(std::string to);
    void acceptPartyInvite(std::string from);
    void removePartyMember(std::string toRemove);
    void sendPartyQuestInvite(std::string sceneName, std::int32_t npcCount);
    void acceptPartyQuestInvite();
    void announceDeathInPartyQuest();
    void onQueuedActionData(bool timedOut, const gs::Object* answer);
    void deleteQueuedActionData();

protected:
    NetworkSocial() = default;
    ~NetworkSocial() = default;

private:
    NetworkCore& hub();
    PlayerAttackComponent* localPlayer();
    // A tracked-with-resend request built by build (read again at each repetition).
    void tracked(std::function<gs::Object()> build, ResponseCallback callback,
                 std::function<void(const gs::Object&)> onAnswer = {}, bool sendWhenLoggedOut = true,
                 bool onlyLoggedIn = false, bool appliesOnce = false);
    void notice(gs::Object request, bool onlyLoggedIn);

    std::string lastClanKillVictim;
    double lastClanKillTime = -1;
};

} // namespace game
