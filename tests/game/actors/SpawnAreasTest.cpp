// Spawn areas: the ring around the player in the open world, spawn spots elsewhere, the server's lists with
// their cap, interval and refetch, exhausted and overlapping areas, and the player's 2 s step.

#include "ActorsFixture.h"

#include "quests/NewQuest.h"

#include <glm/geometric.hpp>

#include <set>

namespace actorstest {
namespace {

using game::NPCAttackComponent;
using game::NPCSpawnBiom;

class SpawnAreasTest : public ActorsTest {
protected:
    NPCSpawnBiom& area(const std::string& id, const std::string& objectName = "Area") {
        engine::GameObject& o = engine.createObject(objectName);
        auto& a = o.addComponent<NPCSpawnBiom>();
        a.id = id;
        return a;
    }
    static void feed(NPCSpawnBiom& a, const gs::Object& answer) { a.onSpawnData(false, &answer); }
    // The hub keeps one spawn-list request out at a time (sent twice: tracked and plain) and repeats it on
    // time-outs, so the area's own stamp tells when it asked.
    std::size_t fetches() const { return hub->of(NetworkCore::ACTION_FETCH_SPAWN_DATA).size(); }
};

TEST_F(SpawnAreasTest, RingPlacesNpcsOnTaggedGentleGroundAroundThePlayer) {
    enter(openWorldName());
    struct Case {
        const char* what;
        float slope;
        const char* tag;
        bool spawns;
    };
    const Case cases[] = {
        {"gentle terrain", 20, NPCSpawnBiom::SPAWNABLE_SURFACE_TAG, true},
        {"steep under the player", 30, NPCSpawnBiom::SPAWNABLE_SURFACE_TAG, false},
        {"ground without the tag", 0, "Untagged", false},
        {"nothing below", -1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* g = c.slope >= 0 ? &ground(c.slope, c.tag) : nullptr;
        // The area is a trigger volume over the ground; rays pass through it.
        NPCSpawnBiom& a = area("Fields");
        auto& volume = a.gameObject().addComponent<engine::BoxCollider>();
        volume.isTrigger = true;
        volume.size = {400, 100, 400};
        run(0.5);
        const int before = pool->getNetworkedNPCCount();
        std::set<std::int32_t> ids;
        for (int i = 0; i < 40; ++i) {
            const float lastSpawn = a.lastSpawnTime;
            a.spawnAround(player->getMyTransformForMoving().position(), "Thug", 2.5f);
            const bool spawned = pool->getNetworkedNPCCount() > before + int(ids.size());
            ASSERT_EQ(spawned, c.spawns);
            if (!spawned) {
                EXPECT_EQ(a.lastSpawnTime, lastSpawn);
                continue;
            }
            EXPECT_EQ(a.lastSpawnTime, engine.time());
            for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
                if (ids.count(sync->id) || sync->id == 0) continue;
                ids.insert(sync->id);
                NPCAttackComponent& npc = *sync->comp;
                const glm::vec3 at = npc.getMyTransformForMoving().position();
                const float flat = glm::length(glm::vec2(at.x, at.z));
                EXPECT_GE(flat, 90.0f - 1e-3f);
                EXPECT_LT(flat, 100.0f);
                EXPECT_FLOAT_EQ(at.y, 0.0f);   // on the ground the ray found
                EXPECT_EQ(npc.getLevel(), 2);  // its own level 1 x 2.5, truncated
                EXPECT_TRUE(sync->isMine());
                break;
            }
        }
        if (c.spawns) EXPECT_EQ(ids.size(), 40u);  // a fresh id each time
        pool->returnAll();
        engine.destroyImmediate(&a.gameObject());
        NPCSpawnBiom::resetRun();
        if (g) engine.destroyImmediate(g);
    }
}

TEST_F(SpawnAreasTest, TickFetchesThenSpawnsWithinCapIntervalAndFreshness) {
    enter(openWorldName());
    ground(0);
    NPCSpawnBiom& a = area("Fields");
    run(100.0);

    // No list yet: a request with the area id and no spawn.
    a.spawnTick();
    ASSERT_GE(fetches(), 1u);
    const gs::Object request = hub->of(NetworkCore::ACTION_FETCH_SPAWN_DATA).back();
    EXPECT_EQ(*request.getText("id"), "Fields");
    EXPECT_TRUE(request.getText("sector"));
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    EXPECT_FLOAT_EQ(a.lastFetchTime, engine.time());

    feed(a, spawnAnswer({"Thug"}, {1}, 3, 30));
    EXPECT_EQ(a.maxActors, 3);
    EXPECT_FLOAT_EQ(a.spawnInterval, 30);
    a.spawnTick();  // t = 100: the first spawn on the ring
    ASSERT_EQ(pool->getNetworkedNPCCount(), 1);
    const float first = a.lastSpawnTime;
    run(29.5);
    a.spawnTick();  // within the interval
    EXPECT_EQ(pool->getNetworkedNPCCount(), 1);
    run(0.6);
    a.spawnTick();  // 30 s after the first spawn
    EXPECT_EQ(pool->getNetworkedNPCCount(), 2);
    EXPECT_GE(a.lastSpawnTime - first, 30.0f);

    // The list is older than 60 s now: the step refetches and spawns nothing; while the answer is out the
    // next steps find the request fresh and spawn from the old list.
    a.spawnInterval = 0;
    run(30.0);
    a.spawnTick();
    EXPECT_FLOAT_EQ(a.lastFetchTime, engine.time());
    EXPECT_EQ(pool->getNetworkedNPCCount(), 2);
    a.spawnTick();
    EXPECT_EQ(pool->getNetworkedNPCCount(), 3);

    // The cap counts remote players and networked NPCs together.
    auto& remote = engine.createObject("bob").addComponent<game::NetworkAttackComponent>();
    player->getNACManager()->addPlayer(remote);
    a.maxActors = 4;
    a.spawnTick();
    EXPECT_EQ(pool->getNetworkedNPCCount(), 3);
    a.maxActors = 5;
    a.spawnTick();
    EXPECT_EQ(pool->getNetworkedNPCCount(), 4);
}

TEST_F(SpawnAreasTest, AnswersThatListNothingOrDoNotAddUp) {
    enter(openWorldName());
    ground(0);
    NPCSpawnBiom& a = area("Fields");
    run(1.0);
    a.spawnTick();

    // An empty list stays fresh and spawns nothing until it is refetched 60 s later.
    feed(a, spawnAnswer({}, {}, 10, 0));
    const float asked = a.lastFetchTime;
    for (int i = 0; i < 5; ++i) a.spawnTick();
    EXPECT_EQ(a.lastFetchTime, asked);
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    run(61.0);
    a.spawnTick();
    EXPECT_GT(a.lastFetchTime, asked);

    // Templates and factors that differ in number: the whole answer is refused.
    feed(a, spawnAnswer({"Thug", "Bully"}, {1}, 10, 0));
    EXPECT_TRUE(a.spawnList->empty());
    EXPECT_TRUE(log.contains("spawn data of Fields refused: 2 templates, 1 factors"));
    // A template of another kind is never built.
    feed(a, spawnAnswer({"networkPlayer"}, {1}, 10, 0));
    a.spawnTick();
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    EXPECT_EQ(engine.find("networkPlayer"), nullptr);

    // No list at all: exhausted, the old list kept; a later list clears it.
    feed(a, gs::Object());
    EXPECT_TRUE(a.exhausted);
    ASSERT_TRUE(a.spawnList);
    feed(a, spawnAnswer({"Thug"}, {1}, 10, 0));
    EXPECT_FALSE(a.exhausted);
}

TEST_F(SpawnAreasTest, EnteredAreasReplaceTheDefaultAndExhaustedOnesDropOut) {
    enter(openWorldName());
    ground(0);
    NPCSpawnBiom& fallback = area("Town", NPCSpawnBiom::DEFAULT_BIOME_NAME);
    ASSERT_EQ(NPCSpawnBiom::defaultBiome.get(), &fallback);
    ASSERT_EQ(NPCSpawnBiom::activeBiomes.size(), 1u);
    NPCSpawnBiom& a = area("A");
    NPCSpawnBiom& b = area("B");
    auto active = [] {
        std::set<std::string> ids;
        for (const auto& r : NPCSpawnBiom::activeBiomes) ids.insert(r->id);
        return ids;
    };
    a.onTriggerEnter(*playerCollider);
    b.onTriggerEnter(*playerCollider);
    b.onTriggerEnter(*playerCollider);  // once only
    EXPECT_EQ(active(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(NPCSpawnBiom::activeBiomes.size(), 2u);
    // Another player's character does not count.
    auto& other = engine.createObject("bob").addComponent<engine::CapsuleCollider>();
    fallback.onTriggerEnter(other);
    EXPECT_EQ(active(), (std::set<std::string>{"A", "B"}));

    // Each step picks one of them at random: both get to ask for their lists.
    run(1.0);
    for (int i = 0; i < 30; ++i) NPCSpawnBiom::updateSpawning();
    EXPECT_GT(a.lastFetchTime, 0.0f);
    EXPECT_GT(b.lastFetchTime, 0.0f);
    EXPECT_EQ(fallback.lastFetchTime, 0.0f);

    // An exhausted area drops out at its next pick; the last one going brings back the default area.
    a.exhausted = true;
    b.exhausted = true;
    for (int i = 0; i < 30 && active() != std::set<std::string>{"Town"}; ++i) NPCSpawnBiom::updateSpawning();
    EXPECT_EQ(active(), std::set<std::string>{"Town"});

    b.onTriggerEnter(*playerCollider);
    EXPECT_EQ(active(), std::set<std::string>{"B"});
    b.onTriggerExit(*playerCollider);
    EXPECT_EQ(active(), std::set<std::string>{"Town"});
}

TEST_F(SpawnAreasTest, OutsideTheOpenWorldTheSceneAreaSpawnsAtSpawnSpotsEveryStep) {
    enter("Gym");
    const glm::vec3 spots[] = {{10, 0, 0}, {0, 0, 10}};
    for (const glm::vec3& p : spots) {
        engine::GameObject& s = engine.createObject("Spot");
        s.setTag(NPCSpawnBiom::SPAWN_SPOT_TAG);
        s.transform().setPosition(p);
    }
    NPCSpawnBiom::updateSpawning();
    NPCSpawnBiom* a = NPCSpawnBiom::defaultBiome.get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject().name(), NPCSpawnBiom::DEFAULT_BIOME_NAME);
    EXPECT_EQ(a->id, "Gym");
    ASSERT_GE(fetches(), 1u);
    feed(*a, spawnAnswer({"Thug"}, {3}, 3, 30));
    run(31.0);  // the interval from game time 0 holds the first spawn back
    for (int i = 0; i < 5; ++i) NPCSpawnBiom::updateSpawning();  // the interval holds only the ring
    ASSERT_EQ(pool->getNetworkedNPCCount(), 3);
    EXPECT_EQ(a->lastSpawnTime, 0.0f);
    for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
        const glm::vec3 at = sync->comp->getMyTransformForMoving().position();
        EXPECT_TRUE(at == spots[0] || at == spots[1]);
        EXPECT_EQ(sync->comp->getLevel(), 3);
        EXPECT_TRUE(sync->isMine());
    }

    // Without spawn spots nothing spawns.
    pool->returnAll();
    for (engine::GameObject* s : engine.findAllWithTag(NPCSpawnBiom::SPAWN_SPOT_TAG)) engine.destroyImmediate(s);
    NPCSpawnBiom::updateSpawning();
    EXPECT_EQ(pool->getNetworkedNPCCount(), 0);
    EXPECT_TRUE(log.contains("no spawn spot for Thug"));
}

TEST_F(SpawnAreasTest, AFactorBelowOneLeavesALevelOneNpcAtLevelOne) {
    enter("Gym");
    engine::GameObject& s = engine.createObject("Spot");
    s.setTag(NPCSpawnBiom::SPAWN_SPOT_TAG);
    // Thug is a level-1 template: a weak area must not make it a fighter with no life that cannot hit.
    const struct {
        float factor;
        int level;
    } cases[] = {{0.5f, 1}, {0.0f, 1}, {2.5f, 2}, {4.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        NPCAttackComponent* npc = NPCSpawnBiom::spawnQuestNPC("Thug", nullptr, -1, false, c.factor);
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->getLevel(), c.level);
        EXPECT_GT(npc->getLife(), 0.0f);
        EXPECT_GT(npc->getStrength(), 0.0f);
    }
}

TEST_F(SpawnAreasTest, AReusedNpcScalesFromItsTemplatesLevelAgain) {
    enter("Gym");
    engine::GameObject& s = engine.createObject("Spot");
    s.setTag(NPCSpawnBiom::SPAWN_SPOT_TAG);
    game::NPCPool* pool = game::NPCPool::get();
    ASSERT_NE(pool, nullptr);
    // Three lives of the one pooled Thug (a level-1 template) in an area of factor 4: level 4 each time, and
    // the fighter's own level (what the firearm's damage reads) follows.
    NPCAttackComponent* first = nullptr;
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(life);
        NPCAttackComponent* npc = NPCSpawnBiom::spawnQuestNPC("Thug", nullptr, -1, false, 4.0f);
        ASSERT_NE(npc, nullptr);
        if (!first) first = npc;
        EXPECT_EQ(npc, first);
        EXPECT_EQ(npc->getLevel(), 4);
        EXPECT_EQ(npc->game::AttackComponent::getLevel(), 4);
        EXPECT_FLOAT_EQ(npc->getMaxLife(), NPCAttackComponent::lifeAtLevel(4));
        pool->returnToPool(*npc);
    }
}

TEST_F(SpawnAreasTest, AQuestRunningInItsOwnSceneKeepsRandomNpcsAway) {
    enter("Gym");
    auto& quest = engine.createObject("Quest").addComponent<game::NewQuest>();
    quest.location = "Gym";
    quest.state = game::NewQuest::State::DURING;
    NPCSpawnBiom::updateSpawning();
    ASSERT_NE(NPCSpawnBiom::defaultBiome.get(), nullptr);
    EXPECT_TRUE(NPCSpawnBiom::defaultBiome->exhausted);
    NPCSpawnBiom::updateSpawning();
    EXPECT_EQ(fetches(), 0u);
}

TEST_F(SpawnAreasTest, ThePlayerStepsSpawningEveryTwoSecondsWhileAlive) {
    enter("Gym", true);
    run(1.9);
    EXPECT_EQ(NPCSpawnBiom::defaultBiome.get(), nullptr);
    run(0.2);
    ASSERT_NE(NPCSpawnBiom::defaultBiome.get(), nullptr);
    EXPECT_GE(fetches(), 1u);
    feed(*NPCSpawnBiom::defaultBiome, spawnAnswer({"Thug"}, {1}, 10, 0));
    engine::GameObject& s = engine.createObject("Spot");
    s.setTag(NPCSpawnBiom::SPAWN_SPOT_TAG);
    run(4.0);
    EXPECT_EQ(pool->getNetworkedNPCCount(), 2);
    player->isDead = true;
    run(4.0);
    EXPECT_EQ(pool->getNetworkedNPCCount(), 2);
}

} // namespace
} // namespace actorstest
