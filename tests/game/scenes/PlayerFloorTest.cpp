// The player's character controller on the floors of the shipped scenes: it stands where the scene puts it,
// the HUD's jump button lifts it and it lands again, it drops off the elevator's landing, and the stick walks
// it along the floor and back onto a ring's floor from the hall's.

#include "SceneFixture.h"

#include "player/MyCameraRelativeControl.h"
#include "core/ZELUtil.h"
#include "player/MyJoystick.h"
#include "world/interaction/TeleportInteraction.h"

#include <engine/GameObject.h>
#include <engine/world/Input.h>

#include <ui/SimInput.h>

#include <algorithm>

namespace scenetest {
namespace {

// The fighters' fall rays see the default and the terrain layers only.
constexpr int FALL_RAY_LAYERS = (1 << 0) | (1 << 25);

class PlayerFloorTest : public SceneTest {
protected:
    ~PlayerFloorTest() override { engine::Input::reset(); }

    engine::CharacterController* body() {
        game::MyCameraRelativeControl* control = player->myController.get();
        return control ? control->character.get() : nullptr;
    }
    bool grounded() {
        const engine::CharacterController* b = body();
        return b && b->isGrounded();
    }
    // Enters the scene and lets the player settle: a player that stands keeps its height from here on.
    void enterAndSettle(const std::string& scene) {
        enter(scene);
        eng.runFor(0.5, 0.02);
    }
    // The highest and the last height over some seconds.
    std::pair<float, float> heightsOver(double seconds) {
        float top = playerPos().y;
        for (double t = 0; t < seconds; t += 0.02) {
            eng.step(0.02);
            top = std::max(top, playerPos().y);
        }
        return {top, playerPos().y};
    }
    // A thumb on the move stick, pushed to its edge straight up.
    void holdStickUp() {
        engine::GameObject* s = eng.find("LeftJoystick");
        ASSERT_NE(s, nullptr);
        game::MyJoystick* stick = s->getComponent<game::MyJoystick>();
        ASSERT_NE(stick, nullptr);
        const glm::vec2 at = stick->restRect.center();
        engine::Input::touchDown(0, at);
        eng.step(0.02);
        engine::Input::touchMove(0, at + glm::vec2(0, 200));
        eng.step(0.02);
        EXPECT_GT(stick->position.y, 0.9f);
    }
    void letGo() {
        engine::Input::touchUp(0);
        eng.step(0.02);
    }
};

TEST_F(PlayerFloorTest, ThePlayerStandsOnTheFloorOfEachRoomItEnters) {
    // Each room the player walks in, entered through its doors; the height is where the room's spot put it.
    const char* scenes[] = {"BD_Infirmary", "BD_HomeBase", "BD_VrkInfirmary", "BD_Gym", "Clubhouse",
                            "Suite01",      "Arena",       "FightRink",       "TournamentRink", "Cellar"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        enterAndSettle(scene);
        ASSERT_TRUE(game::PlayerAttackComponent::allowMoving);
        ASSERT_NE(body(), nullptr);
        EXPECT_TRUE(grounded());
        const glm::vec3 at = playerPos();
        EXPECT_GE(at.y, 2.5f - 1e-3f);
        eng.runFor(2.0, 0.02);
        expectNear(playerPos(), at);
        EXPECT_TRUE(grounded());
        EXPECT_FLOAT_EQ(player->speedV, 0.0f);
        // What holds it up is on a layer the fall rays see.
        EXPECT_TRUE(engine::Physics::raycast(playerPos(), {0, -1, 0}, 5.0f, FALL_RAY_LAYERS));
    }
}

TEST_F(PlayerFloorTest, TheJumpButtonLiftsThePlayerAndItLandsWhereItJumped) {
    enterAndSettle("BD_Infirmary");
    ASSERT_TRUE(grounded());
    const glm::vec3 start = playerPos();
    ui::SimInput input(eng);
    ASSERT_TRUE(input.click("DButton"));
    const auto [top, last] = heightsOver(3.0);
    // Lift-off at 45 units a second against 70 of gravity: about 14 units up.
    EXPECT_GT(top, start.y + 10.0f);
    EXPECT_LT(top, start.y + 16.0f);
    EXPECT_NEAR(last, start.y, 1e-3f);
    EXPECT_TRUE(grounded());
    EXPECT_NEAR(playerPos().x, start.x, 1e-3f);
    EXPECT_NEAR(playerPos().z, start.z, 1e-3f);
}

TEST_F(PlayerFloorTest, WalkingOffTheElevatorsLandingDropsThePlayerToTheFloorBelow) {
    enterAndSettle("BD_Infirmary");
    auto* elevator = eng.findObjectOfType<game::TeleportInteraction>();  // the scene numbers its name
    ASSERT_NE(elevator, nullptr);
    ASSERT_TRUE(elevator->teleportTo(1, nullptr));
    const auto [top, onLanding] = heightsOver(1.0);
    EXPECT_NEAR(onLanding, 8.5f, 1e-3f);  // the first floor's landing holds it
    EXPECT_NEAR(top, 8.5f, 1e-3f);
    EXPECT_TRUE(grounded());

    holdStickUp();
    bool fell = false;
    for (int i = 0; i < 150 && !fell; ++i) {
        eng.step(0.02);
        fell = playerPos().y < 8.0f;
    }
    ASSERT_TRUE(fell);
    letGo();
    eng.runFor(2.0, 0.02);
    EXPECT_NEAR(playerPos().y, 2.5f, 1e-3f);  // on the ground floor, not through it
    EXPECT_TRUE(grounded());
}

TEST_F(PlayerFloorTest, TheStickWalksThePlayerAlongTheFloor) {
    enterAndSettle("BD_HomeBase");
    const glm::vec3 start = playerPos();
    holdStickUp();
    eng.runFor(1.0, 0.02);
    letGo();
    const glm::vec3 end = playerPos();
    // About the walking speed of 12 for a second, on the floor all along.
    EXPECT_GT(glm::length(glm::vec2(end.x - start.x, end.z - start.z)), 8.0f);
    EXPECT_NEAR(end.y, start.y, 1e-3f);
    EXPECT_TRUE(grounded());
}

TEST_F(PlayerFloorTest, AFighterWhoStepsOffTheRingWalksBackOntoIt) {
    // The duel's rink and the tournament's ring: a fighter knocked or walked off the ring's floor climbs back
    // from the hall's floor, facing the ring as the fighter's spot does.
    for (const char* scene : {"FightRink", "TournamentRink"}) {
        SCOPED_TRACE(scene);
        enterAndSettle(scene);
        engine::GameObject* spot = eng.find("landingSpotA");
        engine::GameObject* ring = eng.find("RinkFloor");
        ASSERT_NE(spot, nullptr);
        ASSERT_NE(ring, nullptr);
        auto* floor = ring->getComponent<engine::BoxCollider>();
        ASSERT_NE(floor, nullptr);
        const float edge = ring->transform().position().x - floor->size->x / 2;
        player->setPosition(glm::vec3(edge - 4, 3, spot->transform().position().z));
        game::ZELUtil::alignYawWith(spot->transform(), player->movingTransform().gameObject());
        player->resetCameraPivot();
        eng.runFor(1.0, 0.02);
        ASSERT_TRUE(grounded());
        const float onHallFloor = playerPos().y;
        holdStickUp();
        eng.runFor(1.0, 0.02);
        letGo();
        eng.runFor(0.5, 0.02);
        EXPECT_GT(playerPos().x, edge + 1);
        EXPECT_GT(playerPos().y, onHallFloor + 0.1f);
        EXPECT_TRUE(grounded());
    }
}

} // namespace
} // namespace scenetest
