// What the stand-in server takes from a client only as far as its own records vouch for it: world items,
// clan rights, tracking notices, the serials and spending of purchases, wheel prizes, and the money a save claims.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Loopback.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Store.h"

using namespace loopback;
using gs::EventKind;
using gs::Object;
namespace records = servers::game::records;

namespace {

// Runs a game server in the test process, lets clients log in to it over Loopback, and compares
// what they are told with what the store and the log then hold. The fixture owns the server, the
// clients and the captured log lines; a test creates clients with peer(), sends numbered requests,
// and reads results through server->store(), the clients' queued messages and logged(). Clients
// have to go before the server they refer to, so tests that swap the server clear peers and world,
// stop the old one and then call start() again. The save tests are tables of cases run through one
// client, with the relevant records reset before each case.
class TrustChecks : public ::testing::Test {
 protected:
  void SetUp() override { start(serverConfig()); }
  // Peers hold a reference to the server, so they are destroyed first. The null check is for the
  // restart test, which has already reset the server itself.
  void TearDown() override {
    peers.clear();
    if (server) server->stop();
  }
  // The config is taken by value, so the log sink can be set here for whatever config a test
  // passes. Article and accounts are written before the server starts, so no client can connect to
  // a store without them.
  void start(servers::game::ServerConfig config) {
    config.log = logInto(mutex, lines);
    server = std::make_unique<servers::game::GameServer>(config);
    servers::game::Store& s = server->store();
    records::setStoreArticle(s, "Apple", "$", 5);
    for (const char* name : {"alice", "bob", "carl", "dan", "eve"}) records::addAccount(s, name);
    ASSERT_TRUE(server->start());
  }
  // The reference handed out stays good while more peers are added, because the vector holds
  // pointers and only those move when it grows. The peer enters world before it logs in. An empty
  // room name leaves the player logged in but in no room, which suits tests that only use account
  // requests.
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
  // A whole state save in one piece, confirming the listed queued messages.
  bool save(Peer& p, const std::string& state, std::vector<std::int64_t> confirmed = {}) {
    Object req;
    // The state goes out as one block whose stated length is the whole string, with the end flag
    // already set. The list under "amd" holds the ids of queued messages the client says it has
    // applied; left empty, it confirms nothing.
    req.putShort("a", 200).putShort("n", 0).putInt("l", static_cast<std::int32_t>(state.size()))
        .putBytes("serializedSavedState", gs::Bytes(state.begin(), state.end())).putBool("end", true)
        .putLongArray("amd", std::move(confirmed));
    // A missing "res" counts as a failed save, so callers can assert on a plain bool.
    return p.ask(req).getBool("res").value_or(false);
  }
  // Gives -1 both when no state is stored and when the state has no lunchMoney; no case expects
  // -1, so either shows up as a mismatch.
  std::int64_t storedMoney(const std::string& user) {
    auto state = server->store().get("state", user);
    if (!state) return -1;
    return nlohmann::json::parse(state->begin(), state->end()).value("lunchMoney", std::int64_t(-1));
  }
  // Matches any part of a line, over everything logged since the fixture was made, including lines
  // from a server that was since replaced. The lock is the one handed to the log sink in start().
  bool logged(const std::string& text) {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the mutex and the lines outlive the server that
  // logs into them, and the peers go before the server.
  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<servers::game::GameServer> server;
  std::vector<Peer*> world;
  std::vector<std::unique_ptr<Peer>> peers;
};

// Looks through all events the peer has kept, so an item announced before the call counts too. To
// show that nothing arrives, pass a short limit: the call then waits it out in full and returns
// false.
bool addedItem(Peer& p, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  return p.pumpUntil([&] {
    for (const auto& e : p.events)
      if (e.kind == EventKind::ProximityListUpdate && !e.addedItems.empty()) return true;
    return false;
  }, limit);
}

void moveTo(Peer& p, const std::string& name, float x) {
  p.toRoom(Object().putShort("a", 1).putBool("isRun", false).putFloatArray("pos", {x, 0, 0}).putText("playerName", name));
}

// The item is placed at x = 1, between alice at 0 and bob at 2, so a placed item would be close to
// both of them.
Object createItem(const char* prefab) {
  return Object().putShort("a", 433).putText("prefabName", prefab).putFloatArray("pos", {1, 0, 0});
}

TEST_F(TrustChecks, ClientsPlaceNoWorldItemsUnlessTheServerAllowsAFew) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  moveTo(alice, "alice", 0);
  moveTo(bob, "bob", 2);
  EXPECT_EQ(bob.ask(createItem("Car"), true).getBool("good"), false);
  EXPECT_TRUE(logged("MMO item of bob refused: clients place none"));
  // The refusal has to hold for onlookers too: alice stands one unit from the spot and must hear
  // of no new item.
  EXPECT_FALSE(addedItem(alice, std::chrono::milliseconds(300)));

