/*
 * Runs real clients against a server in the same process and checks what both sides see of logins,
 * rooms, relayed requests, proximity, items, scripted answers, datagrams and broken frames. The
 * fixture starts a fresh server for each of its tests and hands out logged-in peers, listed
 * together so that waiting on one also pumps the others. Events pile up in each peer: a test
 * sends, waits until the wanted event shows, then inspects the record. Absence is checked after a
 * later message has come through or after a short spell of pumping. Some tests set up their own
 * server or a bare socket instead.
 */
#include <asio.hpp>

#include "Loopback.h"
#include "gswire/Protocol.h"

using namespace loopback;
using gs::EventKind;
using gs::Object;

namespace {

// The server's proximity radius is 50, from serverConfig, and the tests choose their positions
// around it: 10 is near a player at the origin, while 200, 500 and 900 are out of range.
class GameServerLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = serverConfig();
    config.clientItemsPerSession = 4;  // the item tests place their own
    server = std::make_unique<servers::game::GameServer>(config);
    ASSERT_TRUE(server->start());
  }
  // An empty room name leaves the peer logged in but in no room. The peer joins the list before it
  // logs in, so the others are pumped during its login and join. Failures are recorded without
  // ending the test, and the peer is returned in either case.
  std::unique_ptr<Peer> peer(const std::string& name, const std::string& room = "Town") {
    auto p = std::make_unique<Peer>(*server);
    p->world = &world;
    world.push_back(p.get());
    EXPECT_TRUE(p->connectAndLogin(name)) << name;
    if (!room.empty()) {
      EXPECT_TRUE(p->join(room)) << name;
    }
    return p;
  }
  // Pumps both peers until pred holds.
  bool pumpBoth(Peer& a, Peer& b, const std::function<bool()>& pred) {
    // b is pumped inside the predicate, which pumpUntil asks after each pump of a, so both make
    // progress on the one test thread.
    return a.pumpUntil([&] {
      b.client.processEvents();
      return pred();
    });
  }
  // Builds a request that the server is to relay: t picks the audience, 1 for the others in the
  // room, 4 for the player named under "to", 6 for those around the point in "aoi". playerName is
  // passed apart from the sending peer so that a test can make the two disagree.
  Object broadcast(std::int16_t code, std::int16_t target, const std::string& playerName) {
    Object o;
    o.putShort("a", code).putBool("g", true).putShort("t", target).putText("playerName", playerName);
    return o;
  }
  void TearDown() override { world.clear(); }
  // Plain pointers to peers owned by the test body. Nothing may be pumped through this list once
  // one of them is gone, so a peer has to live until the test's last wait.
  std::vector<Peer*> world;
  std::unique_ptr<servers::game::GameServer> server;
};

TEST_F(GameServerLoopback, ConnectLoginAndJoinListsTheRoomsUsers) {
  auto alice = peer("alice");
  ASSERT_TRUE(alice->client.isConnected());
  EXPECT_EQ(alice->client.mySelf()->name(), "alice");
  EXPECT_TRUE(alice->client.mySelf()->isItMe());
  // Bob comes second, so he finds alice in the list that arrives with his join, while she has to
  // learn of him through an event.
  auto bob = peer("bob");
  auto room = bob->client.currentRoom();
  ASSERT_TRUE(room);
  EXPECT_EQ(room->name(), "Town");
  EXPECT_TRUE(room->userByName("alice"));
  EXPECT_TRUE(room->userByName("bob"));
  EXPECT_EQ(bob->client.lastJoinedRoom()->id(), room->id());
  EXPECT_TRUE(bob->client.userManager().userByName("alice"));
  // Alice learns of bob's arrival.
  ASSERT_TRUE(alice->waitFor(EventKind::UserEnterRoom));
  EXPECT_EQ(alice->last(EventKind::UserEnterRoom)->user->name(), "bob");
  EXPECT_TRUE(alice->client.currentRoom()->userByName("bob"));
}

TEST_F(GameServerLoopback, LoginsAreRefusedWithoutTheConfiguredTokenOrWithReservedNames) {
  struct Case {
    const char* name;
    gs::Bytes token;
  };
  // The shared client token opens only the pre-login zone, never a named account.
  const Case cases[] = {{"carol", gs::Bytes{'x'}}, {"carol", gs::Bytes{}}, {"carol", TOKEN},
                        {"{Server.Admin}", TOKEN}, {"", TOKEN}, {"UnAuthed-1", gs::Bytes{'x'}}};
  // A given token, even an empty one, is sent as it is; connectAndLogin chooses one itself just
  // when none is given. The single LoginError shows that the refusal came as an answer and not as
  // a lost connection.
  for (const Case& c : cases) {
    Peer p(*server);
    EXPECT_FALSE(p.connectAndLogin(c.name, c.token)) << c.name;
    EXPECT_EQ(p.count(EventKind::LoginError), 1u) << c.name;
  }
  // The same name twice at once is refused.
  auto alice = peer("alice", "");
  // Built from the server, this peer gets a properly issued token for alice, so it is the name
  // already in use that has it refused.
  Peer again(*server);
  EXPECT_FALSE(again.connectAndLogin("alice"));
}

