// The stand-in server's spawn lists per area record, and the loot of beaten NPCs: placed for the killer
// only after the server relayed its controller's death notice, once per death; everything else refused
// and logged.

#include "Loopback.h"

#include "gameserver_server/LootHandlers.h"

#include <mutex>

using namespace loopback;
using gs::Object;

namespace {

class SpawnAndNpcLoot : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.clientItemsPerSession = 1;  // a player's own item, to claim as a crate
    config.log = logInto(mutex, lines);
    server = std::make_unique<servers::game::GameServer>(config);
    ledger = servers::game::registerLootHandlers(*server);
    const std::string empty = "|0|0";
    server->store().put("spawnArea", "Empty", gs::Bytes(empty.begin(), empty.end()));
    ASSERT_TRUE(server->start());
    carl = join("carl");
    dora = join("dora");
  }
  std::unique_ptr<Peer> join(const std::string& name) {
    auto p = std::make_unique<Peer>(*server);
    EXPECT_TRUE(p->connectAndLogin(name));
    EXPECT_TRUE(p->join("Town"));
    return p;
  }
  bool logged(const std::string& text) {
    return carl->pumpUntil([&] {
      dora->client.processEvents();
      std::lock_guard lock(mutex);
      for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
      return false;
    });
  }
  static Object loot(const std::string& killer) {
    return Object().putShort("a", 415).putText("npc", "Thug").putText("killer", killer).putInt("npcLvl", 3)
        .putFloatArray("pos", {1, 2, 3}).putText("sector", "Town");
  }
  // The controller's death notice; "" names no killer.
  static Object death(std::int32_t id, const std::string& killer = "dora") {
    Object o = Object().putShort("a", 118).putBool("g", true).putShort("t", 6).putInt("id", id).putFloatArray("aoi", {0, 0, 0});
    if (!killer.empty()) o.putText("killer", killer);
    return o;
  }
  // The controller's own NPC: a spawn list answered, then its first announcement.
  void spawn(Peer& p, std::int32_t id) {
    p.ask(Object().putShort("a", 414).putText("id", "Fields"));
    p.toRoom(Object().putShort("a", 411).putBool("g", true).putShort("t", 5).putInt("id", id).putInt("lvl", 3)
                 .putText("objN", "Thug").putFloatArray("aoi", {0, 0, 0}).putFloatArray("rot", {0, 0, 0, 1}));
  }
  static Object hit(std::int32_t id, const std::string& by) {
    return Object().putShort("a", 122).putBool("g", true).putShort("t", 6).putInt("id", id).putFloat("health", 1)
        .putFloat("maxHealth", 10).putText("atk1", by).putFloatArray("aoi", {0, 0, 0});
  }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<servers::game::GameServer> server;
  std::shared_ptr<servers::game::LootLedger> ledger;
  std::unique_ptr<Peer> carl, dora;
};

