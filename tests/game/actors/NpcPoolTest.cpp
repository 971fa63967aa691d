// The NPC pool: spawning with its interval, reuse by template, returning everything, the warm-up; and the
// networked NPC's state updates.

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

namespace {

using game::NetworkedNPC;
using game::NPCAttackComponent;
using game::NPCPool;

class NpcPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::resetRun();
        game::RemoteContent::config = nlohmann::json::object();
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        game::registerActorTypes();
    }
    void TearDown() override {
        NPCPool::resetRun();
        game::EnemyAttackComponent::things.clear();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }

    NPCPool& makePool() {
        NPCPool* pool = game::ZELUtil::findOrCreate<NPCPool>();
        EXPECT_NE(pool, nullptr);
        EXPECT_EQ(NPCPool::get(), pool);
        return *pool;
    }

    engine::Engine engine;
    engine::LogCapture log;
};

TEST_F(NpcPoolTest, SpawnWithinTheIntervalIsRefusedAndChangesNothing) {
    NPCPool& pool = makePool();
    engine.runFor(1.0, 0.05);  // away from the start of game time
    struct Case {
        float minInterval;
        double gap;  // seconds since the previous spawn that was not refused
        bool spawned;
    };
    const Case cases[] = {
        {0.0f, 0.0, true},   // no interval: never refused
        {0.2f, 0.1, false},  // the announced NPC 0.1 s after the last spawn
        {0.2f, 0.1, true},   // 0.2 s after it now: the refusal did not move the clock
        {0.2f, 0.25, true},
        {0.0f, 0.0, true},
    };
    std::int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        engine.runFor(c.gap, 0.05);
        const float before = pool.lastSpawnTime;
        NPCAttackComponent* npc = pool.spawnNPC("Thug", ++id, 10, false, c.minInterval);
        EXPECT_EQ(npc != nullptr, c.spawned);
        EXPECT_EQ(pool.getNetworkedNPC(id) != nullptr, c.spawned);
        EXPECT_FLOAT_EQ(pool.lastSpawnTime, c.spawned ? engine.time() : before);
    }
    EXPECT_EQ(pool.getNetworkedNPCCount(), 4);
}

TEST_F(NpcPoolTest, ReturnedNpcIsTheFirstReusedForItsTemplate) {
    NPCPool& pool = makePool();
    NPCAttackComponent* first = pool.spawnNPC("Thug", 5, 10, true);
    ASSERT_NE(first, nullptr);
    NetworkedNPC& sync = *first->networkSync;
    EXPECT_EQ(first->gameObject().name(), "Thug");
    EXPECT_EQ(sync.id, 5);
    EXPECT_EQ(pool.getNetworkedNPC(5), &sync);
    EXPECT_EQ(first->getLevel(), 10);
    EXPECT_FLOAT_EQ(first->getMaxLife(), 400);
    EXPECT_TRUE(first->isQuestDrop());
    sync.setMine(true);
    first->setLife(12);  // hurt before it goes
    auto& opponent = engine.createObject("Opponent").addComponent<game::AttackComponent>();
    first->setTarget(&opponent);
    ASSERT_EQ(first->getTarget(), &opponent);

    pool.returnToPool(*first);
    EXPECT_EQ(pool.getNetworkedNPC(5), nullptr);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_TRUE(first->isDead);
    EXPECT_FALSE(sync.isMine());
    EXPECT_FALSE(first->hasBehaviorTree());
    EXPECT_EQ(sync.id, 0);
    ASSERT_EQ(pool.pools["Thug"].size(), 1u);
    pool.returnToPool(*first);  // a second return files it once only
    EXPECT_EQ(pool.pools["Thug"].size(), 1u);

    // Another template does not take it; its own does, with the new id and level and full life.
    NPCAttackComponent* bully = pool.spawnNPC("Bully", 6, 1, false);
    ASSERT_NE(bully, nullptr);
    EXPECT_NE(bully, first);
    NPCAttackComponent* again = pool.spawnNPC("Thug", 7, 25, false);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FALSE(first->isDead);
    EXPECT_EQ(sync.id, 7);
    EXPECT_EQ(pool.getNetworkedNPC(7), &sync);
    EXPECT_EQ(first->getLevel(), 25);
    EXPECT_FLOAT_EQ(first->getMaxLife(), 2500);
    EXPECT_FLOAT_EQ(first->getLife(), 2500);
    EXPECT_FALSE(first->isQuestDrop());
    EXPECT_EQ(first->getTarget(), nullptr);  // a new NPC: no grudge from its last life
    EXPECT_TRUE(pool.pools["Thug"].empty());
}

