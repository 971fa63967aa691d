// The stat pumps a player's play starts on the stand-in server: a hit in a room whose seed turns them on
// challenges the one hit, a pair once in the room's time; only the challenge's own answer and start count,
// and a pump nobody swipes in any more ends on the server's own time.
#include "Loopback.h"

#include "gameserver_server/FightHandlers.h"
#include "gameserver_server/Seed.h"

#include <algorithm>
#include <sstream>

using namespace loopback;
using gs::Object;
using namespace std::chrono_literals;

namespace {

constexpr std::int16_t INIT = 103, START = 104, SWIPE = 105, END = 106, HIT = 54;

class StatPumpChallenge : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.log = logInto(mutex, lines);
    config.clock = clock;
    config.tickPeriod = 20ms;
    server = std::make_unique<servers::game::GameServer>(config);
    servers::game::FightRules rules;
    rules.minSwipeGapSeconds = 0;
    referee = servers::game::registerFightHandlers(*server, rules);
    std::istringstream seed("statPumpRoom|Street|60\nstatPumpRoom|Yard\n");
    std::string error;
    ASSERT_TRUE(servers::game::applySeed(*server, seed, error)) << error;
    ASSERT_TRUE(server->start());
    for (const char* name : {"ann", "ben", "cat"}) peers[name] = enter(name, "Street");
    peers["dan"] = enter("dan", "Mall");  // no pumps there
    for (auto& [name, p] : peers) world.push_back(p.get());
    for (Peer* p : world) p->world = &world;
  }
  std::unique_ptr<Peer> enter(const std::string& name, const std::string& room) {
    auto p = std::make_unique<Peer>(*server);
    EXPECT_TRUE(p->connectAndLogin(name));
    EXPECT_TRUE(p->join(room));
    return p;
  }
  Peer& at(const std::string& name) { return *peers.at(name); }

  void hit(const std::string& hitter, const std::string& hit) {
    const std::size_t before = server->received(HIT).size();
    at(hitter).toRoom(Object().putShort("a", HIT).putBool("g", true).putShort("t", 4).putText("to", hit));
    ASSERT_TRUE(at(hitter).pumpUntil([&] { return server->received(HIT).size() > before; }));
  }
  void answer(const std::string& from, const std::string& to, bool succeeded) {
    at(from).toRoom(Object().putShort("a", INIT).putBool("g", true).putShort("t", 4).putText("playerName", from)
                        .putText("to", to).putBool("swipeSuceed", succeeded));
  }
  void swipe(const std::string& from, const std::string& initiator, const std::string& target, float speed) {
    at(from).toRoom(Object().putShort("a", SWIPE).putText("initiator", initiator).putText("target", target).putFloat("speed", speed));
  }
  // The messages of that code a player got so far.
  std::vector<Object> got(const std::string& name, std::int16_t code) {
    std::vector<Object> out;
    for (const gs::Event& e : at(name).answers(code)) out.push_back(*e.params);
    return out;
  }
  // Lets every request sent so far reach the server and its answers come back: a marker request answered last.
  void settle() {
    for (Peer* p : world) p->queued();
  }
  bool logged(const std::string& line) {
    std::lock_guard lock(mutex);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<servers::game::GameServer> server;
  std::shared_ptr<servers::game::FightReferee> referee;
  std::map<std::string, std::unique_ptr<Peer>> peers;
  std::vector<Peer*> world;
};

TEST_F(StatPumpChallenge, AHitChallengesTheOneHitAndAPairOnlyOnceInTheRoomsTime) {
  hit("ann", "ben");
  ASSERT_TRUE(at("ben").pumpUntil([&] { return got("ben", INIT).size() == 1; }));
  const Object challenge = got("ben", INIT)[0];
  EXPECT_EQ(*challenge.getText("playerName"), "ann");
  EXPECT_EQ(*challenge.getText("target"), "ben");
  EXPECT_TRUE(logged("stat pump: ann challenges ben in Street"));

  hit("ann", "ben");  // the challenge is still open
  hit("cat", "ben");  // ben is taken
  hit("ann", "cat");  // so is ann
  answer("ben", "ann", false);
  ASSERT_TRUE(at("ann").pumpUntil([&] { return got("ann", INIT).size() == 1; }));
  EXPECT_EQ(got("ann", INIT)[0].getBool("swipeSuceed"), false);
  EXPECT_TRUE(logged("stat pump: ben failed the opening swipe against ann"));
  // The pair waits its room's minute, whoever hits; others may be challenged meanwhile.
  hit("ann", "ben");
  hit("ben", "ann");
  hit("cat", "ann");
  ASSERT_TRUE(at("ann").pumpUntil([&] { return got("ann", INIT).size() == 2; }));
  EXPECT_EQ(*got("ann", INIT)[1].getText("playerName"), "cat");
  answer("ann", "cat", false);
  settle();
  EXPECT_EQ(got("ben", INIT).size(), 1u);
  EXPECT_EQ(got("cat", INIT).size(), 1u);  // only ann's answer

  clock->advance(61s);
  hit("ben", "ann");
  ASSERT_TRUE(at("ann").pumpUntil([&] { return got("ann", INIT).size() == 3; }));
  EXPECT_EQ(*got("ann", INIT)[2].getText("playerName"), "ben");
}

