// The hub's AI-enemy, NPC health and animation, rage, duel, trade and tracking rows, pushed over loopback to
// a hub in a room.

#include "RoomHubFixture.h"

#include "actors/ZELMMOItem.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NetworkedNPC.h"
#include "combat/AttackComponent.h"
#include "combat/NerdRageManager.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "services/PlatformServices.h"
#include "testsupport/PhoneAnalytics.h"
#include "economy/TradeUI.h"

#include "engine/Scene.h"

#include <glm/geometric.hpp>

#include <limits>

namespace {

using game::AttackComponent;
using game::NetworkCore;
using game::NetworkedAI;
using game::NPCAttackComponent;
using game::NPCPool;
using namespace std::chrono_literals;

// A fighter that records the rage actions and hurt reactions it is told to play.
class RecordingEnemy : public game::EnemyAttackComponent {
public:
    // Effect numbers in the order they arrive, so a test can compare the whole list and catch an
    // extra or misplaced call.
    std::vector<int> rageActions;
    int hurts = 0;
    // Keeps only the effect number and drops the other three arguments. The base is not called, so
    // recording is all that happens when a row plays an action on this fighter.
    void applyRageEffectLocal(int effect, float, float, bool) override { rageActions.push_back(effect); }
    void playHurt() override { ++hurts; }
};

// Joins one hub as "alice" to the room and lets tests push server rows at it, then read the effect
// from the components the rows act on. "bob" is a RecordingEnemy reached by name through
// NetworkCore::remotePlayerLookup, so he can be attacker, target or duel opponent without a client
// of his own; only the duel test connects one. Much of the state is static in the game classes, so
// SetUp sets it before the hub connects and TearDown puts it back for the next test.
class AiMiscRowsTest : public dispatch_test::RoomHubFixture {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        startClientRun();
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        game::registerActorTypes();
        gameClockStill = true;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = true;
        // Reads the bob field at each call, not at installation, so it may be set before bob
        // exists. Any name but "bob" finds nobody, which the tests use for unknown players such as
        // "carol".
        NetworkCore::remotePlayerLookup = [this](std::string_view name, bool) -> AttackComponent* {
            return name == "bob" ? bob : nullptr;
        };
        analytics.install();
        bob = &engine.createObject("bob").addComponent<RecordingEnemy>();
        startServer(serverConfig());
        connectHub();
        pool = game::ZELUtil::findOrCreate<NPCPool>();
        // A fatal failure in SetUp keeps gtest from running the test body, so spawn() can use the
        // pool without checking it again.
        ASSERT_NE(pool, nullptr);
        advance(1.0);
    }

    // These statics outlive the fixture. The lookup in particular captures this, so leaving it
    // installed would let a later call reach a destroyed test object.
    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::remotePlayerLookup = nullptr;
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        game::NerdRageManager::isUsing = false;
        game::NerdRageManager::instance = nullptr;
        game::NerdRageManager::opponentPlayer = nullptr;
        NetworkedAI::cruxRoot = nullptr;
        NetworkCore::loadLevel = nullptr;
        game::GameStart::enableNetworking = true;
        game::GameStart::onlineMap.clear();
        game::ZELUtil::cachedPlayer.reset();
        NPCPool::resetRun();
        endClientRun();
    }

    void connectHub() {
        hub = &connectRoomHub("alice");
        me = hub->player.get();
        game::ZELUtil::cachedPlayer = me;  // the scene's local player
    }


    // A complete, valid row whose values all differ, so a mixed-up field shows: pos is 5 units out
    // and dest 9, health is 40 of 90. Callers chain further puts onto the returned object to bend
    // single fields.
    static gs::Object aiStats(const std::string& id, const std::string& sender, const std::string& aiName = "Thug") {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_ANNOUNCE_AI_STATS)
            .putText("id", id)
            .putText("aiName", aiName)
            .putFloatArray("pos", {5, 0, 0})
            .putFloatArray("dest", {9, 0, 0})
            .putFloat("health", 40)
            .putFloat("maxHealth", 90)
            .putFloat("strength", 3)
            .putInt("atk1lvl", 1)
            .putInt("atk2lvl", 2)
            .putInt("atk3lvl", 3)
            .putText("sender", sender);
        return o;
    }

    // The mine flag decides which side of the row handling a test sees: true makes this client the
    // NPC's controller, false makes the NPC a puppet driven by someone else.
    NPCAttackComponent& spawn(std::int32_t id, bool mine) {
        NPCAttackComponent* n = pool->spawnNPC("Thug", id, 5, false);
        EXPECT_NE(n, nullptr);
        n->networkSync->setMine(mine);
        return *n;
    }
    // Without a "Crux" object the list is empty rather than an error. Its size tells whether a row
    // made a new enemy or reused the one already there.
    std::vector<NetworkedAI*> ais() const {
        engine::GameObject* crux = engine.find("Crux");
        return crux ? crux->getComponentsInChildren<NetworkedAI>(true) : std::vector<NetworkedAI*>{};
    }

    // Borrowed pointers, filled by SetUp and connectHub; the fixture never deletes them.
    NetworkCore* hub = nullptr;
    game::PlayerAttackComponent* me = nullptr;
    NPCPool* pool = nullptr;
    RecordingEnemy* bob = nullptr;
    testsupport::PhoneAnalytics analytics;
};

