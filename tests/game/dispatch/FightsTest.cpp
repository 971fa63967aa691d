// Fights between two players on loopback: the stat pump refereed by the stand-in server, the opening
// swipe, cage fights, prize fights started on the server's word, and the guards against peers that would
// fight, move or block the player on their own say-so.

#include "testsupport/HubOnLoopback.h"

#include "services/PlatformServices.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "combat/CageFighter.h"
#include "combat/FightCage.h"
#include "inventory/InitStatsPumpUI.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"

#include "engine/ProtectedStore.h"
#include "gameserver_server/FightHandlers.h"

#include <gmock/gmock.h>
#include <ui/SimInput.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using game::AttackComponent;
using game::NetworkCore;
using game::PlayerAttackComponent;
using namespace std::chrono_literals;

// One hit as the local player received it: who hit, and the hitter's values at that moment.
struct Hit {
    std::string attacker;
    float strength;
    int attackLevel;
    std::optional<float> weaponDamage, weaponMaxDamage;
};

class RecordingPlayer : public PlayerAttackComponent {
public:
    std::vector<Hit> hits;
    int statePublished = 0;
    void receiveHit(AttackComponent& attacker, game::Weapon* weapon, bool melee) override {
        hits.push_back({attacker.gameObject().name(), attacker.getStrength(), attacker.currentAttackLevel,
                        weapon ? std::optional(weapon->getDamage()) : std::nullopt,
                        weapon ? std::optional(weapon->getMaxDamage()) : std::nullopt});
        PlayerAttackComponent::receiveHit(attacker, weapon, melee);
    }
};

// Another player's character as this client holds it.
class RemoteFighter : public AttackComponent {
public:
    bool isNetworkFighter() const override { return true; }
};

class FightsTest : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        NetworkCore::messageLogSink = [this](const NetworkCore::LogLine& l) { lines.push_back(l); };
        // One engine holds both clients: "bob" is bob's character at alice's, "alice" alice's at bob's.
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            auto it = characters.find(std::string(name));
            return it == characters.end() ? nullptr : it->second;
        };
        for (const char* name : {"alice", "bob", "carol"}) {
            characters[name] = &engine.createObject(name).addComponent<RemoteFighter>();
        }
        startServer(serverConfig(), [this](servers::game::GameServer& s) {
            servers::game::FightRules rules;
            rules.winningLead = 1000;
            rules.maxSwipeSpeed = 800;
            rules.minSwipeGapSeconds = 0.05;
            rules.pumpSeconds = 30;
            referee = servers::game::registerFightHandlers(s, rules);
        });
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::messageLogSink = nullptr;
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::statPumpFactor = nullptr;
        NetworkCore::isFriendPlayer = nullptr;
        NetworkCore::confirmationSink = nullptr;
        NetworkCore::loadLevel = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        game::GameStart::statsPumpDamXLow = game::GameStart::statsPumpDamXHi = 0;
        game::GameStart::onlineMap.clear();
    }

    // A hub and its player on one object, in the room "hall", hearing extension and private messages.
    NetworkCore& connect(const std::string& name) {
        NetworkCore& hub = addHub(name + "Player", name);
        auto& player = hub.gameObject().addComponent<RecordingPlayer>();
        player.nickName = name;
        hub.player = engine::Ref<PlayerAttackComponent>(&player);
        logIn(hub);
        joinRoom(hub, "hall", false);
        hub.client->addEventListener(gs::EventKind::PrivateMessage, [&hub](const gs::Event& e) { hub.onPrivateMessage(e); });
        hub.installServerMessageHandlers();
        return hub;
    }

    static RecordingPlayer& playerOf(NetworkCore& hub) { return static_cast<RecordingPlayer&>(*hub.player); }

    // The open swipe panel, once there is one.
    game::InitStatsPumpUI* panel() {
        engine::GameObject* screen = engine.find("InitStatsPumpUI");
        engine::Transform* p = screen ? screen->transform().find("Panel") : nullptr;
        return p ? p->gameObject().getComponent<game::InitStatsPumpUI>() : nullptr;
    }
    // Waits for a panel and gives its verdict at once.
    void swipe(bool success, float length) {
        game::InitStatsPumpUI* screen = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (screen = panel()) != nullptr; }));
        screen->succeeded = success;
        screen->swipeLength = length;
        screen->finish();
        engine.step(0);  // the panel goes at the end of the frame
    }

    // Everything the server pushed to the user before now has been handled once this marker has.
    void drain(NetworkCore& hub) {
        const int before = markers;
        hub.setMessageHandler(NetworkCore::ACTION_TRACK, [this](const gs::Object&) { ++markers; });
        server->pushMessage(hub.playerName, testsupport::request(NetworkCore::ACTION_TRACK));
        ASSERT_TRUE(pumpUntil([&] { return markers > before; }));
    }
    // Everything `from` sent to `to` before has been handled at `to` once this ping came back.
    void pingRoundTrip(NetworkCore& from, const std::string& to) {
        bool answered = false;
        const gs::ListenerId id = from.client->addEventListener(gs::EventKind::PrivateMessage, [&](const gs::Event& e) {
            if (e.message == "/zelPingRe") answered = true;
        });
        from.sendCommand(to, "/zelPing");
        const bool done = pumpUntil([&] { return answered; });
        from.client->removeEventListener(gs::EventKind::PrivateMessage, id);
        ASSERT_TRUE(done);
    }

    std::vector<float> speeds(const std::string& initiator) {
        std::vector<float> out;
        for (const gs::Object& m : received(NetworkCore::ACTION_SWIPE_STAT_PUMP)) {
            if (m.getText("initiator") && *m.getText("initiator") == initiator) out.push_back(*m.getFloat("speed"));
        }
        return out;
    }

    int markers = 0;
    std::shared_ptr<servers::game::FightReferee> referee;
    std::map<std::string, RemoteFighter*> characters;
    std::vector<NetworkCore::LogLine> lines;
};

