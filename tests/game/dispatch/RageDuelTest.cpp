// The rage duel on loopback: alice's client in full (the duel panel, swipes on it, the result), the other
// players' clients as their hubs; rage moves used by alice's player.

#include "RoomHubFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "combat/NerdRageManager.h"
#include "combat/NerdRageSwipeManager.h"
#include "combat/RageMove.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/world/Navigation.h"
#include "l10n/Localization.h"

#include <ui/SimInput.h>
#include <ui/UiDump.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <map>

namespace {

using game::AttackComponent;
using game::HandshakeState;
using game::NerdRageManager;
using game::NerdRageSwipeManager;
using game::NetworkCore;
using game::SwipeDirection;

// Path from the panel object to its child that takes swipes, as SimInput::drag is given it.
constexpr const char* DRAG_PANEL = "NerdRageArrowPanel/DragPanel";

// The finger's heading, counter-clockwise from right, that answers each prompt.
float headingFor(SwipeDirection d) {
    // Down_Right answers with 320 and not the even 315. SwipeAnglesFallIntoTheirSectors places 293
    // and 340 in that sector, so 320 lies well inside it, and its opposite, 140, is nowhere near
    // it.
    switch (d) {
        case SwipeDirection::Up: return 90;
        case SwipeDirection::Down: return 270;
        case SwipeDirection::Right: return 0;
        case SwipeDirection::Left: return 180;
        case SwipeDirection::Up_Right: return 45;
        case SwipeDirection::Down_Right: return 320;
        case SwipeDirection::Up_Left: return 135;
        case SwipeDirection::Down_Left: return 225;
        // With no prompt the heading falls through to 0, so a swipe made then is still a real
        // drag, to the right. SwipesScoreOnlyAgainstAPromptAndNeverBelowZero relies on that.
        case SwipeDirection::None: break;
    }
    return 0;
}

// The arrow's angle for each prompt.
float arrowAngle(SwipeDirection d) { return d == SwipeDirection::Down_Right ? 315.0f : headingFor(d); }

// Turns a heading and a length into the finger's offset from press to release, with y growing
// upwards: heading 90 gives about (0, 150), heading 180 about (-150, 0).
ui::Vec2 swipe(float heading, float length = 150) {
    const float r = glm::radians(heading);
    return {std::cos(r) * length, std::sin(r) * length};
}

// Runs alice as the full client under test, with the duel panel and her player, while other
// players exist twice: as a character in her scene (avatar) and, where a test needs answers, as a
// hub of their own (client). The duel state, the lookup and the NPC pool are statics shared by the
// whole process, so SetUp and TearDown both put them back.
class RageDuelTest : public dispatch_test::RoomHubFixture {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        startClientRun();
        // The damage multiplier of a lost duel. Three points against a strength of 5 cost 3 x 2 x
        // 5 = 30 life.
        game::RemoteContent::config = nlohmann::json{{"nrDmgMult", 2}};
        game::NPCPool::resetRun();
        game::registerActorTypes();
        gameClockStill = true;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        // Resolves a sender's name to the character in alice's scene. A name without an avatar
        // gives null, which is how a player unknown to her client looks.
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            auto it = avatars.find(std::string(name));
            return it == avatars.end() ? nullptr : it->second;
        };
        startServer(serverConfig());
        // The server must be up before the hub connects. Everything below this line works on the
        // player that the hub brings with it.
        alice = &connectLocalPlayer("alice");
        me = alice->player.get();
        // These values are the base of the later checks: a loss takes life from 100 to 70 and
        // energy from 50 to 0, so both changes are visible.
        me->setMaxLife(100);
        me->setLife(100);
        me->setEnergy(50);
        // The result texts are compared in English, so the tables are emptied, read from the
        // game's content folder and switched to EN, whatever an earlier test left loaded.
        l10n::Localization::shared().clear();
        l10n::Localization::shared().loadFolder("content/l10n");
        l10n::Localization::shared().setLanguage("EN");
        advance(1.0);  // the game clock off zero, as in play
    }

    // The lookup has to go because its lambda holds this fixture, which is gone once the test
    // ends. The login and UDP flags are statics too and would carry over into the next test.
    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        game::NPCPool::resetRun();
        l10n::Localization::shared().clear();
        endClientRun();
    }

    // Another player's character as the client of `viewer` holds it.
    game::NetworkAttackComponent& avatar(const std::string& name, const std::string& viewer = "alice") {
        // All clients share one engine here, so a copy held by another viewer gets an object name
        // such as "alice@bob". The nickname stays the bare "alice", since that is the name the
        // messages carry.
        auto& a = engine.createObject(viewer == "alice" ? name : name + "@" + viewer).addComponent<game::NetworkAttackComponent>();
        a.nickName = name;
        a.setMaxLife(100);
        a.setLife(100);
        a.setEnergy(50);
        // Copies held by other viewers stay out of the map, so a lookup of "bob" finds the
        // character alice's client would find. A second avatar of the same name would replace the
        // first in the map.
        if (viewer == "alice") avatars[name] = &a;
        return a;
    }

    // Another player's client: its hub and player, targeting `target` (a character at that client).
    NetworkCore& client(const std::string& name, AttackComponent* target) {
        NetworkCore& hub = connectRoomHub(name);
        // The target decides how this client answers a handshake: it accepts when its player
        // targets the attacker and refuses when its player targets someone else.
        hub.player->setTarget(target);
        return hub;
    }

    // Everything `from` sent before has reached alice.
    void settleFrom(NetworkCore& from) {
        // The flush brings the messages as far as the server. The marker then follows them down
        // alice's connection, so once it has arrived, the earlier ones have too. A check that
        // nothing happened needs this, or it could pass merely because the message was late.
        flushToServer(from);
        push(msg(MARKER_CODE, ""));
    }

    // Needs a live manager: before the first duel of a run there may be none, and the dereference
    // would fail. Tests call it after a duel has started.
    static NerdRageManager& manager() { return *NerdRageManager::instance.get(); }
    static bool running() { return NerdRageManager::isUsing; }
    // Null until a duel has really begun. Afterwards the panel object is kept, hidden, and shown
    // again for the next duel.
    engine::GameObject* panel() const { return NerdRageManager::arrowPanel.get(); }

    // One swipe on the duel panel answering the current prompt (or, with `wrong`, the opposite way).
    bool swipeAtPrompt(bool wrong = false) {
        ui::SimInput input{engine};
        // Turning by 180 degrees can pass the full circle, so the sum is wrapped before use: Down
        // answered wrongly is 270 + 180 = 450, which becomes 90. The prompt is read anew on each
        // call, as it changes during a duel.
        const float heading = headingFor(NerdRageManager::getCurrentDirection()) + (wrong ? 180.0f : 0.0f);
        return input.drag(DRAG_PANEL, swipe(std::fmod(heading, 360.0f)), 4);
    }

    // The hub and its player, set by SetUp. Like the entries of avatars these are plain pointers
    // to components on engine objects; the fixture does not own them.
    NetworkCore* alice = nullptr;
    game::PlayerAttackComponent* me = nullptr;
    std::map<std::string, AttackComponent*> avatars;
};