TEST_F(AiMiscRowsTest, NpcHealthFromOtherClientsAndTheAttackerOnlyWhereControlled) {
    NPCAttackComponent& mine = spawn(5, true);
    NPCAttackComponent& puppet = spawn(6, false);
    // The row's maximum of 80 differs on purpose from the 60 set on the controlled NPC, so a
    // maximum wrongly taken from the row would show.
    auto health = [](std::int32_t id, float life, std::string sender = "bob") {
        return msg(NetworkCore::ACTION_ANNOUNCE_AI_HEALTH, sender).putInt("id", id).putFloat("health", life).putFloat("maxHealth", 80);
    };
    mine.setMaxLife(60);
    mine.setLife(60);
    push(health(5, 30).putText("atk1", "bob"));
    // Controlled here: a peer's hit lowers the life, its maximum stays this client's own.
    EXPECT_FLOAT_EQ(mine.getMaxLife(), 60);
    EXPECT_FLOAT_EQ(mine.getLife(), 30);
    EXPECT_EQ(mine.getTarget(), bob);
    push(health(5, 45));  // never raised back
    EXPECT_FLOAT_EQ(mine.getLife(), 30);

    // atk1 carries an attacker's name, atk2 an NPC id. Here 6 is the puppet spawned above, which
    // replaces bob as the target.
    push(health(5, 20).putInt("atk2", 6));  // another NPC hit it
    EXPECT_EQ(mine.getTarget(), &puppet);
    // The 1 is lower than the current 20, so the rule that life only falls would let it through;
    // only the check on the sender keeps the life at 20.
    push(health(5, 1, "alice"));  // the own echo
    EXPECT_FLOAT_EQ(mine.getLife(), 20);

    push(health(6, 25).putText("atk1", "bob"));  // not controlled here: life only
    EXPECT_FLOAT_EQ(puppet.getLife(), 25);
    EXPECT_EQ(puppet.getTarget(), nullptr);

    push(health(99, 1));  // unknown NPC
    push(msg(NetworkCore::ACTION_ANNOUNCE_AI_HEALTH).putInt("id", 5));  // no health
    EXPECT_FLOAT_EQ(mine.getLife(), 20);
    EXPECT_TRUE(log.contains("malformed message 122 dropped"));

    // Values no NPC can have are dropped whole, on either side.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad {
        float life, max;
    };
    // Each pair breaks a different rule. Comparisons with NaN are false, so a plain range test can
    // miss it; inf/inf satisfies life <= max and needs a finiteness check; 90/80 is finite and
    // positive but has life above the maximum.
    for (const Bad& bad : {Bad{nan, 80}, Bad{-5, 80}, Bad{10, nan}, Bad{10, inf}, Bad{inf, inf}, Bad{90, 80},
                           Bad{10, 0}, Bad{10, -80}}) {
        SCOPED_TRACE(testing::Message() << bad.life << "/" << bad.max);
        const auto row = [&](std::int32_t id) {
            return msg(NetworkCore::ACTION_ANNOUNCE_AI_HEALTH).putInt("id", id).putFloat("health", bad.life).putFloat("maxHealth", bad.max);
        };
        // Both NPCs get the row because one alone would hide some cases: a life of 90 would not
        // change the controlled NPC anyway, since its life never rises, but it would show on the
        // puppet.
        push(row(5));
        push(row(6));
        EXPECT_FLOAT_EQ(mine.getLife(), 20);
        EXPECT_FLOAT_EQ(mine.getMaxLife(), 60);
        EXPECT_FLOAT_EQ(puppet.getLife(), 25);
        EXPECT_FLOAT_EQ(puppet.getMaxLife(), 80);
    }
}

