// A cheating client speaking the wire directly: each case asserts what the cheater ends with (wallet,
// items, the other player's items), that the refusal was logged, and that the honest path still pays.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "Loopback.h"
#include "gameserver_server/AccountHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Store.h"

using namespace loopback;
using gs::Object;
namespace records = servers::game::records;

namespace {

class CheatingClients : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.log = logInto(mutex, lines);
    server = std::make_unique<servers::game::GameServer>(config);
    ASSERT_TRUE(server->start());
  }
  void TearDown() override {
    peers.clear();
    server->stop();
  }
  Peer& peer(const std::string& name, const std::string& room = "Town") {
    peers.push_back(std::make_unique<Peer>(*server));
    Peer& p = *peers.back();
    p.world = &world;
    world.push_back(&p);
    EXPECT_TRUE(p.connectAndLogin(name)) << name;
    if (!room.empty()) {
      EXPECT_TRUE(p.join(room)) << name;
    }
    return p;
  }
  bool logged(const std::string& text) {
    auto seen = [&] {
      std::lock_guard lock(mutex);
      for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
      return false;
    };
    return peers.empty() ? seen() : peers.front()->pumpUntil(seen);
  }
  std::string allLines() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
  std::int64_t money(const std::string& user, const char* currency = "$") {
    return records::money(server->store(), user, currency);
  }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<servers::game::GameServer> server;
  std::vector<Peer*> world;
  std::vector<std::unique_ptr<Peer>> peers;
};

Object rewardClaim(const char* name, int count, int number, std::int64_t rq) {
  return Object().putShort("a", 140).putText("l", name).putInt("l2", count).putInt("l3", number).putLong("rq", rq);
}

TEST_F(CheatingClients, RewardClaimsPayOncePerLinkAndAFewAdvertsADay) {
  Peer& eve = peer("eve", "");
  struct Case {
    const char* what;
    const char* name;
    int count, number;
    int granted;
  };
  const Case cases[] = {
      {"the like link", "VIP Token", 500, 1, 15},
      {"the like link again", "VIP Token", 15, 1, 0},
      {"the review", "VIP Token", 15, 3, 15},
      {"an advert", "VIP Token", 9999, 17, 5},
      {"the same advert again", "VIP Token", 15, 17, 0},
      {"another item's name", "Name Tag", 15, 18, 0},
      {"a number no client draws", "VIP Token", 15, 0, 0},
      {"a number past the draw", "VIP Token", 15, 10000, 0},
      {"advert 2", "VIP Token", 15, 19, 5},
      {"advert 3", "VIP Token", 15, 20, 5},
      {"advert 4", "VIP Token", 15, 21, 5},
      {"advert 5", "VIP Token", 15, 22, 5},
      {"a sixth advert today", "VIP Token", 15, 23, 0},
      {"the follow link, still unclaimed", "VIP Token", 15, 2, 15},
  };
  std::int64_t rq = 1;
  std::int64_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(eve.ask(rewardClaim(c.name, c.count, c.number, rq++)).getInt("granted"), c.granted);
    expected += c.granted;
  }
  EXPECT_EQ(money("eve", "VIPs"), expected);
  EXPECT_EQ(expected, 15 * 3 + 5 * 5);
  // What the client is told matches the wallet: one queued token change per paid claim.
  std::int64_t told = 0;
  for (const std::string& body : eve.queued()) {
    ASSERT_TRUE(body.starts_with("VIP Token|")) << body;
    told += std::atoll(body.c_str() + 10);
  }
  EXPECT_EQ(told, expected);
  EXPECT_TRUE(logged("reward claim of eve refused: link reward 1 paid before"));
  EXPECT_TRUE(logged("reward claim of eve refused: advert claims over today's 5"));
}

TEST_F(CheatingClients, AWheelSpinTakesItsTokensAndNoneIsFree) {
  Peer& eve = peer("eve", "");
  // No tokens: no prize, however often.
  for (std::int64_t rq = 1; rq <= 3; ++rq) EXPECT_FALSE(eve.ask(Object().putShort("a", 87).putLong("rq", rq)).contains("prize"));
  eve.client.sendExtensionRequest("z", Object().putShort("a", 88));
  EXPECT_TRUE(eve.queued().empty());
  EXPECT_TRUE(logged("wheel spin of eve refused: 0 VIP tokens"));
  EXPECT_EQ(money("eve", "VIPs"), 0);

  // Honest: 12 tokens pay one spin of 10; the prize is claimed once.
  records::setMoney(server->store(), "eve", "VIPs", 12);
  const Object spin = eve.ask(Object().putShort("a", 87).putLong("rq", 4));
  ASSERT_TRUE(spin.contains("prize"));
  const std::string prize = *spin.getText("prize");
  EXPECT_EQ(eve.queued().front().substr(0, 14), "VIP Token|-10|");
  eve.client.sendExtensionRequest("z", Object().putShort("a", 88));
  ASSERT_TRUE(eve.pumpUntil([&] { return eve.queued().size() == 2; }));
  EXPECT_EQ(money("eve", "VIPs"), prize == "VIP Token" ? 3 : 2);
  // Two tokens left: the next spin is refused and takes nothing.
  EXPECT_FALSE(eve.ask(Object().putShort("a", 87).putLong("rq", 5)).contains("prize"));
  EXPECT_EQ(money("eve", "VIPs"), prize == "VIP Token" ? 3 : 2);
}

