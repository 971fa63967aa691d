// Unsolicited server messages, chat and commands between clients, administrator messages: two hubs and the
// stand-in game server on loopback.

#include "testsupport/HubOnLoopback.h"

#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "combat/NerdRageManager.h"
#include "core/RemoteContent.h"
#include "core/QuestInitializer.h"
#include "engine/Prefs.h"
#include "engine/world/Media.h"
#include "player/PlayerAttackComponent.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using game::AttackComponent;
using game::NetworkCore;
using game::PlayerAttackComponent;
using namespace std::chrono_literals;

// Counts the state publications the command table triggers.
class CountingHub : public NetworkCore {
public:
    int playerStatePublished = 0;
    void publishPlayerState() override { ++playerStatePublished; }
};

class DispatchTest : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        NetworkCore::messageLogSink = [this](const NetworkCore::LogLine& l) { lines.push_back(l); };
        // Everyone but "carol" has a character; "bob"'s is the one the rows act on.
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            if (name == "carol") return nullptr;
            return name == "bob" ? bobCharacter : otherCharacter;
        };
        bobCharacter = &engine.createObject("bob").addComponent<AttackComponent>();
        otherCharacter = &engine.createObject("other").addComponent<AttackComponent>();

        startServer(serverConfig());
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::messageLogSink = nullptr;
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
    }

    // A hub with its own player, logged in and in the room "hall", listening as the real connection does.
    CountingHub& connectHub(const std::string& name) {
        auto& hub = addHub<CountingHub>(name + "Hub", name);
        auto& player = engine.createObject(name + "Player").addComponent<PlayerAttackComponent>();
        player.nickName = name;
        hub.player = engine::Ref<PlayerAttackComponent>(&player);
        players.push_back(&player);
        logIn(hub);
        gs::Client& client = *hub.client;
        client.removeAllEventListeners();
        joinRoom(hub, "hall", false);
        pumpFor(100ms);  // a refusal or echo of the join, before the rows listen
        client.removeAllEventListeners();
        CountingHub* h = &hub;
        client.addEventListener(gs::EventKind::ExtensionResponse, [h](const gs::Event& e) { h->onExtensionResponse(e); });
        client.addEventListener(gs::EventKind::PrivateMessage, [h](const gs::Event& e) { h->onPrivateMessage(e); });
        client.addEventListener(gs::EventKind::AdminMessage, [h](const gs::Event& e) { h->onAdminMessage(e); });
        client.addEventListener(gs::EventKind::PublicMessage, [h](const gs::Event& e) { h->onPublicMessage(e); });
        hub.installServerMessageHandlers();
        hub.setMessageHandler(MARKER_CODE, [this](const gs::Object&) { ++markers; });
        return hub;
    }

    // Pushes the message, then a marker row, and waits for the marker: whatever the message did is done.
    void push(const std::string& user, const gs::Object& message) {
        server->pushMessage(user, message);
        const int before = markers;
        gs::Object marker;
        marker.putShort("a", MARKER_CODE);
        server->pushMessage(user, marker);
        ASSERT_TRUE(pumpUntil([&] { return markers > before; }));
    }
    // A code no row uses: the tests' own marker, handled after everything pushed before it.
    static constexpr std::int16_t MARKER_CODE = 31990;
    int markers = 0;

    static gs::Object msg(std::int16_t code, std::string sender = "bob") {
        gs::Object o;
        o.putShort("a", code);
        if (!sender.empty()) o.putText("playerName", sender);
        return o;
    }

    AttackComponent* bobCharacter = nullptr;
    AttackComponent* otherCharacter = nullptr;
    std::vector<NetworkCore::LogLine> lines;
    std::vector<PlayerAttackComponent*> players;
    // Every connected player's ignore list.
    void ignore(const std::vector<std::string>& names) {
        for (PlayerAttackComponent* p : players) p->ignoredPlayers = names;
    }
};