// Follows a duel through its stages: handshake, acceptance, swipes, exchange of points, result,
// and the panel's closing. Bob's side is played by hand, with his hub accepting by itself and his
// points sent by the test.
TEST_F(RageDuelTest, DuelBetweenTwoClientsEndToEnd) {
    game::NetworkAttackComponent& bob = avatar("bob");
    game::NetworkAttackComponent& aliceAtBob = avatar("alice", "bob");
    NetworkCore& bobHub = client("bob", &aliceAtBob);
    NetworkCore& carolHub = client("carol", nullptr);
    me->setTarget(&bob);

    // The first argument is the length in seconds, which the timer check below depends on. As
    // alice is the attacker, her client sends the handshake and waits.
    NerdRageManager::StartNerdRage(3, me, &bob);
    EXPECT_EQ(NerdRageManager::handShake, HandshakeState::Waiting);
    ASSERT_TRUE(pumpUntil(running));
    // Holds the messages that reached the server. Exactly one is expected, so a handshake sent
    // twice would fail here.
    const auto handshakes = received(NetworkCore::ACTION_NERDRAGE_HANDSHAKE);
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(*handshakes[0].getText("attackerName"), "alice");
    EXPECT_EQ(*handshakes[0].getText("targetName"), "bob");
    const auto answers = received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS);
    ASSERT_EQ(answers.size(), 1u);  // bob's client answered: its player targets alice
    EXPECT_EQ(*answers[0].getText("playerName"), "bob");
    EXPECT_TRUE(*answers[0].getBool("accepted"));

    // The panel with its arrow and swipe surface; the opponent is the other fighter of the pair.
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_EQ(NerdRageManager::opponentPlayer.get(), &bob);
    NerdRageManager& m = manager();
    EXPECT_TRUE(m.arrowGameObject->activeSelf());
    EXPECT_TRUE(m.dragPanel->activeSelf());
    const SwipeDirection prompt = NerdRageManager::getCurrentDirection();
    ASSERT_NE(prompt, SwipeDirection::None);
    // The prompt is random, so the expected rotation is not written out. A probe object is given
    // the expected Euler angles, and the engine converts them to a quaternion in the same way as
    // for the arrow.
    engine::GameObject& probe = engine.createObject("probe");
    probe.transform().setLocalEulerAngles({arrowAngle(prompt), 270, 0});
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared: 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(m.arrowGameObject->transform().localRotation(), probe.transform().localRotation())), 1.0f, 1e-4f);

    // Two matches, a miss, a match: 2 points; the pose and its burst once within the second.
    ASSERT_TRUE(swipeAtPrompt());
    ASSERT_TRUE(swipeAtPrompt());
    ASSERT_TRUE(swipeAtPrompt(true));
    ASSERT_TRUE(swipeAtPrompt());
    // The count runs 1, 2, 1, 2, since a miss takes a point away.
    EXPECT_EQ(m.getPoints(), 2);
    // The burst message travels separately from the local score, so the server must have caught up
    // before it is counted.
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_NERDRAGE_PARTICLE).size(), 1u);
    const std::string dump = ui::dumpUi(*panel());
    EXPECT_NE(dump.find("Your points: 2"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Opponent:"), std::string::npos) << dump;  // hidden until the result

    // The timer runs out: alice's points go to the room; the last prompt stays and still scores.
    advance(3.0, 0.1);
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_NERDRAGE_POINTS).empty(); }));
    EXPECT_EQ(*received(NetworkCore::ACTION_NERDRAGE_POINTS)[0].getInt("myPoints"), 2);
    // The duel stays open after its timer, because against a player the result needs the
    // opponent's points as well and bob has not sent his.
    EXPECT_TRUE(running());
    EXPECT_NE(NerdRageManager::getCurrentDirection(), SwipeDirection::None);

    // Points from a third client count for nobody, whatever name they carry.
    carolHub.announceRagePoints("bob", 0);
    carolHub.announceRagePoints("carol", 0);
    settleFrom(carolHub);
    EXPECT_TRUE(running());
    EXPECT_FALSE(m.resultShown);

    // Bob's own client reports 1 against alice's 2. That completes the pair, and the duel is
    // judged.
    bobHub.announceRagePoints("bob", 1);
    ASSERT_TRUE(pumpUntil([] { return !running(); }));
    EXPECT_EQ(m.resultStatus, "NerdRageWon");
    EXPECT_EQ(m.statusText->getText(), "You won the Nerd Rage!");
    // Green marks a win and red a loss; the test for a lost duel checks the red side.
    EXPECT_EQ(m.statusText->color.g, 1.0f);
    EXPECT_EQ(m.statusText->color.r, 0.0f);
    EXPECT_EQ(m.opponentScoreText->getText(), "Opponent: 1");
    EXPECT_FLOAT_EQ(bob.getLife(), 100);  // a remote copy follows its own client's life
    // The energy of the loser's copy is emptied at once, unlike its life.
    EXPECT_FLOAT_EQ(bob.getEnergy(), 0);
    EXPECT_FALSE(m.arrowGameObject->activeSelf());
    EXPECT_TRUE(panel()->activeSelf());  // the result stays up a while

    // The result is up for about two seconds: still there after 1.5, gone after 2.1. The opponent
    // is released together with the panel.
    advance(1.5, 0.1);
    EXPECT_TRUE(panel()->activeSelf());
    advance(0.6, 0.1);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_EQ(NerdRageManager::opponentPlayer.get(), nullptr);
}

