// The camera rig: the pivot's follow, the zoom that keeps the camera in front of walls and the spin sensor.

#include "PlayerFixture.h"

#include "combat/NerdRageManager.h"
#include "inventory/InitStatsPumpUI.h"
#include "player/CameraRig.h"
#include "player/MyJoystick.h"

#include <engine/world/Physics.h>

#include <glm/gtc/quaternion.hpp>

namespace playertest {
namespace {

using game::MyFollowTransform;
using game::MySpinWithMouse;
using game::PlayerAttackComponent;
using game::ZoomCamera;
using scenetest::expectNear;

// Rotates the forward axis by q and takes its heading in the x-z plane: 0 looks along +z, 90 along
// +x, in the range -180 to 180. Pitch alone does not change the result until the forward axis
// stands vertical.
float yawDegrees(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

class CameraRig : public PlayerTest {
protected:
    // These flags are static and outlive the objects of a test. Clearing them in the destructor
    // also covers a test that an ASSERT ended early, so the next test does not start with a drag
    // or a crosshair in force.
    ~CameraRig() override {
        PlayerAttackComponent::isDraggingCamera = false;
        MySpinWithMouse::isCrosshairActive = false;
        game::NerdRageManager::isUsing = false;
        game::InitStatsPumpUI::isOn = false;
    }
    engine::GameObject& target(float yaw) {
        auto& t = eng.createObject("Target");
        t.transform().setPosition({3, 1, 4});
        t.transform().setRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        return t;
    }
    MyFollowTransform& pivot(engine::GameObject& followed) {
        auto& p = eng.createObject("Pivot");
        auto& follow = p.addComponent<MyFollowTransform>();
        follow.targetTransform = &followed;
        // Without this the pivot would copy only the position, and the tests of its turn would
        // have nothing to measure.
        follow.faceForward = true;
        return follow;
    }
    // A pivot at the origin with its camera 10 units behind, looking at it.
    ZoomCamera& zoomRig() {
        auto& p = eng.createObject("ZoomPivot");
        // As a child of an unrotated pivot at the origin, the camera has the same local and world
        // position, so the tests can compare wall and camera z directly.
        auto& cam = eng.createObject("ZoomCam", &p.transform());
        cam.transform().setLocalPosition({0, 0, -10});
        return cam.addComponent<ZoomCamera>();
    }
    // The box is 1 deep, so its face towards the pivot lies half a unit nearer than z: the default
    // -5 puts it at -4.5.
    engine::GameObject& wall(const char* layer, float z = -5) {
        auto& w = eng.createObject("Wall");
        w.transform().setPosition({0, 0, z});
        w.addComponent<engine::BoxCollider>().size = {4, 4, 1};
        w.setLayer(eng.layers().nameToLayer(layer));
        return w;
    }
};

TEST_F(CameraRig, FollowSitsOnTheTargetAndClosesAThirtiethOfTheTurnAFrameUnlessHeld) {
    auto& t = target(90);
    auto& follow = pivot(t);
    eng.step(1.0 / 30);
    expectNear(follow.transform().position(), {3, 1, 4});
    // The pivot starts at 0 and the target looks to 90, so one frame turns it 90 / 30 = 3 degrees.
    EXPECT_NEAR(yawDegrees(follow.transform().rotation()), 3.0f, 0.05f);

    // Held: a camera drag, the auto zoom stopped, or no face-forward: the pivot still follows but keeps its turn.
    struct Hold { bool drag, stop, face; };
    // Each case sets all three switches afresh, so exactly one reason holds the turn at a time.
    // The last also leaves both static flags false.
    for (const Hold h : {Hold{true, false, true}, Hold{false, true, true}, Hold{false, false, false}}) {
        PlayerAttackComponent::isDraggingCamera = h.drag;
        PlayerAttackComponent::stopAutoZoom = h.stop;
        follow.faceForward = h.face;
        const float before = yawDegrees(follow.transform().rotation());
        // The target moves in every case; otherwise the position check would pass even for a pivot
        // that had stopped following.
        t.transform().setPosition(t.transform().position() + glm::vec3(1, 0, 0));
        eng.step(1.0 / 30);
        EXPECT_NEAR(yawDegrees(follow.transform().rotation()), before, 1e-3f);
        expectNear(follow.transform().position(), t.transform().position());
    }
}

TEST_F(CameraRig, ThePlayersPivotFollowsThePlayerAndTurnsWhenThePlayerAsks) {
    auto& pivotObject = eng.createObject("CameraPivot");
    player->cameraPivot = &pivotObject;
    auto& follow = pivotObject.addComponent<MyFollowTransform>();
    player->movingTransform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    PlayerAttackComponent::disableAutoZoom = false;
    eng.step(1.0 / 30);
    // The test only handed over the pivot object. Within one step the player has found the follow
    // component on it and made its own moving transform the target.
    EXPECT_EQ(player->followCamera.get(), &follow);
    EXPECT_EQ(follow.targetTransform.get(), &player->movingTransform().gameObject());
    EXPECT_NEAR(yawDegrees(follow.transform().rotation()), 0.0f, 1e-3f);   // face-forward off
    player->setCameraFaceForward(true);
    eng.step(1.0 / 30);
    EXPECT_GT(yawDegrees(follow.transform().rotation()), 1.0f);
    // A driven car takes the pivot.
    auto& car = eng.createObject("Car");
    // The new target is in place as soon as the call returns; no step lies between it and the
    // check.
    player->setFollowCameraTarget(&car);
    EXPECT_EQ(follow.targetTransform.get(), &car);
}

TEST_F(CameraRig, FollowTakesOnlyTheTurnAboutTheVertical) {
    auto& t = target(0);
    // The right-hand factor acts first: the target is pitched by 40 degrees and then turned by 60,
    // so its heading remains 60 although its rotation has x and z parts.
    t.transform().setRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0)) *
                              glm::angleAxis(glm::radians(-40.0f), glm::vec3(1, 0, 0)));
    auto& follow = pivot(t);
    PlayerAttackComponent::disableAutoZoom = false;   // else the slow tick holds the pivot
    // Each frame leaves 29/30 of the remaining turn. After 200 frames that is about 0.1 percent of
    // 60 degrees, well inside the tolerance of 0.5.
    for (int i = 0; i < 200; ++i) eng.step(1.0 / 30);
    const glm::quat q = follow.transform().rotation();
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(yawDegrees(q), 60.0f, 0.5f);
}

