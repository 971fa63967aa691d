// What the stand-in server leaves when a player is beaten by others, and what it shows of a beaten NPC:
// name tags by the killer's quest, scrap from level 7, the ruined equipment the dead player wore, a crate
// in the room; NPC money as a room item that leaves with its claim. And the AI enemies' driver (119) and
// new targets (117).

#include "Loopback.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Seed.h"
#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <sstream>

using namespace loopback;
using gs::Object;

namespace {

class BeatenPlayerLoot : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.log = logInto(mutex, lines);
    server = std::make_unique<servers::game::GameServer>(config);
    ledger = servers::game::registerLootHandlers(*server);
    servers::game::records::setSettingField(server->store(), 6, "1");  // beaten players drop scrap
    ASSERT_TRUE(server->start());
    carl = join("carl");
    dora = join("dora");
    world = {carl.get(), dora.get()};
    carl->world = &world;
    dora->world = &world;
  }
  std::unique_ptr<Peer> join(const std::string& name) {
    auto p = std::make_unique<Peer>(*server);
    EXPECT_TRUE(p->connectAndLogin(name));
    EXPECT_TRUE(p->join("Town"));
    return p;
  }
  void moveTo(Peer& p, float x, float z) {
    p.toRoom(Object().putShort("a", 1).putBool("g", true).putShort("t", 1).putFloatArray("pos", {x, 0, z}));
  }
  // Dora, level 8, wearing a jacket and a bat, is hit by carl and dies; carl is owed `owed` drops then.
  void beatDora(std::size_t owed = 4) {
    moveTo(*carl, 1, 1);
    moveTo(*dora, 4, 2);
    const nlohmann::json record = {{"saveItemList0sn", "dora,7,Leather Jacket"}, {"saveItemList0price", 400},
                                   {"saveItemList0life", 80.0}, {"saveItemList0maxLife", 100.0},
                                   {"saveItemList2sn", "dora,8,Bat"}, {"saveItemList2price", 2500},
                                   {"saveItemList2life", 50.0}, {"saveItemList2maxLife", 60.0},
                                   {"saveItemList2tag", "a|b"}};
    dora->client.setUserVariables(Object()
                                      .putObject("st", Object().putInt("level", 8))
                                      .putObject("eq", Object().putTextArray("eq", {"Leather Jacket,,Bat,", record.dump()})));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->userPosition("dora").has_value() && server->userVariables("dora")->contains("eq"); }));
    carl->toRoom(Object().putShort("a", 54).putBool("g", true).putShort("t", 4).putText("to", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return !server->received(54).empty(); }));
    // The dying client's plain notice, without a broadcast header: the room is told as of a broadcast.
    dora->toRoom(Object().putShort("a", 6).putText("playerName", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return ledger->unclaimed("carl") == owed; })) << ledger->unclaimed("carl");
    ASSERT_TRUE(carl->pumpUntil([&] {
      for (const gs::Event& e : carl->events)
        if (e.params && e.params->getShort("a") == 6 && e.params->getText("playerName") &&
            *e.params->getText("playerName") == "dora")
          return true;
      return false;
    }));
  }
  std::vector<std::string> queued(const std::string& user) {
    std::vector<std::string> bodies;
    for (const std::string& key : server->store().keys("actionMessage." + user)) {
      auto bytes = server->store().get("actionMessage." + user, key);
      auto decoded = gs::decodePayload(*bytes);
      const gs::Bytes* body = decoded.object ? decoded.object->getBytes("body") : nullptr;
      if (body) bodies.emplace_back(body->begin(), body->end());
    }
    return bodies;
  }
  void claim(Peer& p, const std::string& name) { p.toRoom(Object().putShort("a", 89).putText("l", name)); }
  bool logged(const std::string& text) {
    return carl->pumpUntil([&] {
      std::lock_guard lock(mutex);
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    });
  }
  // The room items a peer has been shown and not yet told are gone, by template.
  std::map<std::int32_t, std::string> shownItems(Peer& p) {
    std::map<std::int32_t, std::string> items;
    for (const gs::Event& e : p.events) {
      if (e.kind != gs::EventKind::ProximityListUpdate) continue;
      for (const auto& it : e.addedItems) {
        const gs::Value* prefab = it->getVariable("prefabName");
        const std::string* name = prefab ? prefab->as<std::string>() : nullptr;
        items[it->id()] = name ? *name : "";
      }
      for (const auto& it : e.removedItems) items.erase(it->id());
    }
    return items;
  }
  std::vector<Object> answers(Peer& p, std::int16_t code) {
    std::vector<Object> out;
    for (const gs::Event& e : p.answers(code)) out.push_back(*e.params);
    return out;
  }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<servers::game::GameServer> server;
  std::shared_ptr<servers::game::LootLedger> ledger;
  std::unique_ptr<Peer> carl, dora;
  std::vector<Peer*> world;
};