  // A server for tests lets a session keep two at once; a third waits until one goes.
  peers.clear();
  // world holds raw pointers to the peers just destroyed, so it is emptied with them before new
  // ones join.
  world.clear();
  server->stop();
  auto config = serverConfig();
  config.clientItemsPerSession = 2;
  start(config);
  Peer& carl = peer("carl");
  moveTo(carl, "carl", 0);
  const Object first = carl.ask(createItem("Crate"), true);
  // Asserted rather than expected, because the id is dereferenced further down to remove this
  // item.
  ASSERT_TRUE(first.getInt("id"));
  EXPECT_TRUE(carl.ask(createItem("Crate"), true).getInt("id"));
  EXPECT_EQ(carl.ask(createItem("Crate"), true).getBool("good"), false);
  EXPECT_TRUE(logged("MMO item of carl refused: the session's items are at their cap"));
  EXPECT_EQ(carl.ask(createItem(""), true).getBool("good"), false);
  EXPECT_EQ(carl.ask(createItem(std::string(65, 'x').c_str()), true).getBool("good"), false);
  // Removing the first crate brings the session from two items to one, so the next request fits
  // under the cap of two again.
  carl.ask(Object().putShort("a", 435).putInt("id", *first.getInt("id")), true);
  EXPECT_TRUE(carl.ask(createItem("Crate"), true).getInt("id"));
}

TEST_F(TrustChecks, TrackingNoticesAreTalliedAndNeverRelayed) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  alice.client.sendExtensionRequest("z", Object().putShort("a", 445).putText("str", "Shop Opened"));
  // The same notice sent to the room instead of the zone must count as well, which makes the tally
  // two.
  alice.toRoom(Object().putShort("a", 445).putBool("g", true).putText("str", "Shop Opened").putText("msg", "GoalComplete"));
  alice.client.sendExtensionRequest("z", Object().putShort("a", 445).putText("str", ""));
  alice.client.sendExtensionRequest("z", Object().putShort("a", 445).putText("str", std::string(101, 'x')));
  // An answered request after them: the notices have been handled.
  alice.ask(Object().putShort("a", 28));
  EXPECT_EQ(records::trackedCount(server->store(), "Shop Opened"), 2);
  EXPECT_EQ(records::trackedCount(server->store(), ""), 0);
  // One key in all shows that neither the empty text nor the one of 101 characters left a record.
  EXPECT_EQ(server->store().keys("tracked").size(), 1u);
  EXPECT_FALSE(logged("server-only code 445"));
  // Bob's own answered request gives anything relayed to him time to arrive before his events are
  // searched.
  bob.ask(Object().putShort("a", 28));
  for (const auto& e : bob.events)
    EXPECT_FALSE(e.params && e.params->getShort("a") == 445) << "relayed to another player";
}