TEST_F(GameServerLoopback, RoomBroadcastReachesTheOthersWithTheServersSender) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  auto carol = peer("carol");
  Object m = broadcast(4, 1, "alice");
  m.putInt("anim", 7);
  alice->toRoom(m);
  ASSERT_TRUE(pumpBoth(*bob, *carol, [&] { return !bob->answers(4).empty() && !carol->answers(4).empty(); }));
  for (Peer* p : {bob.get(), carol.get()}) {
    auto e = p->answers(4).front();
    ASSERT_TRUE(e.sender);
    EXPECT_EQ(e.sender->name(), "alice");
    EXPECT_EQ(e.params->getInt("anim"), 7);
    // The relayed body still has its code as the first key.
    EXPECT_EQ(e.params->keyAt(0), "a");
  }
  // By now bob and carol have the message; pumping for 50 ms with a predicate that never holds
  // gives an echo time to show up.
  alice->pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(alice->answers(4).empty());  // not echoed to the sender
}

TEST_F(GameServerLoopback, ForgedNamesAndServerOnlyCodesAreNeverRelayed) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  alice->toRoom(broadcast(4, 1, "bob"));     // pretends to be bob
  alice->toRoom(broadcast(121, 1, "alice")); // a referee grant only the server may send
  alice->toRoom(broadcast(9911, 1, "alice"));
  // Here playerName differs from the sender and the message still passes, unlike code 4 above; the
  // sender shown to bob stays alice.
  Object heal = broadcast(441, 1, "bob");     // the heal names the healed player
  alice->toRoom(heal);
  // Sent last on the same connection: once bob holds this marker, the earlier messages have been
  // dealt with, so the checks for absence need no extra waiting.
  Object marker = broadcast(8, 1, "alice");
  alice->toRoom(marker);
  ASSERT_TRUE(bob->pumpUntil([&] { return !bob->answers(8).empty(); }));
  EXPECT_TRUE(bob->answers(4).empty());
  EXPECT_TRUE(bob->answers(121).empty());
  EXPECT_TRUE(bob->answers(9911).empty());
  ASSERT_EQ(bob->answers(441).size(), 1u);
  EXPECT_EQ(bob->answers(441)[0].sender->name(), "alice");
}

TEST_F(GameServerLoopback, TargetedBroadcastsReachOnlyTheirTargets) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  auto carol = peer("carol");
  Object toBob = broadcast(54, 4, "alice");
  toBob.putText("to", "bob");
  alice->toRoom(toBob);
  // Positions for the area targets: bob near the point, carol far.
  Object move = broadcast(1, 1, "bob");
  move.putFloatArray("pos", {10, 0, 0});
  bob->toRoom(move);
  Object moveC = broadcast(1, 1, "carol");
  moveC.putFloatArray("pos", {900, 0, 0});
  carol->toRoom(moveC);
  // Both positions have to be known to the server before the area message, which is delivered by
  // where the players stand. Alice seeing the two moves shows that they were handled.
  ASSERT_TRUE(alice->pumpUntil([&] { return alice->answers(1).size() >= 2; }));
  // Around the origin bob at 10 counts as near and carol at 900 does not.
  Object area = broadcast(122, 6, "alice");
  area.putFloatArray("aoi", {0, 0, 0});
  alice->toRoom(area);
  ASSERT_TRUE(pumpBoth(*bob, *carol, [&] { return !bob->answers(54).empty() && !bob->answers(122).empty(); }));
  carol->pumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(carol->answers(54).empty());
  EXPECT_TRUE(carol->answers(122).empty());
}

TEST_F(GameServerLoopback, PrivateMessageCarriesTheRealSenderAndIsCut) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  auto bobId = alice->client.currentRoom()->userByName("bob")->id();
  // The parameters mix a false sender with a harmless flag: the server must overwrite from with
  // alice but pass notPriv through. The text of 700 characters arrives as 650.
  Object params;
  params.putText("from", "{Server.Admin}").putBool("notPriv", true);
  alice->client.sendPrivateMessage(std::string(700, 'x'), bobId, params);
  ASSERT_TRUE(bob->waitFor(EventKind::PrivateMessage));
  const auto* e = bob->last(EventKind::PrivateMessage);
  EXPECT_EQ(e->sender->name(), "alice");
  EXPECT_EQ(e->message.size(), 650u);
  ASSERT_TRUE(e->params);
  EXPECT_EQ(*e->params->getText("from"), "alice");
  EXPECT_EQ(e->params->getBool("notPriv"), true);
  // The sender gets its own line back, which the game recognises as an echo.
  ASSERT_TRUE(alice->waitFor(EventKind::PrivateMessage));
  EXPECT_EQ(alice->last(EventKind::PrivateMessage)->sender->name(), "alice");
}