TEST_F(CameraRig, AWallPullsTheCameraInAtOnceAndItSlidesBackOverTheSeekTime) {
    ZoomCamera& zoom = zoomRig();
    auto& w = wall("terrain");
    eng.step(0.02);
    // The hit (z -4.5) plus one unit forward lies 6.5 from the rest place: clamped to 5, taken at once.
    EXPECT_FLOAT_EQ(zoom.appliedZoom, 5.0f);
    expectNear(zoom.transform().localPosition(), {0, 0, -5});
    // Switched off rather than destroyed, because the smoothed zoom-in below needs the same wall
    // again.
    w.setActive(false);
    eng.step(0.02);
    EXPECT_GT(zoom.appliedZoom, 4.5f);   // shrinking is smoothed
    eng.runFor(0.5);
    EXPECT_GT(zoom.appliedZoom, 1.5f);
    eng.runFor(0.5);
    EXPECT_LT(zoom.appliedZoom, 3.0f);   // about half way back after the seek time
    // The zoom has to settle at zero here, since the check of the smoothed zoom-in reads its
    // result as growth from zero.
    eng.runFor(4.0);
    EXPECT_NEAR(zoom.appliedZoom, 0.0f, 0.01f);

    // With smoothZoomIn a growing zoom is smoothed too.
    zoom.smoothZoomIn = true;
    w.setActive(true);
    eng.step(0.02);
    EXPECT_LT(zoom.appliedZoom, 1.0f);
}

