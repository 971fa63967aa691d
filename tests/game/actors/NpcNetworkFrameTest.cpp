// The networked NPC's frame on the client that controls it and on a puppet's client, with a hub that only
// records what it would send.

#include "ActorsFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "items/VorlikItem.h"
#include "quests/NewQuest.h"
#include "ui/PlayerNameLabel.h"
#include "ui/Toolkit.h"
#include "combat/AiWeapon.h"

#include "engine/world/Physics.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "phone/Phone.h"

#include "behaviour/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Navigation.h"

#include <gtest/gtest.h>

namespace {

using game::NetworkCore;
using game::NetworkedNPC;
using game::NPCAttackComponent;
using game::NPCPool;

using actorstest::RecordingHub;

// Runs networked NPCs through engine frames and checks which messages they hand to a hub that sits
// on the local player's object. A typical test spawns from the pool, decides whether this client
// controls the NPC, empties the hub's list, advances time by a chosen amount and then counts
// messages by action. The pool, player and hub are rebuilt for each test, but the login flag,
// tuning values, walkable areas and behaviour queue are statics, so they are put back around each
// one. Much of the checking is timing: runs end a little after a deadline, so that the expected
// count does not hang on one frame.
class NpcNetworkFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run state is reset and the types are registered before findOrCreate below, which has
        // to build the pool from them.
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::resetRun();
        // With no warm-up count in the configuration the pool builds nothing ahead, so the NPCs in
        // a test are the ones it spawns itself.
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        game::registerActorTypes();
        game::QuestInitializer::isDoneInitForBlendVarSake = true;
        pool = game::ZELUtil::findOrCreate<NPCPool>();
        ASSERT_NE(pool, nullptr);
        engine.createObject("CharacterRoot");
        engine::GameObject& me = engine.createObject("Player");
        player = &me.addComponent<game::PlayerAttackComponent>();
        player->nickName = "alice";
        hub = &me.addComponent<RecordingHub>();
        hub->playerName = "alice";
        // More than a check: this lookup leaves the player cached. Where the cache is cleared
        // again, the NPCs send nothing until the next lookup.
        ASSERT_EQ(game::ZELUtil::getPlayer(), player);
        NetworkCore::isLoggedIn = true;
    }
    // Runs while the engine member is still alive, and also after a failed ASSERT has left a test
    // early. Walkable areas or a login flag set by such a test therefore do not reach the next
    // one.
    void TearDown() override {
        NetworkCore::isLoggedIn = false;
        game::QuestInitializer::isDoneInitForBlendVarSake = false;
        engine::NavMesh::clearAreas();
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }
    // Spawns a level 10 Thug that is no quest drop. Control is set after spawning, and unless the
    // test asks for the behaviour tree it is stopped, so that the tree cannot steer the NPC or
    // count as activity.
    NPCAttackComponent& spawn(std::int32_t id, bool mine, bool withTree = false) {
        NPCAttackComponent* npc = pool->spawnNPC("Thug", id, 10, false);
        EXPECT_NE(npc, nullptr);
        npc->networkSync->setMine(mine);
        if (!withTree) npc->stopBehaviorTree();
        return *npc;
    }
    // Frames of 1/60 s for `seconds`, moving the NPC by `velocity` units a second.
    void run(NPCAttackComponent& npc, double seconds, glm::vec3 velocity = {}) {
        // The added half rounds to the nearest frame, so a product just below a whole number loses
        // none: 3.1 s gives 186 frames.
        const int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The NPC is moved before the step, so each frame sees a displacement of velocity /
            // 60, which over 1/60 s is the velocity asked for.
            npc.transform().setPosition(npc.transform().position() + velocity / 60.0f);
            engine.step(1.0 / 60.0);
        }
    }

    engine::Engine engine;
    engine::LogCapture log;
    NPCPool* pool = nullptr;
    game::PlayerAttackComponent* player = nullptr;
    RecordingHub* hub = nullptr;
};

