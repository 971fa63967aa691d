// Homes on the stand-in server: a registered suite sells once, for its tokens taken here, as an item the
// client has a template for; an id-less home's layout is written only by the owner its room is named after;
// a placed piece sells back under the serial its rebuilt object made.
#include <mutex>

#include <nlohmann/json.hpp>

#include "Loopback.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Store.h"

using namespace loopback;
using gs::Object;
namespace records = servers::game::records;

namespace {

class Housing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.log = [this](std::string_view line) {
      std::lock_guard<std::mutex> hold(logLock);
      serverLog.emplace_back(line);
    };
    server = std::make_unique<servers::game::GameServer>(config);
    ASSERT_TRUE(server->start());
  }
  void TearDown() override { server->stop(); }

  std::int64_t tokens(const std::string& user) { return records::money(server->store(), user, "VIPs"); }
  std::optional<std::string> text(const std::string& scope, const std::string& key) {
    auto bytes = server->store().get(scope, key);
    return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
  }
  bool logged(const std::string& part) {
    std::lock_guard<std::mutex> hold(logLock);
    for (const auto& l : serverLog)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A notice has arrived once a request sent after it is answered.
  static void flush(Peer& p) { p.ask(Object().putShort("a", 401).putText("id", "none"), true); }

  std::unique_ptr<servers::game::GameServer> server;
  std::mutex logLock;
  std::vector<std::string> serverLog;
};

TEST_F(Housing, ASuiteSellsOnceForItsTokensAsAHouseTheClientKnows) {
  records::setMoney(server->store(), "fay", "VIPs", 600);
  records::setMoney(server->store(), "gus", "VIPs", 1000);
  records::setMoney(server->store(), "hal", "VIPs", 499);
  Peer fay(*server), gus(*server), hal(*server);
  for (auto [peer, name] : {std::pair{&fay, "fay"}, {&gus, "gus"}, {&hal, "hal"}}) {
    ASSERT_TRUE(peer->connectAndLogin(name));
    ASSERT_TRUE(peer->join("ST_13a_7-1"));
  }

  // Not registered yet: nothing to buy.
  fay.toRoom(Object().putShort("a", 404).putText("id", "7-1"));
  flush(fay);
  EXPECT_EQ(tokens("fay"), 600);
  EXPECT_TRUE(logged("home purchase refused: 7-1 for fay: unknown home"));

  fay.toRoom(Object().putShort("a", 403).putText("id", "7-1").putText("suiteScene", "ST_13a").putText("buildingId", "7"));
  flush(fay);
  hal.toRoom(Object().putShort("a", 404).putText("id", "7-1"));
  flush(hal);
  EXPECT_EQ(tokens("hal"), 499);
  EXPECT_TRUE(logged("home purchase refused: 7-1 for hal: not enough tokens"));

  fay.toRoom(Object().putShort("a", 404).putText("id", "7-1"));
  flush(fay);
  EXPECT_EQ(tokens("fay"), 100);
  EXPECT_EQ(text("realEstate", "7-1"), "fay|fay,home,7-1");
  EXPECT_EQ(records::itemCount(server->store(), "fay", "fay,home,7-1"), 1);
  const std::vector<std::string> queued = fay.queued();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[1], "VIP Token|-500|{\"saveItemList0count\":-500}");
  ASSERT_TRUE(queued[0].starts_with("House|1|"));
  const auto record = nlohmann::json::parse(queued[0].substr(8));
  EXPECT_EQ(record["saveItemList0sn"], "fay,home,7-1");
  EXPECT_EQ(record["saveItemList0id"], "7-1");
  EXPECT_EQ(record["saveItemList0scene"], "ST_13a");

  // Taken: another buyer keeps his tokens; his door answer names the owner, the owner's says "own".
  gus.toRoom(Object().putShort("a", 404).putText("id", "7-1"));
  flush(gus);
  EXPECT_EQ(tokens("gus"), 1000);
  EXPECT_EQ(text("realEstate", "7-1"), "fay|fay,home,7-1");
  const Object door = gus.ask(Object().putShort("a", 401).putText("id", "7-1"), true);
  EXPECT_EQ(door.getInt("status"), 2);
  EXPECT_EQ(*door.getText("owner"), "fay");
  EXPECT_EQ(fay.ask(Object().putShort("a", 401).putText("id", "7-1"), true).getInt("status"), 1);
  // The item is validated as its owner's.
  EXPECT_EQ(fay.ask(Object().putShort("a", 405).putText("id", "7-1").putText("sn", "fay,home,7-1")).getBool("status"), true);
  EXPECT_EQ(gus.ask(Object().putShort("a", 405).putText("id", "7-1").putText("sn", "fay,home,7-1")).getBool("status"), false);
}

