// What the stand-in server settles when one player beats another: the fight recorded for the statistics,
// a duel's bets, a tournament's match and prize, a bounty's reward; the inbox alert queued once per waiting
// inbox, the level the server keeps.

#include "Loopback.h"

#include "gameserver_server/AccountHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/FightHandlers.h"
#include "gswire/Codec.h"

#include <algorithm>
#include <map>
#include <mutex>

using namespace loopback;
using gs::Object;
namespace records = servers::game::records;

namespace {

class Settlement : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.log = logInto(mutex, lines);
    config.clock = clock;
    config.tickPeriod = std::chrono::milliseconds(20);
    server = std::make_unique<servers::game::GameServer>(config);
    // As the shipped server: the fight referee's requests come on top of the social ones.
    servers::game::registerFightHandlers(*server);
    auto& store = server->store();
    for (const char* name : {"alice", "bob", "carl", "dora"}) {
      records::addAccount(store, name);
      records::setMoney(store, name, "$", 100);
      records::setMoney(store, name, "VIPs", 1000);
    }
    records::giveItem(store, "alice", "alice,sn1,Bat", "Bat", 1);
    // Clan founders, and name tags to stake on a war: set in the wallet and granted as items (which the
    // wallet keeps too).
    for (const char* name : {"alice", "bob"}) records::giveItem(store, name, "", "Clan Master", 1);
    records::setMoney(store, "bob", "Tags", 10);
    records::giveItem(store, "dora", "", "Name Tag", 7);
    ASSERT_TRUE(server->start());
    for (const char* name : {"alice", "bob", "carl", "dora"}) {
      auto& p = *peers.emplace_back(std::make_unique<Peer>(*server));
      ASSERT_TRUE(p.connectAndLogin(name));
      ASSERT_TRUE(p.join("Town"));
      world.push_back(&p);
      byName[name] = &p;
    }
    for (auto& p : peers) p->world = &world;
  }
  Peer& peer(const std::string& name) { return *byName.at(name); }
  // `winner` hits `loser`, whose client then tells of its death by the winner's hand.
  void beat(const std::string& winner, const std::string& loser) {
    const std::size_t before = server->received(6).size();
    peer(winner).toRoom(Object().putShort("a", 54).putBool("g", true).putShort("t", 4).putText("to", loser));
    ASSERT_TRUE(peer(winner).pumpUntil([&] { return !server->received(54).empty(); }));
    peer(loser).toRoom(Object().putShort("a", 6).putBool("g", true).putShort("t", 1).putText("playerName", loser).putText("by", winner));
    ASSERT_TRUE(peer(loser).pumpUntil([&] { return server->received(6).size() > before; }));
    ASSERT_TRUE(logged("fight won by " + winner + " over " + loser));
  }
  // `from` challenges `to`, who accepts; the duel's id as the challenger reads it.
  std::string startDuel(const std::string& from, const std::string& to) {
    peer(from).client.sendExtensionRequest("z", Object().putShort("a", 109).putText("toId", to));
    EXPECT_TRUE(peer(to).pumpUntil([&] { return !server->received(109).empty(); }));
    EXPECT_EQ(peer(to).ask(Object().putShort("a", 110).putText("fromId", from)).getBool("good"), true);
    const auto ids = texts(peer(from).ask(Object().putShort("a", 115)), "0");
    return ids.empty() ? std::string() : ids.front();
  }
  bool logged(const std::string& text) {
    return peers.front()->pumpUntil([&] {
      std::lock_guard lock(mutex);
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    });
  }
  std::int64_t money(const std::string& user, const char* currency) { return records::money(server->store(), user, currency); }
  std::vector<std::int32_t> queuedTypes(const std::string& user) {
    std::vector<std::int32_t> types;
    for (const std::string& key : server->store().keys("actionMessage." + user)) {
      auto decoded = gs::decodePayload(*server->store().get("actionMessage." + user, key));
      types.push_back(decoded.object->getInt("type").value_or(0));
    }
    return types;
  }
  std::vector<std::string> texts(const Object& answer, const char* key) {
    const auto* list = answer.getTextArray(key);
    return list ? *list : std::vector<std::string>{};
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<servers::game::GameServer> server;
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<Peer*> world;
  std::map<std::string, Peer*> byName;
};

