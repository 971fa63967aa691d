/*
 * Measures a fall between two animator states and turns its length into lost life. Entering the
 * fall state stores the clock and raises the "falling" flag; entering the landing state lowers the
 * flag and works out the damage. Leaving for anything but another fall also lowers the flag, so an
 * interrupted fall does not leave it set.
 */
#include "combat/FallStateBehavior.h"

#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/world/Physics.h"

namespace game {

const int FallStateBehavior::FALLING = engine::animatorHash("falling");

void FallStateBehavior::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (!player) return;
    // The state being entered is read as the transition's target on layer 0, whichever layer
    // reported the event.
    const int next = animator.getNextAnimatorStateInfo(0).shortNameHash;
    if (next == AttackComponent::ANIM_FALL1_HASH) {
        fallStartTime = float(animator.engine().time());
        animator.setBool(FALLING, true);
    } else if (next == AttackComponent::ANIM_LANDING_HASH) {
        land(animator);
    }
}

void FallStateBehavior::land(engine::Animator& animator) {
    // Lowered before the damage checks, so their early returns cannot leave the character falling.
    animator.setBool(FALLING, false);
    PlayerAttackComponent* p = player.get();
    const float elapsed = float(animator.engine().time()) - fallStartTime;
    if (elapsed <= FREE_FALL_SECONDS || !QuestInitializer::isDoneInitForFallDamageSake) return;
    MyCameraRelativeControl* control = p->myController.get();
    engine::CharacterController* character = control ? control->character.get() : nullptr;
    if (!character || !character->isGrounded()) return;
    // A 1.6 s fall costs (1.6 - 1.0) * 0.5 = 0.3 of maximum life and plays the hurt state; 1.1 s
    // costs 0.05 and does not. From 3 s on, the loss is the whole maximum.
    const float share = (elapsed - FREE_FALL_SECONDS) * DAMAGE_PER_SECOND;
    engine::Ref<PlayerAttackComponent> keep = player;
    p->updateLife(p->getLife() - share * p->getMaxLife());
    // The life update may remove the player, so the pointer is fetched again before it is used.
    if (!(p = keep.get())) return;
    if (p->getLife() <= 0) p->kill();
    else if (share > HURT_SHARE) p->playHurtState(AttackComponent::ANIM_HURT_14_HASH);
}

void FallStateBehavior::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (!player) return;
    if (animator.getNextAnimatorStateInfo(0).shortNameHash != AttackComponent::ANIM_FALL1_HASH) animator.setBool(FALLING, false);
}

} // namespace game