// Each row, with the conditions of its effect unmet, is handled and leaves the connection as it was; the
// effects themselves are in the tests named beside the rows.
TEST_F(DispatchTest, RowsWhoseConditionsFailChangeNothing) {
    CountingHub& alice = connectHub("alice");
    const gs::Object cases[] = {
        msg(NetworkCore::ACTION_MOVE),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_MOVE, "carol"),  // no character: nothing
        msg(NetworkCore::ACTION_ANIM_STATE),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_ANIM_BOOL),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_ANIM),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_BECOME_HOSTILE),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_HIT_PLAYER),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_TACKLE_PLAYER),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_COUNTER_ATTACK),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_INIT_STAT_PUMP).putText("target", "dave"),
        msg(NetworkCore::ACTION_BECOME_ZOMBIE),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_PLAYER_PRESENT),
        msg(NetworkCore::ACTION_STOP_JET),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_ANNOUNCE_TARGET),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_PLAYER_DIED),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_ANNOUNCE_AI_DIE),  // the NPC pool's: see NpcPoolRowsTest
        msg(NetworkCore::ACTION_ANNOUNCE_AI_HEALTH),  // no such NPC: see AiMiscRowsTest
        msg(NetworkCore::ACTION_ANIM_NPC, "alice"),
        msg(NetworkCore::ACTION_REQ_AI, ""),
        msg(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC),
        msg(NetworkCore::ACTION_ANNOUNCE_ENEMY),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_I_SHOT_U).putInt("npcId", 4),  // see RemoteRowsTest
        msg(NetworkCore::ACTION_I_SHOT_U),
        msg(NetworkCore::ACTION_ANNOUNCE_LOOK_AT),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT, "carol"),  // see RemoteRowsTest
        msg(NetworkCore::ACTION_CAGE_FIGHT_REPLY),  // nobody was challenged
        msg(NetworkCore::ACTION_REQ_VOICE_CHAT),  // not a friend
        msg(NetworkCore::ACTION_GOTO_LOCATION, ""),  // no map: see AiMiscRowsTest
        msg(NetworkCore::ACTION_TRADE_ACCEPT, ""),  // outside a peace area the trade ends
        msg(NetworkCore::ACTION_REMOVE_PLAYER),  // acts on the character: see RemoteRowsTest
        msg(NetworkCore::ACTION_NERDRAGE_POINTS, ""),  // no duel running
        msg(31999),  // no row: dropped
    };
    for (const gs::Object& c : cases) {
        SCOPED_TRACE(*c.getShort("a"));
        push("alice", c);
        EXPECT_TRUE(alice.client->isConnected());
        EXPECT_EQ(alice.playerStatePublished, 0);
        EXPECT_FALSE(alice.player->isDead);
    }
    EXPECT_FALSE(log.contains("31999"));
}

// The scene's set-up without its creation steps, recording what the dispatcher hands it.
class RecordingSetup : public game::QuestInitializer {
public:
    std::vector<gs::Object> received;
    void start() override {}
    void onServerData(const gs::Object& message) override { received.push_back(message); }
};

TEST_F(DispatchTest, FurnitureChangesReachTheScenesSetUpOnlyFromAKnownCharacter) {
    connectHub("alice");
    auto& setup = engine.createObject("Setup").addComponent<RecordingSetup>();
    push("alice", msg(NetworkCore::ACTION_UPDATE_FURNITURE).putText("furnituresString", "sofa"));
    push("alice", msg(NetworkCore::ACTION_UPDATE_FURNITURE, "carol"));  // no character: nothing
    ASSERT_EQ(setup.received.size(), 1u);
    EXPECT_EQ(*setup.received[0].getText("furnituresString"), "sofa");
}

TEST_F(DispatchTest, PendingAnswerIsNeverAlsoUnsolicited) {
    NetworkCore& hub = connectHub("alice");
    hub.player->isInPeaceArea = true;  // where an accepted trade opens the trade screen
    int answers = 0;
    ASSERT_TRUE(hub.sendRequest(msg(NetworkCore::ACTION_TRADE_ACCEPT, ""), 0, [&](bool timedOut, const gs::Object*) {
        EXPECT_FALSE(timedOut);
        ++answers;
    }));
    push("alice", msg(NetworkCore::ACTION_TRADE_ACCEPT, ""));
    EXPECT_EQ(answers, 1);
    pumpFor(100ms);
    EXPECT_EQ(engine.find("TradeUI"), nullptr);
    push("alice", msg(NetworkCore::ACTION_TRADE_ACCEPT, ""));  // the entry is gone: unsolicited now
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(pumpUntil([&] { return engine.find("TradeUI") != nullptr; }));  // the trade screen
}

