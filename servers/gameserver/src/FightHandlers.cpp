// Referee of the fights between two players. State lives here for the run; handlers run on the server
// thread, challenges may come from any thread, so the records are guarded by one mutex that is never held
// while a message goes out. Hits in the rooms the seed names start stat pumps: the one hit is challenged
// with the hitter as challenger, a pair of players once in the room's time.

#include "gameserver_server/FightHandlers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "FeatureRecords.h"
#include "gameserver_server/GameServer.h"

#include <cstdio>
#include <cstdlib>

namespace servers::game {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int16_t ACTION_INIT_STAT_PUMP = 103;
constexpr std::int16_t ACTION_START_STAT_PUMP = 104;
constexpr std::int16_t ACTION_SWIPE_STAT_PUMP = 105;
constexpr std::int16_t ACTION_END_STAT_PUMP = 106;
constexpr std::int16_t TARGET_PLAYER = 4;

struct Challenge {
  std::string challenger;
  Clock::time_point at;
};

struct Pump {
  std::string initiator, target, room;
  Clock::time_point started;
  std::map<std::string, float> score;
  std::map<std::string, Clock::time_point> lastSwipe;
};

struct Verdict {
  std::string winner, loser;
  float damage = 0;
};

class Referee final : public FightReferee {
 public:
  Referee(GameServer& server, FightRules rules) : server_(server), rules_(rules) {}

  bool challengeStatPump(const std::string& challenger, const std::string& target) override {
    if (challenger.empty() || target.empty() || challenger == target) return false;
    {
      std::lock_guard lock(mutex_);
      if (busy(challenger) || busy(target)) return false;
      challenges_[target] = Challenge{challenger, server_.now()};
    }
    sendChallenge(challenger, target);
    return true;
  }

  // A relayed hit in a room with stat pumps on: the one hit is challenged, unless either is in a pump or a
  // challenge already or this pair was challenged lately.
  void onHit(const std::string& room, const std::string& hitter, const std::string& hit) {
    const auto kept = feature::getText(server_.store(), STAT_PUMP_ROOM_SCOPE, room);
    if (!kept || hitter == hit) return;
    const double seconds = *kept == "default" ? rules_.pairSeconds : std::strtod(kept->c_str(), nullptr);
    {
      std::lock_guard lock(mutex_);
      const auto now = server_.now();
      forgetPairs(now);
      const auto pair = hitter < hit ? std::make_pair(hitter, hit) : std::make_pair(hit, hitter);
      if (pairs_.count(pair) || pairs_.size() >= rules_.maxPairs || busy(hitter) || busy(hit)) return;
      pairs_[pair] = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
      challenges_[hit] = Challenge{hitter, now};
    }
    server_.log("stat pump: " + hitter + " challenges " + hit + " in " + room);
    sendChallenge(hitter, hit);
  }

  // What runs out while nobody swipes: a pump whose time is up or that a player left, a challenge never
  // taken up, a pair's wait.
  void onTick() {
    std::vector<Verdict> verdicts;
    {
      std::lock_guard lock(mutex_);
      const auto now = server_.now();
      forgetPairs(now);
      std::erase_if(challenges_, [&](const auto& c) { return secondsSince(c.second.at) > rules_.challengeSeconds; });
      std::erase_if(pumps_, [&](const Pump& pump) {
        const bool initiatorHere = inRoom(pump.room, pump.initiator), targetHere = inRoom(pump.room, pump.target);
        if (!initiatorHere && !targetHere) return true;
        std::optional<Verdict> v;
        if (!initiatorHere || !targetHere)
          v = Verdict{initiatorHere ? pump.initiator : pump.target, initiatorHere ? pump.target : pump.initiator, rules_.minDamage};
        else
          v = judge(pump);
        if (v) verdicts.push_back(*v);
        return v.has_value();
      });
    }
    for (const Verdict& v : verdicts) announce(v);
  }

  bool inStatPump(const std::string& player) const override {
    std::lock_guard lock(mutex_);
    return pumpOf(player) != pumps_.end();
  }