TEST_F(TrustChecks, AGrantCarriesTheSerialItWasBoughtUnderAndALevelTakesItsNameTagAway) {
  // No room is joined: buying, selling and levelling work on the account alone.
  Peer& fay = peer("fay", "");
  records::setMoney(server->store(), "fay", "$", 100);
  const Object bought = fay.ask(Object().putShort("a", 75).putText("itemId", "Apple").putInt("count", 2));
  ASSERT_EQ(bought.getBool("status"), true);
  const std::string sn = *bought.getText("sn");
  const auto bodies = fay.queued();
  ASSERT_FALSE(bodies.empty());
  const std::string& grant = bodies[0];
  ASSERT_TRUE(grant.starts_with("Apple|2|")) << grant;
  // The grant reads name, count and a JSON record, split by bars. "Apple|2|" is 8 characters long,
  // so the record starts at offset 8; another item name or a count of two digits would move it.
  const auto record = nlohmann::json::parse(grant.substr(8));
  EXPECT_EQ(record.value("saveItemList0sn", ""), sn);
  EXPECT_EQ(record.value("saveItemList0count", 0), 2);
  // What the client now holds under that serial sells under it.
  EXPECT_EQ(fay.ask(Object().putShort("a", 76).putText("itemId", sn).putText("itemName", "Apple").putInt("count", 1))
                .getBool("status"),
            true);

  // A level costs one name tag of the wallet, where name tags are kept however they came, and the client is
  // told; an entry of them stored as a held item (an older store's) is spent as such.
  servers::game::Store& s = server->store();
  // Although a serial is given, giveItem books a name tag into the wallet under "Tags", so the
  // lookup by serial finds 0 and the wallet 1.
  records::giveItem(s, "fay", "fay,7,Name Tag", "Name Tag", 1);
  EXPECT_EQ(records::itemCount(s, "fay", "fay,7,Name Tag"), 0);
  EXPECT_EQ(records::money(s, "fay", "Tags"), 1);
  const std::string held = "Name Tag|1";
  // Written straight into the store, since giveItem would turn it into a wallet tag and the path
  // for held tags would never run.
  s.put("inv.fay", "fay,8,Name Tag", gs::Bytes(held.begin(), held.end()));
  const std::size_t before = fay.queued().size();
  // The first level takes the wallet's tag and the second the held one, which the order of the two
  // queued messages below confirms.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fay.ask(Object().putShort("a", 77)).getBool("status"), true);
  auto after = fay.queued();
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(after[before], "Name Tag|-1|{\"saveItemList0count\":-1}");
  EXPECT_EQ(after[before + 1], "remove|fay,8,Name Tag|1");
  EXPECT_EQ(records::money(s, "fay", "Tags"), 0);
  EXPECT_EQ(records::itemCount(s, "fay", "fay,8,Name Tag"), 0);
  // With both tags gone the request is refused, and a refusal must neither queue a message nor
  // raise the level, which stays at 3 after two raises.
  EXPECT_EQ(fay.ask(Object().putShort("a", 77)).getBool("status"), false);
  EXPECT_EQ(fay.queued().size(), before + 2);
  EXPECT_EQ(records::level(s, "fay"), 3);
}

TEST_F(TrustChecks, SerialsOfPurchasesStayUniqueOverARestart) {
  std::mt19937_64 random{std::random_device{}()};
  // Process id and random number keep test runs that share the temporary directory from opening
  // each other's database.
  const auto path = std::filesystem::temp_directory_path() /
                    ("marrowby-trust-" + std::to_string(::getpid()) + "-" + std::to_string(random()) + ".db");
  auto config = serverConfig();
  config.databasePath = path.string();
  std::vector<std::string> serials;
  for (int run = 0; run < 2; ++run) {
    peers.clear();
    world.clear();
    // start() constructs the new server before the old object is destroyed, so the old one must be
    // stopped by then. In the second run both are set to the same database file.
    server->stop();
    start(config);
    Peer& fay = peer("fay", "");
    records::setMoney(server->store(), "fay", "$", 100);
    const Object bought = fay.ask(Object().putShort("a", 75).putText("itemId", "Cap").putInt("count", 1));
    ASSERT_EQ(bought.getBool("status"), true);
    serials.push_back(*bought.getText("sn"));
  }
  EXPECT_NE(serials[0], serials[1]);
  // Read through the second server, so it also shows that the first purchase survived the restart
  // and was not overwritten by the second.
  EXPECT_EQ(records::itemCount(server->store(), "fay", serials[0]), 1) << "the first purchase is still held";
  peers.clear();
  server->stop();
  // The server object is destroyed before its database file is removed; TearDown copes with the
  // empty pointer.
  server.reset();
  std::filesystem::remove(path);
}

