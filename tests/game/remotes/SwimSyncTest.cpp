// Swimming as the room sees it: alice walks into a "Water" trigger, dives, surfaces and climbs out; bob's
// client reads her swim variable.

#include "RemotesFixture.h"

#include "net/UserVarKeys.h"

#include <engine/world/Physics.h>

namespace remotestest {
namespace {

using game::UserVarKeys;

TEST_F(RemotesTest, SwimmingInAndOutOfWaterIsSeenByTheOtherClient) {
    aliceInRoom();
    bobInRoom();
    auto& pool = engine.createObject("Pool");
    pool.setLayer(engine.layers().nameToLayer("Water"));
    pool.transform().setPosition({0, -3, 40});
    auto& water = pool.addComponent<engine::BoxCollider>();
    water.isTrigger = true;
    water.size = {20, 6, 20};  // its top at height 0
    playerComponent->gameObject().addComponent<engine::CharacterController>();

    // The fixed steps that find the touch; the room's clock otherwise stands still.
    auto moveTo = [&](glm::vec3 at) {
        playerComponent->movingTransform().setPosition(at);
        for (int i = 0; i < 3; ++i) engine.step(0.02);
    };
    auto swim = [&] { return aliceVariableAtBob(UserVarKeys::SWIM); };
    moveTo({2, -1, 41});
    ASSERT_TRUE(wait([&] { return swim() && swim()->getBool(UserVarKeys::ENTERED_WATER) == true; }));
    EXPECT_TRUE(playerComponent->isSwimming);
    EXPECT_EQ(*swim()->getFloatArray(UserVarKeys::WATER_SURFACE_POINT), (std::vector<float>{2, 0, 41}));

    playerComponent->setUnderwater(true);
    ASSERT_TRUE(wait([&] { return swim()->getBool(UserVarKeys::UNDERWATER) == true; }));
    playerComponent->setUnderwater(false);
    ASSERT_TRUE(wait([&] { return swim()->getBool(UserVarKeys::UNDERWATER) == false; }));

    moveTo({2, 5, 90});
    ASSERT_TRUE(wait([&] { return swim()->getBool(UserVarKeys::ENTERED_WATER) == false; }));
    EXPECT_FALSE(playerComponent->isSwimming);
    EXPECT_EQ(*swim()->getFloatArray(UserVarKeys::WATER_SURFACE_POINT), (std::vector<float>{1, 1, 1}));
}

} // namespace
} // namespace remotestest