TEST_F(SpawnAndNpcLoot, EachAreaGetsTheListOfItsRecord) {
  struct Case {
    const char* id;
    std::vector<std::string> list;  // empty: the answer carries no list
    int max;
    float time;
  };
  const Case cases[] = {
      {"BD_Infirmary", {"Thug", "Bully"}, 2, 0},
      {"Fields", {"Thug", "Bully", "Gunman"}, 4, 30},  // no record of its own: the default one
      {"Empty", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::size_t before = dora->answers(414).size();
    dora->client.sendExtensionRequest("z", Object().putShort("a", 414).putText("id", c.id).putText("sector", c.id));
    ASSERT_TRUE(dora->pumpUntil([&] { return dora->answers(414).size() > before; }));
    const Object answer = *dora->answers(414).back().params;
    ASSERT_TRUE(logged(std::string("spawn data of ") + c.id + " for dora"));
    if (c.list.empty()) {
      EXPECT_FALSE(answer.contains("list"));
      continue;
    }
    EXPECT_EQ(*answer.getTextArray("list"), c.list);
    EXPECT_EQ(answer.getFloatArray("difList")->size(), c.list.size());
    EXPECT_EQ(answer.getInt("max"), c.max);
    EXPECT_EQ(answer.getFloat("time"), c.time);
  }
}

TEST_F(SpawnAndNpcLoot, NpcLootFollowsARelayedDeathOfTheReportersOwnNpcOnce) {
  // Carl controls NPC 5, which he spawned and announced.
  spawn(*carl, 5);
  carl->toRoom(Object().putShort("a", 121).putInt("id", 5).putText("objN", "Thug"));
  ASSERT_TRUE(carl->pumpUntil([&] { return !carl->answers(121).empty(); }));
  ASSERT_TRUE(carl->answers(121)[0].params->getBool("good").value_or(false));

  carl->toRoom(loot("dora"));  // no death yet
  ASSERT_TRUE(logged("loot claim of carl refused: npc loot without a relayed death: Thug"));
  dora->toRoom(death(5));  // not dora's NPC: her notice earns nothing
  dora->toRoom(loot("dora"));
  ASSERT_TRUE(logged("loot claim of dora refused: npc loot without a relayed death")) << [&] {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }();
  EXPECT_EQ(ledger->unclaimed("dora"), 0u);

  carl->toRoom(hit(5, "dora"));
  carl->toRoom(death(5));
  carl->toRoom(loot("zed"));  // nobody of that name in the room: the death stays unspent
  ASSERT_TRUE(logged("npc loot for zed, who is not in the room"));
  carl->toRoom(loot("dora"));
  ASSERT_TRUE(logged("placed for dora where Thug fell"));
  EXPECT_EQ(ledger->unclaimed("dora"), 1u);
  carl->toRoom(loot("dora"));  // one drop per death
  ASSERT_TRUE(carl->pumpUntil([&] {
    dora->client.processEvents();
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
             return l.find("npc loot without a relayed death") != std::string::npos;
           }) >= 3;
  }));
  EXPECT_EQ(ledger->unclaimed("dora"), 1u);

  // The drop the server drew is what dora may claim.
  std::string drawn;
  {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (auto at = l.find(" placed for dora"); at != std::string::npos && l.starts_with("loot ")) drawn = l.substr(5, at - 5);
  }
  ASSERT_FALSE(drawn.empty());
  dora->toRoom(Object().putShort("a", 89).putText("l", drawn));
  ASSERT_TRUE(dora->pumpUntil([&] { return ledger->unclaimed("dora") == 0; }));

  // Crates: the server placed none, so none can be claimed.
  dora->toRoom(Object().putShort("a", 406).putInt("id", 3));
  ASSERT_TRUE(logged("pvp loot claim of dora refused: no crate 3 in the room"));
}

TEST_F(SpawnAndNpcLoot, ACratePaysItsFirstClaimerOnceAndLeavesTheRoom) {
  EXPECT_EQ(servers::game::placeCrate(*server, "Nowhere", 0, 0, 0), -1);
  const std::int32_t crate = servers::game::placeCrate(*server, "Town", 1, 0, 1);
  ASSERT_GE(crate, 0);
  // Somebody's own item of another template is no crate, whatever the claim says.
  carl->toRoom(Object().putShort("a", 433).putText("prefabName", "Car").putFloatArray("pos", {0, 0, 0}));
  ASSERT_TRUE(carl->pumpUntil([&] { return !carl->answers(433).empty(); }));
  const std::int32_t car = carl->answers(433)[0].params->getInt("id").value_or(-1);
  dora->toRoom(Object().putShort("a", 406).putInt("id", car));
  ASSERT_TRUE(logged("no crate " + std::to_string(car) + " in the room"));

  dora->toRoom(Object().putShort("a", 406).putInt("id", crate));
  ASSERT_TRUE(logged("crate " + std::to_string(crate) + " gave "));
  carl->toRoom(Object().putShort("a", 406).putInt("id", crate));
  dora->toRoom(Object().putShort("a", 406).putInt("id", crate));
  ASSERT_TRUE(logged("pvp loot claim of carl refused: no crate " + std::to_string(crate))) << [&] {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }();
  std::lock_guard lock(mutex);
  const auto paid = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.starts_with("crate " + std::to_string(crate) + " gave ");
  });
  EXPECT_EQ(paid, 1);
  const bool toDora = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" to dora"); });
  EXPECT_TRUE(toDora);
}

