#pragma once
// The stand-in server as referee of fights between two players: the stat pump (the server's challenge,
// the challenged player's opening swipe, the swipes of both and the verdict) and the prize-fight start.
// Every outcome is decided from what the server itself saw: who it challenged, who answered, what each
// session sent and when; names in a request body only have to agree with that.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace servers::game {

class GameServer;

struct FightRules {
  double challengeSeconds = 30;     // a stat-pump challenge may be taken up this long
  double pumpSeconds = 15;          // a pump then ends with the one ahead winning
  float winningLead = 2000;         // a lead this large ends the pump at once
  float maxSwipeSpeed = 5000;       // a larger swipe counts as this much
  double minSwipeGapSeconds = 0.3;  // a player's swipes closer than this are dropped (a panel lasts 0.5 s)
  float damagePerLead = 0.01f;      // the winner's final hit grows with its lead...
  float minDamage = 1, maxDamage = 50;  // ...within these bounds
  // A player's hit on another challenges the one hit (the hitter its challenger) only in a room the server
  // has stat pumps on (none unless its seed names one: statPumpRoom|ROOM[|SECONDS]), and one pair of
  // players at most once in that room's SECONDS, by default this long.
  double pairSeconds = 300;
  std::size_t maxPairs = 4096;  // pairs remembered at once; while that many wait out their time, hits challenge no one
};

// The records of the rooms with stat pumps on, by room name: the seconds between two challenges of a pair.
inline constexpr std::string_view STAT_PUMP_ROOM_SCOPE = "statPumpRoom";

class FightReferee {
 public:
  virtual ~FightReferee() = default;
  // The server challenges target to a stat pump with challenger (both online, neither in a pump or an
  // open challenge). Safe from any thread. False when refused.
  virtual bool challengeStatPump(const std::string& challenger, const std::string& target) = 0;
  // Whether a stat pump with this player runs (inspection for tests; safe from any thread).
  virtual bool inStatPump(const std::string& player) const = 0;
};

// Registers the fight codes on the server and returns the referee (kept alive by the handlers too).
std::shared_ptr<FightReferee> registerFightHandlers(GameServer& server, FightRules rules = {});

}  // namespace servers::game
