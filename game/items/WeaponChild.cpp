/*
 * Prepares a weapon link at start; without a joint the connection stays unset, and without a
 * collider nothing is switched.
 */
#include "items/WeaponChild.h"

#include "combat/AttackComponent.h"

#include "engine/GameObject.h"
#include "engine/world/Physics.h"

namespace game {

void WeaponChild::start() {
    if (auto* joint = getComponent<engine::ConfigurableJoint>()) connection = joint->connectedBody;
    if (auto* own = getComponent<engine::Collider>()) own->isTrigger = true;
}

} // namespace game
