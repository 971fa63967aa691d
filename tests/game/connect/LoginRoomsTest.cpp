// Login, the datagram channel, room names per scene, the first-join steps and the fight-drop penalty.

#include "ConnectFixture.h"

#include "quests/NewQuest.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"

#include <gmock/gmock.h>

namespace connecttest {
namespace {

TEST_F(ConnectTest, JoinsTheRoomOfEachScene) {
    struct Case {
        std::string scene, map;
        std::string expected;
        std::function<void(game::PlayerAttackComponent&)> player;
        // Answer given to the NetworkCore::isUniqueBuilding hook. BD_7 with building id 12 joins
        // BD_7_12, but the plain BD_7 once the hook says true.
        bool uniqueBuilding = false;
        // An accepted quest located in the scene turns the shared OutDoor room into the player's
        // own, OutDoor_alice.
        bool questHere = false;
        // Whether the join request carries the expl key. An explicit room name counts when it
        // belongs to the scene: School_party7 is joined from School, while Mall_party7 is ignored
        // and School is joined without the key.
        bool expectExpl = false;
    };
    auto beatDowns = [](int n) { return [n](game::PlayerAttackComponent& p) { p.setBeatDowns(n); }; };
    const std::vector<Case> cases = {
        {"School", "School", "School", {}},
        {"CharacterRoom", "CharacterRoom", "CharacterRoom_alice", {}},
        {"BD_HomeBase", "BD_HomeBase", "BD_HomeBase_1", beatDowns(42), true},
        {"BD_HomeBase", "BD_HomeBase", "BD_HomeBase_2", beatDowns(100), true},
        {"BD_HomeBase", "BD_HomeBase", "BD_HomeBase", beatDowns(100001), true},
        {"OutDoor2", "OutDoor2", "OutDoor", {}},
        {"OutDoor2", "OutDoor2", "OutDoor_alice", {}, false, true},
        {"BD_7", "BD_7", "BD_7_12", [](auto&) { game::PlayerAttackComponent::currentBuildingId = "12"; }},
        {"BD_7", "BD_7", "BD_7", [](auto&) { game::PlayerAttackComponent::currentBuildingId = "12"; }, true},
        {"ST_3", "ST_3", "ST_3_5", [](auto&) { game::PlayerAttackComponent::currentSuiteId = "5"; }},
        {"Suite01", "Suite01", "Suite01_alice", {}},
        {"ClanWarMap", "ClanWarMap", "ClanWar_9",
         [](auto& p) { p.clanWarLocation = "ClanWarMap", p.clanWarRoom = "9", p.isInClanWar = true; }},
        {"ClanWarMap", "ClanWarMap", "ClanWarMap",
         [](auto& p) { p.clanWarLocation = "ClanWarMap", p.clanWarRoom = "9", p.isInClanWar = true, p.isDead = true; }},
        {"School", "School", "School_party7", [](auto& p) { p.expliciteRoomNameToGoTo = "School_party7"; }, false,
         false, true},
        {"School", "School", "School", [](auto& p) { p.expliciteRoomNameToGoTo = "Mall_party7"; }, false, false, true},
    };
    // Beat-downs choose the hall: 42 falls in 0-99 and gives BD_HomeBase_1, 100 falls in
    // 100-100000 and gives BD_HomeBase_2, and 100001 is in no range, so the bare scene name
    // stands. The suffix may be text or a number, and the two keys that are no ranges must not
    // disturb the lookup.
    setRemoteConfig({{"mainHallDims", {{"0-99", "1"}, {"100-100000", 2}, {"nonsense", "3"}, {"x-y", "4"}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        engine.scenes().loadScene(c.scene);
        engine.step(0);
        game::GameStart::onlineMap = c.map;
        NetworkCore::isUniqueBuilding = [&c] { return c.uniqueBuilding; };
        if (c.questHere) {
            auto& quest = engine.createObject("Quest").addComponent<game::NewQuest>();
            quest.state = game::NewQuest::State::ACCEPTED;
            quest.location = c.scene;
        }
        // The server's record of joins grows from case to case, so the check is on the difference:
        // exactly one join per case.
        const std::size_t joinsBefore = server->received(NetworkCore::ACTION_JOIN_ROOM).size();
        makeHub(c.player);
        ASSERT_TRUE(settle([&] { return inRoom(); }));
        EXPECT_EQ(hub->currentRoom->name(), c.expected);
        EXPECT_TRUE(serverHasUserIn(c.expected));
        const auto joins = server->received(NetworkCore::ACTION_JOIN_ROOM);
        ASSERT_EQ(joins.size(), joinsBefore + 1);
        EXPECT_EQ(joins.back().getBool("expl").value_or(false), c.expectExpl);
        // getBool with a fallback can't tell a missing key from false; this pins that the key is
        // left out.
        EXPECT_EQ(joins.back().contains("expl"), c.expectExpl);
        dropHub();
    }
    // The hook is static and holds a reference into the local case table, so it must not outlive
    // this test.
    NetworkCore::isUniqueBuilding = nullptr;
}

TEST_F(ConnectTest, DatagramFailureFallsBackToTheStreamForTheRestOfTheRun) {
    server->stop();
    startServer(0, /*failUdp=*/true);
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "UDP failed"));
    // The flag is static, so it holds for the connections that follow: they go straight to the
    // stream, which is why a server still failing datagrams lets the player in and the error is
    // logged just once.
    EXPECT_TRUE(NetworkCore::disableUDP);
    // The retry closes the old connection first; its loss starts one more pause.
    advance(1.0);
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 2; }));
    advance(1.0);
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    EXPECT_EQ(h.currentRoom->name(), "School");
    int udpFailures = 0;
    for (const auto& line : log.lines()) udpFailures += line.text == "UDP failed";
    EXPECT_EQ(udpFailures, 1);
    EXPECT_FALSE(log.contains("UDP ready..."));