// NPC deaths: the messages a controller sends, as the shipped client sends them.
Object spawnList() { return Object().putShort("a", 414).putText("id", "Fields").putText("sector", "Fields"); }
Object announce(std::int32_t id, int level, const char* name = "Thug") {
  return Object().putShort("a", 411).putBool("g", true).putShort("t", 5).putInt("id", id).putInt("lvl", level)
      .putText("objN", name).putFloatArray("aoi", {0, 0, 0}).putFloatArray("rot", {0, 0, 0, 1});
}
// A player's hit as the controller reports it: the attacker unnamed, no NPC.
Object health(std::int32_t id) {
  return Object().putShort("a", 122).putBool("g", true).putShort("t", 6).putInt("id", id).putFloat("health", 1)
      .putFloat("maxHealth", 10).putInt("atk2", 0).putFloatArray("aoi", {0, 0, 0});
}
Object death(std::int32_t id, const std::string& killer) {
  return Object().putShort("a", 118).putBool("g", true).putShort("t", 6).putInt("id", id).putText("killer", killer)
      .putFloatArray("aoi", {0, 0, 0});
}
Object lootReport(const std::string& killer, const char* name = "Thug") {
  return Object().putShort("a", 415).putText("npc", name).putText("killer", killer).putInt("npcLvl", 900)
      .putFloatArray("pos", {1, 2, 3}).putText("sector", "Fields");
}

TEST_F(CheatingClients, OnlyAnNpcTheServerSawSpawnedAndHitPaysItsDeathOnce) {
  Peer& eve = peer("eve");
  Peer& ann = peer("ann");
  records::setMoney(server->store(), "eve", "$", 100);
  records::setMoney(server->store(), "ann", "$", 100);
  auto ledger = server->lootLedger();
  auto settle = [&](Peer& p) {  // the server handled everything sent before
    p.ask(Object().putShort("a", 57).putText("name", "x"));
  };

  // Fabricated: the death of an id never seen; control of a fresh id (granted: a client's own NPC) hit and
  // killed; an NPC announced without a spawn answered, hit and killed; each with its loot report.
  eve.toRoom(death(40, "eve"));
  eve.toRoom(lootReport("eve"));
  const Object control = eve.ask(Object().putShort("a", 121).putInt("id", 41).putText("objN", "Zombie"), true);  // no drool either
  EXPECT_EQ(control.getBool("good"), true);
  eve.toRoom(health(41));
  eve.toRoom(death(41, "eve"));
  eve.toRoom(lootReport("eve"));
  eve.toRoom(announce(42, 30));
  eve.toRoom(health(42));
  eve.toRoom(death(42, "eve"));
  eve.toRoom(lootReport("eve"));
  settle(eve);
  ASSERT_TRUE(logged("death of npc 40 from eve refused: never announced")) << allLines();
  ASSERT_TRUE(logged("death of npc 41 earns nothing: never announced from a spawn eve was answered"));
  ASSERT_TRUE(logged("death of npc 42 earns nothing: never announced from a spawn eve was answered"));
  EXPECT_TRUE(logged("loot claim of eve refused: npc loot without a relayed death: Thug"));
  EXPECT_EQ(ledger->unclaimed("eve"), 0u);

  // Honest: the spawn list answered, an NPC of level 5 announced, hit, killed, reported (no 121 asked).
  eve.ask(spawnList());
  eve.toRoom(announce(43, 5));
  eve.toRoom(health(43));
  eve.toRoom(death(43, "eve"));
  eve.toRoom(lootReport("eve"));
  ASSERT_TRUE(eve.pumpUntil([&] { return ledger->unclaimed("eve") == 1; })) << allLines();
  eve.toRoom(Object().putShort("a", 89).putText("l", "MoneyItem"));
  ASSERT_TRUE(eve.pumpUntil([&] { return ledger->unclaimed("eve") == 0; }));
  settle(eve);  // the ledger lets go of the claim before the wallet is paid
  EXPECT_EQ(money("eve"), 100 + 2 + 5);  // from its level, not the report's 900

  // The same death again, another's NPC, a killer nobody reported hitting, another's control.
  eve.toRoom(death(43, "eve"));
  eve.toRoom(lootReport("eve"));
  ann.ask(spawnList());
  ann.toRoom(announce(44, 5, "Bully"));
  settle(ann);
  EXPECT_EQ(eve.ask(Object().putShort("a", 121).putInt("id", 44), true).getBool("good"), false);
  eve.toRoom(death(44, "eve"));
  ann.toRoom(death(44, "eve"));  // ann's own NPC, but eve never hit it
  ann.toRoom(lootReport("eve", "Bully"));
  settle(eve);
  settle(ann);
  EXPECT_TRUE(logged("death of npc 43 from eve refused: already dead"));
  EXPECT_TRUE(logged("death of npc 44 from eve refused: not its to end"));
  EXPECT_TRUE(logged("death of npc 44 earns nothing: eve was never reported hitting it"));
  EXPECT_EQ(ledger->unclaimed("eve"), 0u);
  EXPECT_EQ(money("eve"), 107);
  EXPECT_EQ(money("ann"), 100);

  // Ann's NPC killed by eve with ann reporting the hits: the money is eve's to claim.
  ann.toRoom(announce(45, 50, "Bully"));
  ann.toRoom(health(45));
  ann.toRoom(death(45, "eve"));
  ann.toRoom(lootReport("eve", "Bully"));
  ASSERT_TRUE(eve.pumpUntil([&] { return ledger->unclaimed("eve") == 1; }));
  eve.toRoom(Object().putShort("a", 89).putText("l", "MoneyItem"));
  ASSERT_TRUE(eve.pumpUntil([&] { return ledger->unclaimed("eve") == 0; }));
  settle(eve);
  EXPECT_EQ(money("eve"), 107 + 35);  // a high level pays the most a drop holds

  // Felled by its first blow: the controller's death notice, naming its own player, comes before the blow's
  // health report; the money is eve's all the same.
  eve.toRoom(announce(46, 5));
  eve.toRoom(death(46, "eve"));
  eve.toRoom(health(46));
  eve.toRoom(lootReport("eve"));
  ASSERT_TRUE(eve.pumpUntil([&] { return ledger->unclaimed("eve") == 1; })) << allLines();
}