TEST_F(BeatenPlayerLoot, ABeatenPlayerLeavesTagScrapRuinedEquipmentAndACrate) {
  beatDora();
  // A crate where dora stood, seen by both.
  std::int32_t crate = -1;
  ASSERT_TRUE(carl->pumpUntil([&] {
    for (const auto& [id, name] : shownItems(*carl))
      if (name == servers::game::PVP_CRATE_TEMPLATE) crate = id;
    return crate >= 0 && shownItems(*dora).count(crate);
  }));
  EXPECT_TRUE(logged("dora beaten by carl in Town"));
  EXPECT_TRUE(logged("crate " + std::to_string(crate) + " placed where dora was beaten"));

  // Without a quest of carl's the tag is the single one; three are refused.
  claim(*carl, "Name Tag|3");
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Name Tag|3"));
  claim(*carl, "Name Tag");
  claim(*carl, "Scrap Item");
  claim(*carl, "Scrap Item");  // one scrap a beating
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Scrap Item"));
  claim(*carl, "Loot Items");
  claim(*carl, "Loot Items");
  claim(*carl, "Loot Items");  // she wore two pieces
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Loot Items"));
  carl->toRoom(Object().putShort("a", 406).putInt("id", crate));
  ASSERT_TRUE(logged("crate " + std::to_string(crate) + " gave "));
  ASSERT_TRUE(carl->pumpUntil([&] { return queued("carl").size() == 5; }));
  EXPECT_TRUE(logged("loot Name Tag claimed by carl"));
  EXPECT_EQ(ledger->unclaimed("carl"), 0u);
  EXPECT_EQ(ledger->unclaimed("dora"), 0u);  // the dead player earns nothing from its own death
  ASSERT_TRUE(dora->pumpUntil([&] { return !shownItems(*dora).count(crate); }));

  const auto bodies = queued("carl");
  EXPECT_EQ(bodies[0], "Name Tag|1");
  EXPECT_EQ(bodies[1], "Scrap Item|1");
  struct Piece {
    const char* name;
    std::int64_t price;
    double maxLife;
  };
  const Piece pieces[] = {{"Leather Jacket", 40, 100}, {"Bat", 100, 60}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(pieces[i].name);
    const std::string& body = bodies[2 + i];
    const std::string head = std::string(pieces[i].name) + "|1|";
    ASSERT_TRUE(body.starts_with(head)) << body;
    std::string text = body.substr(head.size());
    ASSERT_EQ(text.find('|'), std::string::npos);  // a "|" of the record travels escaped
    for (std::size_t at; (at = text.find("zelpipedelimzel")) != std::string::npos;) text.replace(at, 15, "|");
    const auto one = nlohmann::json::parse(text);
    EXPECT_EQ(one["saveItemList0sn"], "");
    EXPECT_EQ(one["saveItemList0life"], 0.0);
    EXPECT_EQ(one["saveItemList0price"], pieces[i].price);
    EXPECT_EQ(one["saveItemList0maxLife"], pieces[i].maxLife);
    if (i == 1) {
      EXPECT_EQ(one["saveItemList0tag"], "a|b");
    }
  }
}

