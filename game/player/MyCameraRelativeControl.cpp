/*
 * Turns the move stick into motion of the player's root. Each update() copies the stick, then
 * onFootStep() builds a camera-relative direction, lets roll, run, stun and block alter it, adds
 * the vertical speed, smooths the result and moves the character controller. The velocity, last
 * step and smoothing velocity carry over from frame to frame, so the order inside the step
 * matters. The remaining methods show or hide HUD buttons and refresh the item slots, stopping the
 * walk first where they take control away.
 */
#include "player/MyCameraRelativeControl.h"

#include "player/ItemSlotButton.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/vehicles/Vehicle.h"

#include <engine/Engine.h>
#include <engine/Transform.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

// Looks the fighter up again when the reference is empty, so the public methods also work before
// start() has run.
PlayerAttackComponent* MyCameraRelativeControl::playerFighter() {
    if (!player) player = engine::Ref<PlayerAttackComponent>(getComponent<PlayerAttackComponent>());
    return player.get();
}

// The parent is what moves and turns when there is one; without a parent the object moves itself.
engine::Transform& MyCameraRelativeControl::rootTransform() {
    engine::Transform* parent = transform().parent();
    return parent ? *parent : transform();
}

void MyCameraRelativeControl::start() {
    player = engine::Ref<PlayerAttackComponent>(getComponent<PlayerAttackComponent>());
    if (!moveJoystick)
        if (engine::GameObject* stick = engine().find("LeftJoystick")) moveJoystick = engine::Ref<MyJoystick>(stick->getComponent<MyJoystick>());
    if (MyJoystick* stick = moveJoystick.get()) stick->attackComponent = engine::Ref<AttackComponent>(player.get());
    if (!cameraTransform) cameraTransform = engine::Ref<engine::GameObject>(engine().find("PlayerCamera"));
    if (!character) character = engine::Ref<engine::CharacterController>(rootTransform().gameObject().getComponent<engine::CharacterController>());
    if (engine::GameObject* spawn = engine().find("PlayerSpawn")) rootTransform().setPosition(spawn->transform().position());
    auto found = [this](const char* name) { return engine::Ref<engine::GameObject>(engine().find(name)); };
    aButton = found("AButton");
    bButton = found("BButton");
    cButton = found("CButton");
    dButton = found("DButton");
    inventoryButton = found("InventoryButton");
    mapButton = found("MapButton");
    phoneButton = found("PhoneButton");
    photoButton = found("PhotoButton");
    // The array counts from 0 and the names from 1: slotButtons[0] is "Slot1Button".
    for (int n = 0; n < 6; ++n) slotButtons[n] = found(("Slot" + std::to_string(n + 1) + "Button").c_str());
    refreshItemSlots();
}

void MyCameraRelativeControl::update() {
    if (const MyJoystick* stick = moveJoystick.get()) {
        moveJoystickX = stick->position.x;
        moveJoystickY = stick->position.y;
    }
    // Walking wins when both flags are set, so the vehicle step is reached only with walk control
    // off.
    if (walkControlEnabled) onFootStep();
    else if (vehicleMovementEnabled) vehicleStep();
}

glm::vec3 MyCameraRelativeControl::smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                              float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 c = current - target;
    const glm::vec3 t = (velocity + omega * c) * dt;
    velocity = (velocity - omega * t) * e;
    glm::vec3 result = target + (c + t) * e;
    // A positive product means the result lies beyond the target. From 0 towards 1, a result of
    // 1.2 gives 1 * 0.2 > 0, so it snaps to 1 and the velocity is cleared.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