TEST_F(Settlement, ADuelPaysTheWinnerAndTheBettorsOnHimAndIsRecorded) {
  Peer& alice = peer("alice");
  const std::string id = startDuel("alice", "bob");
  ASSERT_FALSE(id.empty());
  // carl bets 300 on alice, dora 500 on bob; carl's first try, below the least bet, takes nothing and does
  // not count as his one bet.
  peer("carl").client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "alice").putInt("amount", 99));
  peer("carl").client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "alice").putInt("amount", 300));
  peer("dora").client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "bob").putInt("amount", 500));
  ASSERT_TRUE(alice.pumpUntil([&] {
    const Object bets = alice.ask(Object().putShort("a", 454).putText("id", id));
    return bets.getInt("bettings1") == 300 && bets.getInt("bettings2") == 500;
  }));

  beat("alice", "bob");
  ASSERT_TRUE(logged("duel " + id + " won by alice"));
  // carl: his 300 back and nine tenths of dora's 500; alice the rest; dora's stake is gone.
  EXPECT_EQ(money("carl", "VIPs"), 1000 + 450);
  EXPECT_EQ(money("alice", "VIPs"), 1000 + 50);
  EXPECT_EQ(money("dora", "VIPs"), 1000 - 500);
  EXPECT_EQ(money("bob", "VIPs"), 1000);
  const auto carlQueue = peer("carl").queued();
  EXPECT_NE(std::find(carlQueue.begin(), carlQueue.end(), "VIP Token|750|{\"saveItemList0count\":750}"), carlQueue.end());
  // The duel is over; the fight counts as a duel in the statistics and the profile.
  EXPECT_FALSE(alice.ask(Object().putShort("a", 115)).contains("0"));
  const Object ranks = alice.ask(Object().putShort("a", 73).putText("type", "killcount_").putText("typePrefix", "duel_"));
  EXPECT_EQ(texts(ranks, "itemIds"), std::vector<std::string>{"alice"});
  const Object profile = alice.ask(Object().putShort("a", 108).putText("playerName", "alice"));
  const auto* counts = profile.getLongArray("killDieCounts");
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ((*counts)[9], 1);   // duels won
  EXPECT_EQ((*counts)[11], 1);  // first in duels
  EXPECT_EQ((*counts)[0], 0);
  const Object loser = alice.ask(Object().putShort("a", 108).putText("playerName", "bob"));
  const auto* lost = loser.getLongArray("killDieCounts");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ((*lost)[10], 1);
  EXPECT_EQ((*lost)[11], 0);
}

// A fighter who leaves the rink (his session there ends) loses the duel: the other is paid as a winner is,
// with the bettors on him, and the fight counts as a duel.
TEST_F(Settlement, AFighterWhoLeavesTheRinkLosesTheDuel) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  const std::string id = startDuel("alice", "bob");
  ASSERT_FALSE(id.empty());
  peer("carl").client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "alice").putInt("amount", 200));
  peer("dora").client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "bob").putInt("amount", 100));
  ASSERT_TRUE(alice.pumpUntil([&] { return alice.ask(Object().putShort("a", 454).putText("id", id)).getInt("bettings2") == 100; }));
  // Leaving before the rink is only travelling there.
  EXPECT_EQ(alice.ask(Object().putShort("a", 112)).getInt("res"), 0);
  EXPECT_EQ(bob.ask(Object().putShort("a", 112)).getInt("res"), 1);

  bob.client.disconnect();
  ASSERT_TRUE(logged("duel " + id + ": bob left the rink"));
  ASSERT_TRUE(logged("duel " + id + " won by alice"));
  EXPECT_EQ(money("carl", "VIPs"), 1000 + 90);
  EXPECT_EQ(money("alice", "VIPs"), 1000 + 10);
  EXPECT_EQ(money("dora", "VIPs"), 1000 - 100);
  EXPECT_FALSE(alice.ask(Object().putShort("a", 115)).contains("0"));
  const Object ranks = alice.ask(Object().putShort("a", 73).putText("type", "killcount_").putText("typePrefix", "duel_"));
  EXPECT_EQ(texts(ranks, "itemIds"), std::vector<std::string>{"alice"});
}