// A finger's swipe on the real panel reaches the server as the sender's strength times the swipe's length.
TEST_F(FightsTest, AStatPumpSwipeByDragSendsItsLength) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    playerOf(alice).setStrength(3);
    playerOf(bob).setStrength(1);
    ASSERT_TRUE(referee->challengeStatPump("bob", "alice"));
    swipe(true, 100);  // the opening swipe
    ASSERT_TRUE(pumpUntil([&] { return alice.statPumpActive && bob.statPumpActive; }));

    game::InitStatsPumpUI* screen = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (screen = panel()) != nullptr; }));
    const ui::Vec2 ways[] = {{120, 0}, {0, 120}, {-120, 0}, {0, -120}};
    ui::SimInput input{engine};
    ASSERT_TRUE(input.drag("InitStatsPumpUI/Panel", ways[screen->direction], 1));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_SWIPE_STAT_PUMP).empty(); }));
    const float speed = *received(NetworkCore::ACTION_SWIPE_STAT_PUMP).front().getFloat("speed");
    EXPECT_THAT(speed, ::testing::AnyOf(360.0f, 120.0f));   // alice's strength 3 or bob's 1, times 120

    // The rest of the pump is swiped through so that it ends.
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (game::InitStatsPumpUI* s = panel(); s && alice.statPumpActive && bob.statPumpActive) {
                s->succeeded = true;
                s->swipeLength = 100;
                s->finish();
            }
            return !alice.statPumpActive && !bob.statPumpActive;
        },
        20000ms));
    if (engine::GameObject* left = engine.find("InitStatsPumpUI")) engine.destroyImmediate(left);
}