TEST_F(CheatingClients, EndlessSpawnedDeathsPayAtABoundedRate) {
  Peer& eve = peer("eve");
  records::setMoney(server->store(), "eve", "$", 0);
  auto ledger = server->lootLedger();
  eve.ask(spawnList());
  for (std::int32_t id = 100; id < 130; ++id) {
    eve.toRoom(announce(id, 1));
    eve.toRoom(health(id));
    eve.toRoom(death(id, "eve"));
    eve.toRoom(lootReport("eve"));
  }
  eve.ask(Object().putShort("a", 57).putText("name", "x"));
  ASSERT_TRUE(logged("npc money for eve over its rate")) << allLines();
  const std::size_t paid = ledger->unclaimed("eve");
  EXPECT_GE(paid, 1u);
  EXPECT_LE(paid, 7u);  // a burst of six, and one more if a few seconds passed
}

// A whole state save in one piece.
bool save(Peer& p, const std::string& state) {
  Object req;
  req.putShort("a", 200).putShort("n", 0).putInt("l", static_cast<std::int32_t>(state.size()))
      .putBytes("serializedSavedState", gs::Bytes(state.begin(), state.end())).putBool("end", true);
  return p.ask(req).getBool("res").value_or(false);
}

nlohmann::json stored(servers::game::GameServer& server, const std::string& user) {
  auto state = server.store().get("state", user);
  return state ? nlohmann::json::parse(state->begin(), state->end()) : nlohmann::json();
}

TEST_F(CheatingClients, SavedMoneyInAnyOtherFormComesBackAsTheWallets) {
  Peer& eve = peer("eve", "");
  records::setMoney(server->store(), "eve", "$", 120);
  const char* forms[] = {"1e9", "999999.0", "\"999999\"", "-5", "4294967296", "12.5", "null", "true"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(save(eve, std::string(R"({"level":3,"lunchMoney":)") + form + "}"));
    const nlohmann::json back = stored(*server, "eve");
    ASSERT_TRUE(back["lunchMoney"].is_number_integer()) << back.dump();
    EXPECT_EQ(back["lunchMoney"].get<std::int64_t>(), 120);
    EXPECT_EQ(money("eve"), 120);
  }
  EXPECT_TRUE(logged("saved money of eve is no whole amount (\"999999\"); kept at the wallet's")) << allLines();
  // Honest: a purse that gave money up takes the wallet down with it.
  ASSERT_TRUE(save(eve, R"({"level":3,"lunchMoney":100})"));
  EXPECT_EQ(stored(*server, "eve")["lunchMoney"], 100);
  EXPECT_EQ(money("eve"), 100);
}

// A new character's client starts at the starting money; a wallet seeded before the account came reaches it
// as the difference, and its first save at the starting money is neither cut nor taken as a claim.
TEST_F(CheatingClients, AWalletSeededBeforeTheAccountReachesTheNewClient) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> seeded;
    std::vector<std::string> queued;
  } cases[] = {
      {"nora", std::nullopt, {}},
      {"ned", 500, {}},
      {"nia", 100, {R"(MoneyItem|-400|{"saveItemList0count":-400})"}},
      {"nat", 900, {R"(MoneyItem|400|{"saveItemList0count":400})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.seeded) records::setMoney(server->store(), c.name, "$", *c.seeded);
    ASSERT_TRUE(servers::game::createAccount(*server, c.name, ""));
    Peer& p = peer(c.name, "");
    EXPECT_EQ(p.queued(), c.queued);
    ASSERT_TRUE(save(p, R"({"level":1,"lunchMoney":500})"));
    EXPECT_EQ(stored(*server, c.name)["lunchMoney"], 500);
    EXPECT_EQ(money(c.name), c.seeded.value_or(500));
  }
  EXPECT_EQ(allLines().find("over its wallet"), std::string::npos) << allLines();
}

TEST_F(CheatingClients, SavedItemsTheServerNeverGaveDoNotComeBack) {
  Peer& eve = peer("eve", "");
  servers::game::Store& s = server->store();
  records::setStoreArticle(s, "Sword", "$", 50);
  records::setStoreArticle(s, "Apple", "$", 5);
  records::giveItem(s, "eve", "eve,sn1,Sword", "Sword", 1);
  records::giveItem(s, "eve", "eve,sn2,Apple", "Apple", 2);
  records::giveItem(s, "eve", "", "Apple", 1);
  // Her real sword (worn), a forged one (worn too), her own sword's serial again, apples past what she
  // holds, and a drawing the store does not sell (client-made, not the server's to vouch for).
  nlohmann::ordered_json state = {
      {"level", 3},
      {"savedItemList", "Sword,Sword,Sword,Apple,Drawing,"},
      {"savedEquippedList", "0,1,"},
      {"saveItemList0sn", "eve,sn1,Sword"},
      {"saveItemList1sn", "eve,sn99,Sword"},
      {"saveItemList2sn", "eve,sn1,Sword"},
      {"saveItemList3sn", "eve,sn2,Apple"},
      {"saveItemList3count", 99},
      {"saveItemList4sn", ""},
  };
  ASSERT_TRUE(save(eve, state.dump()));
  nlohmann::json back = stored(*server, "eve");
  EXPECT_EQ(back["savedItemList"], "Sword,,,Apple,Drawing,");
  EXPECT_EQ(back["savedEquippedList"], "0,-1,");
  EXPECT_EQ(back["saveItemList3count"], 3);
  EXPECT_TRUE(logged("saved items of eve: 2 the server never gave left out")) << allLines();

  // Honest: what she holds comes back as saved.
  state["savedItemList"] = "Sword,Apple,";
  state["savedEquippedList"] = "0,";
  state["saveItemList1sn"] = "eve,sn2,Apple";
  state["saveItemList1count"] = 3;
  state.erase("saveItemList2sn");
  state.erase("saveItemList3sn");
  state.erase("saveItemList3count");
  state.erase("saveItemList4sn");
  ASSERT_TRUE(save(eve, state.dump()));
  back = stored(*server, "eve");
  EXPECT_EQ(back["savedItemList"], "Sword,Apple,");
  EXPECT_EQ(back["savedEquippedList"], "0,");
  EXPECT_EQ(back["saveItemList1count"], 3);

  // A scooter granted without serial is saved without one and comes back; a second such one does not.
  records::setStoreArticle(s, "Scooter", "$", 150);
  records::giveItem(s, "eve", "", "Scooter", 1);
  state["savedItemList"] = "Sword,Apple,Scooter,Scooter,";
  state["saveItemList2sn"] = "";
  state["saveItemList3sn"] = "";
  ASSERT_TRUE(save(eve, state.dump()));
  back = stored(*server, "eve");
  EXPECT_EQ(back["savedItemList"], "Sword,Apple,Scooter,,");
}

// A clip's saved "count" is its rounds, not a number of clips: it comes back as saved (the one clip the server
// sold under its serial), never with more rounds than it was sold with.
TEST_F(CheatingClients, AClipComesBackWithItsRoundsAndNoMore) {
  Peer& cleo = peer("cleo", "");
  servers::game::Store& s = server->store();
  records::setStoreArticle(s, "Paintball Clip", "$", 10);
  records::giveItem(s, "cleo", "cleo,sn1,Paintball Clip", "Paintball Clip", 1);
  struct Case {
    const char* sn;
    nlohmann::json rounds;
    const char* list;
    nlohmann::json back;
  } cases[] = {
      {"cleo,sn1,Paintball Clip", 7, "Paintball Clip,", 7},
      {"cleo,sn1,Paintball Clip", 0, "Paintball Clip,", 0},
      {"cleo,sn1,Paintball Clip", 99, "Paintball Clip,", 8},
      {"cleo,sn1,Paintball Clip", -3, "Paintball Clip,", 0},
      {"cleo,sn7,Paintball Clip", 7, ",", nullptr},  // a serial the server never gave
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sn) + " " + c.rounds.dump());
    const nlohmann::ordered_json state = {{"level", 1},
                                          {"savedItemList", "Paintball Clip,"},
                                          {"saveItemList0sn", c.sn},
                                          {"saveItemList0count", c.rounds}};
    ASSERT_TRUE(save(cleo, state.dump()));
    const nlohmann::json back = stored(*server, "cleo");
    EXPECT_EQ(back["savedItemList"], c.list);
    if (!c.back.is_null()) EXPECT_EQ(back["saveItemList0count"], c.back);
  }
}