TEST_F(TrustChecks, ClaimedLootIsKeptWhereTheServerLooksForIt) {
  Peer& dora = peer("dora");
  records::setMoney(server->store(), "dora", "$", 10);
  // The ledger entry pairs the label the client will name in its claim with the message it is then
  // sent. Here the label leaves out the amount, so the 20 comes from the server's side: 10 + 20
  // gives the 30 checked below.
  server->lootLedger()->vouch("dora", "MoneyItem", "MoneyItem|20");
  dora.toRoom(Object().putShort("a", 89).putText("l", "MoneyItem"));
  ASSERT_TRUE(dora.pumpUntil([&] { return server->lootLedger()->unclaimed("dora") == 0; }));
  const auto bodies = dora.queued();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], "MoneyItem|20");
  EXPECT_EQ(records::money(server->store(), "dora", "$"), 30);

  // Claimed name tags are hers on the server too (in her wallet of them), so a level can spend one of them.
  server->lootLedger()->vouch("dora", "Name Tag|3", "Name Tag|3");
  dora.toRoom(Object().putShort("a", 89).putText("l", "Name Tag|3"));
  // The claim leaves the ledger and reaches the store in two steps of the server's thread: wait for both.
  ASSERT_TRUE(dora.pumpUntil([&] {
    return server->lootLedger()->unclaimed("dora") == 0 && records::money(server->store(), "dora", "Tags") == 3;
  }));
  EXPECT_EQ(dora.ask(Object().putShort("a", 77)).getBool("status"), true);
  EXPECT_EQ(dora.queued().back(), "Name Tag|-1|{\"saveItemList0count\":-1}");
  // Three tags claimed, one spent on the level.
  EXPECT_EQ(records::money(server->store(), "dora", "Tags"), 2);
}

