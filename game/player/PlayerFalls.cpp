/*
 * Connects the parts that falling needs: the movement control, its character controller and the
 * animator's fall state, which gets a reference back to this player.
 */
#include "player/PlayerAttackComponent.h"

#include "combat/FallStateBehavior.h"
#include "player/MyCameraRelativeControl.h"

#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

namespace game {

void PlayerAttackComponent::setupFalls() {
    if (!myController) {
        myController = engine::Ref<MyCameraRelativeControl>(getComponent<MyCameraRelativeControl>());
        // awake looks for the control only on the player's own object, so a control on a parent is
        // found here.
        if (!myController) myController = engine::Ref<MyCameraRelativeControl>(getComponentInParent<MyCameraRelativeControl>());
    }
    if (MyCameraRelativeControl* control = myController.get(); control && !control->character)
        control->character = engine::Ref<engine::CharacterController>(getComponentInParent<engine::CharacterController>());
    // Only the first instance counts; further ones in the same controller stay inert.
    if (engine::Animator* a = getAnimator())
        if (auto fall = a->getBehaviour<FallStateBehavior>()) fall->player = engine::Ref<PlayerAttackComponent>(this);
}

} // namespace game
