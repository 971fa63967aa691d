#pragma once

#include "engine/Ref.h"
#include "engine/world/Animator.h"

namespace game {

class PlayerAttackComponent;

// Times the local player's falls from "Fall1" to "Landing" and takes a share of its life for a long one.
// On any other character's animator it has no player and does nothing.
class FallStateBehavior : public engine::StateMachineBehaviour {
public:
    static const int FALLING;
    // Set by the local player on the first instance of its animator.
    engine::Ref<PlayerAttackComponent> player;
    // Game time of the last entry into "Fall1"; never cleared.
    float fallStartTime = 0;

    static constexpr float FREE_FALL_SECONDS = 1.0f;
    static constexpr float DAMAGE_PER_SECOND = 0.5f;
    static constexpr float HURT_SHARE = 0.1f;

    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    void land(engine::Animator& animator);
};

} // namespace game