// A prize fight: only between two players whose saved states make them prize fighters; its end counts as a
// prize fight and queues the winner's and the loser's result.
TEST_F(Settlement, APrizeFightIsOnlyBetweenPrizeFightersAndEndsWithBothResultsQueued) {
  const std::string fighter = R"({"isPrizeFighter":1,"level":3})";
  for (const char* name : {"alice", "bob"}) server->store().put("state", name, gs::Bytes(fighter.begin(), fighter.end()));
  peer("carl").toRoom(Object().putShort("a", 61).putText("op", "alice"));
  ASSERT_TRUE(logged("prize fight of carl with alice refused: no prize fighters"));
  peer("alice").toRoom(Object().putShort("a", 61).putText("op", "bob"));
  ASSERT_TRUE(logged("prize fight of alice and bob"));

  beat("bob", "alice");
  ASSERT_TRUE(logged("fight won by bob over alice (prize_)"));
  EXPECT_EQ(queuedTypes("bob"), std::vector<std::int32_t>{7});
  EXPECT_EQ(peer("bob").queued(), std::vector<std::string>{"alice"});
  EXPECT_EQ(queuedTypes("alice"), std::vector<std::int32_t>{6});
  const Object ranks = peer("carl").ask(Object().putShort("a", 73).putText("type", "killcount_").putText("typePrefix", "prize_"));
  EXPECT_EQ(texts(ranks, "itemIds"), std::vector<std::string>{"bob"});
  // Over: the next beating is an ordinary fight.
  beat("bob", "alice");
  ASSERT_TRUE(logged("fight won by bob over alice"));
  EXPECT_EQ(queuedTypes("bob"), std::vector<std::int32_t>{7});
}

// A prize fight lasts three minutes: a beating after that settles no prize, and both may be challenged again.
// A challenge names an opponent in the challenger's room.
TEST_F(Settlement, APrizeFightEndsAfterThreeMinutesAndNeedsBothInTheRoom) {
  const std::string fighter = R"({"isPrizeFighter":1,"level":3})";
  for (const char* name : {"alice", "bob"}) server->store().put("state", name, gs::Bytes(fighter.begin(), fighter.end()));
  const auto count = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
  };
  const auto challenge = [&](const std::string& from, const std::string& to) {
    const std::size_t before = server->received(61).size();
    peer(from).toRoom(Object().putShort("a", 61).putText("op", to));
    ASSERT_TRUE(peer(from).pumpUntil([&] { return server->received(61).size() > before; }));
  };
  ASSERT_TRUE(peer("bob").join("Gym"));
  challenge("alice", "bob");
  challenge("alice", "alice");
  ASSERT_TRUE(peer("bob").join("Town"));
  challenge("alice", "bob");
  ASSERT_TRUE(logged("prize fight of alice and bob"));
  // Fighting still: no second fight.
  challenge("bob", "alice");
  EXPECT_EQ(count("prize fight of bob and alice"), 0);
  clock->advance(std::chrono::minutes(3) + std::chrono::seconds(1));
  beat("bob", "alice");
  EXPECT_TRUE(queuedTypes("bob").empty());
  EXPECT_TRUE(queuedTypes("alice").empty());
  challenge("bob", "alice");
  ASSERT_TRUE(logged("prize fight of bob and alice"));
  EXPECT_EQ(count("prize fight of alice and bob"), 1);
}