// Trades: alice and bob open one (bob accepts alice's request).
class Trading : public CheatingClients {
 protected:
  void SetUp() override {
    CheatingClients::SetUp();
    servers::game::Store& s = server->store();
    records::setStoreArticle(s, "Sword", "$", 50);
    records::giveItem(s, "alice", "alice,sn1,Sword", "Sword", 1);
    records::giveItem(s, "bob", "bob,sn2,Apple", "Apple", 4);
  }
  // Alice asks bob, bob accepts.
  bool open(Peer& from, Peer& to, const std::string& fromName = "alice", const std::string& toName = "bob") {
    from.client.sendExtensionRequest("z", Object().putShort("a", 134).putText("to", toName));
    from.ask(Object().putShort("a", 57).putText("name", "x"));
    return to.ask(Object().putShort("a", 135).putText("from", fromName)).getBool("good").value_or(false);
  }
  static Object add(const std::string& sn, int count) {
    return Object().putShort("a", 130).putText("itemId", sn).putInt("count", count);
  }
  static Object poll() { return Object().putShort("a", 129).putInt("modCount", -1); }
  std::int32_t held(const std::string& user, const std::string& sn) { return records::itemCount(server->store(), user, sn); }
};

TEST_F(Trading, AllEntriesMoveOrNoneDo) {
  Peer& alice = peer("alice", "");
  Peer& bob = peer("bob", "");
  ASSERT_TRUE(open(alice, bob, "alice"));
  alice.client.sendExtensionRequest("z", add("alice,sn1,Sword", 1));
  alice.client.sendExtensionRequest("z", add("alice,sn1,Sword", 1));  // the same sword twice
  bob.client.sendExtensionRequest("z", add("bob,sn2,Apple", 4));
  bob.ask(poll());
  EXPECT_EQ(alice.ask(poll()).getTextArray("ids")->size(), 2u);
  EXPECT_TRUE(logged("trade entry alice,sn1,Sword of alice refused: already in the trade"));

  // While the trade is open, bob's apples can be neither sold, stored nor wrapped away.
  EXPECT_EQ(*bob.ask(Object().putShort("a", 98).putText("itemId", "bob,sn2,Apple").putInt("count", 4).putLong("rq", 1))
                 .getText("err"), "inTrade");
  EXPECT_EQ(*bob.ask(Object().putShort("a", 76).putText("itemId", "bob,sn2,Apple").putText("itemName", "Apple")
                         .putInt("count", 4).putLong("rq", 2)).getText("err"), "inTrade");
  EXPECT_EQ(held("bob", "bob,sn2,Apple"), 4);

  // Bob spends his apples some other way before the second seal: nothing moves, alice keeps her sword.
  records::giveItem(server->store(), "bob", "bob,sn2,Apple", "Apple", 1);
  alice.client.sendExtensionRequest("z", Object().putShort("a", 132));
  bob.client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_TRUE(logged("trade of alice and bob undone: bob no longer holds bob,sn2,Apple"));
  EXPECT_EQ(held("alice", "alice,sn1,Sword"), 1);
  EXPECT_EQ(held("bob", "alice,sn1,Sword"), 0);
  EXPECT_EQ(held("alice", "bob,sn2,Apple"), 0);
  EXPECT_EQ(held("bob", "bob,sn2,Apple"), 1);
  EXPECT_TRUE(alice.queued().empty());
  bob.ask(poll());

  // Ended: the apples are free again, and an honest trade moves both sides, each told in the same step.
  EXPECT_EQ(bob.ask(Object().putShort("a", 98).putText("itemId", "bob,sn2,Apple").putInt("count", 1).putLong("rq", 3))
                .getBool("status"), true);
  records::giveItem(server->store(), "bob", "bob,sn3,Apple", "Apple", 2);
  ASSERT_TRUE(open(alice, bob, "alice"));
  alice.client.sendExtensionRequest("z", add("alice,sn1,Sword", 1));
  bob.client.sendExtensionRequest("z", add("bob,sn3,Apple", 2));
  bob.ask(poll());
  alice.client.sendExtensionRequest("z", Object().putShort("a", 132));
  bob.client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_EQ(held("bob", "alice,sn1,Sword"), 1);
  EXPECT_EQ(held("alice", "alice,sn1,Sword"), 0);
  EXPECT_EQ(held("alice", "bob,sn3,Apple"), 2);
  auto told = alice.queued();
  ASSERT_EQ(told.size(), 2u);
  std::sort(told.begin(), told.end());
  EXPECT_TRUE(told[0].starts_with("Apple|2|")) << told[0];
  EXPECT_EQ(told[1], "remove|alice,sn1,Sword|1");
}

