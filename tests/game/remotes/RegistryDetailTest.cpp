// The registry of other players' characters: its full-detail budget by graphics quality, and the pass that
// keeps the nearest characters dressed and puts the others into low detail.

#include "RemotesFixture.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

class RegistryTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        game::registerActorTypes();
        quality = game::ZELUtil::gfxQuality;
        budget = game::NACManager::maxNumberOfNormalNACs;
    }
    void TearDown() override {
        game::ZELUtil::gfxQuality = quality;
        game::NACManager::maxNumberOfNormalNACs = budget;
        RemotesTest::TearDown();
    }
    int quality = 2, budget = 5;
};

TEST_F(RegistryTest, BudgetByGraphicsQualityTakenOncePerRegistry) {
    EXPECT_EQ(budget, 5);  // until the server settings say otherwise
    struct Case { int max, quality, expected; };
    const std::vector<Case> cases = {{5, 0, 1}, {5, 1, 1}, {5, 2, 5}, {9, 0, 3}, {9, 1, 4},
                                     {9, 2, 9}, {12, 0, 4}, {12, 1, 6}, {12, 2, 12}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.max) + " at quality " + std::to_string(k.quality));
        game::NACManager::maxNumberOfNormalNACs = k.max;
        game::ZELUtil::gfxQuality = k.quality;
        auto& registry = engine.createObject("registry" + std::to_string(++n)).addComponent<game::NACManager>();
        EXPECT_EQ(registry.getMaxNormalNACs(), k.expected);
        // Later changes wait for the next registry.
        game::ZELUtil::gfxQuality = 2;
        game::NACManager::maxNumberOfNormalNACs = 50;
        EXPECT_EQ(registry.getMaxNormalNACs(), k.expected);
    }
}

TEST_F(RegistryTest, TheNearestKeepFullDetailAndOnlyChangesSwitch) {
    game::NACManager* registry = game::NACManager::get();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(game::NACManager::instance.get(), registry);
    EXPECT_EQ(registry->findPlayer("nobody"), nullptr);
    std::vector<game::NetworkAttackComponent*> others;
    for (int i = 0; i < 8; ++i) {
        game::NetworkAttackComponent* c = hub->createOtherPlayer("p" + std::to_string(i));
        ASSERT_NE(c, nullptr);
        // Registered in creation order, far ones first.
        c->transform().setPosition({float(80 - 10 * i), 0, 0});
        if (engine::LODGroup* lod = c->lodGroup.get()) lod->lods.resize(2);  // a full and a simple mesh
        others.push_back(c);
    }
    engine.step(0);
    // A worn item and the name tag show how low detail looks.
    auto& cap = engine.createObject("cap").addComponent<game::Armor>();
    cap.owner = engine::Ref<game::AttackComponent>(others[0]);
    others[0]->equippedItems.emplace_back(&cap);
    registry->manageNacLOD(*playerComponent);
    std::vector<bool> low;
    for (auto* c : others) low.push_back(c->forceLOD);
    EXPECT_THAT(low, ::testing::ElementsAre(true, true, true, false, false, false, false, false));
    EXPECT_FALSE(cap.gameObject().activeSelf());
    EXPECT_EQ(registry->getPlayers().front(), others[7]);  // sorted, nearest first
    ASSERT_NE(others[0]->lodGroup.get(), nullptr);
    EXPECT_EQ(others[0]->lodGroup->forcedLOD(), 1);

    // The farthest walks closer than the fifth nearest: the next pass swaps it with that one.
    others[0]->transform().setPosition({1, 0, 0});
    registry->manageNacLOD(*playerComponent);
    EXPECT_FALSE(others[0]->forceLOD);
    EXPECT_TRUE(others[3]->forceLOD);
    EXPECT_TRUE(cap.gameObject().activeSelf());
    EXPECT_EQ(others[0]->lodGroup->forcedLOD(), 0);

    // A destroyed character uses up no place.
    engine.destroy(&others[7]->gameObject());
    registry->manageNacLOD(*playerComponent);
    EXPECT_FALSE(others[3]->forceLOD);
    engine.step(0);
    EXPECT_EQ(registry->findPlayer("p7"), nullptr);
    EXPECT_EQ(registry->getPlayers().size(), 7u);
}

} // namespace
} // namespace remotestest