// A piece dora loot-blocked with a loot blocker (the server's own record of it) is no loot for her killer.
TEST_F(BeatenPlayerLoot, ALootBlockedPieceIsNoLootForTheKiller) {
  servers::game::Store& s = server->store();
  servers::game::records::giveItem(s, "dora", "dora,8,Bat", "Bat", 1);
  servers::game::records::giveItem(s, "dora", "dora,9,Loot Blocker", "Loot Blocker", 1);
  ASSERT_EQ(dora->ask(Object().putShort("a", 407).putText("sn", "dora,8,Bat")).getBool("status"), true);
  beatDora(3);
  claim(*carl, "Loot Items");
  claim(*carl, "Loot Items");
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Loot Items"));
  ASSERT_TRUE(carl->pumpUntil([&] { return queued("carl").size() == 1; }));
  EXPECT_TRUE(queued("carl")[0].starts_with("Leather Jacket|1|")) << queued("carl")[0];
}

TEST_F(BeatenPlayerLoot, WhileTheKillersQuestRunsItsTagMayBeThreeOnceAndADeathWithoutAFightLeavesNothing) {
  server->store().put("startedQuest.carl", "t1b_0001", gs::Bytes{'1'});
  beatDora();
  claim(*carl, "Name Tag|3");
  claim(*carl, "Name Tag");  // the same drop: already claimed
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: Name Tag"));
  ASSERT_TRUE(carl->pumpUntil([&] { return queued("carl").size() == 1; }));
  EXPECT_EQ(queued("carl")[0], "Name Tag|3");

  // Nobody fought carl: his death leaves no loot and no crate.
  const std::size_t items = shownItems(*dora).size();
  carl->toRoom(Object().putShort("a", 6).putBool("g", true).putShort("t", 1).putText("playerName", "carl"));
  EXPECT_TRUE(logged("carl beaten in Town"));
  claim(*dora, "Name Tag");
  ASSERT_TRUE(logged("loot claim of dora refused: no such drop: Name Tag"));
  EXPECT_EQ(shownItems(*dora).size(), items);
}

// What a peer publishes as its equipment is only read: an unreadable record or a name that would break the
// grant leaves those pieces out, not the rest of the loot.
TEST_F(BeatenPlayerLoot, AFallenPlayerWakesOnceAliveInARoomJoinedAfterItsDeath) {
  beatDora();
  const std::string woke = "dora wakes in BD_Infirmary with 50 of 50 life after falling in Town";
  auto report = [&](float life) {
    dora->client.setUserVariables(Object().putObject("hlt", Object().putFloatArray("healthArray", {life, 50, 50, 50})));
    ASSERT_TRUE(carl->pumpUntil([&] {
      auto vars = server->userVariables("dora");
      const Object* hlt = vars ? vars->getObject("hlt") : nullptr;
      const auto* health = hlt ? hlt->getFloatArray("healthArray") : nullptr;
      return health && !health->empty() && (*health)[0] == life;
    }));
  };
  auto wakings = [&] {
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" wakes in ") != std::string::npos; });
  };
  // Still where it fell, its life back (a heal, a stale report): not up again yet.
  report(20);
  EXPECT_EQ(wakings(), 0);
  ASSERT_TRUE(dora->join("BD_Infirmary"));
  report(0);  // the life a dying client publishes
  EXPECT_EQ(wakings(), 0);
  report(50);
  EXPECT_TRUE(logged(woke));
  report(40);
  report(50);
  EXPECT_EQ(wakings(), 1);
}