TEST_F(Housing, AnIdlessHomesLayoutIsWrittenOnlyByTheOwnerItsRoomNames) {
  // "Rider77" is the end of "Anna_Rider77": the owner part of the room is compared whole.
  Peer anna(*server), rider(*server);
  ASSERT_TRUE(anna.connectAndLogin("Anna_Rider77"));
  ASSERT_TRUE(rider.connectAndLogin("Rider77"));
  ASSERT_TRUE(anna.join("Suite01_Anna_Rider77"));
  const std::string annas = "Chair,1,0,2,0,0,0,1";
  anna.toRoom(Object().putShort("a", 52).putBytes("furnituresString", gs::Bytes(annas.begin(), annas.end())));
  flush(anna);
  EXPECT_EQ(text("furniture", "Suite01_Anna_Rider77"), annas);

  ASSERT_TRUE(rider.join("Suite01_Anna_Rider77"));
  std::vector<Peer*> world{&anna, &rider};
  anna.world = rider.world = &world;
  const std::string mine = "Lamp,5,0,5,0,0,0,1";
  rider.toRoom(Object().putShort("a", 52).putBytes("furnituresString", gs::Bytes(mine.begin(), mine.end())));
  flush(rider);
  EXPECT_EQ(text("furniture", "Suite01_Anna_Rider77"), annas);
  EXPECT_FALSE(text("idlessHome", "Rider77"));
  EXPECT_TRUE(logged("layout of Suite01_Anna_Rider77 refused: Rider77 is not its owner"));
  EXPECT_TRUE(anna.answers(52).empty());  // nothing relayed to the owner's room
  // The visitor reads the owner's layout.
  const Object got = rider.ask(Object().putShort("a", 53), true);
  ASSERT_NE(got.getBytes("furnituresString"), nullptr);
  EXPECT_EQ(std::string(got.getBytes("furnituresString")->begin(), got.getBytes("furnituresString")->end()), annas);

  // In his own home the same player writes freely; the visitor there hears it.
  ASSERT_TRUE(rider.join("Suite01_Rider77"));
  ASSERT_TRUE(anna.join("Suite01_Rider77"));
  rider.toRoom(Object().putShort("a", 52).putBytes("furnituresString", gs::Bytes(mine.begin(), mine.end())));
  ASSERT_TRUE(anna.pumpUntil([&] { return !anna.answers(52).empty(); }));
  EXPECT_EQ(*anna.answers(52).back().params->getText("playerName"), "Rider77");
  EXPECT_EQ(text("furniture", "Suite01_Rider77"), mine);
  EXPECT_EQ(text("furniture", "Suite01_Anna_Rider77"), annas);
}

TEST_F(Housing, APlacedPieceSellsBackUnderTheSerialItsRebuiltObjectMade) {
  servers::game::Store& s = server->store();
  records::setStoreArticle(s, "Chair", "$", 40);
  records::giveItem(s, "fay", "fay,srv3,Chair", "Chair", 1);
  Peer fay(*server), gus(*server);
  ASSERT_TRUE(fay.connectAndLogin("fay"));
  ASSERT_TRUE(gus.connectAndLogin("gus"));
  auto sell = [](Peer& p, const std::string& sn) {
    return p.ask(Object().putShort("a", 76).putText("itemId", sn).putText("itemName", "Chair").putInt("count", 1));
  };
  const std::string uuid = "0123456789abcdef0123456789abcdef0123";
  // Nobody else sells it, under any serial.
  EXPECT_EQ(sell(gus, "gus," + uuid + ",Chair").getBool("status"), false);
  EXPECT_EQ(sell(gus, "fay,srv3,Chair").getBool("status"), false);
  const Object sold = sell(fay, "fay," + uuid + ",Chair");
  EXPECT_EQ(sold.getBool("status"), true);
  EXPECT_EQ(sold.getInt("got"), 34);  // the 85 % share the store screen shows
  EXPECT_EQ(records::itemCount(s, "fay", "fay,srv3,Chair"), 0);
  EXPECT_EQ(records::money(s, "fay", "$"), 34);
  // One chair held, one sold: the second sale finds nothing.
  EXPECT_EQ(sell(fay, "fay,fedcba9876543210fedcba9876543210fedc,Chair").getBool("status"), false);
}