TEST_F(TrustChecks, AWheelPrizeReachesTheClientAndTheServersRecords) {
  Peer& hal = peer("hal", "");
  servers::game::Store& s = server->store();
  records::setMoney(s, "hal", "$", 10);
  // Given without a serial, the apples are kept under the key "?Apple". The prize apple must join
  // them there: 2 + 1 = 3.
  records::giveItem(s, "hal", "", "Apple", 2);
  struct Case {
    const char* prize;
    const char* grant;  // how the queued change begins
  };
  const Case cases[] = {{"$100", "MoneyItem|100|"}, {"VIP Token", "VIP Token|1|"}, {"Apple", "Apple|1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prize);
    // Stores the prize directly, so the test can choose it instead of depending on a spin. The
    // bytes carry no terminating zero.
    s.put("wheelPrize", "hal", gs::Bytes(c.prize, c.prize + std::strlen(c.prize)));
    const std::size_t before = hal.queued().size();
    hal.client.sendExtensionRequest("z", Object().putShort("a", 88));
    const auto bodies = hal.queued();
    // Exactly one message more per claim; a prize granted twice would fail here before the totals
    // are looked at.
    ASSERT_EQ(bodies.size(), before + 1);
    EXPECT_TRUE(bodies.back().starts_with(c.grant)) << bodies.back();
  }
  EXPECT_EQ(records::money(s, "hal", "$"), 110);
  EXPECT_EQ(records::money(s, "hal", "VIPs"), 1);
  EXPECT_EQ(records::itemCount(s, "hal", "?Apple"), 3);
  // Claimed once: a second claim grants nothing.
  const std::size_t before = hal.queued().size();
  // No new prize was stored since the last claim, so this one finds nothing to grant.
  hal.client.sendExtensionRequest("z", Object().putShort("a", 88));
  EXPECT_EQ(hal.queued().size(), before);
}

TEST_F(TrustChecks, TheMoneyASaveClaimsIsWeighedAgainstTheWallet) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> wallet;
    // The wallet already includes these changes, while the client's purse does not until it
    // applies them. The purse the server can expect is therefore the wallet minus the unconfirmed
    // changes: with 70 in the wallet and -30 still queued, 100.
    std::vector<std::string> queuedMoney;  // money changes queued for the client
    bool confirmed;                        // the save lists them as applied
    std::int64_t claimed;
    std::int64_t walletAfter, storedAfter;
  };
  // A claim below the expected purse is money lost in play, and the difference leaves the wallet:
  // 80 claimed where 100 is expected takes 20, so 70 becomes 50. A claim above it is cut in the
  // stored state and the wallet stays: 130 claimed with a sale of 30 unapplied is stored as 100.
  // The wallet stops at 0, as when a loss of 50 meets a wallet of 20. Without a wallet there is
  // nothing to compare with, and the claim is stored as it is.
  const Case cases[] = {
      {"the purse gave money up", 100, {}, false, 60, 60, 60},
      {"the purse claims more than the wallet", 100, {}, false, 500, 100, 100},
      {"a purchase the client has not applied yet", 70, {"MoneyItem|-30|{}"}, false, 100, 70, 100},
      {"a purchase applied and confirmed", 70, {"MoneyItem|-30|{}"}, true, 70, 70, 70},
      {"a penalty after a purchase not applied yet", 70, {"MoneyItem|-30|{}"}, false, 80, 50, 80},
      {"a sale the client has not applied but claims", 130, {"MoneyItem|30|{}"}, false, 130, 130, 100},
      {"a claimed pick-up not applied yet", 30, {"MoneyItem|20"}, false, 10, 30, 10},
      {"a penalty larger than the wallet", 20, {"MoneyItem|-30|{}"}, false, 0, 0, 0},
      {"no wallet kept for the account", std::nullopt, {}, false, 999, 0, 999},
  };
  Peer& gil = peer("gil", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    servers::game::Store& s = server->store();
    // Messages left from the previous case would count as unapplied changes in this one, and a
    // leftover wallet would spoil the case that has none.
    for (const std::string& key : s.keys("actionMessage.gil")) s.erase("actionMessage.gil", key);
    s.erase("wallet.gil", "$");
    if (c.wallet) records::setMoney(s, "gil", "$", *c.wallet);
    std::vector<std::int64_t> ids;
    for (const std::string& body : c.queuedMoney) ids.push_back(server->queueActionMessage("gil", 5, body));
    const std::string state = nlohmann::json{{"level", 3}, {"lunchMoney", c.claimed}}.dump();
    // An unconfirmed case sends an empty list even though messages are queued; that is the only
    // difference between the two purchase cases' queues.
    ASSERT_TRUE(save(gil, state, c.confirmed ? ids : std::vector<std::int64_t>{}));
    EXPECT_EQ(records::money(s, "gil", "$"), c.walletAfter);
    EXPECT_EQ(storedMoney("gil"), c.storedAfter);
  }
}