// The same duel with the roles turned: bob attacks, alice's client is the one that accepts, and
// the damage falls on the local player, whose life this client does change.
TEST_F(RageDuelTest, TargetAnswersItsOwnHandshakeAndLosesToTheInitiator) {
    game::NetworkAttackComponent& bob = avatar("bob");
    game::NetworkAttackComponent& aliceAtBob = avatar("alice", "bob");
    NetworkCore& bobHub = client("bob", &aliceAtBob);
    // The winner's strength enters the damage, so a small known value is set.
    bob.setStrength(5);
    me->setTarget(&bob);

    game::ZELUtil::inputable = true;
    // An inventory is opened beforehand so that the start of the duel has something to close.
    ASSERT_NE(game::ZELUtil::instantiate<game::InventoryUI_New>("InventoryUI_New"), nullptr);
    // Two frames let the new window register itself as the instance that the next check looks for.
    engine.step(1.0 / 60);
    engine.step(1.0 / 60);
    ASSERT_NE(game::InventoryUI_New::instance.get(), nullptr);

    // Bob's rage move reached alice: her client waits for bob's handshake and answers it.
    NerdRageManager::StartNerdRage(2, &bob, me);
    // As the target, alice's client may not begin by itself; it has to hear bob's handshake first.
    ASSERT_FALSE(running());
    bobHub.sendRageHandshake("bob", "alice");
    ASSERT_TRUE(pumpUntil(running));
    ASSERT_TRUE(pumpUntil([] { return game::InventoryUI_New::instance.get() == nullptr; }));  // the duel closed it
    flushToServer(*alice);
    const auto answers = received(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0].getText("playerName"), "alice");
    EXPECT_TRUE(*answers[0].getBool("accepted"));
    EXPECT_EQ(NerdRageManager::opponentPlayer.get(), &bob);

    // The two seconds pass without a swipe, so alice has no points to set against bob's 3.
    advance(2.0, 0.1);
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_NERDRAGE_POINTS).empty(); }));
    bobHub.announceRagePoints("bob", 3);
    ASSERT_TRUE(pumpUntil([] { return !running(); }));
    EXPECT_EQ(manager().resultStatus, "NerdRageLost");
    EXPECT_EQ(manager().statusText->color.r, 1.0f);
    EXPECT_FLOAT_EQ(me->getLife(), 70);  // 3 points x 2 x bob's strength 5
    // The loser's energy goes to zero whatever the points were, as the test without a multiplier
    // shows too.
    EXPECT_FLOAT_EQ(me->getEnergy(), 0);
    EXPECT_FALSE(me->isDead);
}