TEST_F(DispatchTest, LocalPlayerRows) {
    NetworkCore& hub = connectHub("alice");
    PlayerAttackComponent& me = *hub.player;
    me.setMaxLife(100);
    me.setLife(50);
    push("alice", msg(NetworkCore::ACTION_ADD_LIFE, "").putFloat("i", 80));
    EXPECT_FLOAT_EQ(me.getLife(), 100);  // kept within the maximum
    me.setLife(10);
    push("alice", msg(NetworkCore::ACTION_HEAL, "bob"));
    EXPECT_FLOAT_EQ(me.getLife(), 10);  // someone else is healed
    push("alice", msg(NetworkCore::ACTION_HEAL, "alice"));
    EXPECT_FLOAT_EQ(me.getLife(), 10);  // no sender holding a heal effect: refused

    push("alice", msg(NetworkCore::ACTION_START_STAT_PUMP, "").putText("initiator", "bob").putText("target", "dave"));
    EXPECT_FALSE(hub.statPumpActive);
    push("alice", msg(NetworkCore::ACTION_START_STAT_PUMP, "").putText("initiator", "bob").putText("target", "alice"));
    EXPECT_TRUE(hub.statPumpActive);
    EXPECT_NE(engine.find("InitStatsPumpUI"), nullptr);  // the first swipe
    push("alice", msg(NetworkCore::ACTION_END_STAT_PUMP, "").putText("winner", "bob").putText("loser", "alice").putFloat("damage", 0));
    EXPECT_FALSE(hub.statPumpActive);

    // The handshake status changes only for the duel the local player waits for.
    game::NerdRageManager::handShake = game::HandshakeState::Waiting;
    game::NerdRageManager::pendingAttacker = "bob";
    game::NerdRageManager::pendingTarget = "alice";
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS, "").putText("targetName", "x").putText("attackerName", "y").putBool("accepted", true));
    EXPECT_EQ(game::NerdRageManager::handShake, game::HandshakeState::Waiting);
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS, "").putText("targetName", "alice").putText("attackerName", "bob").putBool("accepted", false));
    EXPECT_EQ(game::NerdRageManager::handShake, game::HandshakeState::Rejected);
    game::NerdRageManager::resetRun();

    // Two particles within two seconds show one, at that player, for two seconds.
    me.nerdRageParticlePrefab = "NerdRageParticle";
    bobCharacter->transform().setPosition({3, 0, 4});
    auto particles = [&] {
        std::vector<engine::GameObject*> found;
        for (auto* ps : engine.findObjectsOfType<engine::ParticleSystem>())
            if (ps->gameObject().name() == "NerdRageParticle") found.push_back(&ps->gameObject());
        return found;
    };
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_PARTICLE, "").putText("myPlayerName", "bob"));
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_PARTICLE, "").putText("myPlayerName", "bob"));
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_EQ(particles()[0]->transform().position(), glm::vec3(3, 0, 4));
    EXPECT_TRUE(particles()[0]->getComponent<engine::ParticleSystem>()->isPlaying());
    advanceGameTime(2.5);
    EXPECT_TRUE(particles().empty());
    // Nobody of that name: the origin, with an error line.
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_PARTICLE, "").putText("myPlayerName", "nobody"));
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_EQ(particles()[0]->transform().position(), glm::vec3(0));
    EXPECT_TRUE(log.contains("Player not found !"));

    // A room-full refusal with a room asked for: without a confirmation box the room is given up.
    me.expliciteRoomNameToGoTo = "full";
    push("alice", msg(NetworkCore::ACTION_JOIN_ROOM, ""));
    EXPECT_TRUE(me.expliciteRoomNameToGoTo.empty());
}

