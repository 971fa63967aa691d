#include "player/PlayerAttackComponent.h"

#include "actors/NACManager.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "items/VorlikItem.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

void PlayerAttackComponent::attachItems() {
    // Carried items are (hidden) children of the player.
    for (VorlikItem* item : getComponentsInChildren<VorlikItem>(true)) item->attachTo(transform());
}

void PlayerAttackComponent::resetCameraPivot() {
    engine::GameObject* pivot = cameraPivot.get();
    if (!pivot) return;
    const glm::vec3 forward = movingTransform().forward();
    const float yaw = std::atan2(forward.x, forward.z);
    pivot->transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

NACManager* PlayerAttackComponent::getNACManager() {
    if (NACManager* cached = nacManager.get()) return cached;
    NACManager* found = NACManager::get();
    nacManager = found;
    return found;
}

} // namespace game