// Each case gives the NPC one kind of motion and counts its announcements between two bounds,
// since a timer may fall due a frame earlier or later.
TEST_F(NpcNetworkFrameTest, TheControllerAnnouncesByHowTheNpcMovesAndChecksItsRange) {
    struct Case {
        const char* what;
        glm::vec3 velocity;
        double seconds;
        int low, high;  // announcements in that time
    };
    // The bounds follow from the intervals. Standing for 9 s at one per 3 s gives 3; walking for 3
    // s at about three a second gives 9, or 8 if the last falls just outside; rising for 1 s gives
    // one for each of 60 frames, less one at most.
    const Case cases[] = {
        {"standing: every 3 s", {0, 0, 0}, 9.0, 3, 3},
        {"walking: about three a second", {3, 0, 0}, 3.0, 8, 9},
        {"rising fast: every frame", {0, 4, 0}, 1.0, 59, 60},
    };
    std::int32_t id = 10;
    for (const Case& c : cases) {
        NPCAttackComponent& npc = spawn(++id, true);
        run(npc, 0.5);  // motion tracking is ready
        // Drops what was sent while the motion tracking settled, so that the count starts with the
        // case's own movement.
        hub->sent.clear();
        // The tree is off here: the test keeps the NPC from counting as idle.
        for (int i = 0; i < int(c.seconds); ++i) {
            npc.networkSync->markActive();
            run(npc, 1.0, c.velocity);
        }
        const auto announced = hub->of(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC);
        EXPECT_GE(int(announced.size()), c.low) << c.what;
        EXPECT_LE(int(announced.size()), c.high) << c.what;
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back().getInt("id"), id);
        EXPECT_EQ(*announced.back().getText("objN"), "Thug");
        // Taken out of play so that it announces nothing during the next case. The pool hands the
        // same object out again there, under the next id.
        pool->returnToPool(npc);
    }
    // One range check every 4 s while in control.
    NPCAttackComponent& npc = spawn(30, true);
    hub->sent.clear();
    for (int i = 0; i < 9; ++i) {
        npc.networkSync->markActive();
        run(npc, 1.0);
    }
    // Checks fall due at about 4 s and 8 s of the 9 s; a third would need 12 s.
    EXPECT_EQ(hub->of(NetworkCore::ACTION_CHECK_NPC_OUT_OF_RANGE).size(), 2u);
}

TEST_F(NpcNetworkFrameTest, AStuckNpcIsKilledAndAQuietOneFlees) {
    // Off the walkable ground for 5 s: killed, its death announced.
    engine::NavMesh::addArea(engine::Bounds::fromCenterSize({1000, 0, 1000}, {10, 10, 10}));
    engine.runFor(0.5);  // game time 0 is no activity at all
    NPCAttackComponent& stuck = spawn(1, true);
    // Half a second past the 5 s limit. Nobody calls markActive here, so the idle time runs on
    // undisturbed.
    run(stuck, 5.5);
    EXPECT_TRUE(stuck.isDead);
    EXPECT_TRUE(log.contains("IS mine: detected idle netowrkedNPC !agent.isOnNavMesh: Thug(1).. killing it"));
    ASSERT_EQ(hub->of(NetworkCore::ACTION_ANNOUNCE_AI_DIE).size(), 1u);
    // Without this the next NPC would be off the ground too, and would be killed after 5 s instead
    // of fleeing after 10 s.
    engine::NavMesh::clearAreas();

    // On the ground but quiet for 10 s: it switches to its flee tree.
    NPCAttackComponent& quiet = spawn(2, true, true);
    std::string why;
    // A tree that does nothing but wait for 100 s. It cannot finish within the 10.5 s below, so
    // the NPC stays quiet and a change of asset can only come from the idle check.
    auto still = bt::TreeAsset::fromJson(nlohmann::json::parse(R"({"type": "BehaviourTreeAsset", "fields": {
        "root": {"type": "Wait", "fields": {"duration": 100}}}})"), "still", why);
    ASSERT_TRUE(still);
    quiet.getTree()->setAsset(still);
    run(quiet, 9.5);
    // Looked at after 9.5 s and again after 10.5 s, on either side of the 10 s limit.
    EXPECT_EQ(quiet.getTree()->asset(), still);
    run(quiet, 1.0);
    EXPECT_EQ(quiet.getTree()->asset(), quiet.fleeBehavior);
    EXPECT_FALSE(quiet.isDead);
}

