// The camera-relative control: direction and speed from the stick, the roll cycle, jump, jet lift, gravity,
// the smoothing and the vehicle stick.

#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"

#include <engine/Engine.h>
#include <engine/world/Physics.h>

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

namespace playertest {
namespace {

using game::MyCameraRelativeControl;
using game::PlayerAttackComponent;

// Builds the smallest character that can move: a root that carries the position, and a model below
// it with the player and the control. Tests set the stick by hand, run frames and read the result
// from the control or the root.
class MovementTest : public ::testing::Test {
protected:
    // The optional body goes on the root before the first frame runs. Without it there is no
    // CharacterController, and the tests concern only the horizontal walk, the smoothing and the
    // roll. The static flags are set first because either of them can stop all movement.
    explicit MovementTest(bool withBody = false) {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        PlayerAttackComponent::allowMoving = true;
        game::NetworkCore::isConnecting = false;
        root = &eng.createObject("Root");
        if (withBody) body = &root->addComponent<engine::CharacterController>();
        auto& model = eng.createObject("Model");
        model.transform().setParent(&root->transform(), false);
        player = &model.addComponent<PlayerAttackComponent>();
        control = &model.addComponent<MyCameraRelativeControl>();
        camera = &eng.createObject("PlayerCamera");
        eng.step(0.02);
        // With no joystick bound, the axis values written by stick() are the ones the control
        // works with.
        control->moveJoystick.reset();
    }
    // allowMoving and the run state are shared by the whole program, so they are put back for the
    // tests that follow.
    ~MovementTest() override {
        PlayerAttackComponent::allowMoving = false;
        game::ZELUtil::resetRun();
    }
    void stick(float x, float y) {
        control->moveJoystickX = x;
        control->moveJoystickY = y;
    }
    // A frame of the control alone, as the engine runs it.
    void step() { eng.step(0.02); }

    engine::Engine eng;
    engine::GameObject* root = nullptr;
    engine::GameObject* camera = nullptr;
    engine::CharacterController* body = nullptr;
    PlayerAttackComponent* player = nullptr;
    MyCameraRelativeControl* control = nullptr;
};

TEST_F(MovementTest, TheStickWalksRelativeToTheCameraAtTheLargerAxisShare) {
    camera->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    struct Case { glm::vec2 stick; glm::vec3 direction; float speed; };
    // With the camera turned 90 degrees about y, its forward is +x and its right is -z. The speed
    // is 12 times the larger axis, not the stick's length: (0.7, 0.7) gives 8.4, and the full
    // diagonal still gives 12.
    const Case cases[] = {
        {{0, 1}, {1, 0, 0}, 12},
        {{0.7f, 0.7f}, glm::normalize(glm::vec3(1, 0, -1)), 0.7f * 12},
        {{1, 1}, glm::normalize(glm::vec3(1, 0, -1)), 12},
        {{-0.5f, 0}, {0, 0, 1}, 6},
    };
    for (const Case& c : cases) {
        stick(c.stick.x, c.stick.y);
        // Called directly, without a frame, so the movement is read before any smoothing.
        control->onFootStep();
        const glm::vec3 m = control->getMovement();
        EXPECT_NEAR(glm::length(glm::vec3(m.x, 0, m.z)), c.speed, 1e-3f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(m.x, 0, m.z)), c.direction), 1.0f, 1e-4f);
    }
}