TEST_F(BeatenPlayerLoot, BadEquipmentOfTheDeadLeavesOnlyThosePiecesOut) {
  struct Case {
    const char* names;
    std::string record;
    std::size_t loot;  // tag, scrap and the readable pieces
  };
  const nlohmann::json one = {{"saveItemList0life", 5.0}, {"saveItemList1life", 5.0}};
  const Case cases[] = {
      {"Cap,", "{not json", 2},
      {"Cap,", "[1,2]", 2},
      {"Ca|p,Bat,", one.dump(), 3},
      {",,,", one.dump(), 2},
  };
  moveTo(*carl, 1, 1);
  moveTo(*dora, 2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const std::size_t deaths = server->received(6).size();
    const std::size_t before = ledger->unclaimed("carl");
    dora->client.setUserVariables(Object().putObject("st", Object().putInt("level", 9))
                                      .putObject("eq", Object().putTextArray("eq", {c.names, c.record})));
    ASSERT_TRUE(carl->pumpUntil([&] {
      const auto vars = server->userVariables("dora");
      const Object* eq = vars ? vars->getObject("eq") : nullptr;
      const auto* worn = eq ? eq->getTextArray("eq") : nullptr;
      return worn && (*worn)[0] == c.names && (*worn)[1] == c.record;
    }));
    const std::size_t hits = server->received(54).size();
    carl->toRoom(Object().putShort("a", 54).putBool("g", true).putShort("t", 4).putText("to", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(54).size() == hits + 1; }));
    dora->toRoom(Object().putShort("a", 6).putBool("g", true).putShort("t", 1).putText("playerName", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(6).size() == deaths + 1; }));
    ASSERT_TRUE(carl->pumpUntil([&] { return ledger->unclaimed("carl") >= before + c.loot; }));
    EXPECT_EQ(ledger->unclaimed("carl"), before + c.loot);
  }
}

// Scrap is vouched only for a beaten player of level 7 or more while the settings switch is on, which the
// clients read from the settings reply.
TEST_F(BeatenPlayerLoot, ScrapOnlyFromLevelSevenWhileTheSwitchIsOn) {
  struct Case {
    const char* name;
    const char* scrapSwitch;
    int level;
    bool scrap;
  };
  const Case cases[] = {{"on, level 7", "1", 7, true}, {"on, level 6", "1", 6, false}, {"off, level 9", "0", 9, false}};
  moveTo(*carl, 1, 1);
  moveTo(*dora, 2, 2);
  ASSERT_TRUE(carl->pumpUntil([&] { return server->userPosition("dora").has_value(); }));
  // The crate is placed once the beating's drops are vouched for.
  auto crates = [&] {
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("placed where dora was beaten"); });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cratesBefore = crates();
    servers::game::records::setSettingField(server->store(), 6, c.scrapSwitch);
    ASSERT_EQ(servers::game::records::settingsReply(server->store()).back().substr(0, 14),
              std::string("1|0|1|0|0|0|") + c.scrapSwitch + "|");
    const std::size_t deaths = server->received(6).size();
    dora->client.setUserVariables(Object().putObject("st", Object().putInt("level", c.level)));
    ASSERT_TRUE(carl->pumpUntil([&] {
      const auto vars = server->userVariables("dora");
      const Object* st = vars ? vars->getObject("st") : nullptr;
      return st && st->getInt("level") == c.level;
    }));
    const std::size_t hits = server->received(54).size();
    carl->toRoom(Object().putShort("a", 54).putBool("g", true).putShort("t", 4).putText("to", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(54).size() == hits + 1; }));
    dora->toRoom(Object().putShort("a", 6).putBool("g", true).putShort("t", 1).putText("playerName", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(6).size() == deaths + 1 && crates() == cratesBefore + 1; }));
    EXPECT_EQ(ledger->unclaimed("carl"), c.scrap ? 2u : 1u);  // the tag, and the scrap
    claim(*carl, "Scrap Item");
    claim(*carl, "Name Tag");
    ASSERT_TRUE(carl->pumpUntil([&] { return ledger->unclaimed("carl") == 0; }));
    if (!c.scrap) EXPECT_TRUE(logged("loot claim of carl refused: no such drop: Scrap Item"));
  }
}