TEST_F(GameServerLoopback, UserVariablesAreWrittenWholeAndSeenByTheOther) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  Object st;
  st.putFloatArray("healthArray", {10, 20, 5, 5}).putInt("level", 3).putText("clan", "Owls");
  // st is a single variable whose value is an object. Writing it replaces that object instead of
  // merging fields, so after the second write, which holds just level 4, clan is gone.
  alice->client.setUserVariables(Object().putObject("st", st));
  ASSERT_TRUE(bob->waitFor(EventKind::UserVariablesUpdate));
  auto e = *bob->last(EventKind::UserVariablesUpdate);
  EXPECT_EQ(e.user->name(), "alice");
  EXPECT_EQ(e.changedVars, std::vector<std::string>{"st"});
  auto seen = bob->client.userManager().userByName("alice");
  ASSERT_TRUE(seen && seen->containsVariable("st"));
  EXPECT_EQ(seen->getVariable("st")->as<Object>()->getInt("level"), 3);
  // A second write without "clan" replaces the whole value.
  Object st2;
  st2.putInt("level", 4);
  alice->client.setUserVariables(Object().putObject("st", st2));
  // Waits for the second update by count, since the first one is still in the record and would
  // satisfy a plain wait.
  ASSERT_TRUE(bob->waitFor(EventKind::UserVariablesUpdate, 2));
  // seen was fetched before the second write, so this also requires the client to update the user
  // it already handed out and not to put a new one in its place.
  EXPECT_FALSE(seen->getVariable("st")->as<Object>()->contains("clan"));
  // Alice's own user is updated too; a newcomer gets the variables with the room's user list.
  ASSERT_TRUE(alice->waitFor(EventKind::UserVariablesUpdate, 2));
  EXPECT_TRUE(alice->client.mySelf()->containsVariable("st"));
  auto carol = peer("carol");
  auto a = carol->client.currentRoom()->userByName("alice");
  EXPECT_EQ(a->getVariable("st")->as<Object>()->getInt("level"), 4);
  // The server's own copy must agree with what the clients were told.
  EXPECT_EQ(server->userVariables("alice")->getObject("st")->getInt("level"), 4);
}

TEST_F(GameServerLoopback, ProximityEnterAndLeaveWithItems) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  auto moveTo = [&](Peer& p, const std::string& name, float x) {
    Object m;
    m.putShort("a", 1).putBool("isRun", false).putFloatArray("pos", {x, 0, 0}).putText("playerName", name);
    p.toRoom(m);
  };
  // Alice is placed at 0 first, so bob's move to 10 brings him into her range, and that spot
  // becomes his entry point.
  moveTo(*alice, "alice", 0);
  moveTo(*bob, "bob", 10);
  ASSERT_TRUE(alice->waitFor(EventKind::ProximityListUpdate));
  auto added = alice->last(EventKind::ProximityListUpdate)->addedUsers;
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->name(), "bob");
  ASSERT_TRUE(added[0]->aoiEntryPoint());
  EXPECT_EQ(added[0]->aoiEntryPoint()->x, 10);

  // An item near alice appears for her; its variables follow its moves.
  Object create;
  create.putShort("a", 433).putText("prefabName", "Car").putFloatArray("pos", {5, 0, 0});
  bob->toRoom(create);
  ASSERT_TRUE(bob->pumpUntil([&] { return !bob->answers(433).empty(); }));
  // The server chooses the item's id and tells it in the 433 answer; later updates and the removal
  // refer to it.
  auto id = *bob->answers(433)[0].params->getInt("id");
  ASSERT_TRUE(alice->pumpUntil([&] {
    auto* e = alice->last(EventKind::ProximityListUpdate);
    return e && !e->addedItems.empty();
  }));
  auto item = alice->client.mmoItemById(id);
  ASSERT_TRUE(item);
  EXPECT_EQ(*item->getVariable("prefabName")->as<std::string>(), "Car");
  Object update;
  update.putShort("a", 434).putInt("id", id).putFloatArray("pos", {6, 0, 0});
  bob->toRoom(update);
  ASSERT_TRUE(alice->waitFor(EventKind::MMOItemVariablesUpdate));
  auto iv = *alice->last(EventKind::MMOItemVariablesUpdate);
  EXPECT_EQ(iv.mmoItem->id(), id);
  // The request names the position "pos", but the change reaches alice as the item variable "pr".
  EXPECT_EQ(iv.changedVars, std::vector<std::string>{"pr"});
  // Moved out of her range it leaves her view, and comes back with its next move near her.
  auto itemMoves = [&](float x, bool arrives) {
    const std::size_t seen = alice->count(EventKind::ProximityListUpdate);
    bob->toRoom(Object().putShort("a", 434).putInt("id", id).putFloatArray("pos", {x, 0, 0}));
    return alice->pumpUntil([&] {
      auto* e = alice->last(EventKind::ProximityListUpdate);
      return alice->count(EventKind::ProximityListUpdate) > seen && (arrives ? e->addedItems.size() : e->removedItems.size()) == 1;
    });
  };
  EXPECT_TRUE(itemMoves(200, false));
  EXPECT_TRUE(itemMoves(7, true));
  // Nobody but its owner moves or deletes it.
  Object steal;
  steal.putShort("a", 435).putInt("id", id);
  alice->toRoom(steal);
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(435).empty(); }));
  EXPECT_EQ(alice->answers(435)[0].params->getBool("good"), false);

  // Bob walks away: alice sees him and his item leave.
  std::size_t before = alice->count(EventKind::ProximityListUpdate);
  moveTo(*bob, "bob", 500);
  ASSERT_TRUE(alice->waitFor(EventKind::ProximityListUpdate, before + 1));
  auto removed = alice->last(EventKind::ProximityListUpdate)->removedUsers;
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]->name(), "bob");
  // The same request that alice was refused is accepted from bob, who placed the item, although he
  // now stands at 500 and the item at 7.
  bob->toRoom(steal);
  ASSERT_TRUE(alice->pumpUntil([&] {
    auto* e = alice->last(EventKind::ProximityListUpdate);
    return e && !e->removedItems.empty();
  }));
  EXPECT_EQ(alice->last(EventKind::ProximityListUpdate)->removedItems[0]->id(), id);
  EXPECT_FALSE(alice->client.mmoItemById(id));
}