TEST_F(AiMiscRowsTest, NpcAnimationMarksThePuppetActiveExceptForTheOwnEcho) {
    NPCAttackComponent& puppet = spawn(6, false);
    const float spawned = puppet.networkSync->lastActivityTime;
    // Moves the clock away from the spawn time. Otherwise an ignored echo and a handled row would
    // leave the same timestamp and the checks below would prove nothing.
    advance(2.0);
    push(msg(NetworkCore::ACTION_ANIM_NPC, "alice").putInt("id", 6).putInt("h", 77));
    EXPECT_FLOAT_EQ(puppet.networkSync->lastActivityTime, spawned);
    push(msg(NetworkCore::ACTION_ANIM_NPC).putInt("id", 6).putInt("h", 77));
    EXPECT_FLOAT_EQ(puppet.networkSync->lastActivityTime, engine.time());
    EXPECT_GT(puppet.networkSync->lastActivityTime, spawned);
}

TEST_F(AiMiscRowsTest, AiStatsMakeThePuppetUnderCruxAndTheControllerRunsItsTree) {
    push(aiStats("e1", "bob"));  // no "Crux" in the scene: nowhere to put it
    EXPECT_EQ(engine.find("Thug"), nullptr);

    engine.createObject("Crux");
    push(aiStats("e1", "bob"));
    ASSERT_EQ(ais().size(), 1u);
    // The reference and the puppet pointer are kept across the later change of controller. Finding
    // the tree on this same puppet shows that the enemy was handed over, not built again.
    NetworkedAI& ai = *ais()[0];
    game::EnemyAttackComponent* puppet = ai.puppet.get();
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(ai.id, "e1");
    EXPECT_EQ(ai.controllerName, "bob");
    EXPECT_FALSE(puppet->hasBehaviorTree());
    EXPECT_FLOAT_EQ(puppet->getMaxLife(), 90);
    EXPECT_FLOAT_EQ(puppet->getLife(), 40);
    EXPECT_FLOAT_EQ(puppet->getStrength(), 3);
    EXPECT_EQ(puppet->getTarget(), me);
    EXPECT_TRUE(ai.isInterpolating);  // 5 units away: slides there
    EXPECT_EQ(ai.targetPosition, glm::vec3(5, 0, 0));

    advance(1.0);  // the puppet slides in and stops
    EXPECT_FALSE(ai.isInterpolating);
    EXPECT_LT(glm::distance(puppet->transform().position(), glm::vec3(5, 0, 0)), 1.0f);
    // Starts low so the gain is visible: 10 becomes 20 over the two seconds.
    puppet->setEnergy(10);
    advance(2.0);
    EXPECT_FLOAT_EQ(puppet->getEnergy(), 20);  // an NPC fighter regains energy wherever it is driven

    push(aiStats("e1", "alice"));  // control comes here: the same enemy, its tree runs
    ASSERT_EQ(ais().size(), 1u);
    EXPECT_EQ(ai.controllerName, "alice");
    EXPECT_TRUE(puppet->hasBehaviorTree());
    advance(2.0);
    EXPECT_FLOAT_EQ(puppet->getEnergy(), puppet->getMaxEnergy());  // the controller keeps it full

    push(aiStats("e2", "bob", "NoSuchEnemy"));  // no enemy template of that name
    push(aiStats("e3", "bob").putFloat("health", 0).putFloatArray("pos", {}));  // malformed
    // Set only after the e2 and e3 rows, so those are refused for their own reasons and e4 alone
    // for the peace area. The single count below covers all three.
    me->isInPeaceArea = true;
    push(aiStats("e4", "bob"));
    EXPECT_EQ(ais().size(), 1u);
    EXPECT_TRUE(log.contains("malformed message 119 dropped"));
}