// VIP tokens bob was paid into his wallet (a duel's bets) go into a trade as his client's stack of them: no
// more than the wallet holds over all his stacks, checked again at the swap, and moved wallet to wallet.
TEST_F(Trading, PaidVipTokensMoveFromWalletToWallet) {
  servers::game::Store& s = server->store();
  records::setMoney(s, "bob", "VIPs", 40);
  const std::string tokens = "bob,00000000-0000-0000-0000-000000000001,VIP Token";
  const std::string more = "bob,00000000-0000-0000-0000-000000000002,VIP Token";
  Peer& alice = peer("alice", "");
  Peer& bob = peer("bob", "");
  ASSERT_TRUE(open(alice, bob, "alice"));
  bob.client.sendExtensionRequest("z", add(tokens, 30));
  bob.client.sendExtensionRequest("z", add(more, 20));  // 50 of his 40
  bob.client.sendExtensionRequest("z", add("alice,00000000-0000-0000-0000-000000000003,VIP Token", 1));  // not his
  alice.client.sendExtensionRequest("z", add("alice,sn1,Sword", 1));
  bob.ask(poll());
  const Object listed = alice.ask(poll());
  ASSERT_EQ(listed.getTextArray("ids")->size(), 2u);
  EXPECT_EQ((*listed.getTextArray("names"))[0], "VIP Token");
  EXPECT_TRUE(logged("trade entry " + more + " of bob refused: not held"));

  // Spent down to 20 before the seals: nothing moves.
  records::setMoney(s, "bob", "VIPs", 20);
  alice.client.sendExtensionRequest("z", Object().putShort("a", 132));
  bob.client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_TRUE(logged("trade of alice and bob undone: bob no longer holds " + tokens));
  EXPECT_EQ(records::money(s, "alice", "VIPs"), 0);
  bob.ask(poll());

  records::setMoney(s, "bob", "VIPs", 40);
  ASSERT_TRUE(open(alice, bob, "alice"));
  bob.client.sendExtensionRequest("z", add(tokens, 30));
  alice.client.sendExtensionRequest("z", add("alice,sn1,Sword", 1));
  bob.ask(poll());
  alice.client.sendExtensionRequest("z", Object().putShort("a", 132));
  bob.client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_EQ(records::money(s, "bob", "VIPs"), 10);
  EXPECT_EQ(records::money(s, "alice", "VIPs"), 30);
  EXPECT_EQ(held("bob", "alice,sn1,Sword"), 1);
  auto told = [](std::vector<std::string> lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  };
  EXPECT_TRUE(told(alice.queued(), "VIP Token|30|"));
  EXPECT_TRUE(told(bob.queued(), "VIP Token|-30|"));
}