TEST_F(NpcNetworkFrameTest, APuppetStopsItsTreeGlidesAndAsksForControlWhenSilent) {
    engine.runFor(0.5);
    // Spawned directly, because spawn() would stop the tree by default and the test has to see the
    // puppet stop it by itself.
    NPCAttackComponent& puppet = *pool->spawnNPC("Thug", 5, 10, false);  // announced by another client
    NetworkedNPC& sync = *puppet.networkSync;
    ASSERT_FALSE(sync.isMine());
    ASSERT_TRUE(puppet.hasBehaviorTree());  // the one its creation started
    run(puppet, 1.05);  // within a second
    EXPECT_FALSE(puppet.hasBehaviorTree());

    // A first update jumps there without turning; a near one glides; a tiny one stops the glide.
    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    // Makes the next update count as the first one, which jumps whatever the distance.
    sync.hasNetworkPosition = false;
    sync.setNetworkState({5, 0, 0}, turned);
    EXPECT_EQ(puppet.transform().position(), glm::vec3(5, 0, 0));
    EXPECT_FALSE(sync.isInterpolating);
    EXPECT_NE(puppet.transform().rotation(), turned);
    // 12 units from x = 5, short of the 25 that make a jump. The catch-up factor grows with the
    // distance: 2.2 for these 12 units, 2.1 for 6 in the pool's test.
    sync.setNetworkState({17, 0, 0}, turned);
    EXPECT_TRUE(sync.isInterpolating);
    EXPECT_FLOAT_EQ(sync.catchUpFactor, 2.2f);
    run(puppet, 2.0);
    // A lower bound and not 17 itself: the test does not rely on the glide having arrived exactly.
    EXPECT_GT(puppet.transform().position().x, 15.0f);
    // Measured from where the puppet is now, so the offset is 0.05 wherever the glide has got to.
    sync.setNetworkState(puppet.transform().position() + glm::vec3(0.05f, 0, 0), turned);
    EXPECT_FALSE(sync.isInterpolating);
    sync.setNetworkState({60, 0, 0}, turned);  // 25 units and more: a jump again
    EXPECT_EQ(puppet.transform().position(), glm::vec3(60, 0, 0));

    // Its animation states are not announced, yet they count as life.
    hub->sent.clear();
    run(puppet, 2.0);
    sync.reportAnimState(42);
    EXPECT_TRUE(hub->of(NetworkCore::ACTION_ANIM_NPC).empty());
    // This moves the start of the silence to now. The 2 s run just before therefore does not count
    // towards the 3 s below.
    EXPECT_FLOAT_EQ(sync.lastActivityTime, engine.time());

    // Silent for 3 s: it asks for control, and again every 3 s.
    run(puppet, 3.1);
    // The list is not cleared between the two runs, so the counts add up: one request after 3.1 s
    // of silence, two after 6.1 s.
    EXPECT_EQ(hub->of(NetworkCore::ACTION_REQ_AI).size(), 1u);
    run(puppet, 3.0);
    EXPECT_EQ(hub->of(NetworkCore::ACTION_REQ_AI).size(), 2u);
    EXPECT_EQ(hub->of(NetworkCore::ACTION_REQ_AI).back().getInt("id"), 5);

    // The controller's animation states are announced.
    sync.setMine(true);
    sync.reportAnimState(42);
    ASSERT_EQ(hub->of(NetworkCore::ACTION_ANIM_NPC).size(), 1u);
    EXPECT_EQ(hub->of(NetworkCore::ACTION_ANIM_NPC).front().getInt("h"), 42);
}

TEST_F(NpcNetworkFrameTest, EnablingBringsTheAgentBackAFrameLaterAndSetsTheTreeInterval) {
    // Set before spawning because the interval is taken over when the NPC is enabled. It is
    // static, so the last line of the test puts it back to 0.25.
    NPCAttackComponent::tickFrequency = 0.5f;
    NPCAttackComponent& first = spawn(1, true, true);
    // Returning the NPC and spawning the same template again yields the same object, so the second
    // spawn is a re-enabling and not a creation.
    pool->returnToPool(first);
    NPCAttackComponent& npc = spawn(2, true, true);
    ASSERT_EQ(&npc, &first);
    engine::NavMeshAgent* agent = npc.navAgent.get();
    ASSERT_NE(agent, nullptr);
    // Still off right after the spawn: the agent comes back from a wait that needs frames, and the
    // two steps below give it those.
    EXPECT_FALSE(agent->enabled());
    engine.step();
    engine.step();
    EXPECT_TRUE(agent->enabled());
    EXPECT_FLOAT_EQ(bt::TreeSystem::instance(engine).updateInterval(), 0.5f);
    NPCAttackComponent::tickFrequency = 0.25f;
}