// An NPC taken again from its pool idles on one loop, however often it went and came back: the wait of
// each earlier life ends with it instead of idling alongside the new one. Counts are taken once the short
// waits of a spawn (a second or two) are over.
TEST_F(NpcPoolTest, ReusedNpcIdlesOnOneLoop) {
    NPCPool& pool = makePool();
    NPCAttackComponent* npc = pool.spawnNPC("Thug", 1, 5, false);
    ASSERT_NE(npc, nullptr);
    engine.runFor(5.0, 0.1);
    const std::size_t inPlay = engine.routineCount();
    pool.returnToPool(*npc);
    engine.runFor(5.0, 0.1);
    const std::size_t pooled = engine.routineCount();
    EXPECT_LT(pooled, inPlay);  // nothing of it waits while it is in the pool
    for (std::int32_t id = 2; id < 6; ++id) {
        ASSERT_EQ(pool.spawnNPC("Thug", id, 5, false), npc);
        engine.runFor(1.0, 0.1);
        pool.returnToPool(*npc);
        engine.runFor(5.0, 0.1);
        EXPECT_EQ(engine.routineCount(), pooled) << "life " << id;
    }
    ASSERT_EQ(pool.spawnNPC("Thug", 6, 5, false), npc);
    engine.runFor(5.0, 0.1);
    EXPECT_EQ(engine.routineCount(), inPlay);
    // Its loop goes on while it stays: each idle waits for the next, and only one does.
    engine.runFor(3 * NPCAttackComponent::IDLE_LOOP_SECONDS, 0.1);
    EXPECT_EQ(engine.routineCount(), inPlay);
}

TEST_F(NpcPoolTest, OnlyNpcTemplatesAreBuilt) {
    NPCPool& pool = makePool();
    // The zombie is a fighter of another kind whose template carries a rigid body.
    for (const char* name : {"networkPlayer", "NoSuchNpc", "../misc/Player", "", "Zombie"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pool.spawnNPC(name, 9, 1, false), nullptr);
    }
    EXPECT_EQ(pool.getNetworkedNPCCount(), 0);
    EXPECT_EQ(engine.find("networkPlayer"), nullptr);
}

TEST_F(NpcPoolTest, ReturnAllEmptiesRegistryAndBehaviourQueue) {
    NPCPool& pool = makePool();
    game::EnemyAttackComponent::things.push_back([] {});
    pool.returnAll();  // nobody registered: the queue goes all the same
    EXPECT_TRUE(game::EnemyAttackComponent::things.empty());

    NPCAttackComponent* a = pool.spawnNPC("Thug", 1, 5, false);
    NPCAttackComponent* b = pool.spawnNPC("Thug", 2, 5, false);
    NPCAttackComponent* c = pool.spawnNPC("Bully", 3, 5, false);
    ASSERT_TRUE(a && b && c);
    a->networkSync->setMine(true);
    std::vector<NetworkedNPC*> listed = pool.getNetworkedNPCs();
    listed.clear();  // a copy: the registry keeps its three
    EXPECT_EQ(pool.getNetworkedNPCCount(), 3);
    game::EnemyAttackComponent::things.push_back([] {});

    pool.returnAll();
    EXPECT_TRUE(pool.networkedNPCs.empty());
    EXPECT_TRUE(game::EnemyAttackComponent::things.empty());
    EXPECT_EQ(pool.pools["Thug"].size(), 2u);
    EXPECT_EQ(pool.pools["Bully"].size(), 1u);
    for (NPCAttackComponent* npc : {a, b, c}) {
        EXPECT_FALSE(npc->gameObject().activeSelf());
        EXPECT_FALSE(npc->networkSync->isMine());
    }
}