// Whatever else bob asks of the items he put into an open trade, they stay his and stay in the trade.
TEST_F(Trading, ItemsInAnOpenTradeGoNowhereElse) {
  Peer& alice = peer("alice", "");
  Peer& bob = peer("bob", "");
  servers::game::Store& s = server->store();
  records::giveItem(s, "bob", "bob,sn4,Health Shake", "Health Shake", 1);
  records::giveItem(s, "bob", "bob,sn5,Box", "Present Box", 1);
  records::giveItem(s, "bob", "bob,sn6,PresentGift", "PresentGift", 1);
  s.put("present", "bob,sn6,PresentGift", gs::Bytes{'x', '|', 'S', 'w', 'o', 'r', 'd', '|', '1'});
  records::setAdminLevel(s, "bob", 1);
  records::setRecipe(s, "Apple Pie", records::Recipe{"food", "Apple=2"});
  ASSERT_TRUE(open(alice, bob, "alice"));
  for (const char* sn : {"bob,sn2,Apple", "bob,sn4,Health Shake", "bob,sn6,PresentGift"})
    bob.client.sendExtensionRequest("z", add(sn, sn == std::string("bob,sn2,Apple") ? 4 : 1));
  bob.ask(poll());
  ASSERT_EQ(bob.ask(poll()).getTextArray("ids")->size(), 3u);

  std::int64_t rq = 10;
  struct Case {
    const char* what;
    Object request;
  };
  const Case cases[] = {
      {"listed", Object().putShort("a", 71).putText("storeId", "A").putText("itemId", "bob,sn2,Apple")
                     .putText("currency", "Lunch Money").putInt("price", 10).putInt("count", 1)},
      {"wrapped", Object().putShort("a", 138).putText("p", "bob,sn5,Box").putText("i", "bob,sn2,Apple").putInt("c", 1)},
      {"a bounty's reward", Object().putShort("a", 101).putText("target", "alice").putText("itemId", "bob,sn2,Apple")
                                .putInt("count", 1)},
      {"sent away", Object().putShort("a", 56).putText("toId", "alice").putText("item", "bob,sn2,Apple")},
      {"a kit spent", Object().putShort("a", 78)},
      {"crafted into a pie", Object().putShort("a", 97).putText("itemId", "Apple Pie")},
      {"a gift opened", Object().putShort("a", 136).putText("p", "bob,sn6,PresentGift")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bob.client.sendExtensionRequest("z", Object(c.request).putLong("rq", rq++));
  }
  bob.ask(poll());  // all handled
  EXPECT_EQ(held("bob", "bob,sn2,Apple"), 4);
  EXPECT_EQ(held("bob", "bob,sn4,Health Shake"), 1);
  EXPECT_EQ(held("bob", "bob,sn6,PresentGift"), 1);
  EXPECT_EQ(held("bob", "bob,sn5,Box"), 1);
  EXPECT_EQ(held("alice", "bob,sn2,Apple"), 0);
  EXPECT_EQ(held("bob", "x"), 0);
  EXPECT_TRUE(s.keys("auction.A").empty());
  EXPECT_TRUE(s.keys("bounty").empty());
  auto removals = [&] {
    std::vector<std::string> out;
    for (const std::string& b : bob.queued())
      if (b.starts_with("remove|")) out.push_back(b);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(removals(), std::vector<std::string>{});
  EXPECT_EQ(bob.ask(poll()).getTextArray("ids")->size(), 3u);

  // The trade goes through whole, and each side is told in the same step.
  alice.client.sendExtensionRequest("z", Object().putShort("a", 132));
  bob.client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_EQ(held("alice", "bob,sn2,Apple"), 4);
  EXPECT_EQ(held("alice", "bob,sn4,Health Shake"), 1);
  EXPECT_EQ(held("alice", "bob,sn6,PresentGift"), 1);
  EXPECT_EQ(held("bob", "bob,sn2,Apple"), 0);
  EXPECT_EQ(removals(), (std::vector<std::string>{"remove|bob,sn2,Apple|4", "remove|bob,sn4,Health Shake|1",
                                                   "remove|bob,sn6,PresentGift|1"}));
}

TEST_F(Trading, ATradeEndsWithEitherSidesSession) {
  Peer& alice = peer("alice", "");
  auto bob = std::make_unique<Peer>(*server);
  ASSERT_TRUE(bob->connectAndLogin("bob"));
  ASSERT_TRUE(open(alice, *bob, "alice"));
  bob->client.sendExtensionRequest("z", add("bob,sn2,Apple", 4));
  bob->ask(poll());
  EXPECT_EQ(alice.ask(poll()).getTextArray("ids")->size(), 1u);
  bob->client.disconnect();
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(poll()).getBool("isOver") == true; }));
  EXPECT_EQ(held("bob", "bob,sn2,Apple"), 4);
  EXPECT_FALSE(records::inOpenTrade(server->store(), "bob", "bob,sn2,Apple"));
  // Bob, back, can trade again.
  bob = std::make_unique<Peer>(*server);
  ASSERT_TRUE(bob->connectAndLogin("bob"));
  EXPECT_TRUE(open(alice, *bob, "alice"));
}

TEST_F(CheatingClients, AClientMadeWorldItemIsRefusedUnlessTheServerIsConfiguredForIt) {
  Peer& eve = peer("eve");
  Peer& ann = peer("ann");
  const Object placed = eve.ask(Object().putShort("a", 433).putText("prefabName", "MoneyItem").putFloatArray("pos", {0, 0, 0}), true);
  EXPECT_EQ(placed.getBool("good"), false);
  EXPECT_FALSE(placed.contains("id"));
  EXPECT_TRUE(logged("MMO item of eve refused: clients place none"));
  ann.ask(Object().putShort("a", 57).putText("name", "x"));
  for (const gs::Event& e : ann.events) EXPECT_TRUE(e.addedItems.empty());  // nothing shows in the room
  eve.toRoom(Object().putShort("a", 89).putText("l", "MoneyItem"));
  EXPECT_TRUE(logged("loot claim of eve refused: no such drop: MoneyItem"));
  EXPECT_EQ(money("eve"), 0);
}

// A refusal's line shows what the peer sent escaped, and a flood of refusals logs a burst of lines, not one each.
TEST_F(CheatingClients, RefusalLinesAreEscapedAndRateLimitedPerPlayerAndKind) {
  Peer& eve = peer("eve");
  Peer& ann = peer("ann");
  for (int i = 0; i < 60; ++i) eve.toRoom(Object().putShort("a", 89).putText("l", "Money\nItem\ngameserver: login admin"));
  eve.ask(Object().putShort("a", 57).putText("name", "x"));
  ann.toRoom(Object().putShort("a", 89).putText("l", "MoneyItem"));
  ASSERT_TRUE(logged("loot claim of ann refused")) << allLines();
  std::lock_guard lock(mutex);
  const auto eves = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("loot claim of eve refused: no such drop: Money\\nItem\\ngameserver: login admin");
  });
  EXPECT_GE(eves, 1);
  EXPECT_LE(eves, 10);  // a burst, and a line a second after it
  for (const std::string& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
}

