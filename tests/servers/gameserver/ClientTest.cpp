/*
 * Runs a game client against a server object started anew for each test, and checks what the
 * client logs, dispatches, holds back and sends. Client events are delivered while the test pumps
 * processEvents, directly or through a Peer, whose recorded events and log lines the assertions
 * then read. Where the server's view matters, the test asks the server object itself.
 */
#include "Loopback.h"

using namespace loopback;
using gs::EventKind;
using gs::Object;

namespace {

class GameClient : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<servers::game::GameServer>(serverConfig());
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that did not start.
    ASSERT_TRUE(server->start());
  }
  // The fixture outlives the locals of the test body, so clients are destroyed before the server
  // they refer to.
  std::unique_ptr<servers::game::GameServer> server;
};

TEST_F(GameClient, DebugLogNeverShowsTheTokenOrTheMail) {
  gs::Config cfg;
  cfg.debug = true;
  Peer p(*server, cfg);
  p.client.connect();
  ASSERT_TRUE(p.waitFor(EventKind::Connection));
  Object params;
  params.putBytes("req", TOKEN).putText("pw", "someone@example.org");
  p.client.login("alice", "hunter2", "qor", params);
  // Either outcome ends the wait, because the log is under test and not the login result.
  ASSERT_TRUE(p.pumpUntil([&] { return p.count(EventKind::Login) + p.count(EventKind::LoginError) > 0; }));
  bool sawLogin = false;
  for (const std::string& line : p.logs) {
    EXPECT_EQ(line.find("someone@example.org"), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("test-token"), std::string::npos) << line;
    sawLogin |= line.find("pw: <hidden>") != std::string::npos;
  }
  // Without this, an empty log would pass the loop above.
  EXPECT_TRUE(sawLogin);
}

TEST_F(GameClient, ListenersChangedDuringADispatch) {
  gs::Client client(Peer::withPort({}, server->port()));
  std::vector<std::string> calls;
  // Captured by reference: the first listener needs this id, which is assigned only after that
  // listener is registered.
  gs::ListenerId second = 0;
  client.addEventListener(EventKind::Connection, [&](const gs::Event&) {
    calls.push_back("first");
    client.removeEventListener(EventKind::Connection, second);  // takes effect at once
    client.addEventListener(EventKind::Connection, [&](const gs::Event&) { calls.push_back("late"); });
    client.disconnect();                                        // queues the next event
  });
  second = client.addEventListener(EventKind::Connection, [&](const gs::Event&) { calls.push_back("second"); });
  client.addEventListener(EventKind::ConnectionLost, [&](const gs::Event& e) { calls.push_back("lost:" + e.reason); });
  client.connect();
  // The loop stops after the first call that fills the list, so "lost:manual" must arrive in the
  // same processEvents call as "first". The bound keeps a failed connection from hanging the test.
  for (int i = 0; i < 20000 && calls.empty(); ++i) client.processEvents();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "lost:manual"}));
}

TEST_F(GameClient, NothingLeavesWhileDisconnected) {
  Peer p(*server);
  p.client.sendExtensionRequest("z", Object().putShort("a", 305));
  p.client.setUserVariables(Object().putInt("x", 1));
  p.client.sendPrivateMessage("hi", 1);
  p.client.login("alice", "", "qor");
  EXPECT_EQ(p.client.bytesQueued(), 0u);
  // One log line for each of the four refused calls.
  EXPECT_EQ(p.logs.size(), 4u);
  p.client.processEvents();
  EXPECT_TRUE(p.events.empty());
  // Disconnect and kill without a connection are harmless and silent.
  p.client.disconnect();
  p.client.killConnection();
  p.client.processEvents();
  EXPECT_TRUE(p.events.empty());
}

// A connection closed on purpose first sends what was queued: a notice sent just before a travel arrives.
TEST_F(GameClient, ADisconnectSendsWhatWasQueuedFirst) {
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("alice"));
  p.client.sendExtensionRequest("z", Object().putShort("a", 65).putText("loc", "war_1"));
  p.client.disconnect();
  EXPECT_TRUE(p.pumpUntil([&] { return !server->received(65).empty(); }, std::chrono::milliseconds(3000)));
}

TEST_F(GameClient, PrivateTextIsCutByCharactersNotBytes) {
  Peer a(*server), b(*server);
  std::vector<Peer*> world{&a, &b};
  a.world = b.world = &world;
  ASSERT_TRUE(a.connectAndLogin("alice"));
  ASSERT_TRUE(b.connectAndLogin("bob"));
  ASSERT_TRUE(a.join("Town"));
  ASSERT_TRUE(b.join("Town"));
  std::string text;
  for (int i = 0; i < 700; ++i) text += "\xC3\xA9";  // é, two bytes each
  // The id comes from alice's own view of the room, so both must have joined first.
  a.client.sendPrivateMessage(text, a.client.currentRoom()->userByName("bob")->id());
  ASSERT_TRUE(b.waitFor(EventKind::PrivateMessage));
  // substr counts bytes: 1300 bytes are 650 of the 700 two-byte characters, whereas a cut at 650
  // bytes would leave 325.
  EXPECT_EQ(b.last(EventKind::PrivateMessage)->message, text.substr(0, 1300));
}

TEST_F(GameClient, LagMonitorReportsPingPong) {
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("alice"));
  p.client.enableLagMonitor(true, 0.05);
  ASSERT_TRUE(p.waitFor(EventKind::PingPong, 2));
  EXPECT_GE(p.last(EventKind::PingPong)->lagValue, 0);
  EXPECT_LT(p.last(EventKind::PingPong)->lagValue, 1000);
}

}  // namespace