TEST_F(MovementTest, TheStepIsSmoothedTowardsTheWalkAndTheCharacterFacesIt) {
    stick(0, 1);
    const glm::vec3 start = root->transform().position();
    step();
    const float first = control->getLastStep().z;
    EXPECT_GT(first, 0.0f);
    // A full step is 12 * 0.02 = 0.24; the first one must stay below it because the walk starts
    // from rest.
    EXPECT_LT(first, 12 * 0.02f);  // eased in
    for (int i = 0; i < 60; ++i) step();
    EXPECT_NEAR(control->getLastStep().z, 12 * 0.02f, 1e-3f);
    // Sixty frames last 1.2 s, which is 14.4 units at full speed, so 10 leaves room for the slow
    // start.
    EXPECT_GT(root->transform().position().z - start.z, 10.0f);
    EXPECT_NEAR(glm::dot(root->transform().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-3f);
    // Not moving while connecting or while moving is not allowed.
    for (bool connecting : {true, false}) {
        game::NetworkCore::isConnecting = connecting;
        // Each pass blocks by one condition alone: first connecting with moving allowed, then
        // moving forbidden without connecting. The stick is still pushed and the last step was a
        // full one, so an exact match shows that no smoothed remainder slips through.
        PlayerAttackComponent::allowMoving = !connecting ? false : true;
        const glm::vec3 at = root->transform().position();
        step();
        EXPECT_EQ(root->transform().position(), at);
    }
}

TEST(SmoothDamp, CriticallyDampedStepAndNoOvershoot) {
    glm::vec3 v(0.0f);
    // x = 0.4 for T = 5 dt.
    const glm::vec3 r = MyCameraRelativeControl::smoothDamp({0, 0, 0}, {1, 0, 0}, v, 0.1f, 0.02f);
    // The rate is 2 / 0.1 = 20, so x = 20 * 0.02 = 0.4 and e is about 0.6703. With t = -0.4 the
    // position becomes 1 - 1.4 * 0.6703, about 0.0616, and the velocity 8 * 0.6703, about 5.36.
    const float x = 0.4f, e = 1.0f / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float t = (0 + 20 * -1.0f) * 0.02f;
    EXPECT_NEAR(r.x, 1 + (-1 + t) * e, 1e-6f);
    EXPECT_NEAR(v.x, (0 - 20 * t) * e, 1e-5f);
    // At speed 100 and 0.01 from the target, the plain formula would land near 2.33. The result is
    // held at the target instead, and the velocity, passed in and out by reference, is zeroed.
    glm::vec3 fast(100, 0, 0);
    const glm::vec3 capped = MyCameraRelativeControl::smoothDamp({0.99f, 0, 0}, {1, 0, 0}, fast, 0.1f, 0.02f);
    EXPECT_EQ(capped, glm::vec3(1, 0, 0));
    EXPECT_EQ(fast, glm::vec3(0));
}

TEST_F(MovementTest, HoldingCRollsOnceACoolDownAndCostsAShareOfTheMaximumEnergy) {
    player->setMaxEnergy(100);
    player->updateEnergy(80);
    struct Case { glm::vec2 stick; float speed; };
    // A roll on the spot goes at 21, one with the stick pushed at 42. Both cost 15, which is 15
    // percent of the maximum of 100.
    const Case cases[] = {{{0, 0}, 21}, {{0, 1}, 42}};
    for (const Case& c : cases) {
        stick(c.stick.x, c.stick.y);
        const float before = player->getEnergy();
        player->cButtonHeld = true;
        step();
        EXPECT_FALSE(player->isButtonCHeld());  // the roll releases it
        EXPECT_NEAR(glm::length(control->getRollVelocity()), c.speed, 1e-3f);
        EXPECT_NEAR(player->getEnergy(), before - 15, 1e-3f);
        player->cButtonHeld = true;  // within the cool-down: a plain press
        step();
        EXPECT_TRUE(player->isButtonCHeld());
        player->cButtonHeld = false;
        // Lets the cool-down run out, so that the next case can roll again.
        eng.runFor(1.05);
        EXPECT_FALSE(control->isRollCoolingDown());
        player->updateEnergy(80);
    }
    // Tired: no roll, but the cool-down and the release all the same.
    player->updateEnergy(7);
    player->cButtonHeld = true;
    step();
    EXPECT_FALSE(player->isButtonCHeld());
    EXPECT_FLOAT_EQ(player->getEnergy(), 7);
    EXPECT_TRUE(control->isRollCoolingDown());
}

// Runs the movement tests' setup with a CharacterController on the root, which the ground checks
// need.
class FallTest : public MovementTest {
protected:
    FallTest() : MovementTest(true) {}
};

TEST_F(FallTest, GravityStopsAtTheFallSpeedAndAJumpStartsFromTheGround) {
    for (int i = 0; i < 40; ++i) step();
    // Gravity takes 70 * 0.02 = 1.4 off the speed each frame until it has reached -25. The last
    // frame may carry it past, so the end value lies between -26.4 and -25.
    EXPECT_LE(control->getMovement().y, -25.0f);
    EXPECT_GT(control->getMovement().y, -25.0f - 70 * 0.02f - 1e-3f);

    auto& floor = eng.createObject("Floor");
    // Placed relative to the root, which has already fallen some way by now.
    floor.transform().setPosition(root->transform().position() + glm::vec3(0, -1.5f, 0));
    floor.addComponent<engine::BoxCollider>().size = {50, 1, 50};
    ASSERT_TRUE(eng.runUntil([&] { return body->isGrounded(); }, 3.0, 0.02));
    control->isJumpMode = true;
    control->targetJumpSpeed = 45;
    step();
    EXPECT_FALSE(control->isJumpMode);
    // The gravity of the same frame is already taken off: 45 - 1.4 = 43.6. The jump request is
    // used up in that one frame.
    EXPECT_NEAR(control->getMovement().y, 45 - 70 * 0.02f, 1e-3f);
}

TEST_F(FallTest, TheJetPackLiftsUpToItsRiseSpeed) {
    auto& floor = eng.createObject("Floor");
    floor.transform().setPosition(root->transform().position() + glm::vec3(0, -1.5f, 0));
    floor.addComponent<engine::BoxCollider>().size = {50, 1, 50};
    ASSERT_TRUE(eng.runUntil([&] { return body->isGrounded(); }, 3.0, 0.02));
    player->isJetPropelMode = true;
    const float before = control->getMovement().y;
    step();
    // 3.5 x 75 a second on the ground, less the gravity of the frame.
    EXPECT_NEAR(control->getMovement().y, before + (3.5f * 75 - 70) * 0.02f, 1e-3f);
    for (int i = 0; i < 200; ++i) step();
    // Lift is added only while the rise is below 15, and the last push can add one frame's worth,
    // 5.25, so the bound is 20.25.
    EXPECT_LT(control->getMovement().y, 15.0f + 3.5f * 75 * 0.02f);
    EXPECT_GT(root->transform().position().y, 1.0f);
}

} // namespace
} // namespace playertest