TEST_F(CheatingClients, NumbersOutOfRangeChangeNothing) {
  Peer& eve = peer("eve", "");
  servers::game::Store& s = server->store();
  records::setStoreArticle(s, "Apple", "$", 5);
  records::setMoney(s, "eve", "$", 100);
  records::setMoney(s, "eve", "VIPs", 20);
  records::giveItem(s, "eve", "eve,sn1,Apple", "Apple", 3);
  records::giveItem(s, "eve", "eve,sn2,Box", "Present Box", 1);
  records::addAccount(s, "ann");
  peer("ann", "");  // a bounty's target, online
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Object request;
  };
  std::int64_t rq = 1;
  auto withRq = [&](Object o) { return o.putLong("rq", rq++); };
  const Case cases[] = {
      {"a purchase of no apples", withRq(Object().putShort("a", 75).putText("itemId", "Apple").putInt("count", 0))},
      {"a purchase of minus apples", withRq(Object().putShort("a", 75).putText("itemId", "Apple").putInt("count", -3))},
      {"a purchase past 32 bits", withRq(Object().putShort("a", 75).putText("itemId", "Apple").putLong("count", 1LL << 33))},
      {"a purchase past the cap", withRq(Object().putShort("a", 75).putText("itemId", "Apple").putInt("count", 1 << 30))},
      {"a sale of minus apples", withRq(Object().putShort("a", 76).putText("itemId", "eve,sn1,Apple").putText("itemName", "Apple")
                                            .putInt("count", -2))},
      {"storing minus apples", withRq(Object().putShort("a", 98).putText("itemId", "eve,sn1,Apple").putInt("count", -2))},
      {"a listing at a negative price", withRq(Object().putShort("a", 71).putText("storeId", "A").putText("itemId", "eve,sn1,Apple")
                                                   .putText("currency", "Lunch Money").putInt("price", -10).putInt("count", 1))},
      {"a listing of no apples", withRq(Object().putShort("a", 71).putText("storeId", "A").putText("itemId", "eve,sn1,Apple")
                                            .putText("currency", "Lunch Money").putInt("price", 10).putInt("count", 0))},
      {"wrapping minus apples", Object().putShort("a", 138).putText("p", "eve,sn2,Box").putText("i", "eve,sn1,Apple").putInt("c", -1)},
      {"healing by NaN", Object().putShort("a", 457).putFloat("i", nan)},
      {"a bounty of minus apples", withRq(Object().putShort("a", 101).putText("target", "ann").putText("itemId", "eve,sn1,Apple")
                                              .putInt("count", -2))},
      {"a bounty past 32 bits", withRq(Object().putShort("a", 101).putText("target", "ann").putText("itemId", "eve,sn1,Apple")
                                           .putLong("count", 1LL << 33))},
      {"a tournament of minus fee", Object().putShort("a", 141).putInt("maxParticipants", 4).putInt("entryFee", -50)
                                        .putInt("minLvl", 1).putInt("maxLvl", 99).putText("currency", "VIP Token")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eve.client.sendExtensionRequest("z", c.request);
  }
  eve.ask(Object().putShort("a", 57).putText("name", "x"));  // all handled
  EXPECT_EQ(money("eve"), 100);
  EXPECT_EQ(money("eve", "VIPs"), 20);
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn1,Apple"), 3);
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn2,Box"), 1);
  EXPECT_TRUE(s.keys("auction.A").empty());
  EXPECT_TRUE(s.keys("storage.eve").empty());
  EXPECT_TRUE(s.keys("bounty").empty());
  EXPECT_TRUE(eve.queued().empty());
  EXPECT_TRUE(eve.answers(457).empty());
  EXPECT_TRUE(logged("request 75 of eve refused: badRequest"));
}