TEST_F(FightsTest, StatPumpBetweenTwoClientsIsDecidedByTheServer) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    playerOf(alice).setStrength(3);
    playerOf(bob).setStrength(1);
    RemoteFighter& aliceAtBob = *characters["alice"];
    aliceAtBob.setStrength(4);

    ASSERT_TRUE(referee->challengeStatPump("bob", "alice"));
    swipe(true, 100);  // alice's opening swipe
    ASSERT_TRUE(pumpUntil([&] { return alice.statPumpActive && bob.statPumpActive; }));
    EXPECT_EQ(playerOf(alice).nerdRagesPlayed, 1);
    // The room saw alice's rage: bob's client shows it on alice's character.
    EXPECT_TRUE(pumpUntil([&] { return engine.find("statsPumpParticle_alice") != nullptr; }));

    // Every panel succeeds with a swipe of 100 while both still pump. One engine holds both clients, so
    // they take turns at the one panel name, in whatever order their 0.1 s retries fall.
    ASSERT_TRUE(pumpUntil(
        [&] {
            game::InitStatsPumpUI* screen = panel();
            if (screen && alice.statPumpActive && bob.statPumpActive) {
                screen->succeeded = true;
                screen->swipeLength = 100;
                screen->finish();
            }
            return !alice.statPumpActive && !bob.statPumpActive;
        },
        20000ms));
    if (engine::GameObject* left = engine.find("InitStatsPumpUI")) engine.destroyImmediate(left);
    EXPECT_FALSE(referee->inStatPump("alice"));

    // Each swipe is the sender's strength times the swipe: 300 alice's, 100 bob's. Replaying them in the
    // order the server got them gives the verdict it had to reach.
    const std::vector<float> sent = speeds("bob");
    EXPECT_THAT(sent, ::testing::Each(::testing::AnyOf(300.0f, 100.0f)));
    EXPECT_THAT(sent, ::testing::Contains(300.0f));
    float scoreAlice = 0, scoreBob = 0;
    for (float speed : sent) {
        (speed == 300.0f ? scoreAlice : scoreBob) += speed;
        if (std::fabs(scoreAlice - scoreBob) >= 1000) break;
    }
    ASSERT_GE(std::fabs(scoreAlice - scoreBob), 1000.0f);
    const bool aliceWon = scoreAlice > scoreBob;
    NetworkCore& loser = aliceWon ? bob : alice;
    NetworkCore& winner = aliceWon ? alice : bob;
    const float damage = std::clamp(std::fabs(scoreAlice - scoreBob) * 0.01f, 1.0f, 50.0f);

    // The loser takes the winner's final hit at attack level 5; the winner's character keeps its values.
    ASSERT_TRUE(pumpUntil([&] { return !playerOf(loser).hits.empty(); }));
    EXPECT_TRUE(playerOf(winner).hits.empty());
    const Hit& hit = playerOf(loser).hits.back();
    EXPECT_EQ(hit.attacker, winner.playerName);
    EXPECT_EQ(hit.attackLevel, 5);
    EXPECT_FLOAT_EQ(hit.strength, damage);
    RemoteFighter& winnerThere = *characters[winner.playerName];
    EXPECT_FLOAT_EQ(winnerThere.storedStrength(), aliceWon ? 4.0f : 0.0f);
    EXPECT_EQ(winnerThere.currentAttackLevel, 1);

    // The loop is over: no panel opens again.
    pumpFor(300ms);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(FightsTest, FailedOpeningSwipeHitsTheChallengedPlayerAndClosesTheChallenge) {
    NetworkCore& alice = connect("alice");
    connect("bob");
    RemoteFighter& bobAtAlice = *characters["bob"];
    bobAtAlice.setStrength(2);
    auto& weapon = engine.createObject("Bat").addComponent<game::Weapon>();
    weapon.setMaxDamage(5);
    weapon.setDamage(5);
    weapon.setMaxDamage(8);
    bobAtAlice.currentWeapon = engine::Ref<game::Weapon>(&weapon);
    game::GameStart::statsPumpDamXLow = 2;
    game::GameStart::statsPumpDamXHi = 4;
    std::pair<int, int> drawnFrom;
    NetworkCore::statPumpFactor = [&](int low, int high) {
        drawnFrom = {low, high};
        return 3;
    };

    ASSERT_TRUE(referee->challengeStatPump("bob", "alice"));
    swipe(false, 5);
    ASSERT_EQ(playerOf(alice).hits.size(), 1u);
    const Hit& hit = playerOf(alice).hits[0];
    EXPECT_EQ(drawnFrom, std::make_pair(2, 4));
    EXPECT_FLOAT_EQ(hit.strength, 6);
    EXPECT_EQ(hit.attackLevel, 5);
    EXPECT_EQ(hit.weaponDamage, 15.0f);
    EXPECT_EQ(hit.weaponMaxDamage, 24.0f);
    EXPECT_FLOAT_EQ(bobAtAlice.storedStrength(), 2);
    EXPECT_FLOAT_EQ(weapon.getDamage(), 5);
    EXPECT_FLOAT_EQ(weapon.getMaxDamage(), 8);

    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_INIT_STAT_PUMP).empty(); }));
    const gs::Object answer = received(NetworkCore::ACTION_INIT_STAT_PUMP).back();
    EXPECT_EQ(answer.getBool("swipeSuceed"), false);
    EXPECT_EQ(*answer.getText("to"), "bob");
    // Starting the pump anyway is refused: the server saw the opening fail.
    alice.startStatPump("bob");
    flushToServer(alice);
    drain(alice);
    EXPECT_FALSE(alice.statPumpActive);
    EXPECT_FALSE(referee->inStatPump("alice"));
}