// What the clients drop where an NPC died, vouched for on its controller's relayed death notice, one claim
// each: a zombie's drool for every player in the room, the NPC's name tag for its killer (who hit it) while
// the killer's quest runs. A notice from someone who does not control the NPC vouches for nothing.
TEST_F(SpawnAndNpcLoot, AnNpcsDeathVouchesForTheDroolAndTheNameTagTheClientsDrop) {
  server->store().put("startedQuest.dora", "t1b_0001", gs::Bytes{'1'});
  struct Case {
    const char* kind;
    const char* killer;  // "" : none named
    std::size_t carlDrops, doraDrops;
  };
  const Case cases[] = {
      {"Zombie", "", 1, 1},      // drool for both, no tag without a killer
      {"Zombie", "dora", 1, 2},  // and dora's tag: her quest runs
      {"Thug", "carl", 0, 0},    // no quest for carl, no drool from a thug
      {"Thug", "dora", 0, 1},
      {"Thug", "zed", 0, 0},     // a killer not in the room
  };
  carl->ask(Object().putShort("a", 414).putText("id", "Fields"));
  std::int32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " killed by " + c.killer);
    ++id;
    // Carl's own NPC from the spawn list, announced, hit by its killer.
    carl->toRoom(Object().putShort("a", 411).putBool("g", true).putShort("t", 5).putInt("id", id).putInt("lvl", 3)
                     .putText("objN", c.kind).putFloatArray("aoi", {0, 0, 0}).putFloatArray("rot", {0, 0, 0, 1}));
    if (*c.killer) carl->toRoom(hit(id, c.killer));
    dora->toRoom(death(id, "dora"));  // not her NPC
    carl->toRoom(death(id, c.killer));
    carl->toRoom(death(id, ""));  // a second notice of the same death
    ASSERT_TRUE(carl->pumpUntil([&] {
      dora->client.processEvents();
      return ledger->unclaimed("carl") == c.carlDrops && ledger->unclaimed("dora") == c.doraDrops;
    }));
    for (auto [peer, name] : {std::pair{carl.get(), "carl"}, std::pair{dora.get(), "dora"}}) {
      for (const char* drop : {"Zombie Drool", "Name Tag"}) peer->toRoom(Object().putShort("a", 89).putText("l", drop));
      ASSERT_TRUE(peer->pumpUntil([&] { return ledger->unclaimed(name) == 0; }));
      peer->ask(Object().putShort("a", 414).putText("id", "Empty"));  // every claim handled before the next death
    }
  }
  // Ten claims of each kind: the drool granted four times, the tag twice, every other claim refused.
  auto refused = [&](const std::string& drop) {
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("refused: no such drop: " + drop) != std::string::npos;
    });
  };
  ASSERT_TRUE(carl->pumpUntil([&] {
    dora->client.processEvents();
    return refused("Zombie Drool") >= 6 && refused("Name Tag") >= 8;
  }));
  EXPECT_EQ(refused("Zombie Drool"), 6);
  EXPECT_EQ(refused("Name Tag"), 8);
}

// A beaten gunman sheds the ski mask its template dresses it in: one claim of it for its killer, ruined.
TEST_F(SpawnAndNpcLoot, ABeatenNpcsGearIsVouchedRuinedForItsKillerOnly) {
  const auto gear = servers::game::npcGear();
  ASSERT_EQ(gear.count("Gunman"), 1u);
  const std::string piece = gear.at("Gunman").front();
  const auto drops = servers::game::droppedItemNames();
  EXPECT_NE(std::find(drops.begin(), drops.end(), piece), drops.end());

  carl->ask(Object().putShort("a", 414).putText("id", "Fields"));
  carl->toRoom(Object().putShort("a", 411).putBool("g", true).putShort("t", 5).putInt("id", 70).putInt("lvl", 1)
                   .putText("objN", "Gunman").putFloatArray("aoi", {0, 0, 0}).putFloatArray("rot", {0, 0, 0, 1}));
  carl->toRoom(hit(70, "dora"));
  carl->toRoom(death(70, "dora"));
  carl->toRoom(death(70, "dora"));  // the same death again sheds nothing more
  ASSERT_TRUE(carl->pumpUntil([&] { dora->client.processEvents(); return ledger->unclaimed("dora") == 1; }));
  EXPECT_EQ(ledger->unclaimed("carl"), 0u);

  carl->toRoom(Object().putShort("a", 89).putText("l", "Loot Items"));
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Loot Items"));
  dora->toRoom(Object().putShort("a", 89).putText("l", "Loot Items"));
  ASSERT_TRUE(logged("loot Loot Items claimed by dora"));
  EXPECT_EQ(ledger->unclaimed("dora"), 0u);
  dora->toRoom(Object().putShort("a", 89).putText("l", "Loot Items"));
  ASSERT_TRUE(logged("loot claim of dora refused: no such drop: Loot Items"));
}

}  // namespace