// A client's movement notice carries no broadcast header: the server itself passes it on, with the sender it
// knows, to every player whose area holds the mover (over the datagram channel when it came that way).
TEST_F(GameServerLoopback, AMovementNoticeReachesThePlayersWhoseAreaHoldsTheMover) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  auto carol = peer("carol");
  auto moveTo = [&](Peer& p, const std::string& name, float x, bool udp = false) {
    p.toRoom(Object().putShort("a", 1).putBool("isRun", false).putFloatArray("pos", {x, 0, 0}).putText("playerName", name), udp);
  };
  // Collects the x of each code 1 message that the server attributes to the mover, in order of
  // arrival. Comparing whole lists thus catches a lost, repeated or swapped move as well as a
  // wrong one.
  auto movesOf = [](const Peer& p, const std::string& mover) {
    std::vector<float> xs;
    for (const auto& e : p.answers(1))
      if (e.sender && e.sender->name() == mover) xs.push_back((*e.params->getFloatArray("pos"))[0]);
    return xs;
  };
  // Alice and carol are placed before bob moves, because a notice goes to those whose area holds
  // the mover at that time; from alice at 0, both 10 and 12 are within 50.
  moveTo(*alice, "alice", 0);
  moveTo(*carol, "carol", 900);
  moveTo(*bob, "bob", 10);
  moveTo(*bob, "bob", 12);
  ASSERT_TRUE(pumpBoth(*alice, *bob, [&] { return movesOf(*alice, "bob") == std::vector<float>{10, 12}; }));
  EXPECT_EQ(movesOf(*alice, "carol"), std::vector<float>{}) << "carol is far from alice";
  EXPECT_EQ(movesOf(*bob, "bob"), std::vector<float>{}) << "not echoed to the mover";
  EXPECT_EQ(movesOf(*carol, "bob"), std::vector<float>{});

  // A move that names another player, or has no position, goes nowhere; carol walking near hears bob's next.
  alice->toRoom(Object().putShort("a", 1).putFloatArray("pos", {1, 0, 0}).putText("playerName", "bob"));
  bob->toRoom(Object().putShort("a", 1).putText("playerName", "bob"));
  moveTo(*carol, "carol", 5);
  // Carol's update shows that the server has placed her at 5. If bob moved before that, his notice
  // could still miss her.
  ASSERT_TRUE(carol->pumpUntil([&] {
    auto* e = carol->last(EventKind::ProximityListUpdate);
    return e && !e->addedUsers.empty();
  }));
  // Asks for the datagram channel although no peer here has initialised it; the move must reach
  // both players all the same.
  moveTo(*bob, "bob", 14, true);
  ASSERT_TRUE(pumpBoth(*alice, *carol, [&] { return !movesOf(*carol, "bob").empty() && movesOf(*alice, "bob").size() >= 3; }));
  // Carol gets 14 alone: the moves to 10 and 12, made while she stood at 900, are not sent to her
  // afterwards.
  EXPECT_EQ(movesOf(*carol, "bob"), std::vector<float>{14});
  EXPECT_EQ(movesOf(*alice, "bob"), (std::vector<float>{10, 12, 14}));
}