  // The challenged player's answer to the opening swipe, relayed to the challenger as any broadcast is; a
  // failed opening ends the challenge here, whatever the client does next.
  void onInitAnswer(const Request& r) {
    const std::string* to = r.params.getText("to");
    const std::string* name = r.params.getText("playerName");
    if (!to || *to == r.userName || (name && *name != r.userName) || r.params.getShort("t") != TARGET_PLAYER) return;
    // Challenges are the server's alone: a player's message that names a target is not passed on.
    if (r.params.contains("target") || !r.params.getBool("swipeSuceed")) return;
    const bool succeeded = *r.params.getBool("swipeSuceed");
    {
      // Only the answer to an open challenge, to its challenger, is passed on.
      std::lock_guard lock(mutex_);
      auto it = challenges_.find(r.userName);
      if (it == challenges_.end() || it->second.challenger != *to) return;
      if (!succeeded) challenges_.erase(it);
    }
    server_.log("stat pump: " + r.userName + (succeeded ? " took up " : " failed the opening swipe against ") + *to);
    server_.sendTo(*to, r.params, r.userName);
  }

  // Only the player the server challenged may start the pump, against that challenger, while the
  // challenge is open and both are in one room.
  void onStart(const Request& r) {
    const std::string* initiator = r.params.getText("initiator");
    if (!initiator) return;
    {
      std::lock_guard lock(mutex_);
      auto it = challenges_.find(r.userName);
      if (it == challenges_.end() || it->second.challenger != *initiator) return;
      const bool fresh = secondsSince(it->second.at) <= rules_.challengeSeconds;
      challenges_.erase(it);
      if (!fresh || pumpOf(*initiator) != pumps_.end() || pumpOf(r.userName) != pumps_.end()) return;
      if (!inRoom(r.roomName, *initiator)) return;
      Pump pump{*initiator, r.userName, r.roomName, server_.now(), {{*initiator, 0.0f}, {r.userName, 0.0f}}, {}};
      pumps_.push_back(std::move(pump));
    }
    server_.log("stat pump started: " + *initiator + " against " + r.userName + " in " + r.roomName);
    gs::Object m;
    m.putShort("a", ACTION_START_STAT_PUMP).putText("initiator", *initiator).putText("target", r.userName);
    server_.sendTo(*initiator, m);
    server_.sendTo(r.userName, m);
  }

  // A swipe counts for the session that sent it, in the pump it is in; its size is bounded and its pace
  // limited, so no claim can win a pump by itself.
  void onSwipe(const Request& r) {
    std::optional<Verdict> verdict;
    std::string counted;
    {
      std::lock_guard lock(mutex_);
      auto it = pumpOf(r.userName);
      if (it == pumps_.end()) return;
      Pump& pump = *it;
      const std::string* initiator = r.params.getText("initiator");
      const std::string* target = r.params.getText("target");
      if (!initiator || !target || *initiator != pump.initiator || *target != pump.target) return;
      const std::string& other = r.userName == pump.initiator ? pump.target : pump.initiator;
      if (!inRoom(r.roomName, other)) {
        verdict = Verdict{r.userName, other, rules_.minDamage};  // the opponent left
      } else {
        auto speed = r.params.getFloat("speed");
        const auto now = server_.now();
        auto last = pump.lastSwipe.find(r.userName);
        const bool tooSoon = last != pump.lastSwipe.end() &&
                             std::chrono::duration<double>(now - last->second).count() < rules_.minSwipeGapSeconds;
        if (speed && std::isfinite(*speed) && !tooSoon) {
          pump.lastSwipe[r.userName] = now;
          const float value = std::clamp(*speed, -rules_.maxSwipeSpeed, rules_.maxSwipeSpeed);
          pump.score[r.userName] += value;
          char line[96];
          std::snprintf(line, sizeof line, " %.1f (%.1f against %.1f)", value, pump.score[r.userName], pump.score[other]);
          counted = "stat pump swipe by " + r.userName + line;
        }
        verdict = judge(pump);
      }
      if (verdict) pumps_.erase(it);
    }
    if (!counted.empty()) server_.log(counted);
    if (verdict) announce(*verdict);
  }

