// The server starts only when everything it grants is an item template the shipped client has.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Loopback.h"
#include "gameserver_server/AccountHandlers.h"
#include "gameserver_server/FightHandlers.h"
#include "gameserver_server/Grants.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Seed.h"

namespace {

struct Started {
  bool ok = false;
  std::vector<std::string> lines;
};

// A server as the process builds it, with a seed, checked against the shipped client's templates.
Started startWith(const std::string& seed) {
  Started out;
  auto config = loopback::serverConfig();
  config.clientTemplates = "content/resources";
  auto lock = std::make_shared<std::mutex>();
  config.log = [&out, lock](std::string_view line) {
    std::lock_guard<std::mutex> hold(*lock);
    out.lines.emplace_back(line);
  };
  servers::game::GameServer server(config);
  servers::game::registerFightHandlers(server);
  servers::game::registerAccountHandlers(server);
  servers::game::registerLootHandlers(server);
  std::istringstream in(seed);
  std::string error;
  EXPECT_TRUE(servers::game::applySeed(server, in, error)) << error;
  out.ok = server.start();
  server.stop();
  return out;
}

TEST(Grants, TheShippedGrantsAndEveryJourneysSeedAreAllTemplatesOfTheClient) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator("journeys")) {
    std::ifstream file(entry.path() / "seed");
    if (!file) continue;
    ++seeds;
    SCOPED_TRACE(entry.path().string());
    std::stringstream seed;
    seed << file.rdbuf();
    const Started s = startWith(seed.str());
    EXPECT_TRUE(s.ok);
    for (const auto& l : s.lines) EXPECT_EQ(l.find("grant names no client template"), std::string::npos) << l;
  }
  EXPECT_GE(seeds, 2);
}

TEST(Grants, AGrantTheClientCannotBuildStopsTheStartWithALineNamingIt) {
  const Started s = startWith("catalog|Hoverboard|$|10\nitem|fay|Unicorn Saddle|1\nitem|fay|Apple|2\n");
  EXPECT_FALSE(s.ok);
  auto has = [&](const std::string& part) {
    for (const auto& l : s.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("grant names no client template: Unicorn Saddle (seed item for fay)"));
  EXPECT_TRUE(has("grant names no client template: Hoverboard (catalog)"));
  EXPECT_FALSE(has("Apple"));
}

TEST(Grants, NamesAreLookedUpAsTheClientDoes) {
  const auto names = servers::game::clientTemplateNames("content/resources");
  EXPECT_TRUE(names.contains("House"));      // the home the server sells
  EXPECT_TRUE(names.contains("VIP Token"));  // a name with a blank, from its file name
  EXPECT_TRUE(servers::game::clientCanBuild(names, "Apple"));
  EXPECT_TRUE(servers::game::clientCanBuild(names, "Apple 2"));  // a numbered copy of a template
  EXPECT_FALSE(servers::game::clientCanBuild(names, "Pear"));
  EXPECT_FALSE(servers::game::clientCanBuild(names, ""));
}

}  // namespace