TEST_F(Housing, TheLockerHoldsWhatThePlayerPutsInAndGivesItBackToThatPlayerOnly) {
  servers::game::Store& s = server->store();
  records::giveItem(s, "fay", "", "Apple", 3);  // a seeded kind, held without a serial
  Peer fay(*server), gus(*server);
  ASSERT_TRUE(fay.connectAndLogin("fay"));
  ASSERT_TRUE(gus.connectAndLogin("gus"));
  const std::string apples = "fay,0123456789abcdef0123456789abcdef0123,Apple";
  auto put = [](Peer& p, const std::string& sn, int count) {
    return p.ask(Object().putShort("a", 98).putText("itemId", sn).putInt("count", count)).getBool("status");
  };
  auto take = [](Peer& p, const std::string& sn) {
    return p.ask(Object().putShort("a", 99).putText("itemId", sn)).getBool("status");
  };
  EXPECT_EQ(put(gus, apples, 2), false);  // not his
  EXPECT_EQ(put(fay, apples, 2), true);
  EXPECT_EQ(records::itemCount(s, "fay", "?Apple"), 1);
  EXPECT_EQ(records::itemCount(s, "fay", apples), 0);
  const Object listed = fay.ask(Object().putShort("a", 73).putText("type", "storage").putInt("pageNumber", 0));
  ASSERT_NE(listed.getTextArray("names"), nullptr);
  EXPECT_EQ(*listed.getTextArray("names"), std::vector<std::string>{"Apple"});
  EXPECT_EQ(*listed.getTextArray("itemIds"), std::vector<std::string>{apples});
  const Object none = gus.ask(Object().putShort("a", 73).putText("type", "storage").putInt("pageNumber", 0));
  EXPECT_TRUE(!none.getTextArray("names") || none.getTextArray("names")->empty());

  EXPECT_EQ(take(gus, apples), false);
  EXPECT_EQ(take(fay, apples), true);
  take(fay, apples);  // a repeat is answered as the first and gives nothing more
  // They join the apples still held, as the client melts them into its stack.
  EXPECT_EQ(records::itemCount(s, "fay", "?Apple"), 3);
  EXPECT_EQ(records::heldCount(s, "fay", "Apple"), 3);
  const std::vector<std::string> queued = fay.queued();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0], "remove|" + apples + "|2");
  EXPECT_TRUE(queued[1].starts_with("Apple|2|")) << queued[1];
}

// The locker gives back what the player's last save held of the item when it went in (its weight, its level),
// with the count it holds; the fields of an item saved beside it stay that item's own.
TEST_F(Housing, AStoredItemComesBackAsTheLastSaveHadIt) {
  servers::game::Store& s = server->store();
  const std::string apples = "fay,sn1,Apple";
  records::giveItem(s, "fay", apples, "Apple", 4);
  const nlohmann::json saved = {{"savedItemList", "Cake,Apple"},
                                {"saveItemList1sn", apples}, {"saveItemList1count", 4},
                                {"saveItemList1carryingWeight", 0.5}, {"saveItemList1level", 3},
                                {"saveItemList11sn", "fay,sn2,Cake"}, {"saveItemList11level", 7}};
  const std::string text = saved.dump();
  s.put("state", "fay", gs::Bytes(text.begin(), text.end()));
  Peer fay(*server);
  ASSERT_TRUE(fay.connectAndLogin("fay"));
  ASSERT_EQ(fay.ask(Object().putShort("a", 98).putText("itemId", apples).putInt("count", 3)).getBool("status"), true);

  auto expectRecord = [&](const std::string& record) {
    const auto r = nlohmann::json::parse(record, nullptr, false);
    ASSERT_TRUE(r.is_object()) << record;
    EXPECT_EQ(r.value("saveItemList0sn", ""), apples);
    EXPECT_EQ(r.value("saveItemList0count", 0), 3);
    EXPECT_EQ(r.value("saveItemList0carryingWeight", 0.0), 0.5);
    EXPECT_EQ(r.value("saveItemList0level", 0), 3);
    EXPECT_EQ(r.size(), 4u) << record;
  };
  const Object listed = fay.ask(Object().putShort("a", 73).putText("type", "storage").putInt("pageNumber", 0));
  ASSERT_NE(listed.getTextArray("datas"), nullptr);
  ASSERT_EQ(listed.getTextArray("datas")->size(), 1u);
  expectRecord(listed.getTextArray("datas")->front());

  ASSERT_EQ(fay.ask(Object().putShort("a", 99).putText("itemId", apples)).getBool("status"), true);
  const std::vector<std::string> queued = fay.queued();
  ASSERT_EQ(queued.size(), 2u);
  ASSERT_TRUE(queued[1].starts_with("Apple|3|")) << queued[1];
  expectRecord(queued[1].substr(std::string("Apple|3|").size()));
}

}  // namespace