// Covers the ways in which a started handshake leads to no duel: foreign fighters, silence, a
// refusal, and acceptances that do not belong to it. In none of them may the panel appear.
TEST_F(RageDuelTest, UnansweredOrRejectedHandshakeEndsSilently) {
    game::NetworkAttackComponent& bob = avatar("bob");
    me->setTarget(&bob);

    // A duel between two others is none of this client's business.
    NerdRageManager::StartNerdRage(2, &bob, &avatar("erin"));
    // Neither fighter is the local player, so no wait begins.
    EXPECT_EQ(NerdRageManager::handShake, HandshakeState::None);

    // Nobody answers: after the rage time the wait ends and nothing was shown.
    NerdRageManager::StartNerdRage(2, me, &bob);
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_NERDRAGE_HANDSHAKE).size(), 1u);
    // The wait lasts as long as the requested rage, here 2 seconds: it still holds after 1.5 and
    // has ended after 2.1.
    advance(1.5, 0.1);
    EXPECT_EQ(NerdRageManager::handShake, HandshakeState::Waiting);
    advance(0.6, 0.1);
    EXPECT_EQ(NerdRageManager::handShake, HandshakeState::None);
    EXPECT_FALSE(running());
    EXPECT_EQ(panel(), nullptr);

    // Bob's client targets someone else: it refuses, and the refusal ends the wait.
    game::NetworkAttackComponent& carolAtBob = avatar("carol", "bob");
    NetworkCore& bobHub = client("bob", &carolAtBob);
    NerdRageManager::StartNerdRage(2, me, &bob);
    // The refusal comes over the network, so the state is polled. It differs from the None left by
    // a wait that ran out.
    ASSERT_TRUE(pumpUntil([] { return NerdRageManager::handShake == HandshakeState::Rejected; }));
    advance(0.5, 0.1);
    EXPECT_FALSE(running());
    EXPECT_EQ(panel(), nullptr);

    // An accept status for another pair, or from a client that is not the target, starts nothing.
    game::NetworkAttackComponent& dave = avatar("dave");
    NetworkCore& carolHub = client("carol", nullptr);
    // Dave has a character here but no client, so no true answer can arrive and the wait stays
    // open for the two false ones.
    NerdRageManager::StartNerdRage(2, me, &dave);
    // Carol names the right pair but is not dave. Bob's message below names a pair other than the
    // one waiting.
    carolHub.sendRageAcceptStatus("alice", "dave", true);
    bobHub.sendRageAcceptStatus("alice", "carol", true);
    // The two hubs have separate connections, so each is settled by itself. After that, Waiting
    // means the messages were ignored and not just late.
    settleFrom(carolHub);
    settleFrom(bobHub);
    EXPECT_EQ(NerdRageManager::handShake, HandshakeState::Waiting);
    EXPECT_FALSE(running());
}