TEST_F(GameServerLoopback, ArrivalPlacesThePlayerForProximity) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  Object here;
  here.putShort("a", 1).putBool("isRun", false).putFloatArray("pos", {0, 0, 0}).putText("playerName", "alice");
  alice->toRoom(here);
  // An arrival names its spot "p", not "pos".
  Object arrival;
  arrival.putShort("a", 11).putText("playerName", "bob").putFloatArray("p", {12, 0, 0}).putBool("isRun", false);
  // Bob sends no code 1 in this test, so the update alice gets, and the entry point of 12, must
  // come from the arrival.
  bob->toRoom(arrival);
  ASSERT_TRUE(alice->pumpUntil([&] {
    auto* e = alice->last(EventKind::ProximityListUpdate);
    return e && !e->addedUsers.empty();
  }));
  auto added = alice->last(EventKind::ProximityListUpdate)->addedUsers;
  EXPECT_EQ(added[0]->name(), "bob");
  ASSERT_TRUE(added[0]->aoiEntryPoint());
  EXPECT_EQ(added[0]->aoiEntryPoint()->x, 12);
}

TEST_F(GameServerLoopback, ScriptedAnswers) {
  using servers::game::Script;
  auto alice = peer("alice", "");
  Object answer;
  answer.putShort("a", 75).putInt("status", 1);
  // The modes used here: Twice sends the answer two times, NoAnswer stays silent, Batched packs
  // several messages into one response, and Late holds the answer back, here for 150 ms.
  server->script(75, Script{Script::Mode::Twice, {answer}, {}});
  server->script(76, Script{Script::Mode::NoAnswer, {}, {}});
  Object b1, b2;
  b1.putShort("a", 44).putText("w", "waiting");
  b2.putShort("a", 77).putBool("good", true);
  server->script(77, Script{Script::Mode::Batched, {b1, b2}, {}});
  server->script(78, Script{Script::Mode::Late, {Object().putShort("a", 78)}, std::chrono::milliseconds(150)});
  // The late code is asked last and answered after a delay, so when 78 arrives the others have had
  // their time, and the silence of 76 means something.
  for (std::int16_t code : {76, 75, 77, 78}) alice->client.sendExtensionRequest("z", Object().putShort("a", code));
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(78).empty(); }));
  EXPECT_EQ(alice->answers(75).size(), 2u);
  EXPECT_TRUE(alice->answers(76).empty());
  // The batch arrives as one response holding both messages in order under "q".
  bool batch = false;
  // The batched messages keep their own codes inside "q", where answers() does not look because it
  // reads just the top-level "a". That is why the raw events are searched.
  for (auto& e : alice->events) {
    if (e.kind != EventKind::ExtensionResponse || !e.params->contains("q")) continue;
    auto q = e.params->getObjectArray("q");
    batch = q && q->size() == 2 && (*q)[0].getShort("a") == 44 && (*q)[1].getShort("a") == 77;
  }
  EXPECT_TRUE(batch);
  // A request that gets no answer is still recorded by the server.
  EXPECT_EQ(server->received(76).size(), 1u);
}

TEST_F(GameServerLoopback, HandlersRegisteredByCodeAnswerAndPushesArrive) {
  // The reply sets no code of its own: the server adds the request's code as the first key, which
  // is how answers(140) finds it. The -1 would show that the parameter did not arrive.
  server->onRequest(140, [](const servers::game::Request& r) {
    r.reply(Object().putText("who", r.userName).putInt("echo", r.params.getInt("v").value_or(-1)));
  });
  auto alice = peer("alice", "");
  alice->client.sendExtensionRequest("z", Object().putShort("a", 140).putInt("v", 9));
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(140).empty(); }));
  auto p = *alice->answers(140)[0].params;
  EXPECT_EQ(p.keyAt(0), "a");
  EXPECT_EQ(*p.getText("who"), "alice");
  EXPECT_EQ(p.getInt("echo"), 9);
  // A push needs no request before it and reaches the client as an ordinary extension response.
  server->pushMessage("alice", Object().putShort("a", 44).putText("msg", "hi"));
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(44).empty(); }));
}

TEST_F(GameServerLoopback, AdminAndPublicMessagesArriveAsTheirOwnEvents) {
  auto alice = peer("alice");
  server->sendAdminMessage("\\hurt!");
  server->sendPublicMessage("Town", "alice", "hello all");
  ASSERT_TRUE(alice->waitFor(EventKind::AdminMessage));
  ASSERT_TRUE(alice->waitFor(EventKind::PublicMessage));
  // The sender's name is the reserved one that no player can log in with, as the login test shows.
  EXPECT_EQ(alice->last(EventKind::AdminMessage)->sender->name(), "{Server.Admin}");
  EXPECT_EQ(alice->last(EventKind::AdminMessage)->message, "\\hurt!");
  EXPECT_EQ(alice->last(EventKind::PublicMessage)->message, "hello all");
  EXPECT_EQ(alice->count(EventKind::PrivateMessage), 0u);
}