// Hits one NPC with four kinds of attacker. The message identifies the attacker by name in atk1 or
// by NPC id in atk2, and a hit by an NPC that another client controls sends nothing.
TEST_F(NpcNetworkFrameTest, AHitIsReportedWithItsAttackerByKind) {
    NPCAttackComponent& npc = spawn(1, true);
    NPCAttackComponent& mineNpc = spawn(2, true);
    NPCAttackComponent& otherNpc = spawn(3, false);
    mineNpc.enemyType = otherNpc.enemyType = 9;
    // Created directly and not by the pool, so it has no id from a spawn; the report carries its
    // nickname instead.
    auto& wild = engine.createObject("wild").addComponent<NPCAttackComponent>();
    wild.enemyType = 255;
    wild.nickName = "Wild";
    // An empty optional means that the field must be missing from the message. That differs from
    // 0, which the local player's hit does send in atk2.
    struct Case {
        const char* what;
        game::AttackComponent* attacker;
        bool reported;
        std::optional<std::string> atk1;
        std::optional<std::int32_t> atk2;
    };
    const Case cases[] = {
        {"the local player", player, true, std::nullopt, 0},
        {"a controlled NPC", &mineNpc, true, std::nullopt, 2},
        {"an NPC controlled elsewhere", &otherNpc, false, std::nullopt, std::nullopt},
        {"a fighter of every side", &wild, true, std::string("Wild"), std::nullopt},
    };
    for (const Case& c : cases) {
        hub->sent.clear();
        // Full life before each hit, so that the damage of earlier cases cannot add up to a death.
        npc.setLife(npc.getMaxLife());
        npc.receiveHit(*c.attacker, nullptr, true);
        const auto health = hub->of(NetworkCore::ACTION_ANNOUNCE_AI_HEALTH);
        ASSERT_EQ(health.size(), c.reported ? 1u : 0u) << c.what;
        if (!c.reported) continue;
        EXPECT_EQ(health[0].getInt("id"), 1);
        // The message carries the life left after the hit, not the damage done.
        EXPECT_FLOAT_EQ(*health[0].getFloat("health"), npc.getLife());
        EXPECT_EQ(health[0].getText("atk1") ? std::optional<std::string>(*health[0].getText("atk1")) : std::nullopt, c.atk1) << c.what;
        EXPECT_EQ(health[0].getInt("atk2"), c.atk2) << c.what;
    }
}

// The slowdown comes by chance, so the test kills one NPC after another until it happens, giving
// up after 300.
TEST_F(NpcNetworkFrameTest, OfflineADeathMaySlowTimeUntilItsDeathEvent) {
    NetworkCore::isLoggedIn = false;
    NetworkCore::isNetworkMode = false;
    bool slowed = false;
    for (int i = 0; i < 300 && !slowed; ++i) {
        NPCAttackComponent& npc = spawn(100 + i, true);
        npc.kill();
        slowed = engine.timeScale() < 1.0f;
        // The NPC whose death slowed time is kept out of the pool, because its death event still
        // has to restore the normal speed.
        if (!slowed) pool->returnToPool(npc);
    }
    ASSERT_TRUE(slowed);
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.2f);
    // 6 s at a speed of 0.2 are 1.2 s of game time, just beyond the event.
    engine.runFor(6.0);  // a second of game time at a fifth of the speed
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    EXPECT_TRUE(hub->sent.empty());  // nothing is announced or looted offline
}