TEST_F(NpcPoolTest, WarmUpFillsThePoolAheadAndLeavesNothingActive) {
    game::RemoteContent::config = nlohmann::json{{"npcWarmupCount", 2}, {"npcWarmupList", "Thug,Bully"}};
    NPCPool& pool = makePool();
    EXPECT_TRUE(NPCPool::isPrewarm);
    EXPECT_TRUE(pool.networkedNPCs.empty());
    ASSERT_EQ(pool.pools["Thug"].size(), 2u);
    ASSERT_EQ(pool.pools["Bully"].size(), 2u);
    EXPECT_NE(pool.pools["Thug"][0].get(), pool.pools["Thug"][1].get());
    for (const auto& npc : pool.pools["Thug"]) EXPECT_FALSE(npc->hasBehaviorTree());
    engine.runFor(1.2, 0.1);
    EXPECT_FALSE(NPCPool::isPrewarm);

    // A second pool gives way to the first.
    engine::GameObject* second = game::ZELUtil::instantiate("NPCPool");
    ASSERT_NE(second, nullptr);
    engine.step();
    EXPECT_EQ(NPCPool::get(), &pool);
    EXPECT_EQ(pool.pools["Thug"].size(), 2u);
}

TEST_F(NpcPoolTest, NoWarmUpWithoutACount) {
    game::RemoteContent::config = nlohmann::json{{"npcWarmupList", "Thug"}};
    NPCPool& pool = makePool();
    EXPECT_FALSE(NPCPool::isPrewarm);
    EXPECT_TRUE(pool.pools.empty());
    EXPECT_EQ(engine.find("Thug"), nullptr);
}

TEST_F(NpcPoolTest, PoolAndItsNpcsOutliveASceneChange) {
    NPCPool& pool = makePool();
    engine::Ref<NPCAttackComponent> active(pool.spawnNPC("Thug", 1, 1, false));
    engine::Ref<NPCAttackComponent> pooled(pool.spawnNPC("Thug", 2, 1, false));
    ASSERT_TRUE(active && pooled);
    pool.returnToPool(*pooled);
    engine::Ref<engine::GameObject> bystander(&engine.createObject("Bystander"));
    engine.scenes().registerScene("Elsewhere", [](engine::Scene&) {});
    ASSERT_TRUE(engine.scenes().loadScene("Elsewhere"));
    engine.step();
    engine.step();
    EXPECT_FALSE(bystander.alive());  // the scene did change
    EXPECT_EQ(NPCPool::get(), &pool);
    EXPECT_TRUE(active.alive());
    EXPECT_TRUE(pooled.alive());
    EXPECT_EQ(pool.spawnNPC("Thug", 3, 1, false), pooled.get());
}

TEST_F(NpcPoolTest, LevelSetsStrengthAndLife) {
    NPCPool& pool = makePool();
    NPCAttackComponent* npc = pool.spawnNPC("Thug", 1, 1, false);
    ASSERT_NE(npc, nullptr);
    struct Case {
        int level;
        float strength, maxLife;
    };
    for (const Case& c : {Case{1, 1, 4}, {10, 10, 400}, {25, 75, 2500}, {49, 245, 9604}, {50, 300, 10000}, {51, 306, 10200}}) {
        SCOPED_TRACE(c.level);
        npc->setLevel(c.level);
        EXPECT_EQ(npc->getLevel(), c.level);
        EXPECT_FLOAT_EQ(npc->getStrength(), c.strength);
        EXPECT_FLOAT_EQ(npc->getMaxLife(), c.maxLife);
        EXPECT_FLOAT_EQ(npc->getLife(), c.maxLife);
        EXPECT_FLOAT_EQ(npc->getMaxEnergy(), 50);
    }
}

