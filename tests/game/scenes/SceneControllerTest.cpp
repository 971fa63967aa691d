/*
 * Drives the controller that opens and closes scenes on top of the one the player stands in,
 * reached through a static reference. The tests on single scenes enter a base scene, ask for loads
 * or an unload, step the engine so that the pending work can finish, and count the open scenes by
 * name. Counting before those frames have run would read the old state. The last two tests cover
 * how often assets are swept and the rule that one controller survives.
 */
#include "SceneFixture.h"

#include "world/AdditiveSceneTrigger.h"

#include <engine/GameObject.h>

using game::SceneController;
using game::SceneControllerSettingsHolder;

namespace {

class Additive : public scenetest::SceneTest {
protected:
    SceneController* controller() { return SceneController::control.get(); }
    void frames(int n = 10) {
        for (int i = 0; i < n; ++i) eng.step();
    }
};

TEST_F(Additive, OpensEachSceneOnceAndIgnoresTheBareOutdoorName) {
    enter("OutDoor2");
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(SceneController::find(), controller());
    controller()->loadAdditiveScene("Sector_00002");
    controller()->loadAdditiveScene("Sector_00002");   // same frame
    eng.step();
    EXPECT_TRUE(controller()->asyncOperations.contains("Sector_00002"));
    controller()->loadAdditiveScene("Sector_00002");   // still loading
    // OutDoor is refused while OutDoorBase, which starts with the same letters, opens, so the
    // match is on the whole name.
    controller()->loadAdditiveScene("OutDoor");
    controller()->loadAdditiveScene("OutDoorBase");
    frames(30);
    controller()->loadAdditiveScene("Sector_00002");   // open
    frames();
    EXPECT_EQ(openScenesNamed("Sector_00002"), 1);
    EXPECT_EQ(openScenesNamed("OutDoorBase"), 1);
    EXPECT_EQ(openScenesNamed("OutDoor"), 0);
    EXPECT_TRUE(controller()->asyncOperations.empty());
}

TEST_F(Additive, UnloadKeepsOutdoorPersistentAndNamedScenes) {
    enter("OutDoor2");
    for (const char* s : {"OutDoorBase", "Sector_00001", "Sector_00002", "Sector_00003"}) controller()->loadAdditiveScene(s);
    frames(30);
    // The landing's block keeps only what it sees (Sector_00003 is not among it): the base and two blocks stay.
    ASSERT_EQ(eng.scenes().sceneCount(), 4);
    controller()->UnloadAllScenes({"Sector_00001", "sector_00002"});   // exact names: the second does not keep
    frames();
    EXPECT_EQ(openScenesNamed("OutDoor2"), 1);
    EXPECT_EQ(openScenesNamed("OutDoorBase"), 1);
    EXPECT_EQ(openScenesNamed("Sector_00001"), 1);
    EXPECT_EQ(openScenesNamed("Sector_00002"), 0);
    EXPECT_EQ(openScenesNamed("Sector_00003"), 0);
    // The managed-scene lookup accepts the lower-case spelling that the keep list above did not
    // match.
    EXPECT_TRUE(SceneControllerSettingsHolder::isManagedScene("sector_00002"));
    EXPECT_FALSE(SceneControllerSettingsHolder::isManagedScene("Sector_00006"));
}

TEST_F(Additive, BlockTriggerOpensItsVisibleBlocksAndClosesTheRest) {
    enter("OutDoor2");
    for (const char* s : {"Sector_00001", "Sector_00003"}) controller()->loadAdditiveScene(s);
    frames(30);
    auto* trigger = eng.find("Sector_00001/Trigger")->getComponent<game::AdditiveSceneTrigger>();
    trigger->PopulateVisibleSceneNames();
    // Order counts in this comparison: the neighbour comes first and the trigger's own block last.
    EXPECT_EQ(trigger->visibleSceneNames, (std::vector<std::string>{"Sector_00002", "Sector_00001"}));
    auto& body = *player->getComponent<engine::Collider>();
    trigger->onTriggerEnter(body);
    trigger->onTriggerEnter(body);
    frames(30);
    EXPECT_EQ(openScenesNamed("Sector_00001"), 1);
    EXPECT_EQ(openScenesNamed("Sector_00002"), 1);
    EXPECT_EQ(openScenesNamed("Sector_00003"), 0);
    EXPECT_EQ(openScenesNamed("NotManaged"), 0);
    EXPECT_EQ(game::PlayerAttackComponent::currentBlockScene, "Sector_00001");
}

TEST_F(Additive, AssetSweepCadenceFollowsGraphicsMemory) {
    struct Case { int mb; int every; };
    // Each row holds the memory in MB and the number of unload calls that make one sweep. At 600
    // MB, calls 1 to 4 leave the count at 0 and call 5 brings it to 1.
    for (const Case c : {Case{0, 1}, Case{512, 1}, Case{600, 5}, Case{800, 10}, Case{1024, 15}}) {
        SCOPED_TRACE(c.mb);
        SceneController::resetRun();
        eng.device().graphicsMemoryMB = c.mb;
        enter("Arena");   // no outdoor landing, whose block trigger would count too
        for (int i = 1; i <= c.every; ++i) {
            controller()->UnloadAllScenes({});
            eng.runFor(2.1, 0.1);
            EXPECT_EQ(SceneController::assetSweeps, i == c.every ? 1 : 0) << "after call " << i;
        }
        EXPECT_EQ(SceneController::sweepEvery, c.every);
        // A controller that stayed would win over the next row's one, as the test below shows, so
        // it is destroyed and a frame run first.
        eng.destroy(&controller()->gameObject());
        eng.step();
    }
}

TEST_F(Additive, SecondControllerRemovesItself) {
    enter("OutDoor2");
    SceneController* first = controller();
    enter("Arena");
    EXPECT_EQ(controller(), first);
    int controllers = 0;
    eng.forEachObject([&](engine::GameObject& o) { controllers += o.getComponent<SceneController>() != nullptr; }, true);
    EXPECT_EQ(controllers, 1);
}

} // namespace