// A seeded crate content stands for the draw in every crate; only a crate drop may be seeded.
TEST_F(BeatenPlayerLoot, ASeededCrateDrawFillsEveryCrateWithThatDrop) {
  std::string error;
  for (const char* bad : {"crateDraw|Apple\n", "crateDraw|\n", "crateDraw|Loot Bag|10\n"}) {
    std::istringstream line(bad);
    EXPECT_FALSE(servers::game::applySeed(*server, line, error)) << bad;
  }
  std::istringstream seed("crateDraw|Loot Bag\n");
  ASSERT_TRUE(servers::game::applySeed(*server, seed, error)) << error;
  beatDora();
  std::int32_t crate = -1;
  ASSERT_TRUE(carl->pumpUntil([&] {
    for (const auto& [id, name] : shownItems(*carl))
      if (name == servers::game::PVP_CRATE_TEMPLATE) crate = id;
    return crate >= 0;
  }));
  carl->toRoom(Object().putShort("a", 406).putInt("id", crate));
  ASSERT_TRUE(logged("crate " + std::to_string(crate) + " gave Loot Bag|10 to carl"));
}

TEST_F(BeatenPlayerLoot, CratesInARoomAreBounded) {
  moveTo(*carl, 1, 1);
  moveTo(*dora, 2, 2);
  ASSERT_TRUE(carl->pumpUntil([&] { return server->userPosition("dora").has_value(); }));
  for (std::size_t i = 0; i < 9; ++i) {
    carl->toRoom(Object().putShort("a", 54).putBool("g", true).putShort("t", 4).putText("to", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(54).size() == i + 1; }));
    dora->toRoom(Object().putShort("a", 6).putBool("g", true).putShort("t", 1).putText("playerName", "dora"));
    ASSERT_TRUE(carl->pumpUntil([&] { return server->received(6).size() == i + 1; }));
  }
  ASSERT_TRUE(carl->pumpUntil([&] {
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("crate "); }) == 9;
  })) << [&] {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }();
  ASSERT_TRUE(carl->pumpUntil([&] { return shownItems(*carl).size() == 8; }));
}

TEST_F(BeatenPlayerLoot, NpcMoneyIsShownInTheRoomAndLeavesWithItsClaim) {
  moveTo(*carl, 1, 1);
  moveTo(*dora, 2, 2);
  // Carl's own NPC (a spawn list answered, announced), hit by dora, dies.
  carl->ask(Object().putShort("a", 414).putText("id", "Fields"));
  carl->toRoom(Object().putShort("a", 411).putBool("g", true).putShort("t", 5).putInt("id", 5).putInt("lvl", 3)
                   .putText("objN", "Thug").putFloatArray("aoi", {0, 0, 0}).putFloatArray("rot", {0, 0, 0, 1}));
  carl->toRoom(Object().putShort("a", 122).putBool("g", true).putShort("t", 6).putInt("id", 5).putFloat("health", 1)
                   .putFloat("maxHealth", 10).putText("atk1", "dora").putFloatArray("aoi", {0, 0, 0}));
  carl->toRoom(Object().putShort("a", 118).putBool("g", true).putShort("t", 6).putInt("id", 5).putText("killer", "dora")
                   .putFloatArray("aoi", {0, 0, 0}));
  carl->toRoom(Object().putShort("a", 415).putText("npc", "Thug").putText("killer", "dora").putInt("npcLvl", 3)
                   .putFloatArray("pos", {2, 7, 3}).putText("sector", "Town"));
  std::int32_t money = -1;
  ASSERT_TRUE(carl->pumpUntil([&] {
    for (const auto& [id, name] : shownItems(*carl))
      if (name == "MoneyItem") money = id;
    return money >= 0 && shownItems(*dora).count(money);
  }));
  claim(*carl, "MoneyItem");  // not carl's to take
  ASSERT_TRUE(logged("loot claim of carl refused: no such drop: MoneyItem"));
  claim(*dora, "MoneyItem");
  ASSERT_TRUE(carl->pumpUntil([&] { return !shownItems(*carl).count(money) && queued("dora").size() == 1; }));
  const std::string body = queued("dora")[0];
  ASSERT_TRUE(body.starts_with("MoneyItem|")) << body;
  const int amount = std::atoi(body.c_str() + 10);
  EXPECT_GE(amount, 2);
  EXPECT_LE(amount, 35);
}