TEST_F(StatPumpChallenge, OnlyHitsInARoomWithPumpsOnChallengeAndOnlyTheChallengesOwnAnswerIsPassedOn) {
  peers["eve"] = enter("eve", "Mall");
  world.push_back(peers["eve"].get());
  peers["eve"]->world = &world;
  hit("dan", "eve");  // a room without pumps
  hit("ann", "dan");  // the one hit is in another room
  hit("ann", "ann");
  // Answers to challenges never made, or made by another: nobody hears them.
  answer("cat", "ann", true);
  answer("dan", "eve", false);
  at("cat").toRoom(Object().putShort("a", START).putText("initiator", "ann"));
  settle();
  for (const char* name : {"ann", "ben", "cat", "dan", "eve"}) {
    EXPECT_TRUE(got(name, INIT).empty()) << name;
    EXPECT_TRUE(got(name, START).empty()) << name;
  }
  EXPECT_FALSE(referee->inStatPump("ann") || referee->inStatPump("cat"));

  // The room with pumps on at the referee's default time: a pair waits five minutes.
  peers["fay"] = enter("fay", "Yard");
  peers["gus"] = enter("gus", "Yard");
  for (const char* name : {"fay", "gus"}) {
    world.push_back(peers[name].get());
    peers[name]->world = &world;
  }
  hit("fay", "gus");
  ASSERT_TRUE(at("gus").pumpUntil([&] { return got("gus", INIT).size() == 1; }));
  answer("gus", "fay", false);
  ASSERT_TRUE(at("fay").pumpUntil([&] { return got("fay", INIT).size() == 1; }));
  clock->advance(299s);
  hit("gus", "fay");
  settle();
  EXPECT_TRUE(got("gus", INIT).size() == 1 && got("fay", INIT).size() == 1);
  clock->advance(2s);
  hit("gus", "fay");
  ASSERT_TRUE(at("fay").pumpUntil([&] { return got("fay", INIT).size() == 2; }));
}

TEST_F(StatPumpChallenge, APumpAHitStartedEndsOnTheServersTimeWithTheOneAheadWinning) {
  hit("ann", "ben");
  ASSERT_TRUE(at("ben").pumpUntil([&] { return got("ben", INIT).size() == 1; }));
  answer("ben", "ann", true);
  at("ben").toRoom(Object().putShort("a", START).putText("initiator", "ann"));
  ASSERT_TRUE(at("ann").pumpUntil([&] { return got("ann", START).size() == 1 && got("ben", START).size() == 1; }));
  EXPECT_EQ(got("ann", INIT).size(), 1u);  // ben's answer, passed on
  EXPECT_TRUE(logged("stat pump: ben took up ann"));
  EXPECT_TRUE(logged("stat pump started: ann against ben in Street"));

  swipe("ann", "ann", "ben", 300);
  swipe("ben", "ann", "ben", 100);
  swipe("cat", "ann", "ben", -5000);  // not in this pump
  settle();
  EXPECT_TRUE(logged("stat pump swipe by ann 300.0 (300.0 against 0.0)"));
  EXPECT_TRUE(logged("stat pump swipe by ben 100.0 (100.0 against 300.0)"));
  // Nobody swipes any more: the pump's time runs out on the server's tick.
  clock->advance(16s);
  ASSERT_TRUE(at("ann").pumpUntil([&] { return got("ann", END).size() == 1 && got("ben", END).size() == 1; }));
  const Object verdict = got("ben", END)[0];
  EXPECT_EQ(*verdict.getText("winner"), "ann");
  EXPECT_EQ(*verdict.getText("loser"), "ben");
  EXPECT_FLOAT_EQ(*verdict.getFloat("damage"), 2.0f);  // a lead of 200
  EXPECT_TRUE(logged("stat pump won by ann over ben, damage 2.0"));
  EXPECT_FALSE(referee->inStatPump("ann"));
}

TEST_F(StatPumpChallenge, APlayerWhoLeavesThePumpLosesItOnTheNextTick) {
  ASSERT_TRUE(referee->challengeStatPump("cat", "ben"));
  ASSERT_TRUE(at("ben").pumpUntil([&] { return got("ben", INIT).size() == 1; }));
  answer("ben", "cat", true);
  at("ben").toRoom(Object().putShort("a", START).putText("initiator", "cat"));
  ASSERT_TRUE(at("cat").pumpUntil([&] { return got("cat", START).size() == 1; }));
  swipe("ben", "cat", "ben", 900);
  settle();
  at("ben").client.disconnect();
  ASSERT_TRUE(at("cat").pumpUntil([&] { return got("cat", END).size() == 1; }));
  EXPECT_EQ(*got("cat", END)[0].getText("winner"), "cat");
  EXPECT_FALSE(referee->inStatPump("cat"));
}

TEST(StatPumpRoomSeed, RefusesLinesItCannotRead) {
  servers::game::GameServer server(serverConfig());
  std::string error;
  for (const char* bad : {"statPumpRoom\n", "statPumpRoom||5\n", "statPumpRoom|Street|-1\n", "statPumpRoom|Street|3601\n",
                          "statPumpRoom|Street|soon\n", "statPumpRoom|Street|5|6\n"}) {
    std::istringstream line(bad);
    EXPECT_FALSE(servers::game::applySeed(server, line, error)) << bad;
  }
}

}  // namespace
