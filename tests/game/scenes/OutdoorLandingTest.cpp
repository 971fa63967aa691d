/*
 * Checks where the player ends up on entering OutDoor2, and which static landing fields are used
 * up on the way. Each landing test sets the statics it needs before enter(), then waits in
 * landed() until movement is allowed. Only then does it compare position, log and remaining
 * statics. The cases run from a held building or an invited position to blocks without doors,
 * without ground, or that never become ready.
 */
#include "SceneFixture.h"

#include <engine/GameObject.h>

using game::PlayerAttackComponent;
using game::QuestInitializer;
using game::ZELUtil;
using scenetest::expectNear;

namespace {

class Landing : public scenetest::SceneTest {
protected:
    // Steps the engine by 0.05 for up to 60 seconds of its time. Callers assert the result, so a
    // landing that never finishes ends the test before positions are compared.
    bool landed() { return eng.runUntil([] { return PlayerAttackComponent::allowMoving; }, 60.0, 0.05); }
};

// The number is padded with zeros to five digits, so 42 gives 00042, while the six digits of
// 123456 are kept whole.
TEST_F(Landing, BlockNames) {
    EXPECT_EQ(QuestInitializer::blockSceneName(42), "Sector_00042");
    EXPECT_EQ(QuestInitializer::blockSceneName(123456), "Sector_123456");
}

TEST_F(Landing, HeldBuildingDoorAndPortalId) {
    struct Case { int previous; glm::vec3 spot; };
    // Both cases hold the same building and suite; only the previous portal id differs. With -1
    // the player lands at z 7, with 3 at z -7.
    for (const Case c : {Case{-1, {5, 2.5f, 7}}, Case{3, {5, 2.5f, -7}}}) {
        SCOPED_TRACE(c.previous);
        // The first pass ends with movement allowed and the building and suite ids cleared, so the
        // second needs fresh statics.
        resetStatics();
        PlayerAttackComponent::currentBlockScene = "Sector_00001";
        PlayerAttackComponent::currentBuildingId = "inn";
        PlayerAttackComponent::currentSuiteId = "inn-2";
        ZELUtil::previousPortalId = c.previous;
        enter("OutDoor2", 1);
        EXPECT_FALSE(PlayerAttackComponent::allowMoving);   // not before the block is there
        ASSERT_TRUE(landed());
        expectNear(playerPos(), c.spot);
        EXPECT_FALSE(PlayerAttackComponent::currentBuildingId);
        EXPECT_FALSE(PlayerAttackComponent::currentSuiteId);
        EXPECT_EQ(PlayerAttackComponent::currentBlockScene, "Sector_00001");
        eng.runFor(0.5);
        EXPECT_EQ(openScenesNamed("Sector_00002"), 1);   // the visible neighbour
        EXPECT_EQ(openScenesNamed("Sector_00001"), 1);
    }
}

TEST_F(Landing, InvitedPositionWinsOnce) {
    PlayerAttackComponent::currentBlockScene = "Sector_00002";
    PlayerAttackComponent::invitedToPos = {210, 8, 30};
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    expectNear(playerPos(), {210, 8, 30});
    // Zero means no invitation is pending; the landing clears the position so that it counts once.
    EXPECT_EQ(PlayerAttackComponent::invitedToPos, glm::vec3(0.0f));
    EXPECT_TRUE(log.contains("landing at specific pos: "));
}

TEST_F(Landing, RandomBlockFromTheLandingList) {
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    EXPECT_TRUE(log.contains("random landing block: Sector_0000"));
    EXPECT_TRUE(log.contains("use random building: "));
    const std::string block = PlayerAttackComponent::currentBlockScene.value_or("");
    // The pick is random, so either block passes. An unset block becomes an empty string and
    // fails.
    EXPECT_TRUE(block == "Sector_00001" || block == "Sector_00002") << block;
}

TEST_F(Landing, NoDoorsDropsOntoTheGroundAfterTheSearches) {
    PlayerAttackComponent::currentBlockScene = "Sector_00003";
    PlayerAttackComponent::currentBuildingScene = "Inn";
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    EXPECT_EQ(logCount("no buildings found... waiting..."), 16);
    EXPECT_TRUE(log.contains("no buildings in sector, just teleport to sector..."));
    // On the top of the block's ground (11): the controller's feet there, the root 2.5 above, and it stays.
    expectNear(playerPos(), {400, 13.5f, 400});
    eng.runFor(1.0, 0.02);
    expectNear(playerPos(), {400, 13.5f, 400});
    // The held building scene is cleared even though no building was found.
    EXPECT_FALSE(PlayerAttackComponent::currentBuildingScene);
}

TEST_F(Landing, DropThatHitsNothingStillBringsThePlayerIn) {
    PlayerAttackComponent::currentBlockScene = "Sector_00004";
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    expectNear(playerPos(), {600, QuestInitializer::FALLBACK_HEIGHT, 600});
    EXPECT_TRUE(ZELUtil::inputable);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "the landing ray hit nothing"));
}

TEST_F(Landing, BlockThatNeverGetsReadyIsDroppedFromTheFourteenthCheck) {
    // Sector_00005 names Sector_00006 directly, whose scene holds no object of that name: never ready.
    PlayerAttackComponent::currentBlockScene = "Sector_00005";
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    // The line is logged once per check, so 14 entries mean the held block was given up at the
    // fourteenth.
    EXPECT_EQ(logCount("landing block: Sector_00005"), 14);
    EXPECT_TRUE(log.contains("random landing block: "));
    EXPECT_NE(PlayerAttackComponent::currentBlockScene, "Sector_00005");
}

TEST_F(Landing, UnloadableHeldBlockIsForgotten) {
    PlayerAttackComponent::currentBlockScene = "Sector_99999";
    enter("OutDoor2", 1);
    ASSERT_TRUE(landed());
    EXPECT_TRUE(log.contains("random landing block: "));
}

} // namespace