void MyCameraRelativeControl::onFootStep() {
    PlayerAttackComponent* p = playerFighter();
    if (!p || !PlayerAttackComponent::allowMoving || NetworkCore::isConnecting) return;
    const float dt = engine().deltaTime();
    // The roll's cool-down ends a second after the attempt (checked here: no delayed call to allocate).
    if (rollCoolingDown && engine().time() >= rollCooldownEndsAt) endRollCooldown();
    const bool deadOrHurt = p->isDeadOrHurt();
    const bool stunned = p->isStunned();
    const bool attacking = p->isAttacking();
    bool blocking = p->isBlocking();
    const bool moveStunned = p->isMoveStunned();
    engine::CharacterController* mover = character.get();
    const bool grounded = mover && mover->isGrounded();
    // Saved now because movement is overwritten below; jumps, falls and jet lift continue from
    // this value.
    const float previousVertical = movement.y;

    const float x = moveJoystickX, y = moveJoystickY;
    glm::vec3 direction(x, 0.0f, y);
    if (const engine::GameObject* cam = cameraTransform.get()) direction = cam->transform().rotation() * direction;
    // Flattened and then normalized, so a camera that looks down does not slow the walk.
    direction.y = 0.0f;
    const float length = glm::length(direction);
    movement = length > 0.0f ? direction / length : glm::vec3(0.0f);
    // The larger axis sets the strength: a stick at (0.6, 0.3) gives 0.6.
    float f = std::max(std::fabs(x), std::fabs(y));

    if (!(stunned && moveStunned) && !p->vehicle) {
        if (p->isRolling()) {
            rollInProgress = true;
            movement = rollVelocity;
            blocking = false;
        } else if (!rollCoolingDown && p->isButtonCHeld() && !p->hasThirdAttackLevel()) {
            p->onCReleased();
            if (p->checkEnergyForMove()) {
                p->roll(!grounded);
                // Short of a full stick the roll goes straight ahead at half strength. At speed 12
                // that makes 12 * 0.5 * 3.5 = 21, against 42 with the stick fully out.
                if (f < 1.0f) {
                    movement = p->getMyTransformForMoving().forward();
                    f = 0.5f;
                }
                rollVelocity = movement * getSpeed() * f * ROLL_SPEED_MULTIPLIER;
                p->updateEnergy(p->getEnergy() - 0.15f * p->getMaxEnergy());
                blocking = false;
            }
            // Outside the energy check, so an attempt without enough energy starts the cool-down
            // too.
            rollCoolingDown = true;
            rollCooldownEndsAt = engine().time() + 1.0f;
        } else if (rollInProgress) {
            // First frame after the roll: one frame of standstill drops the roll's velocity before
            // the stick takes over again.
            rollInProgress = false;
            movement = glm::vec3(0.0f);
            p->setRolling(false, false);
            f = 0.0f;
        }
    }
    if (!rollInProgress && p->isRun) f *= p->runSpeedMultiple;
    // Stops the horizontal motion only. The vertical speed is put back further down, so a stunned
    // player still falls.
    if (moveStunned || stunned || deadOrHurt || blocking) {
        movement = glm::vec3(0.0f);
        f = 0.0f;
    }
    // Turns the unit direction into a velocity. A roll is left out because rollVelocity already
    // includes speed and strength.
    if (!rollInProgress) movement *= f * getSpeed();

    if (movement == glm::vec3(0.0f)) p->stopWalking();
    else p->walk(movement);

    if ((grounded || p->isSwimmingAtSurface()) && isJumpMode) {
        isJumpMode = false;
        movement.y = targetJumpSpeed;
    } else if (p->isJetPropelMode) {
        movement.y = previousVertical;
        if (movement.y < jetMaxRiseSpeed) {
            // The lift is stronger from the ground and while falling. With a frame of 0.02 s it
            // adds 5.25 grounded, 1.95 falling and 1.5 rising, before gravity takes 1.4.
            const float k = grounded || p->isSwimmingAtSurface() ? jetGroundFactor : movement.y < 0.0f ? jetFallingFactor : 1.0f;
            movement.y += k * jetAcceleration * dt;
        }
    } else if (p->isSwimming && NetworkCore::isLoggedIn) {
        const float surface = p->getWaterSurfaceY();
        // At or above the surface only a downward wish counts; otherwise the vertical speed stays
        // 0 and the swimmer cannot climb out into the air.
        if (p->getSwimDetectorY() < surface || p->underwaterYDirection < 0.0f) movement.y = p->underwaterYDirection;
        const bool probeUnder = p->getUnderwaterDetectorY() < surface;
        if (probeUnder && !p->isUnderwater()) p->setUnderwater(true);
        else if (!probeUnder && p->isUnderwater()) p->setUnderwater(false);
    } else {
        movement.y = previousVertical;
    }
    // The limit is negative, and gravity stops once the speed has reached it. The last step may
    // pass it slightly: -24.9 becomes -26.3 with a frame of 0.02 s.
    if (movement.y > maxFallSpeed && !p->isSwimming) movement.y -= gravity * dt;
    if (mover && mover->velocity().y > riseLimit) movement.y *= 0.5f;

    const glm::vec3 step = movement * dt;
    // The smoothing time is five frames long, so omega * dt comes to 2 / 5 = 0.4 at ordinary frame
    // times whatever the frame rate. Only x and z keep the smoothed value; the raw y lets jumps
    // and falls respond at once.
    const glm::vec3 smoothed = smoothDamp(lastStep, step, stepSmoothingVelocity, smoothingFactor * dt, dt);
    lastStep = glm::vec3(smoothed.x, step.y, smoothed.z);
    if (mover) {
        mover->move(lastStep);
    } else {
        // No capsule to stand on: the walk stays on its plane and nothing falls.
        movement.y = 0.0f;
        lastStep.y = 0.0f;
        rootTransform().setPosition(rootTransform().position() + lastStep);
    }
    faceMovement(attacking);
}

