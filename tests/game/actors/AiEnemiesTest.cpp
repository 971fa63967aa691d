// AI enemies under "Crux": creation and its settings, the controller, stats and the slide, the hurt and
// new-target requests a hit sends and their rate, the energy refill and peace areas; and zombies' drops.

#include "ActorsFixture.h"

#include "actors/ZombieAttackComponent.h"

#include <glm/geometric.hpp>

namespace actorstest {
namespace {

using game::NetworkedAI;
using game::ZombieAttackComponent;

class AiEnemiesTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        enter("Yard");
        crux = &engine.createObject("Crux");
    }
    void TearDown() override {
        game::QuestInitializer::invincibleCountDownOver = false;
        ActorsTest::TearDown();
    }
    std::size_t sentOf(std::int16_t code) const { return hub->of(code).size(); }
    engine::GameObject* crux = nullptr;
};

TEST_F(AiEnemiesTest, FindOrCreateMakesAnAlwaysSeekingHostileEnemyUnderCrux) {
    NetworkedAI* ai = NetworkedAI::findOrCreate("ai-1", "Zombie");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->id, "ai-1");
    EXPECT_EQ(ai->transform().parent(), &crux->transform());
    game::EnemyAttackComponent& fighter = *ai->puppet;
    EXPECT_EQ(fighter.networkedAI.get(), ai);
    EXPECT_TRUE(fighter.alwaysSeeking);
    EXPECT_EQ(fighter.minSeekStateLength, 100);
    EXPECT_EQ(fighter.maxSeekStateLength, 1000);
    EXPECT_FLOAT_EQ(fighter.seekDistance, 5000);
    EXPECT_FLOAT_EQ(fighter.getComponent<engine::Rigidbody>()->mass(), 8);
    EXPECT_EQ(fighter.getTarget(), player);
    EXPECT_TRUE(fighter.isEnemyWithPlayer);

    // The same id finds it again, inactive too; a second set-up keeps its component.
    ai->gameObject().setActive(false);
    EXPECT_EQ(NetworkedAI::findOrCreate("ai-1", "Zombie"), ai);
    EXPECT_EQ(NetworkedAI::addNetworkedAI("other", fighter), ai);
    EXPECT_EQ(ai->id, "ai-1");
    // Only enemy templates are built.
    for (const char* name : {"networkPlayer", "Apple", "NoSuch"}) EXPECT_EQ(NetworkedAI::findOrCreate("ai-2", name), nullptr);
    // A locally made enemy takes a fresh numeric id.
    auto* local = game::instantiateOfKind<game::EnemyAttackComponent>("Zombie", "test");
    ASSERT_NE(local, nullptr);
    local->transform().setPosition({6, 0, 2});
    NetworkedAI* fresh = NetworkedAI::addNetworkedAI({}, *local);
    EXPECT_FALSE(fresh->id.empty());
    EXPECT_EQ(fresh->id, std::to_string(std::stoi(fresh->id)));
    // It lives under Crux where it stood, so the server's first message naming it finds it: not a second one.
    EXPECT_EQ(local->transform().parent(), &crux->transform());
    EXPECT_EQ(local->transform().position(), glm::vec3(6, 0, 2));
    EXPECT_EQ(NetworkedAI::findOrCreate(fresh->id, "Zombie"), fresh);
}