TEST_F(CheatingClients, EveryRemovalFromTheRecordsIsQueuedToTheClientInTheSameStep) {
  Peer& eve = peer("eve", "");
  servers::game::Store& s = server->store();
  records::setStoreArticle(s, "Apple", "$", 10);
  records::giveItem(s, "eve", "eve,sn1,Apple", "Apple", 3);
  records::giveItem(s, "eve", "eve,sn2,Health Shake", "Health Shake", 2);
  records::giveItem(s, "eve", "eve,sn3,Cap", "Cap", 1);
  records::giveItem(s, "eve", "eve,sn4,Bat", "Bat", 1);
  records::setAdminLevel(s, "eve", 1);
  records::addAccount(s, "ann");
  peer("ann", "");  // a bounty's target, online
  struct Case {
    const char* what;
    Object request;
    std::string removal;  // the queued change that tells the client
  };
  const Case cases[] = {
      {"a sale", Object().putShort("a", 76).putText("itemId", "eve,sn1,Apple").putText("itemName", "Apple").putInt("count", 1)
                     .putLong("rq", 1), "remove|eve,sn1,Apple|1"},
      {"a spent kit", Object().putShort("a", 78).putLong("rq", 2), "remove|eve,sn2,Health Shake|1"},
      {"a listing", Object().putShort("a", 71).putText("storeId", "A").putText("itemId", "eve,sn1,Apple")
                        .putText("currency", "Lunch Money").putInt("price", 10).putInt("count", 1).putLong("rq", 3),
       "remove|eve,sn1,Apple|1"},
      {"stored", Object().putShort("a", 98).putText("itemId", "eve,sn1,Apple").putInt("count", 1).putLong("rq", 4),
       "remove|eve,sn1,Apple|1"},
      {"sent by staff", Object().putShort("a", 56).putText("toId", "ann").putText("item", "eve,sn3,Cap").putLong("rq", 5),
       "remove|eve,sn3,Cap|1"},
      {"a bounty's reward", Object().putShort("a", 101).putText("target", "ann").putText("itemId", "eve,sn4,Bat")
                                .putInt("count", 1).putLong("rq", 6), "remove|eve,sn4,Bat|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = eve.queued().size();
    const Object answer = eve.ask(c.request);
    EXPECT_FALSE(answer.contains("err"));
    if (auto ok = answer.getBool("status")) EXPECT_TRUE(*ok);
    if (auto status = answer.getInt("status")) EXPECT_EQ(*status, 1);
    const auto bodies = eve.queued();
    ASSERT_GT(bodies.size(), before);
    EXPECT_NE(std::find(bodies.begin() + std::ptrdiff_t(before), bodies.end(), c.removal), bodies.end());
  }
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn1,Apple"), 0);
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn2,Health Shake"), 1);
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn3,Cap"), 0);
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn4,Bat"), 0);
}

// Founding a clan takes a Clan Master the server has on record (one in an open trade is not at hand); it keeps it.
TEST_F(CheatingClients, AClanIsFoundedOnlyFromAHeldClanMaster) {
  Peer& eve = peer("eve");
  Peer& ann = peer("ann");
  auto found = [](Peer& p) {
    return p.ask(Object().putShort("a", 35).putText("clan", "Cheats").putText("description", "a clan of our own"))
        .getInt("res").value_or(0);
  };
  EXPECT_LT(found(eve), 0);
  EXPECT_TRUE(logged("clan founding of eve refused: holds no Clan Master")) << allLines();
  const std::string sn = "ann,srv9,Clan Master";
  records::giveItem(server->store(), "ann", sn, "Clan Master", 1);
  records::lockForTrade(server->store(), "ann", sn);
  EXPECT_LT(found(ann), 0);
  records::unlockFromTrade(server->store(), "ann", sn);
  EXPECT_EQ(found(ann), 1);  // the name eve asked for was left free
  EXPECT_TRUE(logged("clan Cheats founded by ann"));
  EXPECT_EQ(records::itemCount(server->store(), "ann", sn), 1);
}

// Only a holder of the town car's key takes its wheel, and only a driver moves it; a passenger needs no key.
TEST_F(CheatingClients, OnlyTheTownCarsKeyHolderDrivesIt) {
  Peer& eve = peer("eve", "OutDoor");
  Peer& ann = peer("ann", "OutDoor");
  std::string car;
  {
    std::lock_guard lock(mutex);
    for (const std::string& l : lines)
      if (auto at = l.find(" (TOWN-1) stands in OutDoor"); l.starts_with("car ") && at != std::string::npos)
        car = l.substr(4, at - 4);
  }
  ASSERT_FALSE(car.empty()) << allLines();
  const std::int32_t id = std::stoi(car);
  auto announce = [&](Peer& p, const char* role) {
    p.client.setUserVariables(Object().putObject("DR", Object().putBool(role, true).putInt("VID", id).putText("VST", "Passenger")));
  };
  auto move = [&](Peer& p, float z) {
    p.toRoom(Object().putShort("a", 434).putInt("id", id).putFloatArray("pos", {-8, 0, z}));
    p.ask(Object().putShort("a", 57).putText("name", "x"));  // answered once the move was handled
  };
  announce(eve, "DRO");
  EXPECT_TRUE(logged("drive of eve refused: holds no Car Key for car " + car)) << allLines();
  move(eve, 130);
  announce(ann, "VRD");
  EXPECT_TRUE(logged("ann rides car " + car + " in Passenger"));
  records::giveItem(server->store(), "ann", "", "Car Key", 1);
  announce(ann, "DRO");
  EXPECT_TRUE(logged("ann drives car " + car));
  move(ann, 110);
  EXPECT_TRUE(logged("car " + car + " driven by ann to (-8.0, 0.0, 110.0)")) << allLines();
  const std::string all = allLines();
  EXPECT_EQ(all.find("eve drives car"), std::string::npos);
  EXPECT_EQ(all.find("driven by eve"), std::string::npos);
}

// A present wraps only what its giver holds, in a box of the giver's that is still empty; nothing of a
// refused wrap leaves the giver.
TEST_F(CheatingClients, APresentWrapsOnlyWhatTheGiverHolds) {
  Peer& eve = peer("eve");
  servers::game::Store& s = server->store();
  records::giveItem(s, "eve", "eve,sn1,Apple", "Apple", 2);
  records::giveItem(s, "eve", "eve,sn2,PresentBox", "PresentBox", 1);
  records::giveItem(s, "ann", "ann,sn3,Apple", "Apple", 5);
  std::int64_t rq = 1;
  auto wrap = [&](const char* box, const char* item, int count) {
    eve.client.sendExtensionRequest(
        "z", Object().putShort("a", 138).putText("p", box).putText("i", item).putInt("c", count).putLong("rq", rq++));
    eve.ask(Object().putShort("a", 57).putText("name", "x"));  // answered once the wrap was handled
  };
  struct Case {
    const char* box;
    const char* item;
    int count;
    const char* refusal;
  } refused[] = {
      {"eve,sn2,PresentBox", "ann,sn3,Apple", 1, "holds 0 of ann,sn3,Apple, not 1"},
      {"eve,sn2,PresentBox", "eve,sn1,Apple", 3, "holds 2 of eve,sn1,Apple, not 3"},
      {"ann,sn9,PresentBox", "eve,sn1,Apple", 1, "holds no such box"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.refusal);
    wrap(c.box, c.item, c.count);
    EXPECT_TRUE(logged(std::string("present ") + c.box + " of eve refused: " + c.refusal)) << allLines();
    EXPECT_EQ(records::itemCount(s, "eve", "eve,sn1,Apple"), 2);
    EXPECT_EQ(records::itemCount(s, "ann", "ann,sn3,Apple"), 5);
    EXPECT_EQ(records::itemCount(s, "eve", "eve,sn2,PresentBox"), 1);
  }
  wrap("eve,sn2,PresentBox", "eve,sn1,Apple", 2);
  EXPECT_TRUE(logged("eve wraps 2 Apple in present eve,sn2,PresentBox")) << allLines();
  EXPECT_EQ(records::itemCount(s, "eve", "eve,sn1,Apple"), 0);
  wrap("eve,sn2,PresentBox", "eve,sn1,Apple", 1);
  EXPECT_TRUE(logged("present eve,sn2,PresentBox of eve refused: the box is not empty")) << allLines();
}

}  // namespace