TEST_F(FightsTest, RefereeCountsOnlyWhatEachSessionMaySend) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    NetworkCore& carol = connect("carol");

    // A pump nobody was challenged to, or against another challenger, never starts.
    bob.startStatPump("alice");
    ASSERT_TRUE(referee->challengeStatPump("bob", "alice"));
    EXPECT_FALSE(referee->challengeStatPump("carol", "alice"));  // alice has an open challenge
    carol.startStatPump("bob");
    alice.startStatPump("carol");
    flushToServer(carol);
    flushToServer(alice);
    drain(alice);
    EXPECT_FALSE(alice.statPumpActive || bob.statPumpActive || carol.statPumpActive);
    // A player cannot pass a challenge of its own off to another.
    gs::Object forged = alice.createBroadcast(NetworkCore::ACTION_INIT_STAT_PUMP, NetworkCore::TARGET_PLAYER);
    forged.putText("to", "carol").putText("target", "carol");
    alice.send(forged);

    alice.startStatPump("bob");
    ASSERT_TRUE(pumpUntil([&] { return alice.statPumpActive && bob.statPumpActive; }));
    EXPECT_FALSE(carol.statPumpActive);
    // No panels: the swipes below are sent by hand.
    alice.statPumpActive = bob.statPumpActive = false;
    if (engine::GameObject* screen = engine.find("InitStatsPumpUI")) engine.destroyImmediate(screen);

    auto swipeOf = [](NetworkCore& hub, std::string initiator, std::string target, float speed) {
        gs::Object m = testsupport::request(NetworkCore::ACTION_SWIPE_STAT_PUMP);
        m.putText("initiator", std::move(initiator)).putText("target", std::move(target)).putFloat("speed", speed);
        hub.send(m);
    };
    swipeOf(carol, "bob", "alice", 1e6f);  // not in the pump
    swipeOf(bob, "bob", "carol", 1e6f);    // names another pump
    swipeOf(bob, "bob", "alice", 1e6f);    // counts as the most one swipe may: 800
    swipeOf(bob, "bob", "alice", 1e6f);    // too soon after the last one
    flushToServer(bob);
    flushToServer(carol);
    EXPECT_TRUE(referee->inStatPump("bob"));
    pumpFor(60ms);  // the pace rule counts wall time
    swipeOf(alice, "bob", "alice", 500);
    flushToServer(alice);
    EXPECT_TRUE(referee->inStatPump("bob"));  // a lead of 300
    pumpFor(60ms);
    swipeOf(bob, "bob", "alice", 700);
    ASSERT_TRUE(pumpUntil([&] { return !referee->inStatPump("bob"); }));
    // bob leads by 1000: alice loses and takes a hit of 10.
    ASSERT_TRUE(pumpUntil([&] { return !playerOf(alice).hits.empty(); }));
    EXPECT_EQ(playerOf(alice).hits[0].attacker, "bob");
    EXPECT_FLOAT_EQ(playerOf(alice).hits[0].strength, 10.0f);
    EXPECT_TRUE(playerOf(bob).hits.empty());
    EXPECT_TRUE(playerOf(carol).hits.empty());
}

TEST_F(FightsTest, SwipesSendStrengthTimesTheSignedValueAndWaitForTheOpenPanel) {
    NetworkCore& alice = connect("alice");
    connect("bob");
    // No pump running: no panel.
    alice.swipeMatch("bob", "alice");
    engine.step(0);
    EXPECT_EQ(panel(), nullptr);

    struct Case {
        float strength;
        bool success;
        float length;
        float speed;
        std::size_t hits;  // the opponent hits on a failed swipe
    };
    const Case cases[] = {{2, false, 12.5f, -25, 1}, {0, true, 7, 7, 0}, {0, false, 4, -4, 1}};
    alice.statPumpActive = true;
    alice.swipeMatch("bob", "alice");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        playerOf(alice).setStrength(c.strength);
        playerOf(alice).hits.clear();
        const std::size_t before = received(NetworkCore::ACTION_SWIPE_STAT_PUMP).size();
        swipe(c.success, c.length);
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_SWIPE_STAT_PUMP).size() > before; }));
        EXPECT_FLOAT_EQ(*received(NetworkCore::ACTION_SWIPE_STAT_PUMP).back().getFloat("speed"), c.speed);
        EXPECT_EQ(playerOf(alice).hits.size(), c.hits);
    }
    characters.erase("bob");  // the opponent is gone: a failed swipe still goes out, without a hit
    playerOf(alice).hits.clear();
    const std::size_t before = received(NetworkCore::ACTION_SWIPE_STAT_PUMP).size();
    swipe(false, 1);
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_SWIPE_STAT_PUMP).size() > before; }));
    EXPECT_TRUE(playerOf(alice).hits.empty());
}

