#pragma once

#include "core/PaddedValue.h"
#include "core/ZELObject.h"
#include "player/MyJoystick.h"

#include <engine/Event.h>
#include <engine/Ref.h>
#include <engine/Schema.h>
#include <engine/world/Physics.h>

#include <glm/vec3.hpp>

namespace game {

class PlayerAttackComponent;

// The local player's touch control beside its fighter: each frame the move stick, taken relative to the
// camera, walks the character controller of the player's root; it also rolls, runs, jumps, lifts a jet
// pack, applies gravity and smooths the step. While driving, the stick steers the vehicle instead. It
// holds the HUD's action, menu and slot buttons and shows or hides them for the screens.
class MyCameraRelativeControl : public ZELObject {
public:
    static constexpr float ROLL_SPEED_MULTIPLIER = 3.5f;

    engine::Ref<MyJoystick> moveJoystick;
    // The camera whose orientation the stick follows; "PlayerCamera" when the template names none.
    engine::Ref<engine::GameObject> cameraTransform;
    // The capsule mover of the player's root; its ground flag also gates fall damage.
    engine::Ref<engine::CharacterController> character;
    // Driving: the vehicle controller sets and clears it.
    bool vehicleMovementEnabled = false;
    // The stick as read this frame; a driven vehicle steers by it.
    float moveJoystickX = 0, moveJoystickY = 0;

    // What the screens switch (the HUD objects follow when they exist).
    bool controlsEnabled = true;
    bool menuButtonsShown = true;
    bool attackButtonsShown = true;
    bool walkControlEnabled = true;
    int itemSlotRefreshes = 0;

    // A jump asked for by the D button; taken by the next step on the ground or at the water surface.
    bool isJumpMode = false;
    float targetJumpSpeed = 45;

    float getSpeed() const { return _speed.get(); }
    void setSpeed(float value) { _speed.set(value); }
    void setVehicleSpeed(float value) { _speed.set(value); }

    void stopWalking();
    void setControlsEnabled(bool on);
    void showMenuButtons(bool on);
    // Raised after the menu buttons were shown or hidden, for HUD buttons of other subsystems to follow.
    static inline engine::Event<bool> menuButtonsToggled;
    void showAttackButtons(bool on);
    void setWalkControlEnabled(bool on);
    void refreshItemSlots();
    // The HUD's slot button n (1 to 6), found at start; none when the HUD has none.
    engine::GameObject* getSlotButton(int n) const { return n >= 1 && n <= 6 ? slotButtons[n - 1].get() : nullptr; }

    void start() override;
    void update() override;
    void onFootStep();
    void vehicleStep();
    void endRollCooldown() { rollCoolingDown = false; }

    // The critically damped step of one axis set (no speed limit); the overshoot is cut at the target.
    static glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                                float dt);

    // State a test may look at.
    const glm::vec3& getMovement() const { return movement; }
    const glm::vec3& getLastStep() const { return lastStep; }
    const glm::vec3& getRollVelocity() const { return rollVelocity; }
    bool isRollInProgress() const { return rollInProgress; }
    bool isRollCoolingDown() const { return rollCoolingDown; }

    static void describe(engine::Schema<MyCameraRelativeControl>& s) {
        s.field("controlsEnabled", &MyCameraRelativeControl::controlsEnabled)
            .field("_speed", &MyCameraRelativeControl::_speed)
            .field("moveJoystick", &MyCameraRelativeControl::moveJoystick)
            .field("cameraTransform", &MyCameraRelativeControl::cameraTransform);
    }

private:
    PlayerAttackComponent* playerFighter();
    engine::Transform& rootTransform();
    void faceMovement(bool attacking);
    void setShown(engine::Ref<engine::GameObject>& object, bool on);

    PaddedFloat _speed{"12"};
    engine::Ref<PlayerAttackComponent> player;
    engine::Ref<engine::GameObject> aButton, bButton, cButton, dButton;
    engine::Ref<engine::GameObject> inventoryButton, mapButton, phoneButton, photoButton;
    engine::Ref<engine::GameObject> slotButtons[6];
    glm::vec3 movement{0.0f};
    glm::vec3 rollVelocity{0.0f};
    bool rollInProgress = false;
    bool rollCoolingDown = false;
    float rollCooldownEndsAt = 0;
    glm::vec3 lastStep{0.0f};
    glm::vec3 stepSmoothingVelocity{0.0f};
    float jetMaxRiseSpeed = 15;
    float jetAcceleration = 75;
    float jetGroundFactor = 3.5f;
    float jetFallingFactor = 1.3f;
    float smoothingFactor = 5;
    float gravity = 70;
    float maxFallSpeed = -25;
    float riseLimit = 55;
};

} // namespace game