// The VIP tokens a save holds (over all its stacks) are weighed against the wallet: more are cut back to what
// the wallet vouches for; fewer leave the wallet as it is.
TEST_F(TrustChecks, TheTokensASaveHoldsAreWeighedAgainstTheWallet) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> wallet;
    const char* queued;  // a token change queued for the client, or none
    bool confirmed;      // the save lists it as applied
    std::vector<std::int64_t> stacks;
    std::int64_t walletAfter;
    std::vector<std::int64_t> storedAfter;
  };
  // The allowance is again the wallet minus unconfirmed changes, and it is used up stack by stack
  // in list order. With 40 allowed, stacks of 30 and 20 become 30 and 10; with 20 allowed, the
  // first is cut to 20 and the second disappears. A bet of -30 not yet applied raises the
  // allowance from 70 to 100, so 130 is cut to 100.
  const Case cases[] = {
      {"the stacks the wallet holds", 50, nullptr, false, {30, 20}, 50, {30, 20}},
      {"more than the wallet", 40, nullptr, false, {30, 20}, 40, {30, 10}},
      {"a stack past the wallet", 20, nullptr, false, {30, 20}, 20, {20}},
      {"none in the bag", 50, nullptr, false, {}, 50, {}},
      {"a trade's tokens not applied yet", 70, "VIP Token|20|{}", false, {50}, 70, {50}},
      {"a bet applied and confirmed", 70, "VIP Token|-30|{}", true, {70}, 70, {70}},
      {"a bet not applied yet", 70, "VIP Token|-30|{}", false, {100}, 70, {100}},
      {"a bet not applied yet, and more", 70, "VIP Token|-30|{}", false, {130}, 70, {100}},
      {"no wallet kept for the account", std::nullopt, nullptr, false, {999}, 0, {999}},
  };
  Peer& gil = peer("gil", "");
  servers::game::Store& s = server->store();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& key : s.keys("actionMessage.gil")) s.erase("actionMessage.gil", key);
    s.erase("wallet.gil", "VIPs");
    if (c.wallet) records::setMoney(s, "gil", "VIPs", *c.wallet);
    std::vector<std::int64_t> ids;
    if (c.queued) ids.push_back(server->queueActionMessage("gil", 5, c.queued));
    nlohmann::json state = {{"level", 3}, {"lunchMoney", 0}};
    std::string list;
    for (std::size_t i = 0; i < c.stacks.size(); ++i) {
      list += "VIP Token,";
      // A stack's count is found by its position in the name list: two stacks give "VIP Token,VIP
      // Token," with saveItemList0count and saveItemList1count.
      state["saveItemList" + std::to_string(i) + "count"] = c.stacks[i];
    }
    state["savedItemList"] = list;
    ASSERT_TRUE(save(gil, state.dump(), c.confirmed ? ids : std::vector<std::int64_t>{}));
    EXPECT_EQ(records::money(s, "gil", "VIPs"), c.walletAfter);
    const auto saved = s.get("state", "gil");
    ASSERT_TRUE(saved);
    const auto back = nlohmann::json::parse(saved->begin(), saved->end());
    std::vector<std::int64_t> stored;
    std::stringstream names(back.value("savedItemList", std::string()));
    std::string name;
    // n advances for every name, token or not, because the count keys follow list positions. The
    // trailing comma yields no extra name, and a missing count reads as -1 so that it cannot pass
    // for a real stack.
    for (int n = 0; std::getline(names, name, ','); ++n)
      if (name == "VIP Token") stored.push_back(back.value("saveItemList" + std::to_string(n) + "count", std::int64_t(-1)));
    EXPECT_EQ(stored, c.storedAfter);
  }
}

