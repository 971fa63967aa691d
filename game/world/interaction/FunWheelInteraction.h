#pragma once

#include "world/interaction/InteractiveObject.h"

#include "engine/Routine.h"

#include <string>
#include <string_view>

namespace gs {
class Object;
}

namespace engine {
class Rigidbody;
}

namespace game {

class FunWheelSlot;

// The prize wheel: the server draws the prize, the wheel spins with the physics engine and is nudged on
// until a slot carrying that prize rests at the pointer; then the prize is claimed and shown. The physics
// only decide how long it turns, never what is won. Nothing of the spin is announced.
class FunWheelInteraction : public Interaction {
public:
    static constexpr std::string_view WHEEL = "wheel";
    static constexpr std::string_view NOTHING = "NONE";
    static constexpr int MIN_VIP_TOKENS = 10;
    static constexpr int MIN_TORQUE = 70;
    static constexpr int MAX_TORQUE = 199;
    static constexpr float NUDGE_TORQUE = 2.5f;
    static constexpr float WATCH_SECONDS = 1.0f;
    static constexpr float SETTLED_SPEED = 2.0f;
    // After this many nudges the prize is claimed wherever the wheel rests.
    static constexpr int MAX_NUDGES = 30;

    engine::Ref<FunWheelSlot> theSlot;
    bool isSpinning = false;
    std::string prize;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    bool isNetworked() const override { return false; }
    void askToSpin();
    void onSpinAnswer(bool timedOut, const gs::Object* answer);
    void spinWheel(float torque);
    engine::Routine watchWheel(engine::Ref<engine::Rigidbody> wheelBody);

    engine::Rigidbody* wheelBody() const;
    int nudgeCount() const { return nudges; }

    void onDestroy() override;

    static void describe(engine::Schema<FunWheelInteraction>& s) { describeInteraction(s); }

private:
    // A slot of this wheel carrying the prize, if any.
    FunWheelSlot* slotCarrying(std::string_view name) const;
    // Claims the prize, stops the wheel and tells the player what was won.
    void claim(FunWheelSlot* shown);
    int nudges = 0;
    bool prizeOnWheel = false;
};

// One prize segment under the wheel; it tells the wheel when it passes the pointer.
class FunWheelSlot : public ZELObject {
public:
    std::string prizeName;
    engine::Ref<FunWheelInteraction> wheelInteraction;

    // The text of the label below the slot that names the prize.
    std::string labelText() const;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<FunWheelSlot>& s) { s.field("prizeName", &FunWheelSlot::prizeName); }
};

} // namespace game
