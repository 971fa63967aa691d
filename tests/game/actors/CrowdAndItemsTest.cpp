// The quest crowd: batches over the spawn points in turn, rolled statistics, records kept when members go
// and the crowd rebuilt from them; and world items: the owner's reports by distance and angle, the copies'
// glide and what "pr" may change.

#include "ActorsFixture.h"

#include "actors/SpawnManager.h"
#include "actors/ZombieAttackComponent.h"
#include "quests/Talker.h"

#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include <set>

namespace actorstest {
namespace {

using game::SpawnManager;
using game::ZELMMOItem;

class CrowdTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        enter("Gym");
        engine.createObject("Crux");
        player->setLevel(3);
        engine::GameObject& o = engine.createObject("GymSpawnManager");
        manager = &o.addComponent<SpawnManager>();
        manager->characterTemplates = {"Zombie"};
        manager->amountOfTimeBeforeReset = 60;
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& spot = engine.createObject("Spot", &o.transform());
            spot.setTag(SpawnManager::SPAWN_SPOT_TAG);
            spot.transform().setPosition({float(i + 1), 0, 0});
        }
        engine::GameObject& stray = engine.createObject("StraySpot");  // not the spawner's
        stray.setTag(SpawnManager::SPAWN_SPOT_TAG);
        stray.transform().setPosition({50, 0, 0});
        engine.step(0);  // the scene starts the spawner: an empty batch, as nothing is to spawn yet
        EXPECT_TRUE(manager->spawned && manager->spawned->empty());
    }
    // The members record themselves as they go: before the run's values are cleared.
    void TearDown() override {
        for (game::AttackComponent* m : engine.findObjectsOfType<game::AttackComponent>(true))
            if (m != player) engine.destroyImmediate(&m->gameObject());
        ActorsTest::TearDown();
    }
    std::vector<game::AttackComponent*> members() const {
        std::vector<game::AttackComponent*> out;
        for (const auto& r : *manager->spawned)
            if (r) out.push_back(r.get());
        return out;
    }
    SpawnManager* manager = nullptr;
};

TEST_F(CrowdTest, BatchTakesTheSpawnPointsInTurnAndRecordsEachMember) {
    manager->numberOfCharactersToSpawn = 5;
    EXPECT_EQ(SpawnManager::ofScene("Gym"), manager);
    manager->init();
    const auto crowd = members();
    ASSERT_EQ(crowd.size(), 5u);
    const float xs[] = {1, 2, 3, 1, 2};
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crowd[i]->transform().position(), glm::vec3(xs[i], 0, 0));
        EXPECT_EQ(crowd[i]->gameObject().name(), "Zombie");
        EXPECT_EQ(crowd[i]->getLevel(), 3);
        EXPECT_NE(crowd[i]->getComponent<game::Talker>(), nullptr);
        auto* enemy = dynamic_cast<game::EnemyAttackComponent*>(crowd[i]);
        EXPECT_EQ(enemy->attackDelays, (std::vector<int>{5, 10, 20, 30, 5, 65}));
        EXPECT_NE(enemy->networkedAI.get(), nullptr);  // hostile members are AI enemies
    }
    EXPECT_EQ(manager->records->size(), 5u);
    EXPECT_TRUE(log.contains("GymSpawnManager numberToSpawn: 5"));
}

// A member whose template brings its own talker keeps that one, set up once, and gets no second.
TEST_F(CrowdTest, AMemberThatAlreadyTalksGetsNoSecondTalker) {
    std::ifstream file(std::string(MARROWBY_SOURCE_DIR) + "/content/resources/npc/Zombie.json");
    nlohmann::json zombie = nlohmann::json::parse(file);
    zombie["name"] = "Chatter";
    zombie["components"].push_back({{"type", "Talker"}, {"fields", {{"talkText", "hello"}}}});
    ASSERT_TRUE(engine.resources().registerTemplate("npc/Chatter", zombie));
    manager->characterTemplates = {"Chatter"};
    manager->numberOfCharactersToSpawn = 2;
    manager->init();
    const auto crowd = members();
    ASSERT_EQ(crowd.size(), 2u);
    for (game::AttackComponent* m : crowd) {
        const auto talkers = m->gameObject().getComponents<game::Talker>();
        ASSERT_EQ(talkers.size(), 1u);
        EXPECT_TRUE(talkers[0]->begun());
        EXPECT_EQ(talkers[0]->talkText, "hello");
        EXPECT_EQ(talkers[0]->fighter.get(), m);
    }
    engine.resources().unregisterTemplate("npc/Chatter");
}