TEST_F(GameServerLoopback, FullRoomAnswersTheJoinCode) {
  // The fixture's server has no such limit set, so it is stopped and replaced before a peer
  // exists. Peers made afterwards take their port and tokens from the new server.
  server->stop();
  auto cfg = serverConfig();
  cfg.roomCapacity = 1;
  server = std::make_unique<servers::game::GameServer>(cfg);
  ASSERT_TRUE(server->start());
  auto alice = peer("alice");
  auto bob = peer("bob", "");
  // Sent by hand because join() waits for a RoomJoin event that does not come here. A full room is
  // told through a 320 answer, while the empty room name further down gives a RoomJoinError event.
  bob->client.sendExtensionRequest("z", Object().putShort("a", 320).putText("rn", "Town"));
  ASSERT_TRUE(bob->pumpUntil([&] { return !bob->answers(320).empty(); }));
  EXPECT_FALSE(bob->client.currentRoom());
  bob->client.sendExtensionRequest("z", Object().putShort("a", 320).putText("rn", ""));
  ASSERT_TRUE(bob->waitFor(EventKind::RoomJoinError));
}

TEST_F(GameServerLoopback, DatagramChannelCarriesRoomRequests) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  alice->client.initUdp();
  // The channel has to be confirmed before the request is sent over it, or the test could pass
  // without a datagram having been used.
  ASSERT_TRUE(alice->waitFor(EventKind::UdpInit));
  ASSERT_TRUE(alice->last(EventKind::UdpInit)->success);
  Object m;
  m.putShort("a", 1).putFloatArray("pos", {1, 2, 3}).putText("playerName", "alice").putBool("g", true).putShort("t", 1);
  alice->toRoom(m, true);
  ASSERT_TRUE(bob->pumpUntil([&] { return !bob->answers(1).empty(); }));
  EXPECT_EQ(bob->answers(1)[0].sender->name(), "alice");
}

TEST_F(GameServerLoopback, DatagramInitialisationCanBeMadeToFail) {
  server->stop();
  auto cfg = serverConfig();
  cfg.failUdpInit = true;
  server = std::make_unique<servers::game::GameServer>(cfg);
  ASSERT_TRUE(server->start());
  auto alice = peer("alice", "");
  alice->client.initUdp();
  // The failure must arrive as an event with success false, so that a caller waiting for the
  // outcome is not left hanging.
  ASSERT_TRUE(alice->waitFor(EventKind::UdpInit));
  EXPECT_FALSE(alice->last(EventKind::UdpInit)->success);
  EXPECT_FALSE(alice->client.isUdpAvailable());
}

TEST_F(GameServerLoopback, ConnectionLostWhenTheServerStopsOrDrops) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  server->dropConnection("bob");
  ASSERT_TRUE(bob->waitFor(EventKind::ConnectionLost));
  EXPECT_EQ(bob->last(EventKind::ConnectionLost)->reason, "unknown");
  EXPECT_FALSE(bob->client.isConnected());
  // Alice's event shows that dropping bob left her own connection alive and took him out of the
  // room for the others.
  ASSERT_TRUE(alice->waitFor(EventKind::UserExitRoom));
  server->stop();
  ASSERT_TRUE(alice->waitFor(EventKind::ConnectionLost));
  EXPECT_FALSE(alice->client.isConnected());
  // Losing the connection clears the current room but keeps the last joined one, so its name can
  // still be read afterwards.
  EXPECT_FALSE(alice->client.currentRoom());
  EXPECT_EQ(alice->client.lastJoinedRoom()->name(), "Town");
  // A new attempt against the stopped server fails cleanly.
  alice->client.connect();
  // The second Connection event is the one to wait for: the first dates from the login and reports
  // success.
  ASSERT_TRUE(alice->waitFor(EventKind::Connection, 2));
  EXPECT_FALSE(alice->last(EventKind::Connection)->success);
}

TEST_F(GameServerLoopback, ManualDisconnectReportsManual) {
  auto alice = peer("alice", "");
  alice->client.disconnect();
  ASSERT_TRUE(alice->waitFor(EventKind::ConnectionLost));
  // The reason tells who ended the connection: "manual" for the client's own call, "unknown" when
  // the server drops it.
  EXPECT_EQ(alice->last(EventKind::ConnectionLost)->reason, "manual");
  EXPECT_TRUE(alice->pumpUntil([&] { return server->sessionCount() == 0; })) << "closed on the server too";
}