TEST_F(DispatchTest, RageHandshakeAcceptsOnlyTheCurrentOpponent) {
    NetworkCore& alice = connectHub("alice");
    connectHub("bob");
    const std::size_t before = server->received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS).size();
    alice.player->setTarget(bobCharacter);
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_HANDSHAKE, "").putText("attackerName", "bob").putText("targetName", "alice"));
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_HANDSHAKE, "").putText("attackerName", "eve").putText("targetName", "alice"));
    push("alice", msg(NetworkCore::ACTION_NERDRAGE_HANDSHAKE, "").putText("attackerName", "bob").putText("targetName", "zed"));
    ASSERT_TRUE(pumpUntil([&] { return server->received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS).size() >= before + 2; }));
    pumpFor(100ms);
    const auto got = server->received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS);
    ASSERT_EQ(got.size(), before + 2);
    EXPECT_EQ(got[before].getBool("accepted"), true);
    EXPECT_EQ(got[before + 1].getBool("accepted"), false);
    EXPECT_EQ(*got[before + 1].getText("attackerName"), "eve");
}

TEST_F(DispatchTest, CageFightReplyMovesThePlayerOnlyAfterItsOwnChallenge) {
    NetworkCore& hub = connectHub("alice");
    auto reply = [](const std::string& from) { return msg(NetworkCore::ACTION_CAGE_FIGHT_REPLY, from).putFloatArray("p", {7, 3, 9}); };
    push("alice", reply("bob"));
    EXPECT_EQ(engine.find("fightCage"), nullptr);
    hub.cageFightChallengeTo = "bob";
    push("alice", reply("eve"));
    EXPECT_EQ(engine.find("fightCage"), nullptr);
    push("alice", reply("bob"));
    ASSERT_NE(engine.find("fightCage"), nullptr);
    EXPECT_EQ(hub.player->movingTransform().position(), glm::vec3(7, 3, 9));
}

TEST(NetworkCoreCut, CutsToUtf16UnitsWithoutSplittingAPair) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // two units
    EXPECT_EQ(NetworkCore::cutToUnits(std::string(649, 'a') + emoji, 650), std::string(649, 'a'));
    EXPECT_EQ(NetworkCore::cutToUnits(std::string(648, 'a') + emoji + "b", 650), std::string(648, 'a') + emoji);
    EXPECT_EQ(NetworkCore::cutToUnits(std::string(650, 'a') + "b", 650), std::string(650, 'a'));
    EXPECT_EQ(NetworkCore::cutToUnits("\xC3\xA9t\xC3\xA9", 650), "\xC3\xA9t\xC3\xA9");
}

class ChatTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        alice = &connectHub("alice");
        bob = &connectHub("bob");
        ASSERT_TRUE(pumpUntil([&] { return bob->client->userManager().userByName("alice") != nullptr; }));
    }
    // Sends from bob, then a marker line, and waits until alice has shown the marker.
    void fromBob(const std::function<void()>& send) {
        send();
        gs::Object shown;  // a long-range line shows even from an ignored sender
        shown.putBool("notPriv", true);
        bob->sendPrivateMessage("alice", "marker", shown);
        ASSERT_TRUE(pumpUntil([&] { return !lines.empty() && lines.back().text == "marker"; }));
        lines.pop_back();
    }
    CountingHub* alice = nullptr;
    CountingHub* bob = nullptr;
};