TEST_F(CrowdTest, RandomBatchSizesAndThePrerequisite) {
    manager->numberOfCharactersToSpawn = 4;
    manager->spawnUsingRandomRange = true;
    std::set<std::size_t> sizes;
    for (int i = 0; i < 60; ++i) {
        manager->init();
        sizes.insert(members().size());
        manager->destroySpawned();
        engine.step(0);
        run(61);  // past the reset: a new batch each time
    }
    EXPECT_EQ(sizes, (std::set<std::size_t>{0, 1, 2, 3, 4}));

    // A prerequisite not met spawns nothing; a completed one spawns the crowd.
    manager->spawnUsingRandomRange = false;
    manager->prerequisiteForSpawn = "Q7";
    manager->init();
    EXPECT_TRUE(members().empty());
    EXPECT_TRUE(log.contains("GymSpawnManager prerequisite not met, not spawning."));
    player->levelsCompletedOfficial = {"Q7"};
    manager->init();
    EXPECT_EQ(members().size(), 4u);
}

TEST_F(CrowdTest, RolledStatsFollowThePlayersLevel) {
    struct Case {
        int level, low, high;
    };
    for (const Case c : {Case{3, 1, 4}, Case{10, 7, 15}, Case{1, 1, 2}}) {
        SCOPED_TRACE(c.level);
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) {
            auto* m = game::instantiateOfKind<game::ZombieAttackComponent>("Zombie", "test");
            m->isEnemyWithPlayer = false;
            const float life = m->getMaxLife();
            SpawnManager::rollStats(c.level, *m, i % 2 == 0, 1);
            const int strength = int(m->getStrength());
            seen.insert(strength);
            if (i % 2 == 0) {
                const float times = m->getMaxLife() / life / float(strength);
                EXPECT_TRUE(times >= 1 && times <= 5 && times == std::floor(times)) << times;
                EXPECT_FLOAT_EQ(m->getLife(), m->getMaxLife());
            } else {
                EXPECT_FLOAT_EQ(m->getMaxLife(), life);
            }
            EXPECT_EQ(m->networkedAI.get(), nullptr);  // not hostile: no AI enemy
            engine.destroyImmediate(&m->gameObject());
        }
        EXPECT_EQ(*seen.begin(), c.low);
        EXPECT_EQ(*seen.rbegin(), c.high);
        EXPECT_EQ(int(seen.size()), c.high - c.low + 1);
    }
}

TEST_F(CrowdTest, LivingMembersComeBackAsTheyWereAndTheDeadStayGone) {
    // Before any set-up: just an empty list.
    auto& fresh = engine.createObject("ShedSpawnManager").addComponent<SpawnManager>();
    fresh.destroySpawned();
    ASSERT_TRUE(fresh.spawned);
    EXPECT_TRUE(fresh.spawned->empty());
    EXPECT_FALSE(fresh.records);
    engine.destroyImmediate(&fresh.gameObject());

    manager->numberOfCharactersToSpawn = 3;
    manager->init();
    auto crowd = members();
    ASSERT_EQ(crowd.size(), 3u);
    crowd[0]->transform().setPosition({7, 0, 7});
    crowd[0]->setMaxLife(500);
    crowd[0]->updateLife(123);
    crowd[1]->setLife(0);
    crowd[1]->isDead = true;
    run(10);
    manager->destroySpawned();
    engine.step(0);
    EXPECT_TRUE(manager->spawned->empty());
    EXPECT_EQ(manager->records->size(), 2u);  // the dead one lost its record
    EXPECT_FLOAT_EQ(manager->lastStoreTime, engine.time());

    run(30);  // within the minute: re-created from the records
    manager->init();
    EXPECT_TRUE(log.contains("GymSpawnManager reCreateCharacters()"));
    crowd = members();
    ASSERT_EQ(crowd.size(), 2u);
    EXPECT_EQ(crowd[0]->transform().position(), glm::vec3(7, 0, 7));
    EXPECT_FLOAT_EQ(crowd[0]->getMaxLife(), 500);
    EXPECT_FLOAT_EQ(crowd[0]->getLife(), 123);
    EXPECT_EQ(crowd[1]->transform().position(), glm::vec3(3, 0, 0));

    // Later than that the records are dropped and a new batch is made.
    manager->destroySpawned();
    engine.step(0);
    run(61);
    manager->init();
    EXPECT_TRUE(log.contains("GymSpawnManager reset"));
    EXPECT_EQ(members().size(), 3u);
}

class WorldItemsTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        enter("Street");
        engine::GameObject& o = engine.createObject("Crate");
        item = &o.addComponent<ZELMMOItem>();
        item->id = 12;
        item->isSyncPosRot = true;
        engine.step(0);
    }
    std::vector<gs::Object> reports() const { return hub->of(NetworkCore::ACTION_UPDATE_MMOITEM); }
    static gs::Value pr(std::vector<float> pos, std::optional<std::vector<float>> rot = {}) {
        gs::Object o;
        o.putFloatArray("pos", std::move(pos));
        if (rot) o.putFloatArray("rot", *rot);
        return gs::Value(o);
    }
    ZELMMOItem* item = nullptr;
};

TEST_F(WorldItemsTest, OwnerReportsFromItsFirstFrameByDistanceAndAngle) {
    item->isMine = true;
    engine.step(0);  // nothing was sent before: the first frame reports
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FALSE(reports()[0].contains("rot"));  // at the identity rotation
    struct Case {
        const char* what;
        glm::vec3 move;
        float turn;  // degrees about y
        bool reports;
    };
    const Case cases[] = {
        {"0.9 units and 2 degrees", {0.9f, 0, 0}, 2, false},
        {"another 0.1: 1 unit from the last report", {0.1f, 0, 0}, 0, true},
        {"0.5 more", {0.5f, 0, 0}, 0, false},
        {"2 degrees in place", {0, 0, 0}, 2, false},
        {"1 more: 3 degrees from the last report, in place", {0, 0, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = reports().size();
        item->transform().setPosition(item->transform().position() + c.move);
        item->transform().setRotation(glm::angleAxis(glm::radians(c.turn), glm::vec3(0, 1, 0)) * item->transform().rotation());
        engine.step(0);
        ASSERT_EQ(reports().size(), before + (c.reports ? 1 : 0));
        if (!c.reports) continue;
        const gs::Object r = reports().back();
        const glm::vec3 p = item->transform().position();
        EXPECT_EQ(*r.getFloatArray("pos"), (std::vector<float>{p.x, p.y, p.z}));
        EXPECT_EQ(item->networkTargetPosition, p);
    }
    EXPECT_TRUE(reports().back().contains("rot"));
    // Variables from the server do not move an item owned here.
    item->applyItemVariable("pr", pr({40, 0, 0}));
    EXPECT_NE(item->networkTargetPosition, glm::vec3(40, 0, 0));
}

TEST_F(WorldItemsTest, CopiesGlideToTheReportAndIgnoreEmptyParts) {
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    item->applyItemVariable("pr", pr({10, 0, 0}, std::vector<float>{turned.x, turned.y, turned.z, turned.w}));
    EXPECT_EQ(item->networkTargetPosition, glm::vec3(10, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(item->transform().rotation(), turned)), 1.0f, 1e-5f);  // turned at once
    EXPECT_EQ(item->transform().position(), glm::vec3(0.0f));

    engine.step(0.1);  // blends by 0.1 x 5 of the way
    EXPECT_NEAR(item->transform().position().x, 5.0f, 1e-4f);
    run(3.0);
    const float x = item->transform().position().x;
    EXPECT_GT(x, 9.9f);
    run(1.0);  // within 0.1: it stays
    EXPECT_EQ(item->transform().position().x, x);

    // A zero position or an identity rotation leaves things as they are; other names do nothing.
    item->applyItemVariable("pr", pr({0, 0, 0}, std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(item->networkTargetPosition, glm::vec3(10, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(item->transform().rotation(), turned)), 1.0f, 1e-5f);
    item->applyItemVariable("hp", pr({20, 0, 0}));
    EXPECT_EQ(item->networkTargetPosition, glm::vec3(10, 0, 0));
    EXPECT_TRUE(reports().empty());

    // An item that is not synchronised neither glides nor reports.
    item->isSyncPosRot = false;
    item->applyItemVariable("pr", pr({30, 0, 0}));
    run(1.0);
    EXPECT_EQ(item->transform().position().x, x);
}

} // namespace
} // namespace actorstest