TEST_F(BeatenPlayerLoot, AnAiEnemyIsDrivenByTheFirstWhoNamesItAndANewTargetIsTheAsker) {
  auto ai = [](std::int16_t code, const std::string& id) {
    return Object().putShort("a", code).putText("id", id).putText("aiName", "Thug");
  };
  carl->toRoom(ai(120, "ai-1"));
  ASSERT_TRUE(carl->pumpUntil([&] {
    return answers(*carl, 119).size() == 1 && answers(*dora, 119).size() == 1 && answers(*dora, 120).size() == 1;
  }));
  for (Peer* p : world) {
    const Object stats = answers(*p, 119)[0];
    EXPECT_EQ(*stats.getText("sender"), "carl");
    EXPECT_EQ(*stats.getText("aiName"), "Thug");
    EXPECT_EQ(stats.getFloat("health"), 0.0f);  // the clients keep their own life of it
  }
  EXPECT_EQ(answers(*dora, 120).size(), 1u);
  EXPECT_TRUE(answers(*carl, 120).empty());

  dora->toRoom(ai(117, "ai-1"));
  dora->toRoom(ai(117, "ai-1"));  // too soon: one new target
  ASSERT_TRUE(carl->pumpUntil([&] { return answers(*carl, 117).size() == 1 && answers(*dora, 117).size() == 1; }));
  EXPECT_EQ(*answers(*carl, 117)[0].getText("target"), "dora");
  EXPECT_EQ(answers(*carl, 119).size(), 1u);  // the driver stays

  // Malformed ones are refused; a driver who leaves hands the AI to the next who names it.
  dora->toRoom(Object().putShort("a", 117).putText("id", std::string(65, 'x')).putText("aiName", "Thug"));
  ASSERT_TRUE(logged("ai request 117 from dora refused: malformed"));
  carl->client.disconnect();
  ASSERT_TRUE(dora->pumpUntil([&] { return server->usersInRoom("Town").size() == 1; }));
  dora->toRoom(ai(120, "ai-1"));
  ASSERT_TRUE(dora->pumpUntil([&] { return answers(*dora, 119).size() == 2; }));
  EXPECT_EQ(*answers(*dora, 119)[1].getText("sender"), "dora");
}

}  // namespace

namespace {

// The server does not follow an AI's life: a zombie the room learns of is drool each player there may claim
// once; another kind, a zombie named again, or a flood of fresh zombie ids past the burst vouch nothing more.
TEST_F(BeatenPlayerLoot, AZombieTheRoomLearnsOfIsDroolForEachPlayerThereOnce) {
  auto ai = [](const std::string& id, const std::string& kind) {
    return Object().putShort("a", 120).putText("id", id).putText("aiName", kind);
  };
  carl->toRoom(ai("thug-1", "Thug"));
  carl->toRoom(ai("zed-1", "Zombie"));
  carl->toRoom(ai("zed-1", "Zombie"));
  ASSERT_TRUE(carl->pumpUntil([&] { return answers(*dora, 120).size() == 3; }));
  EXPECT_EQ(ledger->unclaimed("carl"), 1u);
  EXPECT_EQ(ledger->unclaimed("dora"), 1u);
  claim(*dora, "Zombie Drool");
  claim(*dora, "Zombie Drool");
  ASSERT_TRUE(logged("loot claim of dora refused: no such drop: Zombie Drool"));
  ASSERT_TRUE(dora->pumpUntil([&] { return queued("dora").size() == 1; }));
  EXPECT_EQ(queued("dora")[0], "Zombie Drool|1");

  for (int i = 0; i < 20; ++i) carl->toRoom(ai("zed-x" + std::to_string(i), "Zombie"));
  ASSERT_TRUE(carl->pumpUntil([&] { return answers(*dora, 120).size() == 23; }));
  EXPECT_EQ(ledger->unclaimed("carl"), 8u);  // the first and seven more of the burst
}

}  // namespace
