#pragma once

#include "core/QuestInitializer.h"
#include "core/SceneController.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <engine/Log.h>
#include <engine/world/Physics.h>

#include <gtest/gtest.h>

#include <string>

namespace scenetest {

// One engine a test with the game's scene folder, the player made in a first scene that holds only a floor
// under it (its character controller stands there at the origin), offline.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        resetStatics();
        game::ZELUtil::registerTypes();
        game::GameStart::enableNetworking = false;
        eng.scenes().addSceneFolder("content/scenes");
        eng.scenes().registerScene("Start", [](engine::Scene&) { addFloorUnderThePlayer(); });
        eng.scenes().loadScene("Start");
        player = game::ZELUtil::getPlayer();
        standOnTheStartFloor();
    }
    // One frame of the player's own control lands its controller on the floor, as a player that has stood
    // there; the scene set-ups decide afterwards when it may move.
    void standOnTheStartFloor() {
        game::PlayerAttackComponent::allowMoving = true;
        eng.step(0.02);
        game::PlayerAttackComponent::allowMoving = false;
    }
    ~SceneTest() override { resetStatics(); }

    // The player's root stands 2.5 above the floor its controller touches: this floor holds a player whose
    // root is at height 0, as the template makes it.
    static constexpr float START_FLOOR_TOP = -2.5f;
    static engine::GameObject& addFloorUnderThePlayer() {
        auto& floor = engine::GameObject::create("TestFloor");
        floor.transform().setPosition({0, START_FLOOR_TOP - 1.0f, 0});
        floor.addComponent<engine::BoxCollider>().size = {400, 2, 400};
        return floor;
    }

    static void resetStatics() {
        using P = game::PlayerAttackComponent;
        // A fighter that outlives the reset keeps values written with the run's filler.
        const char filler = game::ZELUtil::getFillerChar()[0];
        game::ZELUtil::resetRun();
        game::ZELUtil::forceFiller(filler);
        game::QuestInitializer::resetRun();
        game::SceneController::resetRun();
        P::currentBuildingId.reset();
        P::currentSuiteId.reset();
        P::currentBlockScene.reset();
        P::currentBuildingScene.reset();
        P::currentSuiteScene.reset();
        P::invitedToPos = glm::vec3(0.0f);
        P::allowMoving = false;
        game::GameStart::enableNetworking = true;
        game::GameStart::onlineMap.clear();  // a trip of one test must not pick the next one's home
    }

    // Loads a scene the way a portal does and lets its set-up run.
    void enter(const std::string& scene, int frames = 3) {
        ASSERT_TRUE(eng.scenes().loadScene(scene));
        for (int i = 0; i < frames; ++i) eng.step();
    }
    glm::vec3 playerPos() const { return player->movingTransform().position(); }
    int openScenesNamed(const std::string& name) {
        int n = 0;
        for (int i = 0; i < eng.scenes().sceneCount(); ++i) n += eng.scenes().sceneAt(i)->name() == name;
        return n;
    }
    int logCount(std::string_view text) const {
        int n = 0;
        for (const auto& line : log.lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }

    engine::Engine eng;
    engine::LogCapture log;
    game::PlayerAttackComponent* player = nullptr;
};

inline void expectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

} // namespace scenetest
