// The rows another player's client sends about its character, on loopback: each changes that character
// here, or the local player it fights, and only when the row's condition holds.

#include "RoomHubFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/JetPack.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"

#include "engine/world/Animator.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/Physics.h"

#include <gmock/gmock.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>

namespace {

using game::AttackComponent;
using game::NetworkAttackComponent;
using game::NetworkCore;
using game::PlayerAttackComponent;
using namespace std::chrono_literals;

// A small animator with just the states these tests look for: Swing for attacks, CounterAttack1
// for the counter, and Hurt6 and Hurt14 for the two sides of a tackle. Idle is the state to return
// to before checking that something was not played.
const char* CONTROLLER = R"({
  "name": "RowsFighter",
  "parameters": [{"name": "jetpack", "type": "bool"}],
  "clips": [{"name": "Idle", "length": 2.0, "loop": true}, {"name": "Short", "length": 1.0}],
  "layers": [{
    "name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Swing", "clip": "Short"},
               {"name": "CounterAttack1", "clip": "Short"}, {"name": "Hurt14", "clip": "Short"},
               {"name": "Hurt6", "clip": "Short"}]
  }]
})";

// Whether the animator is in the state or passing into it.
bool playing(const engine::Animator& a, std::string_view state) {
    // During a cross-fade the old state still counts as the current one, so the state being
    // entered has to be asked for as well.
    return a.getCurrentAnimatorStateInfo(0).isName(state) ||
           (a.isInTransition(0) && a.getNextAnimatorStateInfo(0).isName(state));
}

// Puts one remote character, bob, into alice's scene and sends rows as if from his client. A test
// connects alice itself, because some need settings made before that and one needs no connection
// at all. The tests use a message from the server and then look at bob or at alice's player.
class RemoteRowsTest : public dispatch_test::RoomHubFixture {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        // "bob" is the one other player with a character here.
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            // Bob is read through the reference on each call, so after his character has been
            // removed the lookup gives null and not a dead pointer.
            return name == "bob" ? bob.get() : nullptr;
        };
        std::string error;
        // A mistake in the JSON above leaves the controller empty; the error text then says why.
        controller = engine::AnimatorController::fromJson(nlohmann::json::parse(CONTROLLER), error);
        ASSERT_TRUE(controller) << error;
        engine::GameObject& bobObject = engine.createObject("bob");
        bobObject.addComponent<engine::Animator>().setController(controller);
        bob = engine::Ref<NetworkAttackComponent>(&bobObject.addComponent<NetworkAttackComponent>());
        bob->nickName = "bob";
        // Starts peaceful, so that turning hostile can be seen as a change.
        bob->isEnemyWithPlayer = false;
        startServer(serverConfig());
    }

    // The lookup's lambda holds this fixture and must not outlive it; the flags are statics shared
    // with other tests.
    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
    }

    // Alice's hub and player, logged in and in the room, listening as the real connection does.
    PlayerAttackComponent& connectAlice() {
        // The callback fits out the player's object with an animator, which the tackle test needs
        // to see alice's own hurt state.
        auto& hub = connectRoomHub("alice", [this](engine::GameObject& o) {
            o.addComponent<engine::Animator>().setController(controller);
        });
        return *hub.player.get();
    }



    // The object must have an animator, as bob and alice do; the other characters made in these
    // tests have none.
    engine::Animator& animatorOf(AttackComponent& c) { return *c.getComponent<engine::Animator>(); }

    // A jet pack that bob wears.
    game::JetPack& bobsPack() {
        // Later calls return the same pack, so a case can start it flying and its check then looks
        // at that very pack.
        if (game::JetPack* worn = bob->jetPack.get()) return *worn;
        game::registerItemTypes();
        // The two children are the flames; bobFlies reads flyingFire to see whether the thrust is
        // visible.
        engine.resources().registerTemplate(
            "misc/Jet Pack", {{"name", "Jet Pack"},
                              {"components", {{{"type", "JetPack"}, {"fields", {{"isParticles", true}}}}}},
                              {"children", {{{"name", "flyingFire"}}, {{"name", "idleFire"}}}}});
        auto& pack = *dynamic_cast<game::JetPack*>(game::instantiateItem("Jet Pack"));
        // Pack and wearer must know each other: the rows reach the pack through bob, and the pack
        // refers to its owner for the flight state.
        pack.owner = engine::Ref<AttackComponent>(bob.get());
        bob->jetPack = engine::Ref<game::JetPack>(&pack);
        return pack;
    }
    bool bobFlies() {
        // Takes the pack's own flag as the truth and checks that bob's mode, the visible flame and
        // the animator's parameter agree with it. A row that switched off just one of them would
        // fail here, whatever the caller expects.
        const bool flying = bobsPack().isFlying;
        EXPECT_EQ(bob->isJetPropelMode, flying);
        EXPECT_EQ(bobsPack().transform().find("flyingFire")->gameObject().activeSelf(), flying);
        EXPECT_EQ(animatorOf(*bob).getBool(AttackComponent::JETPACK_HASH), flying);
        return flying;
    }

    std::shared_ptr<engine::AnimatorController> controller;
    // This reference becomes empty when the character is destroyed, which the removal test waits
    // for.
    engine::Ref<NetworkAttackComponent> bob;
};