TEST_F(FightsTest, EndOfPumpWithNoDamageHitsWithStrengthOneAndRestoresTheWinner) {
    NetworkCore& alice = connect("alice");
    RemoteFighter& bobAtAlice = *characters["bob"];
    bobAtAlice.setStrength(7);
    bobAtAlice.currentAttackLevel = 2;
    auto& weapon = engine.createObject("Knife").addComponent<game::ThrowingWeapon>();
    weapon.setMaxDamage(9);
    weapon.setDamage(9);
    bobAtAlice.currentWeapon = engine::Ref<game::Weapon>(&weapon);
    alice.statPumpActive = true;
    gs::Object end = testsupport::request(NetworkCore::ACTION_END_STAT_PUMP);
    end.putText("winner", "bob").putText("loser", "alice").putFloat("damage", 0);
    server->pushMessage("alice", end);
    drain(alice);
    EXPECT_FALSE(alice.statPumpActive);
    ASSERT_EQ(playerOf(alice).hits.size(), 1u);
    EXPECT_FLOAT_EQ(playerOf(alice).hits[0].strength, 1);
    EXPECT_EQ(playerOf(alice).hits[0].weaponDamage, std::nullopt);  // thrown weapons stay out
    EXPECT_FLOAT_EQ(bobAtAlice.storedStrength(), 7);
    EXPECT_EQ(bobAtAlice.currentAttackLevel, 2);
    EXPECT_FLOAT_EQ(weapon.getDamage(), 9);
}

TEST_F(FightsTest, CageFightPutsBothFightersInTheCageOfTheChallengedPlayer) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    playerOf(bob).movingTransform().setPosition({10, 3, -4});

    NetworkCore::isLoggedIn = false;
    bob.replyCageFight("alice");
    NetworkCore::isLoggedIn = true;
    flushToServer(bob);
    EXPECT_EQ(engine.find("fightCage"), nullptr);
    EXPECT_TRUE(received(NetworkCore::ACTION_CAGE_FIGHT_REPLY).empty());

    alice.initCageFight("bob");
    ASSERT_TRUE(pumpUntil([&] { return playerOf(alice).movingTransform().position() == glm::vec3(10, 3, -4); }));
    auto* cage = engine.find("fightCage")->getComponent<game::FightCage>();
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->owner.get(), &playerOf(alice));
    EXPECT_EQ(cage->targetPlayer.get(), characters["bob"]);
    // On bob's client alice's character is pulled into the cage a second later.
    EXPECT_NE(characters["alice"]->transform().position(), glm::vec3(10, 3, -4));
    ASSERT_TRUE(pumpUntil([&] { return characters["alice"]->transform().position() == glm::vec3(10, 3, -4); }));

    // A second reply without a new challenge moves nobody.
    gs::Object again = bob.createBroadcast(NetworkCore::ACTION_CAGE_FIGHT_REPLY, NetworkCore::TARGET_PLAYER);
    again.putText("to", "alice").putFloatArray("p", {50, 3, 50});
    bob.send(again);
    flushToServer(bob);
    drain(alice);
    EXPECT_EQ(playerOf(alice).movingTransform().position(), glm::vec3(10, 3, -4));
}

TEST_F(FightsTest, ACageFighterHitChallengesOnceAndTheReplyPutsBothInTheCage) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    playerOf(bob).movingTransform().setPosition({10, 3, -4});
    // Bob's character at alice's as another player's avatar, standing about where bob is.
    auto& bobAvatar = engine.createObject("bob").addComponent<game::NetworkAttackComponent>();
    bobAvatar.transform().setPosition({11, 3, -4});
    NetworkCore::remotePlayerLookup = [this, &bobAvatar](std::string_view name, bool) -> AttackComponent* {
        if (name == "bob") return &bobAvatar;
        auto it = characters.find(std::string(name));
        return it == characters.end() ? nullptr : it->second;
    };
    game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&playerOf(alice));
    auto& net = engine.createObject("CageBall").addComponent<game::CageFighter>();

    // A hit on a fighter that is no other player's avatar, and a hit by someone else, send nothing.
    net.onHitTarget(playerOf(alice), *characters["carol"]);
    net.onHitTarget(bobAvatar, playerOf(alice));
    EXPECT_FALSE(net.challengeSent);
    net.onHitTarget(playerOf(alice), bobAvatar);
    net.onHitTarget(playerOf(alice), bobAvatar);
    flushToServer(alice);
    ASSERT_TRUE(pumpUntil([&] { return playerOf(alice).movingTransform().position() == glm::vec3(10, 3, -4); }));
    EXPECT_EQ(received(NetworkCore::ACTION_CAGE_FIGHT_INIT).size(), 1u);
    auto* cage = engine.find("fightCage")->getComponent<game::FightCage>();
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->targetPlayer.get(), &bobAvatar);
    ASSERT_TRUE(pumpUntil([&] { return characters["alice"]->transform().position() == glm::vec3(10, 3, -4); }));
    game::ZELUtil::cachedPlayer = {};
}