    // Movement still gets through, over the stream.
    playerComponent->remoteWalkTarket = {1, 2, 3};
    h.sendMove(true);
    flushToServer();
    EXPECT_EQ(server->received(NetworkCore::ACTION_MOVE).size(), 1u);
}

TEST_F(ConnectTest, LoginTokenDecidesBetweenRoomAndMainMenu) {
    const gs::Bytes never = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    const gs::Bytes builtIn = builtInToken();
    struct Case {
        std::string name;
        bool serverIssuedSession;  // the server issued alice a session token
        bool clientTookSession;    // the client replaced its token with it (else: the one it was given)
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"built-in token alone", false, false, false},
        {"session token taken", true, true, true},
        {"session issued, client still on the built-in token", true, false, false},
        {"session token the server never issued", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->stop();
        startServer();
        // When nothing was issued, the session is a token unknown to the server. Row three issues
        // one but sets builtIn on the client, so the login is refused; row four sets the unknown
        // token and is refused as well.
        const gs::Bytes session = c.serverIssuedSession ? server->issueSessionToken("alice") : never;
        NetworkCore::setSessionToken(c.clientTookSession ? session : builtIn);
        makeHub({}, false);
        if (c.admitted) {
            ASSERT_TRUE(settle([&] { return inRoom(); }));
            EXPECT_TRUE(levelsLoaded.empty());
        } else {
            // A refused login is final: the main menu loads and no retry is started, unlike after
            // a lost connection.
            ASSERT_TRUE(settle([&] { return !levelsLoaded.empty(); }));
            EXPECT_THAT(levelsLoaded, ::testing::ElementsAre("MainMenu"));
            EXPECT_FALSE(NetworkCore::isLoggedIn);
            EXPECT_EQ(count("retryConnection"), 0);
        }
        // Each pass judges the whole list, so a MainMenu left from a refused case would fail the
        // admitted one after it.
        levelsLoaded.clear();
        dropHub();
    }
}

// Another player's fighter as the server reports it.
class RemoteFighter : public game::AttackComponent {
public:
    bool isNetworkFighter() const override { return true; }
};