// An NPC has no client, so the server gives the acceptance and this client draws the opponent's
// score itself. The test also follows the hold on the NPC's movement and the reuse of the panel by
// a second duel.
TEST_F(RageDuelTest, DuelAgainstAnNpcIsJudgedAtOnceAndFreesTheNpcLater) {
    game::NPCPool* pool = game::ZELUtil::findOrCreate<game::NPCPool>();
    ASSERT_NE(pool, nullptr);
    game::NPCAttackComponent* npc = pool->spawnNPC("Thug", 7, 5, false);
    ASSERT_NE(npc, nullptr);
    engine::NavMeshAgent* agent = npc->navAgent.get();
    ASSERT_NE(agent, nullptr);
    // A value that can be recognised: the duel sets the acceleration to 0 to hold the NPC in place
    // and must later bring back exactly this 6.
    agent->acceleration = 6;
    npc->setMaxLife(100);
    npc->setLife(100);
    me->setTarget(npc);

    NerdRageManager::StartNerdRage(2, me, npc);
    // No client answers for an NPC; the server itself may.
    push(msg(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS, "")
             .putText("attackerName", "alice")
             .putText("targetName", npc->gameObject().name())
             .putBool("accepted", true));
    ASSERT_TRUE(pumpUntil(running));
    EXPECT_EQ(agent->acceleration, 0);
    // One match gives alice a single point, the number against which the drawn score is judged
    // below.
    ASSERT_TRUE(swipeAtPrompt());

    // Meanwhile only the opponent's hits reach the player; another NPC's do not.
    game::NPCAttackComponent* other = pool->spawnNPC("Thug", 8, 5, false);
    ASSERT_NE(other, nullptr);
    NetworkCore::isConnecting = false;  // the extra hubs' own connection attempts do not count here
    // The target is cleared so that it can show whether a hit landed; she still had the NPC as
    // target from before.
    me->setTarget(nullptr);
    me->receiveHit(*other, nullptr, false);
    EXPECT_EQ(me->getTarget(), nullptr);  // a hit that lands makes its attacker the target
    me->receiveHit(*npc, nullptr, false);
    EXPECT_EQ(me->getTarget(), npc);
    // The hit that landed cost life, which is filled up again before the duel is judged.
    me->setLife(100);

    // Just past the 2 seconds. The result is there without waiting for any message.
    advance(2.1, 0.1);
    EXPECT_FALSE(running());
    NerdRageManager& m = manager();
    EXPECT_TRUE(m.resultShown);
    const std::string opponent = m.opponentScoreText->getText();
    ASSERT_EQ(opponent.rfind("Opponent: ", 0), 0u) << opponent;
    // The number starts after the 10 characters of "Opponent: ".
    const int drawn = std::stoi(opponent.substr(10));
    EXPECT_GE(drawn, 0);
    EXPECT_LE(drawn, 5);
    // The draw is random from 0 to 5, so the expected result is worked out from it: against one
    // point, 0 is a win, 1 a tie and 2 or more a loss.
    EXPECT_EQ(m.resultStatus, drawn < 1 ? "NerdRageWon" : drawn == 1 ? "NerdRageTie" : "NerdRageLost");
    EXPECT_TRUE(received(NetworkCore::ACTION_NERDRAGE_POINTS).empty());  // an NPC needs no announcement
    // The NPC stays held while the result is shown and is let go some two seconds later.
    EXPECT_EQ(agent->acceleration, 0);
    advance(2.1, 0.1);
    EXPECT_EQ(agent->acceleration, 6);

    // The next duel shows the same panel again.
    engine::GameObject* first = panel();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->activeSelf());
    NerdRageManager::StartNerdRage(2, me, npc);
    push(msg(NetworkCore::ACTION_NERDRAGE_ACCEPT_STATUS, "")
             .putText("attackerName", "alice")
             .putText("targetName", npc->gameObject().name())
             .putBool("accepted", true));
    ASSERT_TRUE(pumpUntil(running));
    // The pointer is compared, so a panel built anew would fail. For the same reason m still
    // refers to the manager in use, and its score and result must have been cleared.
    EXPECT_EQ(panel(), first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(engine.findObjectsOfType<NerdRageManager>().size(), 1u);
    EXPECT_FALSE(m.resultShown);
    EXPECT_EQ(m.getPoints(), 0);
}

// Checks the damage rule by itself, without a duel or a network exchange.
TEST_F(RageDuelTest, WithoutTheDamageMultiplierTheLoserKeepsItsLifeButNotItsEnergy) {
    // The entry must be gone before the manager below is created, which then has a multiplier of
    // 0. The damage is 3 x 0 x 10 = 0.
    game::RemoteContent::config = nlohmann::json::object();
    engine.createObject("Panel").addComponent<NerdRageManager>();
    EXPECT_EQ(NerdRageManager::damageMultiplier, 0);
    game::NetworkAttackComponent& bob = avatar("bob");
    bob.setStrength(10);
    // The winner comes first and the loser second: bob's strength counts, and alice bears the
    // loss.
    NerdRageManager::applyDuelDamage(bob, *me, 3);
    EXPECT_FLOAT_EQ(me->getLife(), 100);
    EXPECT_FLOAT_EQ(me->getEnergy(), 0);
    EXPECT_FALSE(me->isDead);
}

