#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"
#include "engine/world/Animator.h"

#include <memory>
#include <vector>

namespace game {

class AttackComponent;
class PlayerAttackComponent;

// Counts the attack states active in the animator; the last one left ends the combo and drops pending taps.
class EndComboStateBehavior : public engine::StateMachineBehaviour {
public:
    static const int COMBO_COUNTER;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

// Tells the local player that one of its attack states began; inert on every other animator.
class AttackAnimStateBehavior : public engine::StateMachineBehaviour {
public:
    engine::Ref<PlayerAttackComponent> player;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

// Records the sub-state just entered in the fighter.
class SubStateDetectionBehavior : public engine::StateMachineBehaviour {
public:
    static constexpr int IDLE_SUBSTATE = 1, BLOCK_SUBSTATE = 2, ATTACK_SUBSTATE = 3, MOTION_SUBSTATE = 4,
                         FALL_SUBSTATE = 5, JUMP_SUBSTATE = 6, HURT_SUBSTATE = 7, DEATH_SUBSTATE = 8,
                         SIT_SLEEP_SUBSTATE = 9, COUNTER_SUBSTATE = 10, ROLLING_SUBSTATE = 11,
                         RAGE_ATTACK_SUBSTATE = 12;
    int subStateId = 0;
    engine::Ref<AttackComponent> player;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
    void load(const nlohmann::json& fields) override;
};

// Runs the state's small actions (sounds, rage particles) on entry.
class GenericStateBehavior : public engine::StateMachineBehaviour {
public:
    static constexpr int RAGE_PARTICLES = 1, ROLLING_AIR_SOUND = 2, ROLLING_SOUND = 3, PUNCH_SOUND = 4,
                         FIGHT_SOUND = 5, LANDING_SOUND = 6, RAGE_MOVE_SOUND = 7;
    std::vector<int> actions;
    engine::Ref<AttackComponent> player;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
    void load(const nlohmann::json& fields) override;
};

// On the object that carries the animator: hands the fighter to the animator's sub-state and generic
// behaviours, fetching them again when the animator rebuilt them.
class RegisterState : public ZELObject {
public:
    engine::Ref<engine::Animator> ownAnimator;
    engine::Ref<AttackComponent> registeredFighter;
    std::vector<std::shared_ptr<SubStateDetectionBehavior>> subStateBehaviours;
    std::vector<std::shared_ptr<GenericStateBehavior>> genericStateBehaviours;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::Schema<RegisterState>&) {}
};

void registerStateBehaviours();

} // namespace game
