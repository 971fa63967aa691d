// Swimming and diving offline: a "Water" trigger in the physics scene, the probes of the touch control, and
// the drain of energy and then life under water.

#include "PlayerFixture.h"

#include <engine/world/Animator.h>

namespace playertest {
namespace {

class SwimTest : public PlayerTest {
protected:
    SwimTest() {
        auto& pool = eng.createObject("Pool");
        pool.setLayer(eng.layers().nameToLayer("Water"));
        pool.transform().setPosition({0, -3, 40});
        auto& box = pool.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {20, 6, 20};  // its top at height 0
        bubbles = &eng.createObject("Bubbles");
        bubbles->setActive(false);
        player->underwaterBubbles = bubbles;
    }
    void placeAt(glm::vec3 at) {
        player->movingTransform().setPosition(at);
        for (int i = 0; i < 3; ++i) eng.step(0.02);
    }
    // Game time stands still, so energy does not regenerate; the drain counts real seconds.
    void dive() {
        eng.setTimeScale(0);
        player->isSwimming = true;
        player->setUnderwater(true);
    }
    engine::GameObject* bubbles = nullptr;
};

TEST_F(SwimTest, TouchingWaterStartsSwimmingAndLeavingItEndsIt) {
    player->underwaterYDirection = -2;
    placeAt({0, -1, 40});
    EXPECT_TRUE(player->isSwimming);
    EXPECT_FLOAT_EQ(player->getWaterSurfaceY(), 0);
    EXPECT_TRUE(player->isSwimmingAtSurface());
    if (engine::Animator* a = player->getAnimator()) EXPECT_TRUE(a->getBool(game::AttackComponent::SwimHash));

    placeAt({0, 5, 90});
    EXPECT_FALSE(player->isSwimming);
    EXPECT_EQ(player->underwaterYDirection, 0);
    if (engine::Animator* a = player->getAnimator()) EXPECT_FALSE(a->getBool(game::AttackComponent::SwimHash));
}

TEST_F(SwimTest, TheUnderwaterProbeDivesAndSurfacesWhileLoggedIn) {
    game::NetworkCore::isLoggedIn = true;
    game::PlayerAttackComponent::allowMoving = true;
    auto& probe = eng.createObject("UnderwaterProbe", &player->transform());
    player->underwaterDetector = &probe;
    player->swimDetector = &probe;
    player->isSwimming = true;
    player->waterSurfaceY = 0;
    probe.transform().setPosition({0, -0.5f, 0});
    eng.step(0.02);
    EXPECT_TRUE(player->isUnderwater());
    EXPECT_TRUE(bubbles->activeSelf());
    probe.transform().setPosition({0, 0.5f, 0});
    eng.step(0.02);
    EXPECT_FALSE(player->isUnderwater());
    EXPECT_FALSE(bubbles->activeSelf());
}

TEST_F(SwimTest, UnderWaterEnergyGoesFirstThenLifeUntilThePlayerDrowns) {
    player->setMaxEnergy(50);
    player->setEnergy(10);
    player->setMaxLife(100);
    player->setLife(35);
    dive();
    eng.runFor(0.5);  // half-way between the one-second steps
    std::vector<float> energy{player->getEnergy()}, life;
    for (int i = 0; i < 2; ++i) {
        eng.runFor(1.0);
        energy.push_back(player->getEnergy());
    }
    EXPECT_EQ(energy, (std::vector<float>{9, 8, 7}));
    EXPECT_FLOAT_EQ(player->getLife(), 35);
    for (int i = 0; i < 3; ++i) {
        eng.runFor(1.0);
        life.push_back(player->getLife());
    }
    EXPECT_EQ(life, (std::vector<float>{25, 15, 5}));
    EXPECT_FLOAT_EQ(player->getEnergy(), 7);
    EXPECT_FALSE(player->isDead);
    eng.runFor(1.0);
    EXPECT_TRUE(player->isDead);  // drowned
    EXPECT_FALSE(player->isSwimming);
    EXPECT_FALSE(player->isUnderwater());
    EXPECT_FALSE(bubbles->activeSelf());
}

// Energy comes back at 5 a second on land and at the surface, faster than the dive drains it: a diver gets
// none back, or no one could ever drown.
TEST_F(SwimTest, ADiverGetsNoEnergyBackUntilItSurfaces) {
    player->setMaxEnergy(100);
    player->setEnergy(50);
    player->isSwimming = true;
    player->setUnderwater(true);
    eng.runFor(3.5);
    EXPECT_FLOAT_EQ(player->getEnergy(), 46);  // one at the dive, one each second
    player->setUnderwater(false);
    eng.runFor(2.0);
    EXPECT_GT(player->getEnergy(), 46);
}

TEST_F(SwimTest, SurfacingStopsTheDrainAndANewDiveStartsFromEnergy) {
    player->setMaxEnergy(50);
    player->setEnergy(8);
    player->setMaxLife(100);
    player->setLife(100);
    dive();
    eng.runFor(1.5);  // 8 -> 7, then the first life step
    EXPECT_FLOAT_EQ(player->getLife(), 90);
    player->setUnderwater(false);
    EXPECT_FALSE(bubbles->activeSelf());
    eng.runFor(5);
    EXPECT_FLOAT_EQ(player->getLife(), 90);

    player->updateEnergy(20);
    dive();
    eng.runFor(0.5);
    EXPECT_FLOAT_EQ(player->getEnergy(), 19);
    EXPECT_FLOAT_EQ(player->getLife(), 90);
    // Leaving the water while diving ends the dive too: nobody drowns on land.
    player->setSwimming(false, true);
    EXPECT_FALSE(player->isUnderwater());
    eng.runFor(30);
    EXPECT_FLOAT_EQ(player->getEnergy(), 19);
    EXPECT_FALSE(player->isDead);
}

} // namespace
} // namespace playertest