TEST_F(GameServerLoopback, PreLoginSessionReachesOnlyZoneAccountCodes) {
  server->script(305, servers::game::Script{servers::game::Script::Mode::Answer, {Object().putShort("a", 305)}, {}});
  // Code 75 is given an answer too, so its silence comes from the pre-login state and not from the
  // lack of a script.
  server->script(75, servers::game::Script{servers::game::Script::Mode::Answer, {Object().putShort("a", 75)}, {}});
  auto dev = peer("UnAuthed1234", "");
  dev->client.sendExtensionRequest("z", Object().putShort("a", 75));
  dev->client.sendExtensionRequest("z", Object().putShort("a", 320).putText("rn", "Town"));
  // Sent last as a marker: its answer shows that the two requests before it have been handled, so
  // the missing 75 answer and the missing room are final.
  dev->client.sendExtensionRequest("z", Object().putShort("a", 305));
  ASSERT_TRUE(dev->pumpUntil([&] { return !dev->answers(305).empty(); }));
  EXPECT_TRUE(dev->answers(75).empty());
  EXPECT_FALSE(dev->client.currentRoom());
}

TEST_F(GameServerLoopback, ReceiveBudgetSpreadsMessagesOverFrames) {
  gs::Config cfg;
  cfg.receiveBudgetMessages = 3;
  Peer alice(*server, cfg);
  ASSERT_TRUE(alice.connectAndLogin("alice"));
  for (int i = 0; i < 10; ++i) server->pushMessage("alice", Object().putShort("a", 44).putInt("i", i));
  std::size_t calls = 0;
  // Calls processEvents directly, as pumpUntil would hide how much one call takes in. With 10
  // messages and 3 a call at least four calls are needed (3, 3, 3, 1). The cap of 20000 calls, at
  // least two seconds of sleeping, ends the loop if messages go missing.
  while (alice.answers(44).size() < 10 && calls < 20000) {
    std::size_t before = alice.client.messagesReceived();
    alice.client.processEvents();
    EXPECT_LE(alice.client.messagesReceived() - before, 3u);
    ++calls;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  auto got = alice.answers(44);
  ASSERT_EQ(got.size(), 10u);
  // Spreading the messages over calls must not change their order.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].params->getInt("i"), i);  // in order
}

// A peer that speaks garbage: the client drops the connection with an event, never crashes.
TEST(GameClientRobustness, MalformedServerFrameClosesTheConnection) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  Peer p(acceptor.local_endpoint().port());
  // The connection has to be under way before the accept below, which blocks this same thread and
  // would otherwise wait for a client that never comes.
  p.client.connect();
  p.client.processEvents();
  asio::ip::tcp::socket peerSock(io);
  acceptor.accept(peerSock);
  ASSERT_TRUE(p.waitFor(EventKind::Connection));
  // The length of 6 matches the six bytes after it, so the frame is complete and gets decoded; it
  // is the content that fails, not a wait for more bytes.
  const std::uint8_t bad[] = {0, 0, 0, 6, gs::WIRE_VERSION, 0, 0, 0, 1, 1};  // entry cut short
  asio::write(peerSock, asio::buffer(bad));
  ASSERT_TRUE(p.waitFor(EventKind::ConnectionLost));
  EXPECT_EQ(p.last(EventKind::ConnectionLost)->reason, "badData");
  EXPECT_FALSE(p.client.isConnected());
}

TEST_F(GameServerLoopback, MalformedClientFrameClosesOnlyThatSession) {
  auto alice = peer("alice", "");
  asio::io_context io;
  asio::ip::tcp::socket raw(io);
  raw.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->port()));
  const std::uint8_t bad[] = {0xFF, 0xFF, 0xFF, 0xFF};  // length far over the limit
  asio::write(raw, asio::buffer(bad));
  std::uint8_t buf[16];
  asio::error_code ec;
  // Blocks until the server acts. A read that brought data would leave ec clear, so a set ec means
  // that the connection was ended.
  raw.read_some(asio::buffer(buf), ec);  // returns once the server closes
  EXPECT_TRUE(ec);
  // Alice was connected all along; her request still being answered shows that just the broken
  // session was closed.
  alice->client.sendExtensionRequest("z", Object().putShort("a", 305));
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(305).empty(); }));
}

}  // namespace