// The level a save claims moves the server's only down (a character wiped, a level reset): the server alone
// raises it, and a save made before the client applied a raise still queued for it says nothing.
TEST_F(TrustChecks, TheLevelASaveClaimsOnlyLowersTheServersAndTheReadersFollow) {
  struct Case {
    const char* what;
    const char* queued;  // a raise queued for the client, or none
    bool confirmed;      // the save lists it as applied
    // Kept as JSON rather than a number so that a case can send the level as a string, which must
    // be ignored just like 0.
    nlohmann::json claimed;
    std::int32_t levelAfter;
  };
  // Each case starts from level 30 on the server. A claim of 1 lowers it when no raise is
  // outstanding, or when the queued raise is confirmed in the same save; with the raise
  // unconfirmed the claim is taken as out of date and 30 stays.
  const Case cases[] = {
      {"the character wiped", nullptr, false, 1, 1},
      {"a save claims more than the server gave", nullptr, false, 40, 30},
      {"a save before its level-ups came", "LevelUp|1", false, 1, 30},
      {"a save before its tier raise came", "UpTier|1", false, 20, 30},
      {"the level-up applied, then the level reset", "LevelUp|1", true, 1, 1},
      {"a level in another form", nullptr, false, "1", 30},
      {"no level at all", nullptr, false, 0, 30},
  };
  Peer& gil = peer("gil", "");
  servers::game::Store& s = server->store();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& key : s.keys("actionMessage.gil")) s.erase("actionMessage.gil", key);
    records::setLevel(s, "gil", 30);
    std::vector<std::int64_t> ids;
    if (c.queued) ids.push_back(server->queueActionMessage("gil", 5, c.queued));
    ASSERT_TRUE(save(gil, nlohmann::json{{"level", c.claimed}, {"lunchMoney", 0}}.dump(),
                     c.confirmed ? ids : std::vector<std::int64_t>{}));
    EXPECT_EQ(records::level(s, "gil"), c.levelAfter);
  }
  EXPECT_TRUE(logged("level of gil follows its saved level down to 1"));

  // Wiped from 30 to 1, the next name tag makes level 2 and the crafting, tournaments and lists read 2.
  records::setLevel(s, "gil", 30);
  ASSERT_TRUE(save(gil, R"({"level":1,"lunchMoney":0})"));
  records::setMoney(s, "gil", "Tags", 1);
  const Object up = gil.ask(Object().putShort("a", 77));
  ASSERT_EQ(up.getBool("status"), true);
  EXPECT_EQ(up.getInt("level"), 2);
  EXPECT_EQ(*up.getText("msg"), "You are now level 2");
  // The first save after it may have left before the answer came: one level below it moves nothing once.
  ASSERT_TRUE(save(gil, R"({"level":1,"lunchMoney":0})"));
  EXPECT_EQ(records::level(s, "gil"), 2);
  // The very same save again: the allowance for a save already under way is used up, so this time
  // the level drops from 2 to 1.
  ASSERT_TRUE(save(gil, R"({"level":1,"lunchMoney":0})"));
  EXPECT_EQ(records::level(s, "gil"), 1);

  // A tier raise starts the next tier at the configured first level, on the server as on the client.
  for (std::int32_t first : {0, 40}) {
    SCOPED_TRACE(first);
    const std::string text = std::to_string(first);
    // The first round leaves the setting out, which shows the default first level of 35; the
    // second stores 40 and must get that.
    if (first) s.put("config", "tierUpResetLevel", gs::Bytes(text.begin(), text.end()));
    records::giveItem(s, "gil", "", "Tier Up Certificate", 1);
    ASSERT_EQ(gil.ask(Object().putShort("a", 455)).getBool("status"), true);
    EXPECT_EQ(records::level(s, "gil"), first ? first : 35);
  }
  EXPECT_TRUE(logged("level of gil starts the tier at 40"));
}