void MyCameraRelativeControl::faceMovement(bool attacking) {
    if (attacking) return;
    glm::vec3 v(0.0f);
    // Uses the velocity the controller reports and not the one asked for. The 0.1 threshold below
    // keeps lookAt() from getting a direction of almost zero length.
    if (const engine::CharacterController* mover = character.get()) v = mover->velocity();
    else if (const float dt = engine().deltaTime(); dt > 0) v = lastStep / dt;
    v.y = 0.0f;
    if (glm::length(v) > 0.1f) {
        engine::Transform& root = rootTransform();
        root.lookAt(root.position() + v);
    }
}

void MyCameraRelativeControl::vehicleStep() {
    // The vehicle controller reads moveJoystickX / moveJoystickY as its steering and throttle each frame.
}

void MyCameraRelativeControl::stopWalking() {
    if (PlayerAttackComponent* p = playerFighter()) p->stopWalking();
}

void MyCameraRelativeControl::setShown(engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get()) o->setActive(on);
}

void MyCameraRelativeControl::setControlsEnabled(bool on) {
    stopWalking();
    controlsEnabled = on;
    setEnabled(on);
    attackButtonsShown = on;
    // The A button stands for the whole group: without it no button is touched, but the flags
    // above still record the request.
    if (aButton)
        for (auto* b : {&aButton, &bButton, &cButton, &dButton}) setShown(*b, on);
}

void MyCameraRelativeControl::showAttackButtons(bool on) {
    stopWalking();
    attackButtonsShown = on;
    if (aButton)
        for (auto* b : {&aButton, &bButton, &cButton, &dButton}) setShown(*b, on);
}

void MyCameraRelativeControl::showMenuButtons(bool on) {
    menuButtonsShown = on;
    if (inventoryButton) {
        for (auto* b : {&inventoryButton, &mapButton, &phoneButton, &photoButton}) setShown(*b, on);
        for (auto& slot : slotButtons) setShown(slot, on);
    }
    // Comes after all slots were switched on, because refresh() hides the locked ones again. The
    // event goes out last, so listeners see the final state.
    if (on) refreshItemSlots();
    menuButtonsToggled.emit(on);
}

void MyCameraRelativeControl::setWalkControlEnabled(bool on) {
    stopWalking();
    walkControlEnabled = on;
}

void MyCameraRelativeControl::refreshItemSlots() {
    // Counts every request, including those that find no slot buttons.
    ++itemSlotRefreshes;
    if (!slotButtons[0]) return;
    for (auto& slot : slotButtons)
        if (engine::GameObject* o = slot.get())
            if (auto* button = o->getComponent<ItemSlotButton>()) button->refresh();
}

} // namespace game
