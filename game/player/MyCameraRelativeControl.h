#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <engine/world/Physics.h>

namespace game {

// The player's touch control on the "Player" object: what the screens switch on and off.
class MyCameraRelativeControl : public ZELObject {
public:
    bool controlsEnabled = true;
    bool menuButtonsShown = true;
    bool attackButtonsShown = true;
    bool walkControlEnabled = true;
    bool walking = false;
    int itemSlotRefreshes = 0;
    // The character controller that carries the local player; its ground flag gates fall damage.
    engine::Ref<engine::CharacterController> character;
    // While the walking control is off, the stick drives the car the player sits in.
    bool vehicleMovementEnabled = false;
    float moveJoystickX = 0, moveJoystickY = 0;

    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }

    void stopWalking() { walking = false; }
    void setControlsEnabled(bool on) {
        stopWalking();
        controlsEnabled = on;
        attackButtonsShown = on;
    }
    void showMenuButtons(bool on) {
        menuButtonsShown = on;
        if (on) refreshItemSlots();
    }
    void showAttackButtons(bool on) {
        stopWalking();
        attackButtonsShown = on;
    }
    void setWalkControlEnabled(bool on) {
        stopWalking();
        walkControlEnabled = on;
    }
    void refreshItemSlots() { ++itemSlotRefreshes; }

    static void describe(engine::Schema<MyCameraRelativeControl>& s) {
        s.field("controlsEnabled", &MyCameraRelativeControl::controlsEnabled).field("speed", &MyCameraRelativeControl::speed);
    }

private:
    float speed = 24;
};

// The on-screen stick on "LeftJoystick": a tenth of the screen width, 1.25 of its widths from the left.
class MyJoystick : public ZELObject {
public:
    float size = 0;
    float left = 0;
    int layouts = 0;

    void start() override { setup(); }
    void setup();
};

} // namespace game