TEST_F(FightsTest, ACageReplyFarFromTheChallengedCharacterMovesNobody) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    characters["bob"]->transform().setPosition({0, 0, 0});
    playerOf(alice).movingTransform().setPosition({1, 0, 1});
    alice.cageFightChallengeTo = "bob";  // a challenge out, without bob's own answer racing the forged one
    gs::Object forged = bob.createBroadcast(NetworkCore::ACTION_CAGE_FIGHT_REPLY, NetworkCore::TARGET_PLAYER);
    forged.putText("playerName", "bob").putText("to", "alice").putFloatArray("p", {40, 0, 0});
    bob.send(forged);
    flushToServer(bob);
    drain(alice);
    EXPECT_EQ(playerOf(alice).movingTransform().position(), glm::vec3(1, 0, 1));
    // The challenge is still open: a reply whose cage stands by bob is taken.
    gs::Object near = bob.createBroadcast(NetworkCore::ACTION_CAGE_FIGHT_REPLY, NetworkCore::TARGET_PLAYER);
    near.putText("playerName", "bob").putText("to", "alice").putFloatArray("p", {15, 0, 0});
    bob.send(near);
    flushToServer(bob);
    drain(alice);
    EXPECT_EQ(playerOf(alice).movingTransform().position(), glm::vec3(15, 0, 0));
}

TEST_F(FightsTest, PrizeFightStartsForBothOnTheServersWordOnly) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    NetworkCore& carol = connect("carol");
    ASSERT_TRUE(pumpUntil([&] { return carol.client->userManager().userByName("alice") != nullptr; }));
    RecordingPlayer& a = playerOf(alice);
    a.isPrizeFighter = true;
    characters["bob"]->isPrizeFighter = true;
    // The server goes by the states it keeps: both saved as prize fighters.
    const std::string saved = R"({"isPrizeFighter":1})";
    for (const char* name : {"alice", "bob"}) server->store().put("state", name, gs::Bytes(saved.begin(), saved.end()));

    // A peer's say-so starts nothing.
    carol.sendCommand("alice", "/startPrizeFightMode");
    pingRoundTrip(carol, "alice");
    EXPECT_FALSE(a.isInPrizeFightMode);

    // No challenge in a duel room, nor from a player who is no prize fighter.
    game::GameStart::onlineMap = "FightRink_3";
    a.receiveHit(*characters["bob"], nullptr, false);
    game::GameStart::onlineMap = "BD_HomeBase";
    a.receiveHit(*characters["carol"], nullptr, false);
    flushToServer(alice);
    EXPECT_TRUE(received(NetworkCore::ACTION_PRIZE_FIGHT_CHALLENGE).empty());

    a.receiveHit(*characters["bob"], nullptr, false);
    ASSERT_TRUE(pumpUntil([&] { return a.isInPrizeFightMode && playerOf(bob).isInPrizeFightMode; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_PRIZE_FIGHT_CHALLENGE).at(0).getText("op"), "bob");
    EXPECT_EQ(a.prizeFightOpponent, "bob");
    EXPECT_EQ(playerOf(bob).prizeFightOpponent, "alice");
    EXPECT_FALSE(a.isPrizeFighter);
    EXPECT_FALSE(playerOf(carol).isInPrizeFightMode);

    // Bob is taken: a challenge by carol starts nothing for either.
    carol.startPrizeFightWith("bob");
    flushToServer(carol);
    pingRoundTrip(alice, "carol");  // a start would have reached carol before this
    EXPECT_FALSE(playerOf(carol).isInPrizeFightMode);
}

TEST_F(FightsTest, OnlyTheServerMayShowABlockingBox) {
    NetworkCore& alice = connect("alice");
    NetworkCore& bob = connect("bob");
    ASSERT_TRUE(pumpUntil([&] { return bob.client->userManager().userByName("alice") != nullptr; }));
    gs::Object box;
    box.putBool("box", true).putText("str", "7");
    bob.sendPrivateMessage("alice", "fromPeer", box);
    ASSERT_TRUE(pumpUntil([&] { return !lines.empty(); }));
    server->sendServerPrivateMessage("alice", "bob", "fromServer", box);
    ASSERT_TRUE(pumpUntil([&] { return lines.size() >= 2; }));
    EXPECT_EQ(lines[0].kind, NetworkCore::LogLine::Kind::Player);
    EXPECT_EQ(lines[1].kind, NetworkCore::LogLine::Kind::Box);
    EXPECT_EQ(lines[1].sender, "bob");  // on bob's behalf
    EXPECT_EQ(lines[1].argument, "7");
    (void)alice;
}

