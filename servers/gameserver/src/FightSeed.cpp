// Seed kinds of fighters: the raises the server hands a player, as its upgrades do, and the rooms where hits
// start stat pumps.
#include "gameserver_server/Seed.h"

#include "FeatureRecords.h"
#include "gameserver_server/FightHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace servers::game {
namespace {

constexpr std::int32_t PICKUP_ITEM = 5;  // a queued message: the client picks the named item up

constexpr std::string_view TACKLE_SCOPE = "tackleLevel";
constexpr long long MAX_TACKLE_LEVEL = 10;

// The grant items the client applies to its character and never keeps.
constexpr std::array<std::string_view, 5> CHARACTER_GRANTS = {"LevelUp", "UpStrength", "UpMaxLife", "UpMaxEnergy", "UpTier"};

}  // namespace

void addFightSeedKinds(SeedKinds& kinds) {
  // "grant|USER|GRANT|TIMES": that many queued raises, one message each, as the server's upgrades queue them.
  kinds["grant"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long times = 0;
    if (f.size() != 3 || f[0].empty() || !amountOf(f[2], 1, 500, times) ||
        std::find(CHARACTER_GRANTS.begin(), CHARACTER_GRANTS.end(), f[1]) == CHARACTER_GRANTS.end())
      return false;
    for (long long i = 0; i < times; ++i) server.queueActionMessage(f[0], PICKUP_ITEM, f[1] + "|1");
    return true;
  };
  // "tackle|USER|LEVEL": the tackle level the server keeps for the player, handed out with each load of its
  // saved game (nothing in the game raises it: it is the server's to give).
  kinds["tackle"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long level = 0;
    if (f.size() != 2 || f[0].empty() || !amountOf(f[1], 0, MAX_TACKLE_LEVEL, level)) return false;
    feature::putText(server.store(), TACKLE_SCOPE, f[0], std::to_string(level));
    return true;
  };
  // "statPumpRoom|ROOM[|SECONDS]": a hit of one player on another in that room challenges the one hit to a
  // stat pump, a pair at most once in SECONDS (the referee's default when left out).
  kinds["statPumpRoom"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long seconds = 0;
    if (f.empty() || f.size() > 2 || f[0].empty() || f[0].size() > 64 || (f.size() == 2 && !amountOf(f[1], 0, 3600, seconds)))
      return false;
    feature::putText(server.store(), STAT_PUMP_ROOM_SCOPE, f[0], f.size() == 2 ? std::to_string(seconds) : std::string("default"));
    return true;
  };
}

gs::Bytes withKeptTackleLevel(const Store& store, std::string_view user, const gs::Bytes& state) {
  const auto kept = feature::getText(store, TACKLE_SCOPE, user);
  if (!kept || state.empty()) return state;
  nlohmann::ordered_json saved = nlohmann::ordered_json::parse(state.begin(), state.end(), nullptr, false);
  if (!saved.is_object()) return state;
  saved["tackleAttackLevel"] = std::atoi(kept->c_str());
  const std::string text = saved.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return gs::Bytes(text.begin(), text.end());
}

}  // namespace servers::game
