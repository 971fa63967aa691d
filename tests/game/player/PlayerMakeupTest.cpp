// The player as the templates make it: the fighter on the model child of "Player", the camera rig and the
// free-look sensor found and wired without a test placing them.

#include "PlayerFixture.h"

#include "player/CameraRig.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerObject.h"
#include "world/interaction/Interactor.h"

#include <engine/world/Camera.h>

#include <glm/gtc/quaternion.hpp>

namespace playertest {
namespace {

using game::PlayerAttackComponent;

TEST_F(PlayerTest, TheFighterSitsOnTheModelChildAndMovesThePlayerObject) {
    engine::GameObject* playerObject = eng.find("Player");
    ASSERT_NE(playerObject, nullptr);
    engine::GameObject& model = player->gameObject();
    ASSERT_NE(&model, playerObject);
    EXPECT_EQ(model.transform().parent(), &playerObject->transform());
    // Both carry the tag: contacts and item rules test the collider's object and the fighter's.
    EXPECT_TRUE(model.compareTag("Player"));
    EXPECT_TRUE(playerObject->compareTag("Player"));
    EXPECT_EQ(game::playerIn(playerObject), player);
    EXPECT_EQ(&player->getMyTransformForMoving(), &playerObject->transform());
    EXPECT_NE(player->interactor.get(), nullptr);
    ASSERT_NE(player->myController.get(), nullptr);
    EXPECT_EQ(&player->myController->gameObject(), &model);

    // The stick walks the player object; the character root stays where it is.
    engine::GameObject* root = eng.find("CharacterRoot");
    ASSERT_NE(root, nullptr);
    const glm::vec3 rootAt = root->transform().position();
    player->myController->moveJoystick.reset();
    player->myController->moveJoystickX = 0;
    player->myController->moveJoystickY = 1;
    PlayerAttackComponent::allowMoving = true;
    const glm::vec3 before = playerObject->transform().position();
    for (int i = 0; i < 10; ++i) {
        player->myController->moveJoystickY = 1;
        player->myController->onFootStep();
    }
    EXPECT_GT(glm::length(playerObject->transform().position() - before), 0.1f);
    scenetest::expectNear(root->transform().position(), rootAt);
    // The model keeps its place under the player object: its feet at the controller's lowest point.
    scenetest::expectNear(model.transform().localPosition(), {0, -2.5f, 0});

    // The utility switches reach the control on the model.
    game::ZELUtil::setPlayerControlsEnabled(false);
    EXPECT_FALSE(player->myController->enabled());
    game::ZELUtil::setPlayerControlsEnabled(true);
    EXPECT_TRUE(player->myController->enabled());
    player->isRun = true;
    game::ZELUtil::stopPlayerRunning();
    EXPECT_FALSE(player->isRun);
}

TEST_F(PlayerTest, TheRigFromTheTemplatesFollowsThePlayerAndItsSensorSpinsThePivot) {
    engine::GameObject* pivot = eng.find("CameraPivot");
    engine::GameObject* camera = eng.find("PlayerCamera");
    ASSERT_NE(pivot, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(player->cameraPivot.get(), pivot);
    ASSERT_NE(player->playerCamera.get(), nullptr);
    EXPECT_EQ(&player->playerCamera->gameObject(), camera);
    EXPECT_FLOAT_EQ(player->playerCamera->layerCullDistances[27], 75.0f);
    EXPECT_EQ(engine::Camera::main(), player->playerCamera.get());
    ASSERT_NE(player->rotateSensor.get(), nullptr);
    auto* spin = player->rotateSensor->getComponent<game::MySpinWithMouse>();
    ASSERT_NE(spin, nullptr);
    eng.step(0.02);
    EXPECT_EQ(player->followCamera.get(), pivot->getComponent<game::MyFollowTransform>());
    EXPECT_EQ(player->zoomCamera.get(), camera);

    // The pivot sits on the moved player object.
    engine::Transform& moved = player->getMyTransformForMoving();
    moved.setPosition({7, 1, -3});
    eng.step(0.02);
    scenetest::expectNear(pivot->transform().position(), {7, 1, -3});

    // A drag on the sensor turns the pivot: 10 pixels left, +5 degrees.
    const glm::quat start = pivot->transform().localRotation();
    spin->spin(-10, 0);
    const glm::quat turned = pivot->transform().localRotation() * glm::inverse(start);
    EXPECT_NEAR(glm::degrees(glm::angle(turned)), 5.0f, 1e-3f);
    EXPECT_TRUE(PlayerAttackComponent::isDraggingCamera);
    PlayerAttackComponent::isDraggingCamera = false;
}

} // namespace
} // namespace playertest
