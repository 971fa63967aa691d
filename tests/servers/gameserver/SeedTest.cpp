// The seed file: each kind's lines set the records they name, and a line not understood stops at its number.
#include "Loopback.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Seed.h"

#include <sstream>

using namespace loopback;
namespace records = servers::game::records;

namespace {

TEST(GameServerSeed, SetsPricesWalletsAndWaitingItems) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("# prices\ncatalog|Apple|$|5\r\nmoney|ann|$|500\n\nitem|ann|Apple|2\nquestFee|Rounds|$|30\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  EXPECT_EQ(records::money(server.store(), "ann", "$"), 500);
}

TEST(GameServerSeed, NamesTheNpcsOfAnAreasSpawnData) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("spawnArea|Yard|Gunman*1,Thug*2|3|15\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  const auto kept = server.store().get("spawnArea", "Yard");
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "Gunman*1,Thug*2|3|15");
TEST(GameServerSeed, SetsTheSettingsReplysEntriesAndFields) {
  servers::game::GameServer server(serverConfig());
  const auto before = records::settingsReply(server.store());
  ASSERT_EQ(before.size(), 6u);
  std::istringstream seed("settings|0|16\nsettings|1|2\nsettingsField|15|weapons,armor\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  const auto after = records::settingsReply(server.store());
  EXPECT_EQ(after[0], "16");
  EXPECT_EQ(after[1], "2");
  EXPECT_EQ(after[2], before[2]);
  std::vector<std::string> fields;
  for (std::size_t at = 0, next; at <= after[5].size(); at = next + 1) {
    next = after[5].find('|', at);
    if (next == std::string::npos) next = after[5].size();
    fields.push_back(after[5].substr(at, next - at));
  }
  ASSERT_EQ(fields.size(), 20u);
  EXPECT_EQ(fields[15], "weapons,armor");
  EXPECT_EQ(fields[18], "5");  // the stand-in's own NPC budget stays where the seed says nothing
}

TEST(GameServerSeed, StopsAtTheFirstLineNotUnderstood) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"catalog|Apple|$|5\nwallet|ann|$|5\n", "seed line 2 is not understood"},   // unknown kind
      {"money|ann|$|-1\n", "seed line 1 is not understood"},                     // below zero
      {"money|ann|$|100000001\n", "seed line 1 is not understood"},              // beyond the cap
      {"catalog|Apple|$|5x\n", "seed line 1 is not understood"},                 // not a number
      {"item|ann|Apple|0\n", "seed line 1 is not understood"},                   // no items
      {"item|ann|A,B|1\n", "seed line 1 is not understood"},                     // a list where a name is meant
      {"questFee|Rounds|VIPs|5\n", "seed line 1 is not understood"},             // fees are in dollars
      {"#\nmoney|ann|$\n", "seed line 2 is not understood"},                     // a field short
      {"spawnArea|Yard|Gunman*1|101|0\n", "seed line 1 is not understood"},    // too many at once
      {"spawnArea|Yard|Gunman,*2|2|0\n", "seed line 1 is not understood"},     // an entry without a name
      {"settings|5|x\n", "seed line 1 is not understood"},                       // the settings text is fields
      {"settingsField|20|x\n", "seed line 1 is not understood"},                 // no such field
      {"settingsField|-1|x\n", "seed line 1 is not understood"},
  };
  for (const auto& c : cases) {
    servers::game::GameServer server(serverConfig());
    std::istringstream seed(c.text);
    std::string error;
    EXPECT_FALSE(servers::game::applySeed(server, seed, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