// Tests the path from two screen points to a direction without any UI. Neighbouring headings with
// different answers enclose the borders between sectors: 20 and 25, 155 and 160, 291 and 293, 340
// and 350.
TEST_F(RageDuelTest, SwipeAnglesFallIntoTheirSectors) {
    struct Case {
        float heading;
        SwipeDirection expected;
    };
    // Headings of the finger (release - press), counter-clockwise from right, with the uneven border
    // between Right and Down_Right.
    for (const Case& c : {Case{90, SwipeDirection::Up}, Case{0, SwipeDirection::Right}, Case{225, SwipeDirection::Down_Left},
                          Case{270, SwipeDirection::Down}, Case{180, SwipeDirection::Left}, Case{45, SwipeDirection::Up_Right},
                          Case{135, SwipeDirection::Up_Left}, Case{340, SwipeDirection::Down_Right},
                          Case{350, SwipeDirection::Right}, Case{20, SwipeDirection::Right}, Case{25, SwipeDirection::Up_Right},
                          Case{293, SwipeDirection::Down_Right}, Case{291, SwipeDirection::Down},
                          Case{160, SwipeDirection::Left}, Case{155, SwipeDirection::Up_Left}}) {
        // The press point is arbitrary, since the angle depends on the difference between the two
        // points.
        const ui::Vec2 press{400, 300};
        const ui::Vec2 release = press + swipe(c.heading, 100);
        const float angle = NerdRageSwipeManager::getSwipeAngle(release, press);
        // The result must already be wrapped into the range from 0 up to but not including 360,
        // also for headings close to the full circle.
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 360);
        EXPECT_EQ(NerdRageSwipeManager::getDirectionFromAngle(angle), c.expected) << "heading " << c.heading;
    }
    // These are measured angles and not finger headings, and the two differ: headings 160 and 180
    // both mean Left, while a measured angle of 167.5 means Right.
    EXPECT_EQ(NerdRageSwipeManager::getDirectionFromAngle(167.5f), SwipeDirection::Right);
    EXPECT_EQ(NerdRageSwipeManager::getDirectionFromAngle(337.5f), SwipeDirection::Left);
}

TEST_F(RageDuelTest, SwipesScoreOnlyAgainstAPromptAndNeverBelowZero) {
    game::NetworkAttackComponent& bob = avatar("bob");
    game::NetworkAttackComponent& aliceAtBob = avatar("alice", "bob");
    client("bob", &aliceAtBob);
    me->setTarget(&bob);
    // Five seconds leave room for all swipes and the one-second pause below within the same duel.
    NerdRageManager::StartNerdRage(5, me, &bob);
    ASSERT_TRUE(pumpUntil(running));
    NerdRageManager& m = manager();

    ASSERT_TRUE(swipeAtPrompt(true));  // wrong at 0 points
    EXPECT_EQ(m.getPoints(), 0);
    // Moves on the surface alone score nothing: only the drag's end does.
    m.dragPanel->getComponent<NerdRageSwipeManager>()->onDrag(ui::PointerEvent{});
    EXPECT_EQ(m.getPoints(), 0);
    // Without a prompt the helper swipes to the right, and even that real swipe must not score.
    NerdRageManager::setDirection(SwipeDirection::None);
    ASSERT_TRUE(swipeAtPrompt());
    EXPECT_EQ(m.getPoints(), 0);
    NerdRageManager::setDirection(SwipeDirection::Up);
    // Two matches in quick succession give two points but a single burst.
    ASSERT_TRUE(swipeAtPrompt());
    ASSERT_TRUE(swipeAtPrompt());
    EXPECT_EQ(m.getPoints(), 2);
    // Lets the one-second limit on bursts run out, so the next match may send another.
    advance(1.0, 0.1);
    NerdRageManager::setDirection(SwipeDirection::Up);
    ASSERT_TRUE(swipeAtPrompt());
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_NERDRAGE_PARTICLE).size(), 2u);  // a second burst after a second
}

// ---- rage moves

