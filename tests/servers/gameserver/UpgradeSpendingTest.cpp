// The upgrade requests use up, on the server, the item that pays for them and tell the client which one
// went; a request for another player's item, or one that does not say what its item is, changes nothing.
#include <map>

#include "Loopback.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Store.h"

using namespace loopback;
using gs::Object;
namespace records = servers::game::records;

namespace {

class UpgradeSpending : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<servers::game::GameServer>(serverConfig());
    servers::game::Store& s = server->store();
    records::giveItem(s, "fay", "fay,1,Coat", "Coat", 1);
    records::giveItem(s, "fay", "fay,2,Axe", "Axe", 1);
    records::giveItem(s, "fay", "fay,9,Level Up Chip", "Level Up Chip", 2);
    records::giveItem(s, "fay", "fay,10,Level Down Chip", "Level Down Chip", 1);
    records::giveItem(s, "fay", "", "Strength Shake", 2);
    records::giveItem(s, "gus", "gus,1,Axe", "Axe", 1);
    records::giveItem(s, "gus", "", "Strength Shake", 3);
    ASSERT_TRUE(server->start());
  }
  void TearDown() override { server->stop(); }

  std::int32_t holds(const std::string& user, const std::string& key) {
    return records::itemCount(server->store(), user, key);
  }
  static std::vector<bool> flags(std::size_t n) { return std::vector<bool>(n, false); }

  std::unique_ptr<servers::game::GameServer> server;
};

TEST_F(UpgradeSpending, ALevelChipGoesOnlyForAnOwnedItemThatSaysWhatItIs) {
  Peer fay(*server);
  ASSERT_TRUE(fay.connectAndLogin("fay"));
  struct Case {
    const char* what;
    std::int16_t code;
    const char* sn;
    const char* clz;
    std::optional<std::size_t> conflicts;
    bool accepted;
  };
  const Case cases[] = {
      {"an outfit with its flags", 418, "fay,1,Coat", "Outfit", 14, true},
      {"an outfit without flags", 418, "fay,1,Coat", "Outfit", std::nullopt, false},
      {"an outfit with too few flags", 418, "fay,1,Coat", "Outfit", 3, false},
      {"a weapon with flags", 418, "fay,2,Axe", "Weapon", 14, false},
      {"no class", 418, "fay,2,Axe", nullptr, std::nullopt, false},
      {"another player's axe", 418, "gus,1,Axe", "Weapon", std::nullopt, false},
      {"an unknown serial", 418, "fay,404,Axe", "Weapon", std::nullopt, false},
      {"the own axe", 418, "fay,2,Axe", "Weapon", std::nullopt, true},
      {"no chip left", 418, "fay,2,Axe", "Weapon", std::nullopt, false},
      {"the own axe down", 456, "fay,2,Axe", "Weapon", std::nullopt, true},
      {"no down chip left", 456, "fay,2,Axe", "Weapon", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object req;
    req.putShort("a", c.code).putText("sn", c.sn);
    if (c.clz) req.putText("clz", c.clz);
    if (c.conflicts) req.putBoolArray("cfc", flags(*c.conflicts));
    EXPECT_EQ(fay.ask(req).getBool("status"), c.accepted);
  }
  EXPECT_EQ(holds("fay", "fay,9,Level Up Chip"), 0);
  EXPECT_EQ(holds("fay", "fay,10,Level Down Chip"), 0);
  EXPECT_EQ(holds("gus", "gus,1,Axe"), 1);
  // Up once, down once: the axe is back where it came from; the coat one up.
  auto level = [&](const char* sn) {
    auto bytes = server->store().get("itemLevel.fay", sn);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
  };
  EXPECT_EQ(level("fay,1,Coat"), "1");
  EXPECT_EQ(level("fay,2,Axe"), "0");
  // Each spent chip, then the grant that carries the step to the item of that serial.
  auto grant = [](const char* sn, int step) {
    return "UpItemLevel|1|{\"saveItemList0levelStep\":" + std::to_string(step) + ",\"saveItemList0targetSn\":\"" + sn + "\"}";
  };
  EXPECT_EQ(fay.queued(), (std::vector<std::string>{"remove|fay,9,Level Up Chip|1", grant("fay,1,Coat", 1),
                                                    "remove|fay,9,Level Up Chip|1", grant("fay,2,Axe", 1),
                                                    "remove|fay,10,Level Down Chip|1", grant("fay,2,Axe", -1)}));
}

TEST_F(UpgradeSpending, AStrengthUpgradeTakesOneOfThePlayersOwnShakesOrIsRefused) {
  Peer fay(*server);
  ASSERT_TRUE(fay.connectAndLogin("fay"));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fay.ask(Object().putShort("a", 80)).getBool("status"), true);
  EXPECT_EQ(fay.ask(Object().putShort("a", 80)).getBool("status"), false);
  EXPECT_EQ(holds("fay", "?Strength Shake"), 0);
  EXPECT_EQ(holds("gus", "?Strength Shake"), 3);
  auto strength = server->store().get("stats.fay", "strength");
  ASSERT_TRUE(strength);
  EXPECT_EQ(std::string(strength->begin(), strength->end()), "2");
  // A shake held without serial goes as a signed stack that merges into the client's own.
  const std::string taken = "Strength Shake|-1|{\"saveItemList0count\":-1}";
  EXPECT_EQ(fay.queued(), (std::vector<std::string>{taken, "UpStrength|1", taken, "UpStrength|1"}));
}

}  // namespace
