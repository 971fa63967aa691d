// Seed kinds of fighters: the raises the server hands a player, as its upgrades do.
#include "gameserver_server/Seed.h"

#include "gameserver_server/GameServer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace servers::game {
namespace {

constexpr std::int32_t PICKUP_ITEM = 5;  // a queued message: the client picks the named item up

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
}

}  // namespace servers::game