namespace {
TEST_F(GameServerLoopback, OneControllerPerNpcUntilItDiesOrLeaves) {
  auto alice = peer("alice");
  auto bob = peer("bob");
  Object req;
  req.putShort("a", 121).putInt("id", 5).putInt("lvl", 3).putText("objN", "Rat").putFloatArray("pos", {1, 2, 3});
  req.putBool("isQuestDrop", false);
  alice->toRoom(req);
  // Alice must hold her grant before bob asks, since the first to ask becomes the controller.
  ASSERT_TRUE(alice->pumpUntil([&] { return !alice->answers(121).empty(); }));
  bob->toRoom(req);
  ASSERT_TRUE(bob->pumpUntil([&] { return !bob->answers(121).empty(); }));
  // The grant repeats what the request said about the NPC along with the verdict, so the name and
  // level can be checked against it.
  auto granted = *alice->answers(121)[0].params;
  EXPECT_EQ(granted.getBool("good"), true);
  EXPECT_EQ(*granted.getText("objN"), "Rat");
  EXPECT_EQ(granted.getInt("lvl"), 3);
  EXPECT_EQ(bob->answers(121)[0].params->getBool("good"), false);
  // Alice leaves: the NPC goes to the next one who asks.
  alice->client.disconnect();
  // Bob sees alice leave before he asks again; asking sooner, he could still be refused on her
  // account.
  ASSERT_TRUE(bob->waitFor(EventKind::UserExitRoom));
  bob->toRoom(req);
  ASSERT_TRUE(bob->pumpUntil([&] { return bob->answers(121).size() == 2; }));
  EXPECT_EQ(bob->answers(121)[1].params->getBool("good"), true);
}
}  // namespace

namespace {
TEST_F(GameServerLoopback, ChangingRoomsForgetsTheOldRoomsUsers) {
  auto alice = peer("alice", "Town");
  auto bob = peer("bob", "Town");
  ASSERT_TRUE(alice->client.userManager().userByName("bob"));
  // Alice sends no request to leave Town: joining Hall takes her out of it, so joinedRooms holds
  // one room and not two.
  ASSERT_TRUE(alice->join("Hall"));
  EXPECT_EQ(alice->client.currentRoom()->name(), "Hall");
  EXPECT_FALSE(alice->client.userManager().userByName("bob"));
  EXPECT_EQ(alice->client.joinedRooms().size(), 1u);
  ASSERT_TRUE(bob->waitFor(EventKind::UserExitRoom));
  EXPECT_FALSE(bob->client.currentRoom()->userByName("alice"));
  // The server's own list has to agree with what bob's client shows.
  EXPECT_EQ(server->usersInRoom("Town"), std::vector<std::string>{"bob"});
}
}  // namespace

namespace {

// The test-car request places a car of the server's own only where the server allows test cars.
TEST(GameServerTestCars, PlacedOnlyWhenTheServerAllowsThem) {
  // Runs the whole scenario on a new server for both settings, so nothing placed in one round can
  // be seen in the other.
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    servers::game::ServerConfig config = serverConfig();
    config.testVehicles = allowed;
    servers::game::GameServer server(config);
    ASSERT_TRUE(server.start());
    Peer alice(server);
    ASSERT_TRUE(alice.connectAndLogin("alice"));
    ASSERT_TRUE(alice.join("Town"));
    // Alice is placed at the origin first, so a car at (4, 0, 2), about 4.5 away, falls within her
    // radius of 50 and would show in her next update.
    alice.toRoom(Object().putShort("a", 1).putBool("isRun", false).putFloatArray("pos", {0, 0, 0}).putText("playerName", "alice"));
    alice.toRoom(Object().putShort("a", 436).putFloatArray("pos", {4, 0, 2}));
    // A request that is answered: everything before it has been handled.
    alice.toRoom(Object().putShort("a", 433));
    ASSERT_TRUE(alice.pumpUntil([&] { return !alice.answers(433).empty(); }));
    if (!allowed) {
      // The request has been handled by now, so a further 200 ms without an added item is taken as
      // proof that no car was placed.
      ASSERT_FALSE(alice.pumpUntil([&] {
        auto* e = alice.last(EventKind::ProximityListUpdate);
        return e && !e->addedItems.empty();
      }, std::chrono::milliseconds(200)));
      continue;
    }
    ASSERT_TRUE(alice.pumpUntil([&] {
      auto* e = alice.last(EventKind::ProximityListUpdate);
      return e && !e->addedItems.empty();
    }));
    gs::MMOItemPtr car = alice.last(EventKind::ProximityListUpdate)->addedItems[0];
    EXPECT_EQ(*car->getVariable("prefabName")->as<std::string>(), "Car");
    // The car's sn is built from its item id: item 7 would carry TEST-7.
    EXPECT_EQ(*car->getVariable("sn")->as<std::string>(), "TEST-" + std::to_string(car->id()));
    // The server's own: the asker cannot take it away.
    alice.toRoom(Object().putShort("a", 435).putInt("id", car->id()));
    ASSERT_TRUE(alice.pumpUntil([&] { return !alice.answers(435).empty(); }));
    EXPECT_EQ(alice.answers(435)[0].params->getBool("good"), false);
  }
}

}  // namespace