TEST_F(TrustChecks, ClanRequestsFollowTheSendersClanAndRole) {
  Peer& alice = peer("alice");
  Peer& bob = peer("bob");
  Peer& carl = peer("carl");
  Peer& dan = peer("dan");
  // An answer without a status counts as a refusal.
  auto status = [&](Peer& p, const Object& req) { return p.ask(req).getBool("status").value_or(false); };
  // Both founders are given a Clan Master before they ask to found their clans.
  for (const char* founder : {"alice", "carl"}) records::giveItem(server->store(), founder, "", "Clan Master", 1);
  ASSERT_EQ(alice.ask(Object().putShort("a", 35).putText("clan", "Owls").putText("description", "night birds"))
                .getInt("res"), 1);
  ASSERT_EQ(carl.ask(Object().putShort("a", 35).putText("clan", "Bats").putText("description", "night flyers"))
                .getInt("res"), 1);
  ASSERT_TRUE(status(alice, Object().putShort("a", 33).putText("toId", "bob").putText("clan", "Owls")));
  ASSERT_TRUE(status(bob, Object().putShort("a", 34).putText("toId", "alice").putText("clan", "Owls")));

  // Gives 1 for an accepted edit and -2 for a refused one; 0 stands for an answer without a
  // result, so it matches neither.
  auto edit = [&](Peer& p) {
    return p.ask(Object().putShort("a", 36).putText("clan", "Owls").putText("description", "edited by someone"))
        .getInt("res").value_or(0);
  };
  // An outsider is answered with a count of 0, so a missing count is turned into -1 to keep the
  // two apart.
  auto online = [&](Peer& p) {
    return p.ask(Object().putShort("a", 67).putText("clan", "Owls")).getInt("count").value_or(-1);
  };
  // Returns the error if there is one: holding any value means refused, even 0, and empty means
  // accepted. The sender names its own clan, so bob and dan can both claim to speak for Owls and
  // must be judged by their recorded role.
  auto challenge = [&](Peer& p, const char* mine) {
    return p.ask(Object().putShort("a", 69).putText("myClan", mine).putText("clan", "Bats").putText("map", "BD_Gym"))
        .getInt("err");
  };
  EXPECT_EQ(edit(bob), -2) << "a member";
  EXPECT_EQ(edit(carl), -2) << "another clan's leader";
  EXPECT_EQ(edit(dan), -2) << "no clan";
  EXPECT_EQ(online(bob), 2) << "a member";
  EXPECT_EQ(online(dan), 0) << "no clan";
  EXPECT_EQ(online(carl), 0) << "another clan's leader";
  EXPECT_TRUE(challenge(bob, "Owls")) << "a member";
  EXPECT_TRUE(challenge(dan, "Owls")) << "no clan";

  // Bob becomes co-leader without being administrator, so the checks that follow test the two
  // roles apart; the later request sets both.
  ASSERT_TRUE(status(alice, Object().putShort("a", 43).putText("clanMember", "bob").putText("clan", "Owls")
                                .putBool("isAdmin", false).putBool("isCoLeader", true)));
  EXPECT_EQ(edit(bob), -2) << "a co-leader";
  EXPECT_EQ(edit(alice), 1);

  // Administrators invite; only the leader removes anyone but oneself.
  ASSERT_TRUE(status(alice, Object().putShort("a", 33).putText("toId", "dan").putText("clan", "Owls")));
  ASSERT_TRUE(status(dan, Object().putShort("a", 34).putText("toId", "alice").putText("clan", "Owls")));
  auto kick = [&](Peer& p, const char* who) {
    return status(p, Object().putShort("a", 39).putText("clan", "Owls").putText("memberName", who));
  };
  auto invite = [&](Peer& p, const char* who) {
    return status(p, Object().putShort("a", 33).putText("toId", who).putText("clan", "Owls"));
  };
  EXPECT_FALSE(invite(bob, "eve")) << "a co-leader who is no administrator";
  EXPECT_FALSE(kick(bob, "dan")) << "a co-leader";
  ASSERT_TRUE(status(alice, Object().putShort("a", 43).putText("clanMember", "bob").putText("clan", "Owls")
                                .putBool("isAdmin", true).putBool("isCoLeader", true)));
  EXPECT_TRUE(invite(bob, "eve")) << "an administrator";
  EXPECT_FALSE(kick(bob, "dan")) << "an administrator";
  EXPECT_FALSE(kick(dan, "bob")) << "a member";
  EXPECT_FALSE(kick(carl, "dan")) << "another clan's leader";
  EXPECT_TRUE(kick(alice, "dan"));
  // Dan has just been removed, which leaves alice and bob, both online.
  EXPECT_EQ(online(alice), 2);
  // Bob leaves the shared list before he disconnects; his Peer object itself lives on in peers
  // until TearDown.
  world.erase(std::find(world.begin(), world.end(), &bob));
  bob.client.disconnect();
  // The server notices the disconnect in its own time, so the count is asked for only once it no
  // longer knows bob.
  ASSERT_TRUE(alice.pumpUntil([&] { return !server->userVariables("bob"); }));
  EXPECT_EQ(online(alice), 1) << "members offline are not counted";

  // However often the leader challenges, the other leader's inbox holds one challenge.
  const auto notices = [&] {
    std::size_t n = 0;
    for (const auto& e : carl.events) n += e.params && e.params->getShort("a") == 44;
    return n;
  };
  // Taken after the refused challenges of bob and dan, so only what alice's three accepted ones
  // add is measured.
  const std::size_t before = notices();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(challenge(alice, "Owls"));
  // An answered request from carl lets the notices sent to him arrive before they are counted.
  carl.ask(Object().putShort("a", 28));
  EXPECT_EQ(notices(), before + 1);
}

}  // namespace