TEST_F(CameraRig, TheZoomIsClampedAndThePlayersOwnPartsDoNotStopTheCamera) {
    ZoomCamera& zoom = zoomRig();
    // No wall stands here, so the clamp is shown on the requested zoom itself: 9 is written back
    // as 5, and the camera takes it in the same frame.
    zoom.zoom = 9;
    eng.step(0.02);
    EXPECT_FLOAT_EQ(zoom.zoom, 5.0f);
    EXPECT_FLOAT_EQ(zoom.appliedZoom, 5.0f);
    zoom.zoom = 0;
    for (const char* layer : {"playerLimb", "CharControl", "armor", "Ignore Raycast"}) {
        auto& w = wall(layer, -8);
        // Both the zoom and its smoothing speed are cleared. The 5 left from above would otherwise
        // shrink only gradually, and an ignored wall would still show a zoom.
        zoom.appliedZoom = 0;
        zoom.zoomSmoothingVelocity = 0;
        eng.step(0.02);
        EXPECT_NEAR(zoom.appliedZoom, 0.0f, 1e-4f) << layer;
        eng.destroyImmediate(&w);
    }
    // The counterpart to the loop above: the same wall at the same place does move the camera on
    // these layers, so the zeros there come from the layer and not from the position.
    for (const char* layer : {"Default", "terrain"}) {
        auto& w = wall(layer, -8);
        zoom.appliedZoom = 0;
        zoom.zoomSmoothingVelocity = 0;
        eng.step(0.02);
        EXPECT_GT(zoom.appliedZoom, 0.5f) << layer;
        eng.destroyImmediate(&w);
    }
}