// A table of rows sent one after another to the same bob. State carries over on purpose: the
// dropped moves expect the position (3, 0, 4) reached earlier, and the unknown enemy expects the
// target set just before. The order therefore matters, and the death comes last because it leaves
// him dead.
TEST_F(RemoteRowsTest, RowsActOnTheSendersCharacter) {
    connectAlice();
    const int swing = engine::animatorHash("Swing");
    struct Case {
        const char* what;
        // May be empty when a case needs no preparation, so it is tested before it is called.
        std::function<void()> before;
        gs::Object message;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"first move teleports and switches the worn jet pack on",
         [&] { bobsPack(); },
         msg(NetworkCore::ACTION_MOVE).putFloatArray("pos", {3, 0, 4}).putBool("isRun", true).putBool("jet", true),
         [&] {
             // The position is exact right after the row, with no frame run in between, so the
             // first move places him directly and does not walk him there.
             EXPECT_EQ(bob->transform().position(), glm::vec3(3, 0, 4));
             EXPECT_TRUE(bobFlies());
         }},
        {"a move without jet switches the thrust off", [&] { bobsPack().startFlying(); },
         msg(NetworkCore::ACTION_MOVE).putFloatArray("pos", {3, 0, 4}), [&] { EXPECT_FALSE(bobFlies()); }},
        {"stop jet", [&] { bobsPack().startFlying(); }, msg(NetworkCore::ACTION_STOP_JET),
         [&] { EXPECT_FALSE(bobFlies()); }},
        {"a move without position changes nothing", [&] { bobsPack().startFlying(); },
         msg(NetworkCore::ACTION_MOVE).putBool("isRun", true), [&] { EXPECT_TRUE(bobFlies()); }},
        {"a move to a point no scene has is dropped", {},
         msg(NetworkCore::ACTION_MOVE).putFloatArray("pos", {std::numeric_limits<float>::quiet_NaN(), 0, 4}),
         [&] { EXPECT_EQ(bob->transform().position(), glm::vec3(3, 0, 4)); }},
        {"an infinite or far-off move too", {},
         msg(NetworkCore::ACTION_MOVE).putFloatArray("pos", {3, std::numeric_limits<float>::infinity(), 4}),
         [&] { EXPECT_EQ(bob->transform().position(), glm::vec3(3, 0, 4)); }},
        {"a move beyond the world", {}, msg(NetworkCore::ACTION_MOVE).putFloatArray("pos", {3, 0, 4e9f}),
         [&] { EXPECT_EQ(bob->transform().position(), glm::vec3(3, 0, 4)); }},
        {"anim bool", {}, msg(NetworkCore::ACTION_ANIM_BOOL).putInt("h", 77).putBool("r", true),
         [&] { EXPECT_TRUE(bob->getAnimBool(77)); }},
        {"attack state spends the swing and plays the state", [&] { bob->setEnergy(50); },
         msg(NetworkCore::ACTION_ANIM_STATE).putInt("h", swing).putFloat("r", 0.3f),
         [&] {
             // A swing costs 2.5 energy, so 50 becomes 47.5.
             EXPECT_FLOAT_EQ(bob->getEnergy(), 47.5f);
             EXPECT_TRUE(playing(animatorOf(*bob), "Swing"));
         }},
        {"a hurt fighter does not attack",
         [&] {
             // Energy is filled up and Idle is played first, so that a swing from the case before
             // cannot be mistaken for a new one.
             bob->setEnergy(50);
             bob->currentSubState = AttackComponent::HURT_SUBSTATE;
             animatorOf(*bob).play("Idle");
         },
         msg(NetworkCore::ACTION_ANIM_STATE).putInt("h", swing).putFloat("r", 0),
         [&] {
             EXPECT_FLOAT_EQ(bob->getEnergy(), 50.0f);
             EXPECT_FALSE(playing(animatorOf(*bob), "Swing"));
             // Put back, or the following cases would still find him hurt.
             bob->currentSubState = 0;
         }},
        {"an attack state at a NaN, negative or past-the-end time is dropped",
         [&] {
             bob->setEnergy(50);
             animatorOf(*bob).play("Idle");
             // Each bad time is sent through both animation rows, as either could put the animator
             // at it. The message of the case itself adds one more negative time.
             for (float r : {std::numeric_limits<float>::quiet_NaN(), -0.5f, 7.0f, std::numeric_limits<float>::infinity()}) {
                 push(msg(NetworkCore::ACTION_ANIM_STATE).putInt("h", swing).putFloat("r", r));
                 push(msg(NetworkCore::ACTION_ANIM).putInt("h", swing).putFloat("r", r));
             }
         },
         msg(NetworkCore::ACTION_ANIM).putInt("h", swing).putFloat("r", -1),
         [&] {
             EXPECT_FLOAT_EQ(bob->getEnergy(), 50.0f);
             EXPECT_FALSE(playing(animatorOf(*bob), "Swing"));
         }},
        {"anim at full detail", {}, msg(NetworkCore::ACTION_ANIM).putInt("h", swing).putFloat("r", 0),
         [&] { EXPECT_TRUE(playing(animatorOf(*bob), "Swing")); }},
        {"anim at low detail is not played",
         [&] {
             // Forces the low level of detail, at which plain animation rows are skipped to spare
             // the work.
             bob->forceLOD = true;
             animatorOf(*bob).play("Idle");
         },
         msg(NetworkCore::ACTION_ANIM).putInt("h", swing).putFloat("r", 0),
         [&] {
             EXPECT_FALSE(playing(animatorOf(*bob), "Swing"));
             bob->forceLOD = false;
         }},
        {"counter attack", [&] { bob->setEnergy(50); bob->currentAttackLevel = 3; },
         msg(NetworkCore::ACTION_COUNTER_ATTACK),
         [&] {
             // The counter replaces whatever attack was under way: level 3 becomes 1, and 5 energy
             // is spent, 50 to 45.
             EXPECT_EQ(bob->currentAttackName, "CounterAttack1");
             EXPECT_EQ(bob->currentAttackLevel, 1);
             EXPECT_FLOAT_EQ(bob->getEnergy(), 45.0f);
             EXPECT_TRUE(playing(animatorOf(*bob), "CounterAttack1"));
         }},
        {"zombie", {}, msg(NetworkCore::ACTION_BECOME_ZOMBIE).putFloat("seconds", 30),
         [&] { EXPECT_TRUE(bob->isZombiefied); }},
        {"hostile", {}, msg(NetworkCore::ACTION_BECOME_HOSTILE),
         [&] {
             // Being hostile also widens the distance at which he seeks the player.
             EXPECT_TRUE(bob->isEnemyWithPlayer);
             EXPECT_FLOAT_EQ(bob->seekDistance, 1000.0f);
         }},
        {"the enemy is the scene object of that name",
         [&] { engine.createObject("thug").addComponent<AttackComponent>(); },
         msg(NetworkCore::ACTION_ANNOUNCE_ENEMY).putText("enemyName", "thug"),
         [&] { EXPECT_EQ(bob->getTarget()->gameObject().name(), "thug"); }},
        {"a pet's enemy name gives the pet's object",
         [&] { engine.createObject("Rex").addComponent<AttackComponent>(); },
         msg(NetworkCore::ACTION_ANNOUNCE_ENEMY).putText("enemyName", "pet|carl|Rex"),
         [&] { EXPECT_EQ(bob->getTarget()->gameObject().name(), "Rex"); }},
        {"the own name is the local player", {}, msg(NetworkCore::ACTION_ANNOUNCE_ENEMY).putText("enemyName", "alice"),
         [&] { EXPECT_EQ(bob->getTarget()->gameObject().name(), "alicePlayer"); }},
        {"an unknown enemy leaves the target", {}, msg(NetworkCore::ACTION_ANNOUNCE_ENEMY).putText("enemyName", "nobody"),
         [&] { EXPECT_EQ(bob->getTarget()->gameObject().name(), "alicePlayer"); }},
        {"death announced by its own client", {}, msg(NetworkCore::ACTION_PLAYER_DIED),
         [&] {
             // The row from his own client does kill the character, whereas a local kill() does
             // not, as a later test shows.
             EXPECT_TRUE(bob->remotePlayerIsDead);
             EXPECT_TRUE(bob->isDead);
             EXPECT_EQ(bob->getLife(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        push(c.message);
        // The check follows at once, which works because push returns after alice's client has
        // handled the row.
        c.check();
    }
}

// An attacking remote character picks its own target here: the nearest living opponent, and then
// only if it is within reach.
TEST_F(RemoteRowsTest, AnAttackStateTurnsToTheNearestOpponentWithinReach) {
    PlayerAttackComponent& alice = connectAlice();
    ASSERT_TRUE(alice.gameObject().setTag("Player"));
    auto& thug = engine.createObject("thug").addComponent<AttackComponent>();
    ASSERT_TRUE(thug.gameObject().setTag("enemy"));
    auto& dead = engine.createObject("deadThug").addComponent<AttackComponent>();
    ASSERT_TRUE(dead.gameObject().setTag("enemy"));
    // Placed at distance 1 she would be the nearest of all, so the test fails if dead characters
    // are not passed over.
    dead.kill();
    dead.transform().setPosition({1, 0, 0});
    thug.transform().setPosition({0, 0, 9});   // beyond bare-handed reach (8)
    alice.transform().setPosition({6, 0, 0});  // nearest living one
    // The row carries no time this time, and it is still accepted.
    push(msg(NetworkCore::ACTION_ANIM_STATE).putInt("h", engine::animatorHash("Swing")));
    EXPECT_EQ(bob->getTarget(), &alice);
    // The turn is spread over several frames, so time must pass before the direction is read.
    engine.runFor(0.5);
    EXPECT_GT(glm::dot(bob->transform().forward(), glm::vec3(1, 0, 0)), 0.5f);  // turned to her

    alice.transform().setPosition({30, 0, 0});  // now the thug is nearest, and out of reach
    // Cleared so that a null afterwards means that nobody was chosen. The thug at 9 is the nearest
    // now but beyond 8.
    bob->setTarget(nullptr);
    push(msg(NetworkCore::ACTION_ANIM_STATE).putInt("h", engine::animatorHash("Swing")));
    EXPECT_EQ(bob->getTarget(), nullptr);
}

// Carol has no character here, so her rows must neither fail nor fall on bob. His own removal row
// at the end shows that the same message does work with the right sender.
TEST_F(RemoteRowsTest, RowsFromAPlayerWithoutCharacterOrForAnotherNameDoNothing) {
    connectAlice();
    bobsPack().startFlying();
    push(msg(NetworkCore::ACTION_STOP_JET, "carol"));
    push(msg(NetworkCore::ACTION_PLAYER_DIED, "carol"));
    push(msg(NetworkCore::ACTION_REMOVE_PLAYER, "carol"));
    EXPECT_TRUE(bobFlies());
    EXPECT_FALSE(bob->isDead);
    ASSERT_TRUE(bob);
    push(msg(NetworkCore::ACTION_REMOVE_PLAYER));
    // The character need not vanish at the moment the row is handled, so the reference is polled.
    EXPECT_TRUE(pumpUntil([&] { return !bob; }));
}

// The life of another player's character belongs to that player's client. A local kill() leaves it
// alive, so the two clients cannot disagree about a death.
TEST_F(RemoteRowsTest, OnlyItsOwnClientKillsAnotherPlayersCharacter) {
    bob->kill();
    EXPECT_FALSE(bob->isDead);
    EXPECT_GT(bob->getLife(), 0);
}

// The spell lasts 45 seconds and then gives back the earlier seek distance.
TEST_F(RemoteRowsTest, HostileSpellEndsAfterItsTimeAndIsNotExtended) {
    auto& thug = engine.createObject("thug").addComponent<game::EnemyAttackComponent>();
    thug.isEnemyWithPlayer = false;
    // A value of its own, to show that the old distance is remembered and not replaced by a
    // default.
    thug.seekDistance = 35;
    thug.temporarilyBecomeHostile();
    EXPECT_TRUE(thug.isEnemyWithPlayer);
    EXPECT_FLOAT_EQ(thug.seekDistance, 1000.0f);
    engine.runFor(30, 0.25);
    thug.temporarilyBecomeHostile();  // hostile already: the running spell goes on
    // The total is now 46 seconds, just past the end of the first spell. Had the second call
    // started the time again, it would have run until 75.
    engine.runFor(16, 0.25);
    EXPECT_FALSE(thug.isEnemyWithPlayer);
    EXPECT_FLOAT_EQ(thug.seekDistance, 35.0f);

    // With its target still within reach at the end, a new spell starts at once.
    auto& victim = engine.createObject("victim").addComponent<AttackComponent>();
    victim.transform().setPosition({3, 0, 0});
    thug.setTarget(&victim);
    thug.temporarilyBecomeHostile();
    // The spell ends at 45 seconds and a new one begins, so he is hostile at 46. With the victim
    // moved away, that second one runs out at about 90, within the further 46 seconds.
    engine.runFor(46, 0.25);
    EXPECT_TRUE(thug.isEnemyWithPlayer);
    EXPECT_FLOAT_EQ(thug.seekDistance, 1000.0f);
    victim.transform().setPosition({30, 0, 0});
    engine.runFor(46, 0.25);
    EXPECT_FALSE(thug.isEnemyWithPlayer);
    EXPECT_FLOAT_EQ(thug.seekDistance, 35.0f);
}

// Bob's own client joins as a second hub and counts what it is told. A repeated notice would show
// as a count of 2.
TEST_F(RemoteRowsTest, TurningHostileTellsTheOtherClientOnlyWhenItWasNotHostileYet) {
    NetworkCore::isLoggedIn = true;
    connectAlice();
    auto& bobHub = addHub<NetworkCore>("bobHub", "bob");
    logIn(bobHub);
    joinRoom(bobHub, "hall", false);
    // The listener below writes to these two by reference while messages are pumped: the count of
    // notices, and the sign that the closing hit message has come.
    int told = 0;
    bool fenced = false;
    bobHub.client->addEventListener(gs::EventKind::ExtensionResponse, [&](const gs::Event& e) {
        // The field "a" of a row holds its action code.
        if (e.params && e.params->getShort("a") == NetworkCore::ACTION_BECOME_HOSTILE) ++told;
        if (e.params && e.params->getShort("a") == NetworkCore::ACTION_HIT_PLAYER) fenced = true;
    });
    push(msg(NetworkCore::ACTION_BECOME_HOSTILE));
    ASSERT_TRUE(pumpUntil([&] { return told == 1; }));
    push(msg(NetworkCore::ACTION_BECOME_HOSTILE));  // hostile already
    // The direct call takes another way to the same state and must be as silent as the repeated
    // row.
    bob->temporarilyBecomeHostile();
    // A later message from alice to bob: once it is there, anything sent before it is too.
    engine.find("aliceHub")->getComponent<NetworkCore>()->sendHit("bob");
    ASSERT_TRUE(pumpUntil([&] { return fenced; }));
    EXPECT_EQ(told, 1);
}

// Both rows turn the sender's character towards a point. The hit point also shows a short-lived
// mark, even if the sender has no character here.
TEST_F(RemoteRowsTest, TurnsTowardsLookedAtAndHitPointsOverTenFramesStayingUpright) {
    connectAlice();
    game::ZELUtil* util = game::ZELUtil::getInstance();
    ASSERT_NE(util, nullptr);
    // The original that is copied to mark a hit. It stays inactive itself; the copy is found under
    // the engine's "(Clone)" name.
    util->bulletContactPoint = engine::Ref<engine::GameObject>(&engine.createObject("bulletContactPoint"));
    util->bulletContactPoint->setActive(false);

    const glm::vec3 towards(10, 5, 0);  // to bob's right, and above
    push(msg(NetworkCore::ACTION_ANNOUNCE_LOOK_AT).putFloatArray("l", {towards.x, towards.y, towards.z}));
    engine.runFor(0.5);  // 30 frames of 1/60 s
    // The turn takes ten frames, so it is long finished after thirty and the rotation can be read
    // as final.
    ASSERT_EQ(bob->turnFramesRemaining(), 0);
    const glm::quat r = bob->transform().rotation();
    // The point lies 5 higher than bob, yet the rotation has no x or z part: he turns about the
    // vertical axis and does not lean back.
    EXPECT_NEAR(r.x, 0, 1e-5);
    EXPECT_NEAR(r.z, 0, 1e-5);
    EXPECT_GT(glm::dot(bob->transform().forward(), glm::vec3(1, 0, 0)), 0.1f);

    // From a player without a character the hit point still shows, for one second.
    push(msg(NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT, "carol").putFloatArray("l", {-10, 0, 0}));
    // Looks the copy up anew each time, because it is destroyed after its second and a kept
    // pointer would dangle.
    auto copy = [&] { return engine.find("bulletContactPoint(Clone)"); };
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(copy()->transform().position(), glm::vec3(-10, 0, 0));
    EXPECT_TRUE(pumpUntil([&] { return copy() == nullptr; }, 3000ms));
    // Carol's hit point must not set bob turning.
    EXPECT_EQ(bob->turnFramesRemaining(), 0);

    push(msg(NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT).putFloatArray("l", {-10, 0, 0}));
    engine.runFor(0.5);
    ASSERT_EQ(bob->turnFramesRemaining(), 0);
    // Compares how far each forward direction points to the right. The rotation r is from before
    // the hit on the left, so the new value must be smaller.
    EXPECT_LT(glm::dot(bob->transform().forward(), glm::vec3(1, 0, 0)), glm::dot(r * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)));
}

// The announced target starts a throw only if bob holds a throwing weapon and no earlier throw is
// still pending.
TEST_F(RemoteRowsTest, AnnouncedTargetThrowsOnlyAThrownWeaponAndOneAtATime) {
    connectAlice();
    push(msg(NetworkCore::ACTION_ANNOUNCE_TARGET).putFloatArray("target", {0, 0, 9}));
    EXPECT_FALSE(bob->isThrowPending());  // empty-handed
    engine::GameObject& knife = engine.createObject("knife");
    bob->currentWeapon = engine::Ref<game::Weapon>(&knife.addComponent<game::ThrowingWeapon>());
    push(msg(NetworkCore::ACTION_ANNOUNCE_TARGET).putFloatArray("target", {0, 0, 9}));
    EXPECT_TRUE(bob->isThrowPending());
    engine.runFor(1.0);
    push(msg(NetworkCore::ACTION_ANNOUNCE_TARGET).putFloatArray("target", {0, 0, -9}));  // refused: one pending
    // The time is now 1.6 seconds after the first throw, which is over at 1.45. If the second row
    // had been accepted at 1.0, a throw would still be pending.
    engine.runFor(0.6);
    EXPECT_FALSE(bob->isThrowPending());  // 1.45 s after the first
}

// Alice's own client judges hits on her: the row counts if bob is seen attacking and close enough.
// The later parts check that one swing cannot hurt twice and that a tackle has a reach as well.
TEST_F(RemoteRowsTest, HitsAndTacklesReachTheLocalPlayerOnlyWithinReach) {
    NetworkCore::isLoggedIn = true;
    PlayerAttackComponent& alice = connectAlice();
    struct Case {
        const char* what;
        glm::vec3 bobAt;
        int bobSubState;
        bool hits;
    };
    const Case cases[] = {
        {"attacking nearby", {3, 0, 0}, AttackComponent::ATTACK_SUBSTATE, true},
        {"attacking 16 away", {16, 0, 0}, AttackComponent::ATTACK_SUBSTATE, false},
        {"not attacking", {3, 0, 0}, 0, false},
        {"hurt", {3, 0, 0}, AttackComponent::HURT_SUBSTATE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index of the case is taken off, giving 80, 79, 78 and 77. With the same life each
        // time, the wait below could be met by a value published for an earlier case.
        const float life = 80.0f - float(&c - cases);  // differs from the health published before
        alice.setLife(life);
        bob->transform().setPosition(c.bobAt);
        bob->currentSubState = c.bobSubState;
        push(msg(NetworkCore::ACTION_HIT_PLAYER));
        EXPECT_EQ(alice.getLife() < life, c.hits);
        // Whatever the hit did, the health the room sees follows.
        ASSERT_TRUE(pumpUntil([&] {
            // The server's copy of alice's variables is what the others in the room see; the first
            // entry of the array is her life.
            auto vars = server->userVariables("alice");
            const gs::Object* hlt = vars ? vars->getObject("hlt") : nullptr;
            const std::vector<float>* h = hlt ? hlt->getFloatArray("healthArray") : nullptr;
            return h && !h->empty() && (*h)[0] == alice.getLife();
        }));
    }

    // One swing of bob's lands once, whether its limb's touch or his client's hit message comes first; his next
    // swing lands again.
    engine::GameObject& fist = engine.createObject("BobsFist");
    fist.setTag(AttackComponent::ENEMY_LIMB);
    fist.transform().setParent(&bob->transform(), false);
    engine::Collider& limb = fist.addComponent<engine::SphereCollider>();
    // The limb must be on bob's list, as armLimbs works from that list.
    bob->limbColliders.emplace_back(&limb);
    bob->transform().setPosition({1, 0, 0});
    bob->currentSubState = AttackComponent::ATTACK_SUBSTATE;
    for (bool touchFirst : {true, false}) {
        SCOPED_TRACE(touchFirst ? "touch first" : "message first");
        // Marks the beginning of a new swing; what the last one hit no longer counts.
        bob->armLimbs();
        alice.setLife(80);
        // A character still hurt might refuse the hit for that reason, so her state is cleared and
        // only the rule of one hit for each swing is tested.
        alice.currentSubState = 0;
        if (touchFirst) alice.onTriggerEnter(limb);
        else push(msg(NetworkCore::ACTION_HIT_PLAYER));
        const float once = alice.getLife();
        EXPECT_LT(once, 80.0f);
        alice.currentSubState = 0;  // up again before the other road's news
        if (touchFirst) push(msg(NetworkCore::ACTION_HIT_PLAYER));
        else alice.onTriggerEnter(limb);
        EXPECT_EQ(alice.getLife(), once);
    }
    // With the limbs armed again, the same message that was just ignored takes life once more.
    bob->armLimbs();
    alice.currentSubState = 0;
    const float beforeNext = alice.getLife();
    push(msg(NetworkCore::ACTION_HIT_PLAYER));
    EXPECT_LT(alice.getLife(), beforeNext);

    // The attack state is removed so that nothing but the tackle mode can make the row count.
    bob->currentSubState = 0;
    bob->isTackleMode = true;
    bob->transform().setPosition({20, 0, 0});
    push(msg(NetworkCore::ACTION_TACKLE_PLAYER));
    EXPECT_FALSE(playing(animatorOf(*bob), "Hurt6"));
    bob->transform().setPosition({2, 0, 0});
    push(msg(NetworkCore::ACTION_TACKLE_PLAYER));
    // Both play their part of the tackle: bob state Hurt6, alice state Hurt14.
    EXPECT_TRUE(playing(animatorOf(*bob), "Hurt6"));
    EXPECT_TRUE(playing(animatorOf(alice), "Hurt14"));
}

// A shot counts if the shooter is known here, holds a ranged weapon and stands within that
// weapon's range. If the shooter holds nothing here, alice's client asks the sender for its
// equipment and deals no damage.
TEST_F(RemoteRowsTest, ShotsHitTheLocalPlayerWithinTheGunsRangeAndAnUnarmedShooterIsAskedWhatItHolds) {
    NetworkCore::isLoggedIn = true;
    PlayerAttackComponent& alice = connectAlice();
    // Bob's own client, to hear what alice's asks of it.
    auto& bobHub = addHub<NetworkCore>("bobHub", "bob");
    logIn(bobHub);
    joinRoom(bobHub, "hall", false);
    std::vector<std::string> heard;
    // The request comes as a private message, so this event is listened to and not the one for
    // rows.
    bobHub.client->addEventListener(gs::EventKind::PrivateMessage, [&](const gs::Event& e) { heard.push_back(e.message); });

    push(msg(NetworkCore::ACTION_I_SHOT_U));  // bob holds nothing
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"/requestEquipmentSettings"});
    EXPECT_EQ(alice.getLife(), alice.getMaxLife());

    auto& gun = engine.createObject("gun").addComponent<game::RangedWeapon>();
    gun.setLife(gun.getMaxLife());  // a weapon's condition is its template's
    // A range of 20 lies between the two distances tried below: 19 hits and 21 does not.
    gun.setRange(20);
    bob->currentWeapon = engine::Ref<game::Weapon>(&gun);
    struct Case {
        const char* what;
        gs::Object message;
        glm::vec3 bobAt;
        bool hits;
    };
    // The last three stand well within range, so their misses come from the pet field, the unknown
    // sender and the unknown NPC, not from distance. An NPC's shot has an empty sender and names
    // the shooter by npcId.
    const Case cases[] = {
        {"within range", msg(NetworkCore::ACTION_I_SHOT_U), {19, 0, 0}, true},
        {"out of range", msg(NetworkCore::ACTION_I_SHOT_U), {21, 0, 0}, false},
        {"at a pet", msg(NetworkCore::ACTION_I_SHOT_U).putText("pet", "Rex"), {5, 0, 0}, false},
        {"from nobody here", msg(NetworkCore::ACTION_I_SHOT_U, "carol"), {5, 0, 0}, false},
        {"from an NPC that is not here", msg(NetworkCore::ACTION_I_SHOT_U, "").putInt("npcId", 9), {5, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alice.setLife(80);
        bob->transform().setPosition(c.bobAt);
        push(c.message);
        EXPECT_EQ(alice.getLife() < 80, c.hits);
    }
    bob->currentWeapon = engine::Ref<game::Weapon>(&engine.createObject("bat").addComponent<game::Weapon>());
    alice.setLife(80);
    bob->transform().setPosition({2, 0, 0});
    push(msg(NetworkCore::ACTION_I_SHOT_U));  // a bat shoots nothing
    EXPECT_EQ(alice.getLife(), 80);
    // The bat is a weapon too, so bob is no longer empty-handed and no second request is expected.
    EXPECT_EQ(heard.size(), 1u);
}

// With the NPC pool of a client run: NPCs this client knows shoot the local player too.
class NpcShotTest : public RemoteRowsTest {
protected:
    // The base comes first, as it starts the loopback server and makes bob. The pool's statics are
    // then reset before this test's own pool is created, so no NPC of an earlier run can be found
    // by its id.
    void SetUp() override {
        RemoteRowsTest::SetUp();
        startClientRun();
        game::RemoteContent::config = nlohmann::json::object();
        game::NPCPool::resetRun();
        game::registerActorTypes();
        pool = game::ZELUtil::findOrCreate<game::NPCPool>();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        // The connection is closed before the pool is reset and the client run ended, so no row
        // can still arrive for an NPC.
        RemoteRowsTest::TearDown();
        game::NPCPool::resetRun();
        endClientRun();
    }
    game::NPCPool* pool = nullptr;
};

TEST_F(NpcShotTest, AKnownNpcWithAGunInRangeHitsTheLocalPlayer) {
    PlayerAttackComponent& alice = connectAlice();
    NetworkCore::isConnecting = false;  // connected: the player takes hits again
    // The second argument is the id by which the shot rows name the shooter.
    game::NPCAttackComponent* npc = pool->spawnNPC("Thug", 12, 5, false);
    ASSERT_NE(npc, nullptr);
    auto& gun = engine.createObject("npcGun").addComponent<game::RangedWeapon>();
    gun.setLife(gun.getMaxLife());
    gun.setRange(10);
    npc->currentWeapon = engine::Ref<game::Weapon>(&gun);
    struct Case {
        const char* what;
        std::int32_t id;
        glm::vec3 npcAt;
        bool hits;
    };
    // In the last case the NPC with id 12 stands in range with its gun, but the row names 13. The
    // shooter is found by id and not by whoever is near.
    const Case cases[] = {
        {"in range", 12, {9, 0, 0}, true},
        {"out of range", 12, {11, 0, 0}, false},
        {"another id", 13, {9, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled up before each shot, so a miss leaves exactly 80.
        alice.setLife(80);
        npc->transform().setPosition(c.npcAt);
        push(msg(NetworkCore::ACTION_I_SHOT_U, "").putInt("npcId", c.id));
        EXPECT_EQ(alice.getLife() < 80, c.hits);
    }
}

} // namespace