TEST_F(AiMiscRowsTest, HurtAnimationAndNewTargetReachTheNamedAiEnemy) {
    engine::GameObject& crux = engine.createObject("Crux");
    auto& fighter = engine.createObject("Guard").addComponent<RecordingEnemy>();
    fighter.transform().setParent(&crux.transform());
    // Registers the existing fighter under "g7", the id both rows below use to find it.
    NetworkedAI* ai = NetworkedAI::addNetworkedAI("g7", fighter);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(NetworkedAI::addNetworkedAI("other", fighter), ai);  // one component per fighter

    gs::Object hurt = msg(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM, "");
    push(hurt.putText("id", "g7").putText("aiName", "Guard"));
    EXPECT_EQ(fighter.hurts, 1);
    push(msg(NetworkCore::ACTION_REQ_NEW_AI_TARGET, "").putText("id", "g7").putText("aiName", "Guard").putText("target", "bob"));
    EXPECT_EQ(ais().size(), 1u);  // found, not made again
    // Still 1 from the first row: asking for a new target does not play the hurt reaction again.
    EXPECT_EQ(fighter.hurts, 1);
}

TEST_F(AiMiscRowsTest, RageEffectsApplyOnlyWhereTheSourceMayReachTheTarget) {
    NPCAttackComponent& npc = spawn(5, false);
    struct Case {
        const char* what;
        int effect;
        const char* from;  // "" = no key
        const char* to;
        bool toNpc;
        bool peace;             // bob, the source of most cases, stands in a peace area
        bool bobTargetsMe;      // bob's current opponent is the local player
        AttackComponent* hit;   // who gets the effect; none = nobody
    };
    // Neighbouring cases change one condition at a time. Effect 5 is stopped by the source's peace
    // area where 10 is not, and 15 lands on bob only while his target is the source. "5x" has to
    // fail as a whole, since reading just its leading digit would hit NPC 5.
    const Case cases[] = {
        {"attackable target", 5, "bob", "alice", false, false, false, me},
        {"source in a peace area", 5, "bob", "alice", false, true, false, nullptr},
        {"effect 10 goes anywhere", 10, "bob", "alice", false, true, false, me},
        {"on the source itself", 5, "alice", "alice", false, true, false, me},
        {"duel needs the target's opponent", 15, "alice", "bob", false, false, false, nullptr},
        {"duel with the target's opponent", 15, "alice", "bob", false, false, true, bob},
        {"npc by id", 5, "alice", "5", true, false, false, &npc},
        {"npc id not a number", 5, "alice", "5x", true, false, false, nullptr},
        {"no target", 5, "bob", "", false, false, false, nullptr},
        {"no source", 5, "", "alice", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fighters are shared by all cases, so an effect from the previous one must be
        // cleared. No case uses effect 0, so 0 means untouched.
        for (AttackComponent* f : std::initializer_list<AttackComponent*>{me, bob, &npc}) f->rageEffect = 0;
        bob->isInPeaceArea = c.peace;
        bob->setTarget(c.bobTargetsMe ? me : nullptr);
        gs::Object m = msg(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT, "");
        m.putInt("rageEffect", c.effect).putText("particles", "fx").putFloat("effectTime", 3).putFloat("effectMultiplier", 1.5f);
        m.putBool("targetIsNPC", c.toNpc);
        if (*c.from) m.putText("fromPlayerName", c.from);
        if (*c.to) m.putText("targetPlayerName", c.to);
        push(m);
        for (AttackComponent* f : std::initializer_list<AttackComponent*>{me, bob, &npc}) {
            EXPECT_EQ(f->rageEffect, f == c.hit ? c.effect : 0) << f->gameObject().name();
            // The multiplier is checked only on the fighter that was hit, because the others may
            // still hold the value of an earlier case; only rageEffect is reset.
            if (f == c.hit) {
                EXPECT_FLOAT_EQ(f->effectMultiplier, 1.5f);
            }
        }
    }
}

TEST_F(AiMiscRowsTest, RageActionPlaysOnTheNamedPlayerOrOnTheSenderForAnNpcTarget) {
    auto action = [](int effect, bool npc, const char* target) {
        gs::Object m = msg(NetworkCore::ACTION_ANNOUNCE_RAGE_ACTION);
        m.putInt("rageEffect", effect).putFloat("effectTime", 2).putFloat("effectMultiplier", 1).putBool("targetIsNPC", npc);
        if (*target) m.putText("targetPlayerName", target);
        return m;
    };
    push(action(3, false, "bob"));
    push(action(4, false, "carol"));  // nobody of that name here
    push(action(5, false, ""));
    push(action(6, true, "carol"));   // an NPC target: the sender plays it
    // 4 and 5 are missing because their targets are unknown or unnamed. 6 names the unknown
    // "carol" too, but its NPC flag sends it to the sender, bob.
    EXPECT_EQ(bob->rageActions, (std::vector<int>{3, 6}));
}

TEST_F(AiMiscRowsTest, DuelResultHurtsTheLoserAndEndsTheDuel) {
    auto& manager = engine.createObject("NerdRageManager").addComponent<game::NerdRageManager>();
    game::NerdRageManager::damageMultiplier = 2;
    NetworkCore& bobHub = connectRoomHub("bob");
    auto points = [](const char* name, int p) {
        return msg(NetworkCore::ACTION_NERDRAGE_POINTS, "").putText("myPlayerName", name).putInt("myPoints", p);
    };
    // Bob's client announces its points; they have reached alice once a later marker has.
    auto fromBob = [&](int p) {
        bobHub.announceRagePoints("bob", p);
        // Without this flush the server could push the marker before it has read bob's points, and
        // the checks would run too early.
        flushToServer(bobHub);
        push(msg(MARKER_CODE, ""));
    };
    // Every round needs the full set-up again, since a result clears isUsing and takes life from
    // the loser.
    auto duel = [&](int own) {
        game::NerdRageManager::isUsing = true;
        game::NerdRageManager::opponentPlayer = engine::Ref<AttackComponent>(bob);
        game::NerdRageManager::maxOpponentPoints = 100;
        manager.setPoints(own);
        me->setMaxLife(100);
        bob->setMaxLife(100);
        me->setLife(100);
        bob->setLife(100);
    };

    duel(3);
    // If either of these rows counted as the opponent's 0 points, alice's 3 would win and isUsing
    // would already be false.
    push(points("alice", 0));  // the own broadcast coming back
    push(points("bob", 0));    // no attested sender: nobody's points
    EXPECT_TRUE(game::NerdRageManager::isUsing);
    fromBob(1);
    EXPECT_EQ(manager.resultStatus, "NerdRageWon");
    EXPECT_FLOAT_EQ(bob->getLife(), 94);  // 3 points x 2 x strength 1
    EXPECT_FLOAT_EQ(bob->getEnergy(), 0);
    EXPECT_FALSE(game::NerdRageManager::isUsing);
    // 9 against 3 would be a defeat, so the unchanged status shows the points were ignored.
    fromBob(9);  // no duel running any more
    EXPECT_EQ(manager.resultStatus, "NerdRageWon");

    duel(2);
    fromBob(2);
    EXPECT_EQ(manager.resultStatus, "NerdRageTie");
    EXPECT_FLOAT_EQ(me->getLife(), 100);

    duel(0);
    // 60 points times the multiplier 2 is more than the 100 life, and the life stops at 0 instead
    // of going negative.
    fromBob(60);
    EXPECT_EQ(manager.resultStatus, "NerdRageLost");
    EXPECT_FLOAT_EQ(me->getLife(), 0);
    EXPECT_TRUE(me->isDead);
}

TEST_F(AiMiscRowsTest, GotoLocationTravelsAtOnceOrLateOnlyWhenNotThereYet) {
    std::vector<std::string> loaded;
    // Records the scene name and loads nothing, so the active scene stays the same and the later
    // row for it still counts as already there.
    NetworkCore::loadLevel = [&](std::string_view scene) { loaded.emplace_back(scene); };
    game::ZELUtil::inputable = true;  // as a scene's set-up leaves it; a travel waits while it is off
    const engine::Scene* scene = engine.scenes().activeScene();
    const std::string here = scene ? scene->name() : std::string();
    auto go = [](const std::string& map, int delay) {
        return msg(NetworkCore::ACTION_GOTO_LOCATION, "").putText("map", map).putInt("delay", delay).putBool("closeUI", true);
    };
    push(go(here, 0).putText("dim", "duel3"));  // at once, even into the scene the player is in
    advance(1.0);                               // the travel's own second before the load
    EXPECT_EQ(loaded, std::vector<std::string>{here});
    EXPECT_EQ(me->expliciteRoomNameToGoTo, "duel3");
    EXPECT_EQ(game::GameStart::onlineMap, here);

    push(go(here, 5));  // late, and the player is there already
    push(go("Park", 5));
    game::ZELUtil::inputable = true;  // the first travel switched it off; the loader turns it on again
    // At 5.5 seconds the delay of 5 is over but the travel's own second is not, so nothing new has
    // loaded; the next second passes the 6 it takes.
    advance(5.5);
    EXPECT_EQ(loaded.size(), 1u);
    advance(1.0);
    EXPECT_EQ(loaded, (std::vector<std::string>{here, "Park"}));
    EXPECT_EQ(me->expliciteRoomNameToGoTo, "");  // no room named this time
}

TEST_F(AiMiscRowsTest, TradeAcceptOpensOnlyInAPeaceAreaElseTheTradeEnds) {
    push(msg(NetworkCore::ACTION_TRADE_ACCEPT, "").putText("with", "bob"));
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_TRADE_EXIT).empty(); }));
    EXPECT_EQ(engine.find("TradeUI"), nullptr);
    me->isInPeaceArea = true;
    push(msg(NetworkCore::ACTION_TRADE_ACCEPT, "").putText("with", "bob"));
    game::TradeUI* screen = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        engine::GameObject* o = engine.find("TradeUI");
        screen = o ? o->getComponent<game::TradeUI>() : nullptr;
        return screen != nullptr;
    }));
    EXPECT_EQ(screen->partner, "bob");
    EXPECT_TRUE(screen->disablePaging);
    ASSERT_TRUE(screen->getItems);
    int answers = 0;
    // Each call adds 1 plus its row count, so a total of 1 can only mean one call with an empty
    // list. A second call or a single row would make it 2.
    screen->getItems([&](const std::vector<game::GenericListItem*>& rows) { answers += 1 + int(rows.size()); }, 0, screen);
    EXPECT_EQ(answers, 1);  // one answer, no rows
}

TEST_F(AiMiscRowsTest, TrackLogsLocallyAndACompletedGoalHidesTheGoalButton) {
    auto& button = engine.createObject("GoalButton").addComponent<game::GoalButton>();
    button.setVisible(true, true);
    // An ordinary tracking text comes first, to show that the button goes away because of
    // "GoalComplete" and not because of any tracking row.
    push(msg(NetworkCore::ACTION_TRACK, "").putText("msg", "Shop Opened"));
    EXPECT_TRUE(game::GoalButton::isShown);
    push(msg(NetworkCore::ACTION_TRACK, "").putText("msg", "GoalComplete"));
    EXPECT_FALSE(game::GoalButton::isShown);
    EXPECT_FALSE(button.isHighlighted());
    // The event is logged under the text without its space.
    EXPECT_TRUE(analytics.has("ShopOpened"));
    EXPECT_TRUE(analytics.has("GoalComplete"));
    EXPECT_TRUE(received(NetworkCore::ACTION_TRACK).empty());  // logged here only
}

} // namespace