// The gunman's template dresses it in a ski mask: worn from each spawn, ruined and shed where it dies.
TEST_F(NpcPoolTest, GearIsWornFromEachSpawnAndShedRuinedAtDeath) {
    NPCPool& pool = makePool();
    NPCAttackComponent* npc = pool.spawnNPC("Gunman", 1, 1, false);
    ASSERT_NE(npc, nullptr);
    auto wornMask = [&]() -> game::EquipmentItem* {
        auto* mask = dynamic_cast<game::EquipmentItem*>(npc->getItemByName("Ski Mask"));
        return mask && mask->isEquipped() && mask->owner.get() == npc ? mask : nullptr;
    };
    game::EquipmentItem* mask = wornMask();
    ASSERT_NE(mask, nullptr);
    const engine::Transform* bone = mask->transform().parent();
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->gameObject().name(), mask->getBoneName());
    EXPECT_NEAR(mask->getLife(), mask->getMaxLife(), 1e-4);
    const int price = mask->getPrice();
    ASSERT_GT(price, 0);
    npc->setLevel(1);  // a second level set (a pool reuse) does not dress it twice
    npc->wearGear();
    EXPECT_EQ(npc->getItemsOfType<game::EquipmentItem>().size(), 1u);

    npc->die();
    EXPECT_EQ(npc->getItemByName("Ski Mask"), nullptr);
    EXPECT_EQ(mask->transform().parent(), nullptr);  // lying loose
    EXPECT_DOUBLE_EQ(mask->getLife(), 0);
    EXPECT_EQ(mask->getPrice(), std::min(price / 10, 100));

    pool.returnToPool(*npc);
    ASSERT_EQ(pool.spawnNPC("Gunman", 2, 1, false), npc);
    game::EquipmentItem* fresh = wornMask();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, mask);
    EXPECT_NEAR(fresh->getLife(), fresh->getMaxLife(), 1e-4);
}

TEST_F(NpcPoolTest, StateUpdatesTeleportFarAndGlideNear) {
    NPCPool& pool = makePool();
    NPCAttackComponent* npc = pool.spawnNPC("Thug", 1, 1, false);
    ASSERT_NE(npc, nullptr);
    NetworkedNPC& sync = *npc->networkSync;
    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));

    sync.setNetworkState({5, 0, 0}, turned);  // the first update: a jump, without turning
    EXPECT_EQ(npc->transform().position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(npc->transform().rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(sync.isInterpolating);

    struct Case {
        glm::vec3 to;
        bool glides;
        float factor;
    };
    for (const Case& c : {Case{{17, 0, 0}, true, 2.2f}, {{5.03f, 0, 0}, false, 2.2f}, {{11, 0, 0}, true, 2.1f}}) {
        sync.setNetworkState(c.to, turned);
        EXPECT_EQ(sync.isInterpolating, c.glides);
        EXPECT_FLOAT_EQ(sync.catchUpFactor, c.factor);
        EXPECT_EQ(npc->transform().position(), glm::vec3(5, 0, 0));  // the glide moves it, not the update
    }
    EXPECT_EQ(sync.networkTargetPosition, glm::vec3(11, 0, 0));
    sync.setNetworkState({30, 0, 0}, turned);  // 25 away: a jump even while gliding
    EXPECT_EQ(npc->transform().position(), glm::vec3(30, 0, 0));
    EXPECT_FALSE(sync.isInterpolating);

    // Back from the pool it keeps its network position: a near first update glides.
    pool.returnToPool(*npc);
    ASSERT_EQ(pool.spawnNPC("Thug", 2, 1, false), npc);
    sync.setNetworkState({33, 0, 0}, turned);
    EXPECT_TRUE(sync.isInterpolating);
}

} // namespace
