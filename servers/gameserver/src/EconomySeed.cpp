// Seed kinds of the economy and social play: crafting recipes, forum categories, dynamic store offers and
// the level the server keeps for a player.
#include "gameserver_server/Seed.h"

#include "FeatureRecords.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"

namespace servers::game {

void addEconomySeedKinds(SeedKinds& kinds) {
  // "recipe|ITEM|CATEGORY|MATERIALS|LEVEL|TIER|CLASS|NODOWNSCALE": materials "name=count" joined by ",";
  // the class is the one a level-scaled craft names ("" for a recipe that does not scale).
  kinds["recipe"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long level = 0, tier = 0;
    if (f.size() != 7 || f[0].empty() || f[1].empty() || f[1].find(',') != std::string::npos || f[2].empty() ||
        !amountOf(f[3], 1, 1000, level) || !amountOf(f[4], 0, 100, tier) || (f[6] != "0" && f[6] != "1"))
      return false;
    for (const std::string& part : feature::split(f[2], ',')) {
      const std::size_t eq = part.find('=');
      long long n = 0;
      if (eq == std::string::npos || eq == 0 || !amountOf(part.substr(eq + 1), 1, 1000, n)) return false;
    }
    records::setRecipe(server.store(), f[0],
                       records::Recipe{f[1], f[2], static_cast<std::int32_t>(level), static_cast<std::int32_t>(tier), f[5],
                                       f[6] == "1"});
    return true;
  };
  kinds["forumCategory"] = [](GameServer& server, const std::vector<std::string>& f) {
    if (f.size() != 1 || f[0].empty() || f[0].size() > 64) return false;
    records::addForumCategory(server.store(), f[0]);
    return true;
  };
  // "dynamicOffer|STOREID|ITEM|CURRENCY|PRICE|RECORD": the store id may be empty (the misc list of a store
  // whose set sends its misc button there); the record is the item's saved state, a JSON object.
  kinds["dynamicOffer"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long price = 0;
    if (f.size() < 5 || !amountOf(f[3], 0, 100000000, price)) return false;
    std::string record = f[4];
    for (std::size_t i = 5; i < f.size(); ++i) record += "|" + f[i];
    return records::setDynamicStoreOffer(server.store(), f[0], f[1], record, f[2], static_cast<std::int32_t>(price));
  };
  // The client learns the level from as many "grant|USER|LevelUp|N" lines: a save of a lower level (one made
  // with the grants applied and confirmed) takes the server's level down.
  kinds["level"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long level = 0;
    if (f.size() != 2 || f[0].empty() || !amountOf(f[1], 1, 1000, level)) return false;
    records::setLevel(server.store(), f[0], static_cast<std::int32_t>(level));
    return true;
  };
}

}  // namespace servers::game
