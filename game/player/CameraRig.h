#pragma once
// The player's camera rig: the pivot that follows the player, the camera that keeps its distance clear of
// walls and the free-look sensor; also the free-flying camera and the side-scrolling control some scenes use.

#include "core/ZELObject.h"

#include <engine/Component.h>
#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Events.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {
class CharacterController;
class GameObject;
class Transform;
} // namespace engine

namespace game {

class AttackComponent;
class MyJoystick;
class PlayerAttackComponent;

// On "CameraPivot": sits on its target every frame and, unless the player is looking around, turns slowly
// (about the vertical only) to look the way the target faces.
class MyFollowTransform : public ZELObject {
public:
    engine::Ref<engine::GameObject> targetTransform;
    bool faceForward = false;
    float rotateTime = 1.0f;

    void start() override;
    void update() override;
    static void describe(engine::Schema<MyFollowTransform>& s) {
        s.field("targetTransform", &MyFollowTransform::targetTransform)
            .field("faceForward", &MyFollowTransform::faceForward)
            .field("rotateTime", &MyFollowTransform::rotateTime);
    }

private:
    // The player whose pivot this is; its setCameraFaceForward decides faceForward.
    engine::Ref<PlayerAttackComponent> owner;
};

// On the camera under the pivot: holds it `zoom` units along its own view axis from its rest place, pulled in
// front of whatever stands between the pivot and the camera.
class ZoomCamera : public engine::Component {
public:
    // Everything but 2, 8, 9, 10, 11, 16, 19, 23 and 26: no limbs, controllers, screens, shots or armour.
    static constexpr int ZOOM_MASK = int(0xFB76F0FBu);
    float zoom = 0.0f;
    float zoomMin = -5.0f;
    float zoomMax = 5.0f;
    float seekTime = 1.0f;
    bool smoothZoomIn = false;

    float appliedZoom = 0.0f;
    float wantedZoom = 0.0f;
    float zoomSmoothingVelocity = 0.0f;
    glm::vec3 restLocalPosition{0.0f};

    void start() override;
    void update() override;
    static void describe(engine::Schema<ZoomCamera>& s) {
        s.field("zoom", &ZoomCamera::zoom)
            .field("zoomMin", &ZoomCamera::zoomMin)
            .field("zoomMax", &ZoomCamera::zoomMax)
            .field("seekTime", &ZoomCamera::seekTime)
            .field("smoothZoomIn", &ZoomCamera::smoothZoomIn);
    }

private:
    engine::Ref<engine::GameObject> anchor;
    bool started = false;
};

// On "RotateSensor": a finger dragged across it spins the target about the vertical and, with free view on,
// tilts the vertical target.
class MySpinWithMouse : public engine::Component, public ui::DragHandler, public ui::PressHandler {
public:
    engine::Ref<engine::GameObject> target;
    std::string targetName;
    engine::Ref<engine::GameObject> verticalTarget;
    std::string verticalTargetName;
    float speed = 1.0f;
    bool horizontal = true;
    bool reverse = false;
    bool enableVerticalScroll = false;
    bool reverseVerticalScroll = false;
    float verticalMin = -0.7f;
    float verticalMax = 0.5f;
    bool disableWhenNotInNavViewAndClicked = false;
    // Aiming halves the spin; one mode for every sensor.
    static inline bool isCrosshairActive = false;
    static constexpr const char* CROSSHAIR_NAME = "playerHudCrosshair";

    void start() override;
    void onDrag(const ui::PointerEvent& e) override;
    void onPress(const ui::PointerEvent& e, bool down) override;
    // One drag step of (dx, dy) screen pixels.
    void spin(float dx, float dy);
    // Shows or hides the HUD crosshair (found and hidden on the first call); returns it.
    engine::GameObject* setCrosshairActive(bool on);
    void toggleFreeView();

    static void describe(engine::Schema<MySpinWithMouse>& s) {
        s.field("target", &MySpinWithMouse::target)
            .field("targetName", &MySpinWithMouse::targetName)
            .field("verticalTarget", &MySpinWithMouse::verticalTarget)
            .field("verticalTargetName", &MySpinWithMouse::verticalTargetName)
            .field("speed", &MySpinWithMouse::speed)
            .field("horizontal", &MySpinWithMouse::horizontal)
            .field("reverse", &MySpinWithMouse::reverse)
            .field("enableVerticalScroll", &MySpinWithMouse::enableVerticalScroll)
            .field("reverseVerticalScroll", &MySpinWithMouse::reverseVerticalScroll)
            .field("verticalMin", &MySpinWithMouse::verticalMin)
            .field("verticalMax", &MySpinWithMouse::verticalMax)
            .field("disableWhenNotInNavViewAndClicked", &MySpinWithMouse::disableWhenNotInNavViewAndClicked);
    }

private:
    engine::Ref<engine::GameObject> crosshair;
    bool crosshairLooked = false;
};

// A free-flying camera on the "Vertical" and "Horizontal" axes.
class CameraMovement : public engine::Component {
public:
    float movementSpeed = 15.0f;
    void update() override;
    static void describe(engine::Schema<CameraMovement>& s) { s.field("movementSpeed", &CameraMovement::movementSpeed); }
};

// Walks left and right on a move pad and falls; the jump pad only arms and disarms `canJump`.
class MySidescrollControl : public ZELObject {
public:
    engine::Ref<MyJoystick> moveTouchPad;
    engine::Ref<MyJoystick> jumpTouchPad;
    float forwardSpeed = 4.0f;
    float backwardSpeed = 4.0f;
    float jumpSpeed = 16.0f;   // kept for scenes that may want a jump; none is applied
    float inAirMultiplier = 0.25f;
    engine::Ref<AttackComponent> attackComponent;
    glm::vec3 velocity{0.0f};
    bool canJump = true;

    void start() override;
    void update() override;
    static void describe(engine::Schema<MySidescrollControl>& s);

private:
    engine::Ref<engine::CharacterController> characterController;
};

void registerCameraTypes();

} // namespace game