TEST_F(ChatTest, SayAndYellReachTheNearbyAndHonourTheIgnoreList) {
    // Alice's character at bob's, 10 units from him: within a say (15) and a yell (2000).
    auto& alicesCharacter = engine.createObject("alice").addComponent<game::NetworkAttackComponent>();
    alicesCharacter.nickName = "alice";
    game::NACManager::get()->addPlayer(alicesCharacter);
    bob->player->movingTransform().setPosition({0, 0, 0});
    alicesCharacter.transform().setPosition({10, 0, 0});
    fromBob([&] { bob->sendChatToNearby("hi there", true); });
    fromBob([&] { bob->sendChatToNearby("HELLO", false); });
    ignore({"bob"});
    fromBob([&] { bob->sendChatToNearby("dropped", true); });
    fromBob([&] { bob->sendChatToNearby("still shown", false); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "hi there");
    EXPECT_FALSE(lines[0].isPublic);
    EXPECT_EQ(lines[0].sender, "bob");
    EXPECT_TRUE(lines[1].isPublic);
    EXPECT_EQ(lines[2].text, "still shown");
    EXPECT_TRUE(lines[2].isPublic);

    // 100 units away: out of a say's reach, still within a yell's.
    alicesCharacter.transform().setPosition({100, 0, 0});
    bob->sendChatToNearby("anyone?", true);
    EXPECT_THAT(gameMessages, ::testing::ElementsAre("noNearbyPeople"));
    ignore({});
    fromBob([&] { bob->sendChatToNearby("far and loud", false); });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].text, "far and loud");
}