// The loss only sets droppedDuringFight; the charge comes with the next join, which takes the
// money, marks the player dead and clears the flag. The peace-area pass goes through the same loss
// and rejoin and must cost nothing.
TEST_F(ConnectTest, ConnectionLostDuringAFightCostsAPenaltyAtTheNextJoin) {
    for (const bool peaceArea : {false, true}) {
        SCOPED_TRACE(peaceArea);
        NetworkCore& h = makeHub();
        ASSERT_TRUE(settle([&] { return inRoom(); }));
        auto& enemy = engine.createObject("Enemy").addComponent<RemoteFighter>();
        playerComponent->isInPeaceArea = peaceArea;
        // In a peace area nobody is hostile; the fight is only in the open.
        server->dropConnection("alice");
        ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
        EXPECT_EQ(h.droppedDuringFight, !peaceArea);
        // With the enemy gone, the second loss further down happens outside a fight, so the money
        // must stay as the first penalty left it.
        engine.destroyImmediate(&enemy.gameObject());
        advance(1.0);
        ASSERT_TRUE(settle([&] { return inRoom(); }));

        std::vector<std::string> penalties;
        for (const auto& m : gameMessages)
            if (m.starts_with("disconnectDuringFight:")) penalties.push_back(m);
        if (peaceArea) {
            EXPECT_TRUE(penalties.empty());
            EXPECT_EQ(playerComponent->getLunchMoney(), 500);
        } else {
            ASSERT_EQ(penalties.size(), 1u);
            // The amount follows the colon: "disconnectDuringFight:250" gives 250, and 500 - 250
            // leaves 250. At most 499 is taken, so a player with 500 keeps at least 1.
            const int penalty = std::stoi(penalties[0].substr(penalties[0].find(':') + 1));
            EXPECT_GE(penalty, 100);
            EXPECT_LE(penalty, 499);
            EXPECT_EQ(playerComponent->getLunchMoney(), 500 - penalty);
            EXPECT_TRUE(playerComponent->isDead);
            EXPECT_FALSE(h.droppedDuringFight);
            // The penalty join skips the follow-up: the connection still counts as connecting, and the
            // follow-up waits for the next join.
            EXPECT_TRUE(NetworkCore::isConnecting);
            EXPECT_EQ(count("connected"), 1);
            EXPECT_EQ(loginSucceeded, 1);
            server->dropConnection("alice");
            ASSERT_TRUE(settle([&] { return count("retryConnection") == 2; }));
            advance(1.0);
            ASSERT_TRUE(settle([&] { return inRoom(); }));
            EXPECT_EQ(playerComponent->getLunchMoney(), 500 - penalty);
        }
        // Both passes end on two follow-ups, by different ways: in the peace area after the first
        // join and the rejoin, in the open after the first join and the third, the penalty join
        // between them having none.
        EXPECT_EQ(count("connected"), 2);
        EXPECT_EQ(loginSucceeded, 2);
        dropHub();
    }
}

TEST_F(ConnectTest, ConnectionLostEndsAnyHeldActionAndLeavesOnlyACarQuietly) {
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    auto& me = playerComponent->gameObject().addComponent<game::PlayerInteractor>();
    engine::GameObject& bench = engine.createObject("Bench");
    auto& object = bench.addComponent<game::InteractiveObject>();
    object.menuOptions = {"Sit1"};
    object.menuOptionsInteractions = {"SitInteraction"};
    auto& sit = bench.addComponent<game::SitInteraction>();
    me.enterInteractionMode("Sit1", sit, object);
    // Without this the checks after the loss would pass even if the action had never begun.
    ASSERT_TRUE(me.isInteracting());

    server->dropConnection("alice");
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    // A bench is no car seat: the action ends and the car's quiet exit stays unasked.
    EXPECT_FALSE(me.isInteracting());
    // The seat has to be released as well as the player, or the bench would stay taken.
    EXPECT_EQ(object.occupantOf("Sit1"), nullptr);
    EXPECT_FALSE(playerComponent->exitOnDisconnect);
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    (void)h;
}

TEST_F(ConnectTest, LoggedInOnlyWhileInARoom) {
    NetworkCore& h = makeHub();
    // Connecting, logging in and joining are separate steps. isLoggedIn stays false through the
    // first two and, once the connection goes, turns false again with currentRoom cleared.
    ASSERT_TRUE(settle([&] { return h.client && h.client->isConnected(); }));
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    ASSERT_TRUE(settle([&] { return log.contains("Login successful"); }));
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    server->dropConnection("alice");
    ASSERT_TRUE(settle([&] { return !NetworkCore::isLoggedIn; }));
    EXPECT_EQ(h.currentRoom, nullptr);
}

} // namespace
} // namespace connecttest
