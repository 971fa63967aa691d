#pragma once
// The stand-in server's answers between players: friends and the inbox, profiles, items sent, house
// invitations, clans and clan wars, duels and bets, tournaments, the forum, bounties, trades and parties.
// Clan roles, duel and tournament rules, bets and bounty rewards are checked against the server's own
// records, never against what a client claims.

#include <cstdint>
#include <string_view>

namespace servers::game {

class GameServer;

// Registers the handlers; the server's constructor calls it.
void registerSocialHandlers(GameServer& server);

// Seconds within which reports of one player's beat-down count once.
inline constexpr double CLAN_KILL_DEDUP_SECONDS = 5.0;

}  // namespace servers::game