TEST_F(CameraRig, SpinTurnsHalfADegreeAPixelAndIsRefusedInTheRageDuelAndStatPump) {
    auto& sensor = eng.createObject("RotateSensor");
    auto& spun = eng.createObject("Spun");
    auto& spin = sensor.addComponent<MySpinWithMouse>();
    spin.targetName = "Spun";
    eng.step(0.02);
    // The turn is -dx * 0.5 * speed, halved again under the crosshair and negated by reverse: dx
    // 10 at speed 2 gives -10, and dx -10 with the crosshair gives 2.5.
    struct Case { float dx; bool reverse, crosshair; float speed, turn; };
    const Case cases[] = {
        {-10, false, false, 1, 5},  {-10, false, true, 1, 2.5f}, {-10, true, false, 1, -5},
        {10, false, false, 2, -10}, {0, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        // Spins add up, so each case starts again from no rotation.
        spun.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        spin.reverse = c.reverse;
        spin.speed = c.speed;
        MySpinWithMouse::isCrosshairActive = c.crosshair;
        spin.spin(c.dx, 0);
        EXPECT_NEAR(yawDegrees(spun.transform().localRotation()), c.turn, 1e-3f) << c.dx << " " << c.reverse << c.crosshair;
        EXPECT_TRUE(PlayerAttackComponent::isDraggingCamera);
    }
    for (bool* busy : {&game::NerdRageManager::isUsing, &game::InitStatsPumpUI::isOn}) {
        // Cleared first, so that a false afterwards shows the refused spin did not mark a drag
        // either.
        PlayerAttackComponent::isDraggingCamera = false;
        spun.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        *busy = true;
        spin.spin(-10, 0);
        *busy = false;
        EXPECT_NEAR(yawDegrees(spun.transform().localRotation()), 0.0f, 1e-4f);
        EXPECT_FALSE(PlayerAttackComponent::isDraggingCamera);
    }
}

TEST_F(CameraRig, FreeViewTiltsWithinItsLimitsOnlyWithATarget) {
    auto& sensor = eng.createObject("RotateSensor");
    auto& spun = eng.createObject("Spun");
    auto& tilted = eng.createObject("Tilted");
    auto& spin = sensor.addComponent<MySpinWithMouse>();
    spin.target = &spun;
    spin.verticalTarget = &tilted;
    spin.spin(0, 10);
    EXPECT_EQ(tilted.transform().localRotation(), glm::quat(1, 0, 0, 0));   // free view off
    spin.toggleFreeView();
    EXPECT_TRUE(spin.enableVerticalScroll);
    // Far more steps than fit. A step that would leave the range is dropped and the tilt stays
    // where it was: 60 degrees would give an x of exactly 0.5, which is already outside.
    for (int i = 0; i < 40; ++i) spin.spin(0, 10);
    const float x = tilted.transform().localRotation().x;
    // Steps of 10 degrees: 50 is the last whose x component (0.42) lies inside (-0.7, 0.5).
    EXPECT_NEAR(x, std::sin(glm::radians(25.0f)), 1e-4f);
    spin.spin(0, -10);
    EXPECT_LT(tilted.transform().localRotation().x, x);
    // Downwards the last step that fits is -80 degrees, with an x of -0.64; -90 would give -0.71.
    for (int i = 0; i < 60; ++i) spin.spin(0, -10);
    EXPECT_GT(tilted.transform().localRotation().x, -0.7f);

    // A bare sensor tilts itself without limits.
    auto& bare = eng.createObject("Bare").addComponent<MySpinWithMouse>();
    bare.enableVerticalScroll = true;
    // Twelve steps reach 120 degrees, an x of 0.87, past the limit that stopped the tilted target.
    for (int i = 0; i < 12; ++i) bare.spin(0, 10);
    EXPECT_GT(bare.transform().localRotation().x, 0.5f);
}

TEST_F(CameraRig, CrosshairIsFoundHiddenThenFollowsTheModeAndFreeViewIsAnnounced) {
    auto& hair = eng.createObject(MySpinWithMouse::CROSSHAIR_NAME);
    auto& spin = eng.createObject("RotateSensor").addComponent<MySpinWithMouse>();
    EXPECT_EQ(spin.setCrosshairActive(false), &hair);
    EXPECT_FALSE(hair.activeSelf());
    // The crosshair is inactive by now, so this also shows that the sensor can still reach it
    // after hiding it.
    spin.setCrosshairActive(true);
    EXPECT_TRUE(hair.activeSelf());
    EXPECT_TRUE(MySpinWithMouse::isCrosshairActive);
    spin.toggleFreeView();
    spin.toggleFreeView();
    auto& history = game::ZELUtil::getInstance()->hudTextHistory;
    ASSERT_GE(history.size(), 2u);
    // Read from the end, because other lines may stand in the history before the two toggles.
    EXPECT_NE(history[history.size() - 2].find("Free View: ON"), std::string::npos);
    EXPECT_NE(history.back().find("Free View: OFF"), std::string::npos);
}

TEST_F(CameraRig, SideScrollWalksOnThePadAndTheJumpPadOnlyArms) {
    auto& body = eng.createObject("Scroller");
    body.transform().setPosition({0, 1.0f, 0});
    auto& cc = body.addComponent<engine::CharacterController>();
    (void)cc;
    auto& control = body.addComponent<game::MySidescrollControl>();
    auto& pad = eng.createObject("MovePad").addComponent<game::MyJoystick>();
    auto& jump = eng.createObject("JumpPad").addComponent<game::MyJoystick>();
    auto& ground = eng.createObject("Ground");
    // The slab is 1 high, so its top lies at y 0, below the body that starts at 1.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().size = {200, 1, 200};
    control.moveTouchPad = &pad;
    control.jumpTouchPad = &jump;
    // The pads read their fingers each frame; the control, made first, reads them before that.
    auto run = [&](float x, int finger, double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            pad.position = {x, 0};
            jump.activeFingerId = finger;
            eng.step(1.0 / 60);
        }
    };
    // A second without input lets the body settle on the ground, which makes its place a fair
    // baseline for the walk and for the height check.
    run(0, -1, 1.0);
    const glm::vec3 rest = body.transform().position();
    run(1, -1, 1.0);
    EXPECT_GT(body.transform().position().x, rest.x + 3.0f);
    // Walks back at half deflection with a finger on the jump pad: the touch uses up canJump, and
    // only lifting the finger, as the last run does, sets it again.
    run(-0.5f, 3, 0.5);
    EXPECT_FALSE(control.canJump);
    EXPECT_LE(body.transform().position().y, rest.y + 0.01f);   // the jump pad never lifts the player
    run(0, -1, 0.1);
    EXPECT_TRUE(control.canJump);
}

} // namespace
} // namespace playertest