TEST_F(Settlement, ATournamentNeedsTheLevelTheServerKeepsAndEndsWithAPaidWinner) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  Peer& carl = peer("carl");
  auto create = Object().putShort("a", 141).putInt("maxParticipants", 3).putInt("entryFee", 30).putText("currency", "Lunch Money")
                    .putBool("isPrivate", false).putInt("minLvl", 2).putInt("maxLvl", 9).putBool("isNoSpec", false);
  EXPECT_EQ(alice.ask(create).getBool("status"), false);  // level 1
  // A level-up costs a name tag and writes the level the tournament reads.
  records::giveItem(server->store(), "alice", "", "Name Tag", 1);
  const Object up = alice.ask(Object().putShort("a", 77));
  ASSERT_EQ(up.getBool("status"), true);
  EXPECT_EQ(up.getInt("level"), 2);
  EXPECT_EQ(alice.ask(Object().putShort("a", 108).putText("playerName", "alice")).getInt("level"), 2);
  ASSERT_EQ(alice.ask(create).getBool("status"), true);
  EXPECT_EQ(bob.ask(Object().putShort("a", 143).putText("tournament", "alice")).getBool("status"), false);
  records::setLevel(server->store(), "bob", 3);
  records::setLevel(server->store(), "carl", 2);
  ASSERT_EQ(bob.ask(Object().putShort("a", 143).putText("tournament", "alice")).getBool("status"), true);
  // Waiting: a participant's list goes on waiting, anyone else's closes.
  EXPECT_EQ(bob.ask(Object().putShort("a", 146)).getBool("status"), true);
  EXPECT_EQ(peer("dora").ask(Object().putShort("a", 146)).getBool("status"), false);
  ASSERT_EQ(carl.ask(Object().putShort("a", 143).putText("tournament", "alice")).getBool("status"), true);
  EXPECT_EQ(money("carl", "$"), 70);
  // Full, it starts: each participant is sent to its ring, and so is a spectator who asks.
  peer("dora").client.sendExtensionRequest("z", Object().putShort("a", 145).putText("tournament", "alice"));
  for (const char* name : {"alice", "bob", "carl", "dora"}) {
    ASSERT_TRUE(peer(name).pumpUntil([&] { return !peer(name).answers(111).empty(); })) << name;
    const Object go = *peer(name).answers(111).front().params;
    EXPECT_EQ(*go.getText("map"), "TournamentRink");
    EXPECT_EQ(*go.getText("dim"), "TournamentRink_alice");
    EXPECT_EQ(go.getBool("closeUI"), true);
  }

  // alice and bob fight first; bob wins and meets carl; carl wins it all.
  beat("bob", "alice");
  EXPECT_EQ(alice.ask(Object().putShort("a", 149)).getInt("status"), -1);
  EXPECT_EQ(bob.ask(Object().putShort("a", 149)).getInt("status"), 1);
  EXPECT_EQ(carl.ask(Object().putShort("a", 149)).getInt("status"), 2);
  beat("carl", "bob");
  ASSERT_TRUE(logged("tournament alice won by carl, paid 90 $"));
  EXPECT_EQ(money("carl", "$"), 160);
  EXPECT_EQ(money("bob", "$"), 70);
  const auto queue = carl.queued();
  EXPECT_NE(std::find_if(queue.begin(), queue.end(), [](const std::string& b) { return b.starts_with("MoneyItem|90|"); }), queue.end());
  EXPECT_FALSE(carl.ask(Object().putShort("a", 151).putText("tournament", "alice")).contains("list"));
  EXPECT_TRUE(texts(carl.ask(Object().putShort("a", 142).putBool("started", true)), "list").empty());
  const Object wins = carl.ask(Object().putShort("a", 73).putText("type", "killcount_").putText("typePrefix", "trnmt_"));
  EXPECT_EQ(texts(wins, "itemIds"), (std::vector<std::string>{"bob", "carl"}));
  // Beside each winner's wins, his losses; beside each loser's losses, his wins.
  EXPECT_EQ(texts(wins, "pricesOrig"), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(texts(wins, "prices"), (std::vector<std::string>{"1", "0"}));
  const Object losses = carl.ask(Object().putShort("a", 73).putText("type", "diecount_").putText("typePrefix", "trnmt_"));
  EXPECT_EQ(texts(losses, "itemIds"), (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(texts(losses, "prices"), (std::vector<std::string>{"0", "1"}));
}

TEST_F(Settlement, ABountyPaysItsHunterAndLeavesTheListAndEachRemovalIsQueued) {
  Peer& alice = peer("alice");
  auto place = [&](const std::string& target) {
    return alice.ask(Object().putShort("a", 101).putText("target", target).putText("reason", "rude")
                         .putText("itemId", "alice,sn1,Bat").putInt("count", 1)).getInt("status");
  };
  ASSERT_EQ(place("bob"), 1);
  EXPECT_EQ(records::itemCount(server->store(), "alice", "alice,sn1,Bat"), 0);
  auto queue = alice.queued();
  EXPECT_NE(std::find(queue.begin(), queue.end(), "remove|alice,sn1,Bat|1"), queue.end());

  // The placer beating the target claims nothing; carl does.
  beat("alice", "bob");
  EXPECT_EQ(texts(alice.ask(Object().putShort("a", 73).putText("type", "bounty_")), "itemIds").size(), 1u);
  beat("carl", "bob");
  ASSERT_TRUE(logged("bounty on bob claimed by carl"));
  EXPECT_EQ(records::itemCount(server->store(), "carl", "alice,sn1,Bat"), 1);
  queue = peer("carl").queued();
  EXPECT_NE(std::find_if(queue.begin(), queue.end(), [](const std::string& b) { return b.starts_with("Bat|1|"); }), queue.end());
  EXPECT_TRUE(texts(alice.ask(Object().putShort("a", 73).putText("type", "bounty_")), "itemIds").empty());
  EXPECT_EQ(*alice.ask(Object().putShort("a", 102).putText("target", "bob")).getText("status"), "bountyGone");
  const Object hunts = alice.ask(Object().putShort("a", 73).putText("type", "killcount_").putText("typePrefix", "bounty_"));
  EXPECT_EQ(texts(hunts, "itemIds"), std::vector<std::string>{"carl"});
}

// A player's VIP tokens are one figure, however they came (a seed's or a crate's grant, a face-to-face trade):
// what the bet, the store and the bounty take is what the trade moved in.
TEST_F(Settlement, TokensReceivedInATradeAreBetBoughtWithAndPutOnABounty) {
  servers::game::Store& s = server->store();
  for (const char* name : {"carl", "dora"}) records::setMoney(s, name, "VIPs", 0);
  records::giveItem(s, "carl", "", "VIP Token", 150);
  EXPECT_EQ(money("carl", "VIPs"), 150);
  EXPECT_EQ(records::heldCount(s, "carl", "VIP Token"), 0);

  // carl hands dora 120 of his stack face to face.
  Peer& carl = peer("carl");
  Peer& dora = peer("dora");
  carl.client.sendExtensionRequest("z", Object().putShort("a", 134).putText("to", "dora"));
  ASSERT_TRUE(carl.pumpUntil([&] { return !server->received(134).empty(); }));
  ASSERT_EQ(dora.ask(Object().putShort("a", 135).putText("from", "carl")).getBool("good"), true);
  carl.client.sendExtensionRequest("z", Object().putShort("a", 130).putText("itemId", "carl,00000000-0000-0000-0000-00000000000c,VIP Token").putInt("count", 120));
  ASSERT_TRUE(carl.pumpUntil([&] { return carl.ask(Object().putShort("a", 129).putInt("modCount", -1)).getTextArray("ids") != nullptr; }));
  for (Peer* p : {&carl, &dora}) p->client.sendExtensionRequest("z", Object().putShort("a", 132));
  ASSERT_TRUE(logged("trade: carl gives 120 VIP Token to dora"));
  EXPECT_EQ(money("carl", "VIPs"), 30);
  EXPECT_EQ(money("dora", "VIPs"), 120);

  // dora bets 100 of them on alice.
  const std::string id = startDuel("alice", "bob");
  ASSERT_FALSE(id.empty());
  dora.client.sendExtensionRequest("z", Object().putShort("a", 453).putText("id", id).putText("bettingOn", "alice").putInt("amount", 100));
  ASSERT_TRUE(logged("bet of dora on alice in duel " + id + ": 100 VIPs"));
  EXPECT_EQ(money("dora", "VIPs"), 20);

  // A lamp for 10 of what is left, and the last 10 on a bounty, named by her client's stack of them.
  records::setStoreArticle(s, "Lamp", "VIPs", 10);
  EXPECT_EQ(dora.ask(Object().putShort("a", 75).putText("itemId", "Lamp").putInt("count", 1)).getBool("status"), true);
  auto bounty = [&](int count) {
    return dora.ask(Object().putShort("a", 101).putText("target", "bob").putText("reason", "rude")
                        .putText("itemId", "dora,00000000-0000-0000-0000-00000000000d,VIP Token").putInt("count", count))
        .getInt("status");
  };
  EXPECT_EQ(bounty(11), -4);
  EXPECT_EQ(bounty(10), 1);
  EXPECT_EQ(money("dora", "VIPs"), 0);
  const auto told = dora.queued();
  EXPECT_NE(std::find(told.begin(), told.end(), "VIP Token|-10|{\"saveItemList0count\":-10}"), told.end());
  // carl claims it: the tokens join his wallet and his client's stack.
  beat("carl", "bob");
  ASSERT_TRUE(logged("bounty on bob claimed by carl"));
  EXPECT_EQ(money("carl", "VIPs"), 40);
  const auto paid = carl.queued();
  EXPECT_NE(std::find(paid.begin(), paid.end(), "VIP Token|10|{\"saveItemList0count\":10}"), paid.end());
}

TEST_F(Settlement, EachLetterOrRequestQueuesOneInboxAlertTheInboxTakesAndAnAcceptedFriendIsQueuedToTheAsker) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  alice.client.sendExtensionRequest("z", Object().putShort("a", 22).putText("toId", "bob").putText("subject", "hi").putText("msgBody", "hello"));
  ASSERT_TRUE(bob.pumpUntil([&] { return queuedTypes("bob") == std::vector<std::int32_t>{3}; }));
  for (std::int16_t code : {109, 134}) alice.client.sendExtensionRequest("z", Object().putShort("a", code).putText("toId", "bob").putText("to", "bob"));
  EXPECT_EQ(alice.ask(Object().putShort("a", 23).putText("toId", "bob")).getBool("status"), true);
  EXPECT_EQ(queuedTypes("bob"), std::vector<std::int32_t>{3});
  EXPECT_EQ(bob.queued(), std::vector<std::string>{"inbox"});
  const Object page = bob.ask(Object().putShort("a", 25).putInt("pageNumber", 0));
  EXPECT_EQ(texts(page, "3").at(2), "hi");  // the oldest of the four
  EXPECT_TRUE(queuedTypes("bob").empty());
  // bob accepts; alice's client learns of her new friend from her queue.
  EXPECT_EQ(bob.ask(Object().putShort("a", 24).putText("toId", "alice")).getBool("status"), true);
  EXPECT_EQ(alice.queued(), std::vector<std::string>{"bob"});
  // The next letter lights the phone again.
  alice.client.sendExtensionRequest("z", Object().putShort("a", 22).putText("toId", "bob").putText("subject", "again").putText("msgBody", "hello"));
  ASSERT_TRUE(bob.pumpUntil([&] { return queuedTypes("bob") == std::vector<std::int32_t>{3}; }));
  ASSERT_TRUE(logged("letter from alice to bob"));
  // A letter to a name no account has is kept nowhere, nor makes the name one that look-ups find.
  alice.ask(Object().putShort("a", 22).putText("toId", "ghost").putText("subject", "boo").putText("msgBody", "hello"));
  EXPECT_EQ(alice.ask(Object().putShort("a", 100).putText("name", "ghost")).getBool("exist"), false);
  EXPECT_TRUE(queuedTypes("ghost").empty());
}

// Clan wars: alice leads the Reds (with carl), bob the Blues (with dora); alice challenges and bob accepts.
class ClanWar : public Settlement {
 protected:
  void SetUp() override {
    Settlement::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(peer("alice").ask(Object().putShort("a", 35).putText("clan", "Reds").putText("description", "")).getInt("res"), 1);
    ASSERT_EQ(peer("bob").ask(Object().putShort("a", 35).putText("clan", "Blues").putText("description", "")).getInt("res"), 1);
    join("alice", "carl", "Reds");
    join("bob", "dora", "Blues");
    startWar();
  }
  void startWar() {
    ASSERT_FALSE(peer("alice").ask(Object().putShort("a", 69).putText("myClan", "Reds").putText("clan", "Blues")
                                       .putText("map", "BD_Gym")).contains("err"));
    const Object accepted = peer("bob").ask(Object().putShort("a", 63).putText("cc", "Reds").putText("ac", "Blues")
                                                .putText("inviter", "bob").putText("map", "BD_Gym"));
    ASSERT_NE(accepted.getText("loc"), nullptr);
    room = roomOf(*accepted.getText("loc"));
  }
  static std::string roomOf(const std::string& loc) { return loc.substr(loc.find(',') + 1); }
  void join(const std::string& leader, const std::string& member, const std::string& clan) {
    ASSERT_EQ(peer(leader).ask(Object().putShort("a", 33).putText("toId", member).putText("clan", clan)).getBool("status"), true);
    ASSERT_EQ(peer(member).ask(Object().putShort("a", 34).putText("toId", leader).putText("clan", clan)).getBool("status"), true);
  }
  // The player sets out for the war and, unless told otherwise, enters its room as its client does.
  void setOut(const std::string& name, bool enter = true) {
    peer(name).toRoom(Object().putShort("a", 65).putText("loc", room));
    ASSERT_TRUE(logged("clan war " + room + ": " + name + " fights for"));
    if (enter) moveTo(name, "ClanWar_" + room);
  }
  void moveTo(const std::string& name, const std::string& to) {
    ASSERT_TRUE(peer(name).join(to));
    peer(name).ask(Object().putShort("a", 9999), true);
  }
  bool warOn() { return peer("carl").ask(Object().putShort("a", 64).putText("loc", room)).getBool("on") == true; }
  // What the player's queued clan-war results say: their bodies, oldest first.
  std::vector<std::string> results(const std::string& user) {
    std::vector<std::string> bodies;
    for (const std::string& key : server->store().keys("actionMessage." + user)) {
      auto m = gs::decodePayload(*server->store().get("actionMessage." + user, key));
      if (m.object->getInt("type") != 8) continue;
      const gs::Bytes& body = *m.object->getBytes("body");
      bodies.emplace_back(body.begin(), body.end());
    }
    return bodies;
  }
  std::string room;
};

// The war goes on while one clan still has a fighter in its room: beaten or gone, a fighter is out. The
// losers' stakes (what each has of ten name tags, from the wallet or held) go to the winners, shared (the
// first by name takes what does not divide), and every fighter is told its result.
TEST_F(ClanWar, EndsWhenOneClanHasNoFighterLeftAndTheLosersStakesGoToTheWinners) {
  for (const char* name : {"alice", "carl", "bob", "dora"}) setOut(name);
  beat("alice", "bob");
  ASSERT_TRUE(logged("clan war " + room + ": bob beaten by alice"));
  EXPECT_TRUE(warOn());  // dora still holds the room for the Blues
  moveTo("dora", "Town");
  ASSERT_TRUE(logged("clan war " + room + ": dora left"));
  ASSERT_TRUE(logged("clan war " + room + " of Reds and Blues won by Reds"));
  EXPECT_FALSE(warOn());
  EXPECT_EQ(money("bob", "Tags"), 0);
  EXPECT_EQ(records::heldCount(server->store(), "dora", "Name Tag"), 0);
  EXPECT_EQ(money("alice", "Tags"), 9);
  EXPECT_EQ(money("carl", "Tags"), 8);
  EXPECT_EQ(results("alice"), std::vector<std::string>{"Name Tag|9|{\"saveItemList0count\":9}"});
  EXPECT_EQ(results("bob"), std::vector<std::string>{"Name Tag|-10|{\"saveItemList0count\":-10}"});
  EXPECT_EQ(results("dora"), std::vector<std::string>{"Name Tag|-7|{\"saveItemList0count\":-7}"});
  EXPECT_EQ(peer("alice").ask(Object().putShort("a", 40).putText("clan", "Reds")).getInt("wins"), 1);
  EXPECT_EQ(peer("alice").ask(Object().putShort("a", 40).putText("clan", "Blues")).getInt("wins"), 0);
  // Both may go to war again.
  EXPECT_EQ(texts(peer("dora").ask(Object().putShort("a", 68)), "clans"), std::vector<std::string>{"Reds"});
}

// A fighter whose session in the war room ends has left; a winner whose losers held nothing is told a nought.
TEST_F(ClanWar, AFighterWhoseSessionInTheRoomEndsIsOut) {
  for (const char* name : {"alice", "carl", "dora"}) setOut(name);
  peer("alice").client.disconnect();
  ASSERT_TRUE(logged("clan war " + room + ": alice left"));
  EXPECT_TRUE(warOn());  // carl is still in
  moveTo("carl", "Town");
  ASSERT_TRUE(logged("clan war " + room + " of Reds and Blues won by Blues"));
  EXPECT_EQ(results("dora"), std::vector<std::string>{"Name Tag|0|{\"saveItemList0count\":0}"});
  EXPECT_EQ(results("carl"), std::vector<std::string>{"Name Tag|0|{\"saveItemList0count\":0}"});
  EXPECT_TRUE(results("bob").empty());  // he never set out
  EXPECT_EQ(money("dora", "Tags"), 7);
}

// Until both clans have had a fighter in the room nobody's leaving decides the war.
TEST_F(ClanWar, IsNotDecidedBeforeBothClansCameAndALeaderWhoDeletesHisClanLosesIt) {
  setOut("alice");
  moveTo("alice", "Town");
  setOut("bob", false);
  EXPECT_TRUE(warOn());
  ASSERT_EQ(peer("bob").ask(Object().putShort("a", 37).putText("clan", "Blues")).getBool("status"), true);
  ASSERT_TRUE(logged("clan war " + room + " of Reds and Blues won by Reds (clan Blues deleted)"));
  EXPECT_FALSE(warOn());
  EXPECT_EQ(money("alice", "Tags"), 10);
}

// Fifteen minutes after it began the war ends, whether anyone asks or not, with whoever is still in: the clan
// with more fighters left wins, else the one with more beat-downs, else it is a draw and no name tag moves.
// A second before, it goes on.
TEST_F(ClanWar, WhenTimeIsUpMoreFightersLeftWinThenMoreBeatDownsElseItIsADraw) {
  struct Case {
    const char* what;
    std::vector<std::string> fighters;
    std::function<void()> fight;
    const char* outcome;
  };
  const Case cases[] = {
      {"more fighters left", {"alice", "carl", "bob"}, [] {}, " won by Reds (time is up)"},
      {"as many left, more beat-downs", {"alice", "carl", "bob", "dora"},
       [&] {
         beat("alice", "bob");
         moveTo("carl", "Town");
         ASSERT_TRUE(logged("clan war " + room + ": carl left"));
       },
       " won by Reds (time is up)"},
      {"as many left, as many beat-downs", {"alice", "bob"}, [] {}, " ends in a draw (time is up)"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!first) startWar();
    first = false;
    for (const std::string& name : c.fighters) setOut(name);
    c.fight();
    const std::int64_t tags = money("alice", "Tags") + money("bob", "Tags");
    clock->advance(std::chrono::minutes(15) - std::chrono::seconds(1));
    EXPECT_TRUE(warOn());
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(logged("clan war " + room + " of Reds and Blues" + c.outcome));
    EXPECT_FALSE(warOn());
    if (std::string(c.outcome).find("draw") != std::string::npos) {
      EXPECT_EQ(money("alice", "Tags") + money("bob", "Tags"), tags);
      EXPECT_EQ(results("alice").back(), "Name Tag|0|{\"saveItemList0count\":0}");
    }
  }
}

// A duel challenge and a trade request may be accepted for five minutes on the server's clock, and a trade
// then runs five minutes from its opening: a second before, each is still on.
TEST_F(Settlement, ChallengesRequestsAndTradesRunOutOnTheServersClock) {
  struct Case {
    const char* what;
    std::int16_t ask, accept;
    const char *toKey, *fromKey;
  };
  const Case cases[] = {
      {"duel challenge", 109, 110, "toId", "fromId"},
      {"trade request", 134, 135, "to", "from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ask = [&](const std::string& from, const std::string& to) {
      const std::size_t before = server->received(c.ask).size();
      peer(from).client.sendExtensionRequest("z", Object().putShort("a", c.ask).putText(c.toKey, to));
      return peer(from).pumpUntil([&] { return server->received(c.ask).size() > before; });
    };
    auto accepted = [&](const std::string& from, const std::string& to) {
      return peer(to).ask(Object().putShort("a", c.accept).putText(c.fromKey, from)).getBool("good").value_or(false);
    };
    ASSERT_TRUE(ask("carl", "dora"));
    ASSERT_TRUE(ask("alice", "bob"));
    clock->advance(std::chrono::minutes(5) - std::chrono::seconds(1));
    EXPECT_TRUE(accepted("alice", "bob"));
    clock->advance(std::chrono::seconds(1));
    EXPECT_FALSE(accepted("carl", "dora"));
  }
  // The trade alice and bob opened a second ago.
  auto timeLeft = [&] {
    const Object answer = peer("alice").ask(Object().putShort("a", 129).putInt("modCount", 0));
    return std::pair{answer.getLong("timeLeft").value_or(-1), answer.getBool("isOver").value_or(true)};
  };
  EXPECT_EQ(timeLeft(), std::pair(std::int64_t{299}, false));
  clock->advance(std::chrono::seconds(298));
  EXPECT_EQ(timeLeft(), std::pair(std::int64_t{1}, false));
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(timeLeft().first, 0);
  // Sealed by both once the time is up (a client that never closed it): nothing moves.
  for (const char* who : {"alice", "bob"}) {
    const std::size_t before = server->received(132).size();
    peer(who).client.sendExtensionRequest("z", Object().putShort("a", 132));
    ASSERT_TRUE(peer(who).pumpUntil([&] { return server->received(132).size() > before; }));
  }
  EXPECT_TRUE(logged("trade of alice and bob ran out"));
  EXPECT_FALSE(logged("trade of alice and bob: nothing"));
}

TEST_F(Settlement, ANewAccountIsKnownToOtherPlayersLookUps) {
  ASSERT_TRUE(servers::game::createAccount(*server, "ErinMay", ""));
  const Object found = peer("alice").ask(Object().putShort("a", 100).putText("name", "erinmay"));
  EXPECT_EQ(found.getBool("exist"), true);
  EXPECT_EQ(*found.getText("actualName"), "ErinMay");
  EXPECT_EQ(peer("alice").ask(Object().putShort("a", 23).putText("toId", "ErinMay")).getBool("status"), true);
}

}  // namespace