TEST_F(NpcNetworkFrameTest, BeforeALocalPlayerExistsNothingIsSent) {
    // Undoes the lookup made in SetUp. The player object is still there, but the NPC's frames do
    // not look for it themselves, so for them there is no local player yet.
    game::ZELUtil::clearPlayerCache();
    NPCAttackComponent& npc = spawn(1, true);
    // 5 s are longer than both the 3 s standing announcement and the 4 s range check, so each
    // would have been sent by now.
    for (int i = 0; i < 5; ++i) {
        npc.networkSync->markActive();
        run(npc, 1.0);
    }
    npc.networkSync->requestAI();
    EXPECT_TRUE(hub->sent.empty());
    // Once the player is there, its hub carries the NPC's messages.
    ASSERT_EQ(game::ZELUtil::getPlayer(), player);
    // The getPlayer call above is what makes the difference: it finds the player again, and the
    // same 5 s now produce messages.
    for (int i = 0; i < 5; ++i) {
        npc.networkSync->markActive();
        run(npc, 1.0);
    }
    EXPECT_FALSE(hub->of(NetworkCore::ACTION_CHECK_NPC_OUT_OF_RANGE).empty());
    EXPECT_FALSE(hub->of(NetworkCore::ACTION_ANNOUNCE_NETWORKED_NPC).empty());
}

TEST_F(NpcNetworkFrameTest, OtherPlayersCharactersDropNoLootOfThisClients) {
    // Counts the items that appear over twelve deaths. Several deaths give a drop that does not
    // come each time a chance to show, and the difference is taken per death because earlier items
    // would stay in the scene.
    auto drops = [&] {
        int made = 0;
        for (int i = 0; i < 12; ++i) {
            auto& remote = engine.createObject("remote").addComponent<game::NetworkAttackComponent>();
            remote.remotePlayerIsDead = true;
            const std::size_t before = engine.findObjectsOfType<game::VorlikItem>().size();
            remote.kill();
            made += int(engine.findObjectsOfType<game::VorlikItem>().size() - before);
        }
        return made;
    };
    NetworkCore::isNetworkMode = false;
    EXPECT_EQ(drops(), 0);
    NetworkCore::isNetworkMode = true;
    EXPECT_EQ(drops(), 0);  // what a beaten player sheds is the server's to drop
    // TearDown does not touch this flag, so the test puts it back itself.
    NetworkCore::isNetworkMode = false;
}

TEST_F(NpcNetworkFrameTest, EveryShotAnnouncesOnePointUnderTheLocalPlayersName) {
    NPCAttackComponent& gunman = *pool->spawnNPC("Gunman", 1, 10, false);
    gunman.networkSync->setMine(true);
    gunman.stopBehaviorTree();
    engine.step();
    // Gives the player a body that a bullet can meet; its centre is raised 1 unit above the
    // player's origin.
    auto& body = player->gameObject().addComponent<engine::CapsuleCollider>();
    body.center = {0, 1, 0};
    struct Case {
        const char* what;
        glm::vec3 playerAt;
        bool wall;
        std::int16_t announced;
    };
    // The first two cases differ in distance alone, 20 against 460 units, and send the same kind
    // of message. The wall of the third is 1 deep at z = 10, so it fills 9.5 to 10.5, in front of
    // the player at 20.
    const Case cases[] = {
        {"a fighter hit: where it looked", {0, 0, 20}, false, NetworkCore::ACTION_ANNOUNCE_LOOK_AT},
        {"nothing within reach: where it looked", {0, 0, 460}, false, NetworkCore::ACTION_ANNOUNCE_LOOK_AT},
        {"scenery hit: where the bullet struck", {0, 0, 20}, true, NetworkCore::ACTION_ANNOUNCE_BULLET_HIT_POINT},
    };
    for (const Case& c : cases) {
        player->transform().setPosition(c.playerAt);
        engine::GameObject* wall = nullptr;
        if (c.wall) {
            wall = &engine.createObject("wall");
            wall->transform().setPosition({0, 1.5f, 10});
            wall->addComponent<engine::BoxCollider>().size = {5, 5, 1};
        }
        engine.step();
        // Cleared after the step, since a controlled NPC may announce itself in that frame. What
        // follows counts messages of all kinds, so one shot must not send both points.
        hub->sent.clear();
        gunman.aiWeapon->fire(*player);
        ASSERT_EQ(hub->sent.size(), 1u) << c.what;
        EXPECT_EQ(hub->sent[0].getShort("a"), c.announced) << c.what;
        EXPECT_EQ(*hub->sent[0].getText("playerName"), "alice");
        // Removed at once, so that a case added after this one would not fire into the old wall.
        if (wall) engine.destroyImmediate(wall);
    }
}

