// The town's block triggers (which blocks stay loaded, who streams them), the scenery doors that open while
// anything is inside, and the space fillers that hide under a block's trigger and come back once it is gone.

#include "../scenes/SceneFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "world/AdditiveSceneTrigger.h"
#include "world/DoorAutoOpenClose.h"
#include "world/SpaceFiller.h"

#include <engine/GameObject.h>
#include <engine/world/LegacyAnimation.h>
#include <engine/world/Media.h>

namespace {

using game::AdditiveSceneTrigger;
using P = game::PlayerAttackComponent;

class Blocks : public scenetest::SceneTest {
protected:
    // The outdoor scene with the player landed in Sector_00003, which shows no other block.
    void landOutdoors() {
        P::currentBlockScene = "Sector_00003";
        enter("OutDoor2");
        frames(40);
        ASSERT_EQ(openScenesNamed("Sector_00003"), 1);
    }
    AdditiveSceneTrigger& triggerOf(const std::string& block) {
        return *eng.find(block + "/Trigger")->getComponent<AdditiveSceneTrigger>();
    }
    engine::Collider& body() { return *player->getComponent<engine::Collider>(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step();
    }
};

TEST_F(Blocks, UnmanagedNamesLeaveOnlyTheBlockItself) {
    landOutdoors();
    game::SceneController::control->loadAdditiveScene("Sector_00001");
    frames(30);
    ASSERT_EQ(openScenesNamed("Sector_00001"), 1);
    AdditiveSceneTrigger& t = triggerOf("Sector_00003");
    t.visibleScenes = {"NotManaged", "Sector_00006"};
    t.visibleSceneNames.clear();
    t.visibleSceneNamesPopulated = false;
    t.onTriggerEnter(body());
    frames(30);
    EXPECT_EQ(t.visibleSceneNames, std::vector<std::string>{"Sector_00003"});
    EXPECT_TRUE(t.visibleSceneNamesPopulated);
    EXPECT_EQ(openScenesNamed("Sector_00003"), 1);
    EXPECT_EQ(openScenesNamed("Sector_00001"), 0);
    EXPECT_EQ(openScenesNamed("NotManaged") + openScenesNamed("Sector_00006"), 0);
}

TEST_F(Blocks, ARepeatedEntryLoadsAndUnloadsNothing) {
    landOutdoors();
    game::SceneController::control->loadAdditiveScene("Sector_00001");
    frames(30);
    AdditiveSceneTrigger& t = triggerOf("Sector_00001");
    t.onTriggerEnter(body());
    frames(30);
    EXPECT_EQ(t.visibleSceneNames, (std::vector<std::string>{"Sector_00002", "Sector_00001"}));
    EXPECT_EQ(openScenesNamed("Sector_00003"), 0);
    // The same block objects stay: nothing was unloaded and loaded again.
    engine::Ref<engine::GameObject> here(eng.find("Sector_00001")), next(eng.find("Sector_00002"));
    ASSERT_TRUE(here && next);
    const int scenes = eng.scenes().sceneCount();
    t.onTriggerEnter(body());
    frames(30);
    EXPECT_TRUE(here && next);
    EXPECT_EQ(eng.scenes().sceneCount(), scenes);
    EXPECT_EQ(P::currentBlockScene, "Sector_00001");
}

TEST_F(Blocks, OtherCharactersAndTheBareOutdoorSceneStreamNothing) {
    landOutdoors();
    game::SceneController::control->loadAdditiveScene("Sector_00001");
    frames(30);
    engine::GameObject& bob = eng.createObject("bob");
    bob.addComponent<game::NetworkAttackComponent>().nickName = "bob";
    auto& bobsBody = bob.addComponent<engine::CapsuleCollider>();
    triggerOf("Sector_00001").onTriggerEnter(bobsBody);
    frames(30);
    EXPECT_EQ(P::currentBlockScene, "Sector_00003");
    EXPECT_EQ(openScenesNamed("Sector_00002"), 0);
    EXPECT_EQ(openScenesNamed("Sector_00003"), 1);

    // A trigger left in the bare outdoor scene does nothing even for the player.
    eng.scenes().registerScene("OutDoor", [](engine::Scene&) {});
    ASSERT_TRUE(eng.scenes().loadScene("OutDoor"));
    eng.step();
    auto& stray = eng.createObject("Stray").addComponent<AdditiveSceneTrigger>();
    stray.visibleScenes = {"Sector_00001"};
    stray.onTriggerEnter(body());
    frames(10);
    EXPECT_FALSE(stray.visibleSceneNamesPopulated);
    EXPECT_EQ(P::currentBlockScene, "Sector_00003");
}

class Scenery : public scenetest::SceneTest {
protected:
    Scenery() {
        eng.scenes().registerScene("Yard", [](engine::Scene&) {});
        eng.scenes().loadScene("Yard");
        eng.step();
    }
    engine::Collider& someone(const std::string& name) {
        return eng.createObject(name).addComponent<engine::SphereCollider>();
    }
};

TEST_F(Scenery, DoorOpensForAnyoneAndClosesWhenTheLastOneLeaves) {
    engine::GameObject& o = eng.createObject("Gate");
    o.setActive(false);
    auto& animation = o.addComponent<engine::Animation>();
    animation.addClip("doorOpen1", 1.0f);
    animation.addClip("doorClose1", 1.0f);
    auto& opening = o.addComponent<engine::AudioSource>();
    auto& closing = o.addComponent<engine::AudioSource>();
    opening.playOnAwake = closing.playOnAwake = false;
    auto& door = o.addComponent<game::DoorAutoOpenClose>();
    o.setActive(true);
    eng.step();
    ASSERT_EQ(door.doorSounds.size(), 2u);
    EXPECT_EQ(door.doorAnimation.get(), &animation);

    engine::Collider& bob = someone("bob");      // another player's character: doors do not filter
    engine::Collider& npc = someone("npc");
    door.onTriggerEnter(bob);
    eng.step();
    EXPECT_EQ(opening.playCount(), 1);
    EXPECT_TRUE(animation.isPlaying("doorOpen1"));
    door.onTriggerEnter(npc);
    door.onTriggerExit(bob);
    eng.step();
    EXPECT_EQ(door.insideCount(), 1);
    EXPECT_EQ(closing.playCount(), 0);          // the npc is still in the doorway
    door.onTriggerExit(npc);
    eng.step();
    EXPECT_EQ(closing.playCount(), 1);
    EXPECT_TRUE(animation.isPlaying("doorClose1"));

    // One who vanished inside without leaving does not hold the door open for ever.
    door.onTriggerEnter(bob);
    eng.destroyImmediate(&npc.gameObject());
    door.onTriggerEnter(someone("carl"));
    eng.destroyImmediate(&bob.gameObject());
    door.onTriggerExit(*eng.find("carl")->getComponent<engine::Collider>());
    EXPECT_EQ(closing.playCount(), 2);
}

class Fillers : public Scenery {
protected:
    // A detector with n fillers, each with a renderer of its own and one on a child.
    game::DetectEmptySpace& detector(int n) {
        engine::GameObject& root = eng.createObject("Fillers");
        root.setActive(false);
        for (int i = 0; i < n; ++i) {
            engine::GameObject& f = eng.createObject("Filler" + std::to_string(i), &root.transform());
            f.addComponent<engine::MeshRenderer>();
            eng.createObject("Trim", &f.transform()).addComponent<engine::MeshRenderer>();
            fillers.push_back(&f.addComponent<game::SpaceFiller>());
        }
        auto& d = root.addComponent<game::DetectEmptySpace>();
        root.setActive(true);
        return d;
    }
    static bool rendered(game::SpaceFiller& f) {
        for (auto* r : f.getComponentsInChildren<engine::MeshRenderer>(true))
            if (!r->enabled()) return false;
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step();
    }
    std::vector<game::SpaceFiller*> fillers;
};

TEST_F(Fillers, OnlyAColliderNamedWithThePrefixHidesAFiller) {
    game::DetectEmptySpace& d = detector(2);
    for (game::SpaceFiller* f : fillers) {
        EXPECT_EQ(f->detector.get(), &d);
        EXPECT_EQ(f->renderers.size(), 2u);
    }
    fillers[0]->onTriggerEnter(someone("MySceneTrigger"));
    EXPECT_TRUE(fillers[0]->isShown);
    EXPECT_TRUE(d.watchedFillers.empty());
    fillers[0]->onTriggerEnter(someone("SceneTrigger_Sector_00002"));
    EXPECT_FALSE(fillers[0]->isShown);
    EXPECT_FALSE(rendered(*fillers[0]));
    ASSERT_EQ(d.watchedFillers.size(), 1u);
    EXPECT_EQ(d.watchedFillers[0].get(), fillers[0]);
    fillers[0]->onTriggerEnter(someone("SceneTriggerB"));   // a newer blocker replaces the first, listed once
    EXPECT_EQ(d.watchedFillers.size(), 1u);
    EXPECT_TRUE(rendered(*fillers[1]));

    // While the blocker stays, polls leave the filler hidden; the never-hidden one is never listed.
    frames(40);
    EXPECT_FALSE(fillers[0]->isShown);
    EXPECT_EQ(d.watchedFillers.size(), 1u);
}

TEST_F(Fillers, EveryFillerShowsWithinOnePollRoundAfterItsBlockerGoes) {
    game::DetectEmptySpace& d = detector(4);
    std::vector<engine::Collider*> blockers;
    for (int i = 0; i < 4; ++i) {
        blockers.push_back(&someone("SceneTrigger" + std::to_string(i)));
        fillers[std::size_t(i)]->onTriggerEnter(*blockers.back());
    }
    frames(50);
    EXPECT_EQ(d.watchedFillers.size(), 4u);
    // Three blocks unload one after the other; the fourth stays. Each filler shows within one round of
    // polls over the fillers hidden at the time.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        game::SpaceFiller& f = *fillers[std::size_t(i)];
        const int round = int(d.watchedFillers.size()) * d.checkInterval;
        eng.destroy(&blockers[std::size_t(i)]->gameObject());
        frames(round);
        EXPECT_TRUE(f.isShown);
        EXPECT_TRUE(rendered(f));
    }
    EXPECT_FALSE(fillers[3]->isShown);
    ASSERT_EQ(d.watchedFillers.size(), 1u);
    EXPECT_EQ(d.watchedFillers[0].get(), fillers[3]);
}

TEST_F(Fillers, WithNothingWatchedTheDetectorOnlyCounts) {
    game::DetectEmptySpace& d = detector(1);
    frames(9);
    EXPECT_EQ(d.frameCounter, 9);
    frames(1);
    EXPECT_EQ(d.frameCounter, 0);
    EXPECT_EQ(d.nextFillerIndex, 0);
}

} // namespace