 private:
  double secondsSince(Clock::time_point t) const { return std::chrono::duration<double>(server_.now() - t).count(); }
  std::vector<Pump>::iterator pumpOf(const std::string& player) {
    return std::find_if(pumps_.begin(), pumps_.end(),
                        [&](const Pump& p) { return p.initiator == player || p.target == player; });
  }
  std::vector<Pump>::const_iterator pumpOf(const std::string& player) const {
    return std::find_if(pumps_.begin(), pumps_.end(),
                        [&](const Pump& p) { return p.initiator == player || p.target == player; });
  }

  void sendChallenge(const std::string& challenger, const std::string& target) {
    gs::Object m;
    m.putShort("a", ACTION_INIT_STAT_PUMP).putText("playerName", challenger).putText("target", target);
    server_.pushMessage(target, m);
  }

  void forgetPairs(Clock::time_point now) {
    std::erase_if(pairs_, [&](const auto& p) { return p.second <= now; });
  }

  bool busy(const std::string& player) {
    if (pumpOf(player) != pumps_.end()) return true;
    for (auto it = challenges_.begin(); it != challenges_.end();) {
      if (secondsSince(it->second.at) > rules_.challengeSeconds) {
        it = challenges_.erase(it);
        continue;
      }
      if (it->first == player || it->second.challenger == player) return true;
      ++it;
    }
    return false;
  }

  bool inRoom(const std::string& room, const std::string& player) const {
    if (room.empty()) return false;
    const auto users = server_.usersInRoom(room);
    return std::find(users.begin(), users.end(), player) != users.end();
  }

  std::optional<Verdict> judge(const Pump& pump) const {
    const float a = pump.score.at(pump.initiator), b = pump.score.at(pump.target);
    const float lead = std::fabs(a - b);
    if (lead < rules_.winningLead && secondsSince(pump.started) < rules_.pumpSeconds) return std::nullopt;
    // A tie at the end goes to the challenged player: the challenger has to out-swipe it.
    const bool initiatorWins = a > b;
    Verdict v{initiatorWins ? pump.initiator : pump.target, initiatorWins ? pump.target : pump.initiator, 0};
    v.damage = std::clamp(lead * rules_.damagePerLead, rules_.minDamage, rules_.maxDamage);
    return v;
  }

  void announce(const Verdict& v) {
    char damage[32];
    std::snprintf(damage, sizeof damage, "%.1f", v.damage);
    server_.log("stat pump won by " + v.winner + " over " + v.loser + ", damage " + damage);
    gs::Object m;
    m.putShort("a", ACTION_END_STAT_PUMP).putText("winner", v.winner).putText("loser", v.loser).putFloat("damage", v.damage);
    server_.sendTo(v.winner, m);
    server_.sendTo(v.loser, m);
  }

  GameServer& server_;
  const FightRules rules_;
  mutable std::mutex mutex_;
  std::map<std::string, Challenge> challenges_;  // by the challenged player
  std::vector<Pump> pumps_;
  std::map<std::pair<std::string, std::string>, Clock::time_point> pairs_;  // challenged lately, until then
};

}  // namespace

std::shared_ptr<FightReferee> registerFightHandlers(GameServer& server, FightRules rules) {
  auto referee = std::make_shared<Referee>(server, rules);
  server.onRequest(ACTION_INIT_STAT_PUMP, [referee](const Request& r) { referee->onInitAnswer(r); });
  server.onRequest(ACTION_START_STAT_PUMP, [referee](const Request& r) { referee->onStart(r); });
  server.onRequest(ACTION_SWIPE_STAT_PUMP, [referee](const Request& r) { referee->onSwipe(r); });
  server.onPlayerHit([referee](const std::string& room, const std::string& hitter, const std::string& hit) {
    referee->onHit(room, hitter, hit);
  });
  server.onTick([referee] { referee->onTick(); });
  return referee;
}

}  // namespace servers::game