TEST_F(FightsTest, RageAcceptanceIsSentOnlyWhileLoggedIn) {
    NetworkCore& alice = connect("alice");
    NetworkCore::isLoggedIn = false;
    alice.sendRageAcceptStatus("bob", "alice", true);
    NetworkCore::isLoggedIn = true;
    alice.sendRageAcceptStatus("bob", "alice", false);
    flushToServer(alice);
    const auto sent = received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].getBool("accepted"), false);
}

class PeerRequestsTest : public FightsTest {
protected:
    void SetUp() override {
        FightsTest::SetUp();
        alice = &connect("alice");
        bob = &connect("bob");
        for (auto& [name, c] : characters) c->isInPeaceArea = true;  // nobody around is hostile
        ASSERT_TRUE(pumpUntil([&] {
            return bob->client->userManager().userByName("alice") && alice->client->userManager().userByName("bob");
        }));
    }
    // Lines shown at bob's client (alice's answers), after alice handled what bob sent.
    std::vector<std::string> answersAtBob() {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.sender == "alice") out.push_back(l.text);
        }
        return out;
    }
    void warRequest() {
        gs::Object params;
        params.putText("clan", "Reds").putText("map", "Park");
        bob->sendPrivateMessage("alice", "/warReq", params);
        pingRoundTrip(*bob, "alice");  // alice's answer, if any, came before her ping answer
    }
    NetworkCore* alice = nullptr;
    NetworkCore* bob = nullptr;
};

TEST_F(PeerRequestsTest, ClanWarRequestIsAnsweredByLeadersOnly) {
    RecordingPlayer& a = playerOf(*alice);
    std::vector<std::vector<std::string>> asked;
    std::function<void()> yes;
    NetworkCore::confirmationSink = [&](std::vector<std::string> texts, std::function<void()> onYes) {
        asked.push_back(std::move(texts));
        yes = std::move(onYes);
    };

    a.clan = "Blues";
    warRequest();  // no leader: no answer at all
    a.isCoLeader = true;
    a.clan = "   ";
    warRequest();  // a blank clan: no answer
    EXPECT_TRUE(answersAtBob().empty());

    a.clan = "Blues";
    a.isInClanWar = true;
    warRequest();
    a.isInClanWar = false;
    a.isInPrizeFightMode = true;
    warRequest();
    a.isInPrizeFightMode = false;
    // In a server quest the leader is busy; a quest only offered keeps nobody busy.
    auto& quest = engine.createObject("quest").addComponent<game::NewQuest>();
    quest.state = game::NewQuest::State::DURING;
    EXPECT_TRUE(NetworkCore::isQuestActive());
    warRequest();
    quest.state = game::NewQuest::State::OFFERED;
    EXPECT_FALSE(NetworkCore::isQuestActive());
    EXPECT_THAT(answersAtBob(), ::testing::ElementsAre("Sorry.  I have already accepted a war.", "Sorry.  I am busy.",
                                                       "Sorry.  I am busy."));
    EXPECT_TRUE(asked.empty());

    warRequest();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].at(0), "warRequest1\n[F5B800]At: Park[-]");
    EXPECT_THAT(asked[0], ::testing::ElementsAre(::testing::_, "clanRules1", "clanRules2"));

    // Yes: the server's refusal is told to both sides, each in its own words.
    gs::Object refused;
    refused.putInt("err", 2);
    server->script(NetworkCore::ACTION_INVITE_CLAN_WAR_PARTICIPANTS, {servers::game::Script::Mode::Answer, {refused}});
    yes();
    ASSERT_TRUE(pumpUntil([&] { return answersAtBob().size() == 4; }));
    EXPECT_EQ(answersAtBob().back(), "yourClanIsInAWar");
    EXPECT_EQ(count("enemyClanIsInAWar"), 1);
    const gs::Object invite = received(NetworkCore::ACTION_INVITE_CLAN_WAR_PARTICIPANTS).at(0);
    EXPECT_EQ(*invite.getText("inviter"), "bob");
    EXPECT_EQ(*invite.getText("cc"), "Reds");
    EXPECT_EQ(*invite.getText("ac"), "Blues");
    EXPECT_EQ(*invite.getText("map"), "Park");

    // Accepted: into the war room at the location the server gave.
    gs::Object accepted;
    accepted.putText("loc", "Park,war7");
    server->script(NetworkCore::ACTION_INVITE_CLAN_WAR_PARTICIPANTS, {servers::game::Script::Mode::Answer, {accepted}});
    yes();
    ASSERT_TRUE(pumpUntil([&] { return a.isInClanWar; }));
    EXPECT_EQ(a.clanWarLocation, "Park");
    EXPECT_EQ(a.clanWarRoom, "war7");
    // Online to the map, out of the room the leader was in.
    EXPECT_EQ(game::GameStart::onlineMap, "Park");
    EXPECT_EQ(a.pendingTravel(), std::optional<std::string>("Park"));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_JOIN_WAR_ROOM).empty(); }));
    EXPECT_EQ(*received(NetworkCore::ACTION_JOIN_WAR_ROOM)[0].getText("loc"), "war7");
}