class RageMoveTest : public RageDuelTest {
protected:
    void SetUp() override {
        RageDuelTest::SetUp();
        game::ZELUtil::inputable = true;  // message boxes open at once
    }
    // Builds a rage move from a template, with the given fields laid over a usable base: move 3,
    // cost 25, cooldown 4 seconds, level 5, tier 1. The values are text because the item keeps
    // them that way and its getters convert them.
    game::RageMove& move(nlohmann::json fields) {
        nlohmann::json base = {{"_move", "3"}, {"_cost", "25"}, {"_cooldownTime", "4"}, {"level", 5}, {"tier", 1}};
        // A call such as move({}) passes a null value, not an empty object, and update would throw
        // on it.
        if (fields.is_object()) base.update(fields);
        engine.resources().registerTemplate("misc/TestRage", {{"name", "TestRage"}, {"components", {{{"type", "RageMove"}, {"fields", base}}}}});
        engine::GameObject* o = engine.instantiate("misc/TestRage");
        // EXPECT is used because the ASSERT macros need a function that returns nothing.
        EXPECT_NE(o, nullptr);
        game::RageMove* m = o ? o->getComponent<game::RageMove>() : nullptr;
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The text of the whole UI, in which a message box is found by its translated wording.
    std::string shown() { return ui::dumpUi(engine); }
};

TEST_F(RageMoveTest, FieldsReadInTheValueForm) {
    game::RageMove& plain = move({});
    EXPECT_EQ(plain.getCost(), 25);
    EXPECT_EQ(plain.getMove(), 3);
    EXPECT_FLOAT_EQ(plain.getCooldownTime(), 4);
    EXPECT_FLOAT_EQ(plain.getEffectTime(), 5);       // the default
    EXPECT_FLOAT_EQ(plain.getEffectMultiplier(), 5);
    EXPECT_EQ(plain.effectParticlesName, "RageEffectParticles_Empty");
    plain.setMove(12);
    plain.setEffectMultiplier(2.5f);
    EXPECT_NE(plain._move, "12");  // kept padded
    EXPECT_EQ(plain.getMove(), 12);
    EXPECT_FLOAT_EQ(plain.getEffectMultiplier(), 2.5f);
    // Empty text and text that is no number both read as 0, without an error.
    game::RageMove& bare = move({{"_cooldownTime", ""}, {"_cost", "lots"}});
    EXPECT_FLOAT_EQ(bare.getCooldownTime(), 0);
    EXPECT_EQ(bare.getCost(), 0);
    EXPECT_EQ(move({{"_cooldownTime", "2.9"}}).getCooldownTime(), 2.0f);  // whole seconds
    // Reads an item of the game's own content, to show that the getters cope with real data and
    // not just with the test template.
    EXPECT_EQ(game::ZELUtil::instantiate("Stunner Rage")->getComponent<game::RageMove>()->getMove(), 11);
}

// Takes one item through too little rage, a use, the cooldown and a second use. The return value
// is false even for a successful use, so the rage left over is what tells a use from a refusal.
TEST_F(RageMoveTest, UseRefusesInOrderThenSpendsRageAndCoolsDown) {
    game::RageMove& m = move({});
    // Level 1 is below the item's level 5, but tier 1 lifts the level rule, so just rage and
    // cooldown can refuse here.
    me->setTier(1);
    me->setLevel(1);
    me->setRage(24);
    EXPECT_FALSE(m.onInventoryUse(*me));  // too little rage: nothing, silently
    EXPECT_FLOAT_EQ(me->getRage(), 24);
    EXPECT_EQ(me->rageMode, 0);

    me->setRage(25);
    EXPECT_FALSE(m.onInventoryUse(*me));  // never used up
    EXPECT_FLOAT_EQ(me->getRage(), 0);
    EXPECT_EQ(me->rageMode, 3);
    // Waits for the server to hold the player's new variable. The outcome is not tested here, as
    // the lines below read the variable again and fail if it never came.
    pumpUntil([&] {
        auto vars = server->userVariables("alice");
        const gs::Object* mode = vars ? vars->getObject("rageMode") : nullptr;
        return mode && mode->getInt("rageMode") == 3;
    });
    const auto vars = server->userVariables("alice");
    ASSERT_TRUE(vars && vars->getObject("rageMode"));
    EXPECT_EQ(vars->getObject("rageMode")->getInt("rageMode"), 3);

    // Cooling down from the use: silently refused, then usable again; the slots refresh when affordable.
    me->setRage(100);
    // With a cooldown of 4 seconds, 2.0 is too early and 4.1 in total is enough. Rage is
    // plentiful, so the refusal in between can come from the cooldown alone.
    advance(2.0, 0.1);
    EXPECT_FALSE(m.isCooledDown());
    m.onInventoryUse(*me);
    EXPECT_FLOAT_EQ(me->getRage(), 100);
    advance(2.1, 0.1);
    EXPECT_TRUE(m.isCooledDown());
    m.onInventoryUse(*me);
    // One use was paid for out of the two attempts: 100 - 25 = 75.
    EXPECT_FLOAT_EQ(me->getRage(), 75);
    EXPECT_EQ(shown().find(game::MessageUI::translate("levelErr")), std::string::npos);
}

TEST_F(RageMoveTest, AHealMoveOnThePerformerSwitchesHerHealOptionOnAtHerOwnClient) {
    // The room's relay never comes back to its sender: her own client applies the move itself.
    me->startRageMove(10, 3, 1, "RageEffectParticles_Empty");
    EXPECT_EQ(me->rageEffect, 10);
    EXPECT_TRUE(me->isExtraOptionEnabled());
    // The move was started for 3 seconds, so after 3.5 its effect and the option must both be
    // gone.
    advance(3.5, 0.1);
    EXPECT_FALSE(me->isExtraOptionEnabled());
    EXPECT_EQ(me->rageEffect, 0);
}

// Move 1 needs empty hands and move 2 a weapon, and breaking either rule is silent. Tier and level
// refusals show a message instead. A case without a message expects none, yet only its rage is
// checked.
TEST_F(RageMoveTest, WeaponTierAndLevelRules) {
    struct Case {
        const char* what;
        const char* moveNumber;
        bool armed;
        int tier, level, itemTier;
        bool runs;
        const char* message;
    };
    for (const Case& c : {Case{"move 1 armed", "1", true, 1, 1, 0, false, nullptr},
                          Case{"move 2 unarmed", "2", false, 1, 1, 0, false, nullptr},
                          Case{"move 1 unarmed", "1", false, 1, 1, 0, true, nullptr},
                          Case{"move 2 armed", "2", true, 1, 1, 0, true, nullptr},
                          Case{"tier below the item's", "3", false, 0, 30, 1, false, "tierRequiredForItem"},
                          Case{"tier 0 below the level", "3", false, 0, 4, 0, false, "levelErr"},
                          Case{"tier 1 skips the level", "3", false, 1, 1, 1, true, nullptr}}) {
        SCOPED_TRACE(c.what);
        // A new item for each case, so that no cooldown is carried over from the one before.
        game::RageMove& m = move({{"_move", c.moveNumber}, {"tier", c.itemTier}, {"level", 5}});
        game::Weapon* weapon = nullptr;
        if (c.armed) {
            weapon = &engine.createObject("Bat").addComponent<game::Weapon>();
            me->currentWeapon = engine::Ref<game::Weapon>(weapon);
        }
        me->setTier(c.tier);
        me->setLevel(c.level);
        // Twice the cost, so that too little rage can never be the reason for a refusal.
        me->setRage(50);
        m.onInventoryUse(*me);
        EXPECT_FLOAT_EQ(me->getRage(), c.runs ? 25 : 50);
        // The message box needs a frame or two before its text shows up in the dump.
        engine.step(1.0 / 60);
        engine.step(1.0 / 60);
        if (c.message) EXPECT_NE(shown().find(game::MessageUI::translate(c.message)), std::string::npos) << shown();
        // The box may stand under either name. It is removed so that a later case cannot find the
        // message of an earlier one.
        for (const char* box : {"MessageUI", "MessageUI_New"})
            if (engine::GameObject* o = engine.find(box)) engine.destroyImmediate(o);
        // The player lets go of the weapon before the object is destroyed; the next case may need
        // empty hands.
        me->currentWeapon.reset();
        if (weapon) engine.destroyImmediate(&weapon->gameObject());
    }
}

TEST_F(RageMoveTest, StatusNamesTheRageSlot) {
    game::RageMove& m = move({});
    EXPECT_EQ(m.getStatusText(), "Unassigned");
    me->slots[1] = engine::Ref<game::VorlikItem>(&m);  // an item quick slot is no rage slot
    EXPECT_EQ(m.getStatusText(), "Unassigned");
    for (int slot : {3, 4, 5}) {
        // A new row of six empty slots removes the item from its former place, so the status can
        // name just the slot set here. Slots 3, 4 and 5 are shown as #1, #2 and #3.
        me->slots = std::vector<engine::Ref<game::VorlikItem>>(6);
        me->slots[std::size_t(slot)] = engine::Ref<game::VorlikItem>(&m);
        EXPECT_EQ(m.getStatusText(), "#" + std::to_string(slot - 2));
    }
}

} // namespace