TEST_F(AiEnemiesTest, ControllerRunsTheTreeAndOthersSlideTheirPuppet) {
    NetworkedAI* ai = NetworkedAI::findOrCreate("ai-1", "Zombie");
    ASSERT_NE(ai, nullptr);
    game::EnemyAttackComponent& fighter = *ai->puppet;
    ai->setController("alice");
    EXPECT_TRUE(fighter.hasBehaviorTree());
    ai->setController("bob");
    EXPECT_FALSE(fighter.hasBehaviorTree());

    struct Case {
        const char* what;
        glm::vec3 to;
        float health;
        bool slides;
    };
    const Case cases[] = {
        {"10 away: slides", {10, 0, 0}, 50, true},
        {"25 away: stays", {25, 0, 0}, 40, false},
        {"1.5 away: stays", {1.5f, 0, 0}, 30, false},
        {"health 0: only the target", {8, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->transform().setPosition({0, 0, 0});
        fighter.setMaxLife(100);
        fighter.updateLife(77);
        ai->applyStats(c.to, c.health, 200, {}, 1, 2, 3, 4);
        EXPECT_EQ(ai->targetPosition, c.to);
        EXPECT_EQ(ai->isInterpolating, c.slides);
        EXPECT_FLOAT_EQ(fighter.getLife(), c.health != 0 ? c.health : 77);
        EXPECT_FLOAT_EQ(fighter.getMaxLife(), c.health != 0 ? 200 : 100);
        run(1.0);
        const float left = glm::distance(ai->transform().position(), c.to);
        if (c.slides) {
            EXPECT_LT(left, NetworkedAI::ARRIVED_DISTANCE);
            EXPECT_FALSE(ai->isInterpolating);
        } else {
            EXPECT_EQ(ai->transform().position(), glm::vec3(0.0f));
        }
    }
}

TEST_F(AiEnemiesTest, StunsAndLostTacklesAnnounceTheHurtAndAskForATargetEveryFiveSeconds) {
    game::QuestInitializer::invincibleCountDownOver = true;
    NetworkedAI* ai = NetworkedAI::findOrCreate("ai-1", "Zombie");
    ASSERT_NE(ai, nullptr);
    game::EnemyAttackComponent& fighter = *ai->puppet;
    fighter.enemyType = 3;
    run(1.0);
    hub->sent.clear();
    fighter.stun(nullptr);  // t = 1
    run(3.0);
    fighter.stun(nullptr);  // t = 4: within 5 s of the request
    EXPECT_EQ(sentOf(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM), 2u);
    ASSERT_EQ(sentOf(NetworkCore::ACTION_REQ_NEW_AI_TARGET), 1u);
    const gs::Object request = hub->of(NetworkCore::ACTION_REQ_NEW_AI_TARGET)[0];
    EXPECT_EQ(*request.getText("id"), "ai-1");
    EXPECT_EQ(*request.getText("aiName"), "Zombie");
    EXPECT_EQ(*hub->of(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM)[0].getText("aiName"), "Zombie");

    // A tackle it loses 6 s after the first hit counts as a hit; one it is not part of does not.
    run(3.0);
    player->isTackleMode = true;
    ASSERT_TRUE(fighter.resolveTackle(*player));
    EXPECT_EQ(sentOf(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM), 3u);
    EXPECT_EQ(sentOf(NetworkCore::ACTION_REQ_NEW_AI_TARGET), 2u);
    player->isTackleMode = false;
    EXPECT_FALSE(fighter.resolveTackle(*player));
    EXPECT_EQ(sentOf(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM), 3u);

    // A plain enemy without the network side sends nothing.
    auto* plain = game::instantiateOfKind<game::EnemyAttackComponent>("Zombie", "test");
    ASSERT_NE(plain, nullptr);
    hub->sent.clear();
    plain->stun(nullptr);
    EXPECT_TRUE(hub->sent.empty());
}

TEST_F(AiEnemiesTest, ThePeaceAreaPausesTheRefillAndKeepsEnemiesAway) {
    NetworkedAI* ai = NetworkedAI::findOrCreate("ai-1", "Zombie");
    ASSERT_NE(ai, nullptr);
    game::EnemyAttackComponent& fighter = *ai->puppet;
    ai->setController("alice");
    const float full = fighter.getMaxEnergy();
    fighter.updateEnergy(1);
    run(1.6);
    EXPECT_FLOAT_EQ(fighter.getEnergy(), full);

    player->isInPeaceArea = true;
    EXPECT_EQ(NetworkedAI::findOrCreate("ai-2", "Zombie"), nullptr);
    EXPECT_EQ(NetworkedAI::findOrCreate("ai-1", "Zombie"), nullptr);  // no message reaches one either
    fighter.updateEnergy(1);
    run(3.1);
    EXPECT_FLOAT_EQ(fighter.getEnergy(), 1);
    // Leaving the peace area brings the refill back.
    player->isInPeaceArea = false;
    run(1.6);
    EXPECT_FLOAT_EQ(fighter.getEnergy(), full);
    // Not driven here: no refill.
    ai->setController("bob");
    fighter.updateEnergy(1);
    run(3.1);
    EXPECT_FLOAT_EQ(fighter.getEnergy(), 1);
}

TEST_F(AiEnemiesTest, ZombiesDroolOneDeathInFourInEveryModeUnlessDropsAreOff) {
    auto drools = [&] { return engine.findObjectsOfType<game::VorlikItem>().size(); };
    struct Case {
        const char* what;
        bool networkMode;
        bool disableDrop;
        int low, high;  // drools in 400 deaths
    };
    const Case cases[] = {
        {"offline", false, false, 65, 135},
        {"drops off", false, true, 0, 0},
        {"drops off in network mode", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkCore::isNetworkMode = c.networkMode;
        auto* zombie = game::instantiateOfKind<ZombieAttackComponent>("Zombie", "test");
        ASSERT_NE(zombie, nullptr);
        zombie->disableDrop = c.disableDrop;
        zombie->transform().setPosition({3, 0, 4});
        const std::size_t before = drools();
        for (int i = 0; i < 400; ++i) zombie->dropRandomItem();
        engine.step(0);
        const int made = int(drools() - before);
        EXPECT_GE(made, c.low);
        EXPECT_LE(made, c.high);
        for (game::VorlikItem* item : engine.findObjectsOfType<game::VorlikItem>()) {
            EXPECT_EQ(item->gameObject().name(), ZombieAttackComponent::DROOL_TEMPLATE);
            EXPECT_EQ(item->transform().position(), glm::vec3(3, 0, 4));
            EXPECT_NE(item->getComponent<engine::Collider>(), nullptr);  // lying there to be walked into
        }
    }
}

} // namespace
} // namespace actorstest