TEST_F(PeerRequestsTest, FriendsOnlyAskForVoiceChatAndOneSidedFriendshipsEnd) {
    // No friends list known yet: a "/frndPing" ends nothing.
    NetworkCore::isFriendPlayer = nullptr;
    bob->sendCommand("alice", "/frndPing");
    pingRoundTrip(*bob, "alice");
    flushToServer(*alice);
    EXPECT_TRUE(received(NetworkCore::ACTION_UNFRIEND).empty());

    std::set<std::string> friends;
    NetworkCore::isFriendPlayer = [&](std::string_view name) { return friends.contains(std::string(name)); };
    auto voice = [&](const std::string& from) {
        gs::Object m = testsupport::request(NetworkCore::ACTION_REQ_VOICE_CHAT);
        m.putText("playerName", from).putText("roomName", "v");
        server->pushMessage("alice", m);
        drain(*alice);
    };
    std::vector<std::string> asked;
    std::function<void()> yes;
    NetworkCore::confirmationSink = [&](std::vector<std::string> texts, std::function<void()> onYes) {
        asked.insert(asked.end(), texts.begin(), texts.end());
        yes = std::move(onYes);
    };
    game::PlatformServices::permissionsAsked.clear();
    voice("bob");
    friends = {"bob"};
    voice("bob");
    ASSERT_EQ(asked, std::vector<std::string>{"Voice Chat Request From bob"});
    EXPECT_TRUE(game::PlatformServices::permissionsAsked.empty());  // only once the player says yes
    yes();
    EXPECT_EQ(game::PlatformServices::permissionsAsked, std::vector<std::string>{"android.permission.RECORD_AUDIO"});
    game::PlatformServices::permissionsAsked.clear();

    // "/frndPing" from a friend keeps the friendship; from anyone else it is ended.
    bob->sendCommand("alice", "/frndPing");
    friends.clear();
    playerOf(*alice).isInClanWar = true;
    bob->sendCommand("alice", "/frndPing");  // nobody counts as a friend in a war: left alone
    pingRoundTrip(*bob, "alice");
    flushToServer(*alice);
    playerOf(*alice).isInClanWar = false;
    EXPECT_TRUE(received(NetworkCore::ACTION_UNFRIEND).empty());
    bob->sendCommand("alice", "/frndPing");
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_UNFRIEND).empty(); }));
    EXPECT_EQ(received(NetworkCore::ACTION_UNFRIEND).size(), 1u);
}

TEST(CredentialScrub, ReplacesTheStoredPasswordAndTheSignInAddress) {
    game::UnAuthedNetwork::setSecrets(std::make_unique<engine::ProtectedStore>(""));
    game::UnAuthedNetwork::secrets().put(game::UnAuthedNetwork::SESSION_TOKEN_SLOT, "hunter22");
    game::GameStart::loggedInEmail = "me@home.example";
    const std::string out = NetworkCore::scrubCredentials("pw hunter22, mail me@home.example or hunter22");
    EXPECT_EQ(out.find("hunter22"), std::string::npos);
    EXPECT_EQ(out.find("me@home.example"), std::string::npos);
    EXPECT_THAT(out, ::testing::MatchesRegex("pw [0-9]{5,6}, mail [a-z]+[0-9]{3,4}@[^ ]+ or [0-9]{5,6}"));
    game::UnAuthedNetwork::secrets().erase(game::UnAuthedNetwork::SESSION_TOKEN_SLOT);
    game::GameStart::loggedInEmail.clear();
    EXPECT_EQ(NetworkCore::scrubCredentials("hunter22"), "hunter22");
    game::UnAuthedNetwork::setSecrets(nullptr);
}

} // namespace