TEST_F(NpcNetworkFrameTest, ReinforcementsAndLootNameTheirFighters) {
    NPCAttackComponent& npc = spawn(1, true);
    NPCAttackComponent& rival = spawn(2, true);
    // A position away from the origin, so that the one sent with the call can be told from a
    // default.
    npc.transform().setPosition({4, 0, 0});
    npc.callReinforcements(player);
    npc.callReinforcements(&rival);
    const auto calls = hub->of(NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(*calls[0].getText("targetName"), "alice");
    // A player is given by name with id 0, an NPC by its id, 2 in the second call.
    EXPECT_EQ(calls[0].getInt("targetNpcId"), 0);
    EXPECT_EQ(calls[0].getInt("npcType"), 3);
    EXPECT_EQ(*calls[0].getFloatArray("aoi"), (std::vector<float>{4, 0, 0}));
    EXPECT_EQ(*calls[1].getText("targetName"), "");
    EXPECT_EQ(calls[1].getInt("targetNpcId"), 2);

    // Killed by another NPC: its death is told without a killer, and there is no loot to report.
    const auto& wall = game::PlatformServices::phone().offerWall().completedActions();
    // The list is held by reference and grows with later deaths, so its size has to be noted
    // before the first one.
    const std::size_t wallBefore = wall.size();
    // The target at the moment of death decides who counts as the killer, so it is set before
    // kill().
    npc.setTarget(&rival);
    npc.kill();
    const auto died = hub->of(NetworkCore::ACTION_ANNOUNCE_AI_DIE);
    ASSERT_EQ(died.size(), 1u);
    EXPECT_FALSE(died[0].contains("killer"));
    EXPECT_TRUE(hub->of(NetworkCore::ACTION_SET_NPC_LOOT).empty());
    EXPECT_FALSE(npc.killedByPlayer);
    EXPECT_EQ(wall.size(), wallBefore);  // no offer-wall action for a beating the player did not do

    // Killed by the local player: the loot goes once, then the NPC goes back to the pool at the end of its
    // death and its quest loses a target of its name.
    NPCAttackComponent& looted = spawn(3, true);
    auto& quest = engine.createObject("quest").addComponent<game::NewQuest>();
    // The same name twice: one death must take away a single entry and leave the other.
    quest.remainingTargets = {"Thug", "Thug"};
    looted.currentQuest = engine::Ref<game::NewQuest>(quest);
    looted.setTarget(player);
    looted.kill();
    EXPECT_EQ(hub->of(NetworkCore::ACTION_SET_NPC_LOOT).size(), 1u);
    EXPECT_TRUE(looted.lootReported);
    ASSERT_EQ(wall.size(), wallBefore + 1);
    EXPECT_EQ(wall.back().actionId, "beatNPC");
    // Long enough for the whole death, including the return to the pool. After that the id is
    // free, the object is inactive and it has let go of its quest, so its next life starts without
    // one.
    engine.runFor(10.0, 0.1);
    EXPECT_EQ(pool->getNetworkedNPC(3), nullptr);
    EXPECT_FALSE(looted.gameObject().activeSelf());
    EXPECT_EQ(quest.remainingTargets.size(), 1u);
    EXPECT_FALSE(looted.currentQuest);
    // The list was not cleared since the kill, so a count of 1 shows that the end of the death did
    // not send the loot again.
    EXPECT_EQ(hub->of(NetworkCore::ACTION_SET_NPC_LOOT).size(), 1u);
}

TEST_F(NpcNetworkFrameTest, AFighterWithAHeadBoneGetsAHeadVolume) {
    engine::GameObject& avatar = engine.createObject("avatar");
    // Moves down one bone per turn of the loop, so each is the child of the one before and this
    // ends on Bone_003, the head.
    engine::Transform* parent = &avatar.transform();
    for (const char* name : {"model", "Armature", "mainBone", "Bone_001", "Bone_002", "Bone_003"}) {
        engine::GameObject& bone = engine.createObject(name);
        bone.transform().setParent(parent, false);
        parent = &bone.transform();
    }
    // Added after the bones, because the head volume is built as the component is added: it is
    // checked below without a single frame in between.
    avatar.addComponent<game::NetworkAttackComponent>();
    engine::GameObject& head = parent->gameObject();
    auto* sphere = head.getComponent<engine::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_FLOAT_EQ(sphere->center->x, -2.45609f);
    EXPECT_FLOAT_EQ(sphere->center->z, 0.9899996f);
    auto* body = head.getComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Kinematic and without gravity, the volume stays with its bone and does not fall away from
    // it.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());

    // A fighter without that bone gets none.
    auto& plain = engine.createObject("plain").addComponent<game::NetworkAttackComponent>();
    EXPECT_TRUE(plain.gameObject().getComponentsInChildren<engine::SphereCollider>(true).empty());
}

TEST_F(NpcNetworkFrameTest, TheNameTagShowsAHostileSpellAndFollowsItsSwitches) {
    engine::GameObject& avatar = engine.createObject("dave");
    engine::GameObject& tag = engine.createObject("nameTag");
    tag.transform().setParent(&avatar.transform(), false);
    auto& label = tag.addComponent<game::PlayerNameLabel>();
    // The tag and its text must exist before the fighter component is added, which finds the tag
    // under the avatar by itself.
    engine.createObject("PlayerNameLabel", &tag.transform()).addComponent<ui::UILabel>();  // the tag's text
    auto& dave = avatar.addComponent<game::NetworkAttackComponent>();
    dave.nickName = "dave";
    // Not an enemy to begin with, so the red name can only come from the hostile spell.
    dave.isEnemyWithPlayer = false;
    ASSERT_EQ(dave.nameTagObject.get(), &tag);

    dave.temporarilyBecomeHostile(5);
    EXPECT_EQ(label.text, "[08A0FF][1][-][FF0000]dave[-]");
    EXPECT_FLOAT_EQ(dave.seekDistance, 1000);
    // Half a second past the 5 s spell. The name's colour goes back from FF0000 to FFFFFF and the
    // seek distance from 1000 to 35.
    engine.runFor(5.5, 0.1);
    EXPECT_EQ(label.text, "[08A0FF][1][-][FFFFFF]dave[-]");
    EXPECT_FLOAT_EQ(dave.seekDistance, 35);

    dave.setNameTagVisible(false);
    EXPECT_FALSE(tag.activeSelf());
    dave.showNameTag();
    EXPECT_TRUE(tag.activeSelf());
    // Showing the tag this way also highlights it, beyond making it active.
    EXPECT_TRUE(label.highlighted);
}

TEST_F(NpcNetworkFrameTest, AnNpcWalksWithoutFallingAndItsDeadBodyMayOnlySink) {
    NPCAttackComponent& npc = spawn(1, true);
    auto& body = npc.gameObject().addComponent<engine::Rigidbody>();
    // The body was added after the first spawn, and its settings are applied when the NPC is
    // enabled, so it goes through the pool once more.
    pool->returnToPool(npc);
    ASSERT_EQ(pool->spawnNPC("Thug", 2, 10, false), &npc);  // enabled again, now with its body
    EXPECT_EQ(body.constraints(), 116);
    EXPECT_FALSE(body.useGravity());
    EXPECT_TRUE(npc.getBodyCollider()->enabled());
    npc.kill();
    // The flags change from 116 = 64 + 32 + 16 + 4 to 122 = 64 + 32 + 16 + 8 + 2: the 4 is
    // released while 8 and 2 are added.
    EXPECT_EQ(body.constraints(), 122);
    EXPECT_FALSE(npc.getBodyCollider()->enabled());
    engine.runFor(6.5, 0.1);  // its death event, then the sink delay
    // Gravity comes on only after the delay, with the collider already off since the kill, so
    // nothing holds the body up. The next spawn has to undo both.
    EXPECT_TRUE(body.useGravity());
}

} // namespace