TEST_F(ChatTest, LongLinesAreCutAndBoxesAndArgumentsCarried) {
    fromBob([&] { bob->sendPrivateMessage("alice", std::string(649, 'a') + "\xF0\x9F\x98\x80" + "tail", std::nullopt); });
    gs::Object params;
    params.putBool("box", true).putText("str", "Arg");
    fromBob([&] { bob->sendPrivateMessage("alice", "boxed", params); });
    fromBob([&] { bob->sendPrivateMessage("nobody", "lost", std::nullopt); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(649, 'a'));
    EXPECT_EQ(lines[1].kind, NetworkCore::LogLine::Kind::Player);  // a peer's box never blocks the player
    EXPECT_EQ(lines[1].argument, "Arg");
}

TEST_F(ChatTest, OwnEchoAndSlashTextsAreNotShownAndPublicLinesAreSpeech) {
    gs::Event echo(gs::EventKind::PrivateMessage);
    echo.sender = std::make_shared<gs::User>(1, "alice");
    echo.message = "mine";
    echo.params.emplace().putText("from", "bob");
    alice->onPrivateMessage(echo);
    fromBob([&] { bob->sendPrivateMessage("alice", "/unknownCommand", std::nullopt); });
    EXPECT_TRUE(lines.empty());

    server->sendPublicMessage("hall", "bob", "hello hall");
    server->sendPublicMessage("hall", "alice", "own line");
    ignore({"eve"});
    server->sendPublicMessage("hall", "eve", "ignored line");
    server->sendPublicMessage("hall", "bob", "last");
    ASSERT_TRUE(pumpUntil([&] { return lines.size() >= 3; }));
    pumpFor(100ms);
    // Both hubs hear the room; alice's own line shows only at bob's.
    std::vector<std::string> texts;
    for (const auto& l : lines) {
        EXPECT_EQ(l.kind, NetworkCore::LogLine::Kind::Speech);
        texts.push_back(l.sender + ":" + l.text);
    }
    EXPECT_THAT(texts, ::testing::UnorderedElementsAre("bob:hello hall", "alice:own line", "bob:last"));
}

TEST_F(ChatTest, StateRequestsAreThrottledAndPingsAnswered) {
    fromBob([&] {
        bob->sendCommand("alice", "/requestCharacterSettings");
        bob->sendCommand("alice", "/requestCharacterSettings");
    });
    EXPECT_EQ(alice->playerStatePublished, 1);
    EXPECT_TRUE(lines.empty());

    // Alice's character at bob's measures the round trip of bob's ping.
    auto& alicesCharacter = engine.createObject("aliceAtBob").addComponent<game::NetworkAttackComponent>();
    alicesCharacter.nickName = "alice";
    alicesCharacter.ping = -1;
    NetworkCore::remotePlayerLookup = [&](std::string_view name, bool) -> AttackComponent* {
        return name == "alice" ? &alicesCharacter : nullptr;
    };
    advanceGameTime(1.0);
    bob->pingPlayer(alicesCharacter);
    EXPECT_GT(alicesCharacter.startPingTime, 0.0f);
    ASSERT_TRUE(pumpUntil([&] { return alicesCharacter.ping >= 0; }));
}

// The administrator's content lines reach their owners: the ad-free mark and the bundle reload, only of a
// bundle the content table lists.
TEST_F(ChatTest, AdministratorAdAndBundleLinesReachTheirOwners) {
    engine.prefs().deleteKey("nn");
    server->sendAdminMessage("\\noAd!", "alice");
    ASSERT_TRUE(pumpUntil([&] { return engine.prefs().getString("nn") == "24"; }));

    game::RemoteContent::config = nlohmann::json{{game::RemoteContent::platformKey, {{"txtbundle", {{"default", "/bundle/txtbundle,1"}}}}}};
    game::RemoteContent::bundleMap["txtbundle"] = nullptr;
    game::RemoteContent::bundleMap["../etc"] = nullptr;
    server->sendAdminMessage("\\reloadBundle! ../etc", "alice");
    server->sendAdminMessage("\\reloadBundle! TxtBundle", "alice");
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Unloaded bundle: txtbundle"); }));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "reload of an unknown bundle ignored: ../etc"));
    EXPECT_TRUE(game::RemoteContent::bundleMap.contains("../etc"));
    EXPECT_FALSE(game::RemoteContent::bundleMap.contains("txtbundle"));
    game::RemoteContent::resetRun();
}

TEST_F(ChatTest, PrizeFightStartsOnlyFromThePlayerThisClientChallenged) {
    fromBob([&] { bob->sendCommand("alice", "/startPrizeFightMode"); });
    alice->prizeFightChallengeTo = "bob";
    EXPECT_FALSE(alice->player->isInPrizeFightMode);
    fromBob([&] { bob->sendCommand("alice", "/startPrizeFightMode"); });
    EXPECT_TRUE(alice->player->isInPrizeFightMode);
    EXPECT_EQ(alice->player->prizeFightOpponent, "bob");
    EXPECT_FALSE(alice->prizeFightChallengeTo);
}

TEST_F(ChatTest, AdministratorCommandsRunOnlyFromTheAdministratorEvent) {
    PlayerAttackComponent& me = *alice->player;
    me.setMaxLife(100);
    me.setLife(100);
    server->sendAdminMessage("\\hurt!", "alice");
    ASSERT_TRUE(pumpUntil([&] { return me.getLife() < 100; }));
    EXPECT_FLOAT_EQ(me.getLife(), 92.5f);

    // The same text from a player, even one claiming the administrator as its sender, never runs.
    gs::Object claim;
    claim.putText("from", std::string(NetworkCore::ADMIN_SENDER));
    fromBob([&] { bob->sendPrivateMessage("alice", "\\hurt!", claim); });
    gs::Event named(gs::EventKind::PrivateMessage);
    named.sender = std::make_shared<gs::User>(99, std::string(NetworkCore::ADMIN_SENDER));
    named.message = "\\hurt!";
    alice->onPrivateMessage(named);
    EXPECT_FLOAT_EQ(me.getLife(), 92.5f);
    ASSERT_EQ(lines.size(), 2u);  // shown as chat, with the sender the client names
    EXPECT_EQ(lines[0].sender, "bob");
    EXPECT_EQ(lines[1].sender, NetworkCore::ADMIN_SENDER);

    // "\bomb!" spares a player in a peace area, "\hurt!" does not; a plain text is a server line.
    me.isInPeaceArea = true;
    server->sendAdminMessage("\\bomb!", "alice");
    server->sendAdminMessage("\\hurt!", "alice");
    server->sendAdminMessage("Restart soon", "alice");
    ASSERT_TRUE(pumpUntil([&] { return !lines.empty() && lines.back().text == "Restart soon"; }));
    EXPECT_FLOAT_EQ(me.getLife(), 85.0f);
    EXPECT_EQ(lines.back().kind, NetworkCore::LogLine::Kind::Server);
    me.isInPeaceArea = false;

    me.setLife(5);
    server->sendAdminMessage("\\hurt!", "alice");
    ASSERT_TRUE(pumpUntil([&] { return me.getLife() == 0; }));
    EXPECT_TRUE(me.isDead);
}

} // namespace
