/*
 * Helpers that tie the player to the scene: attaching and detaching the carried items, levelling
 * the camera pivot, and finding players nearby. The nearby search depends on the cached manager
 * lookup and, like the pivot, measures from the moving transform, while items attach to the
 * component's own transform.
 */
#include "player/PlayerAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "items/VorlikItem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

void PlayerAttackComponent::attachItems() {
    // A copy: attaching must not change the list it walks.
    const std::vector<engine::Ref<VorlikItem>> items = itemList;
    for (const auto& ref : items)
        if (VorlikItem* item = ref.get()) item->attachTo(transform());
}

void PlayerAttackComponent::detachItems() {
    const std::vector<engine::Ref<VorlikItem>> items = itemList;
    for (const auto& ref : items)
        if (VorlikItem* item = ref.get()) item->detachFrom(transform());
}

void PlayerAttackComponent::resetCameraPivot() {
    engine::GameObject* pivot = cameraPivot.get();
    if (!pivot) return;
    const glm::vec3 forward = movingTransform().forward();
    // Only the heading is kept, so a tilted player does not tilt the camera: forward (1, 0, 0)
    // gives atan2(1, 0), a quarter turn about the y axis.
    const float yaw = std::atan2(forward.x, forward.z);
    pivot->transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

NACManager* PlayerAttackComponent::getNACManager() {
    // A null cache entry leads to a fresh lookup, so a failed search is tried again on the next
    // call.
    if (NACManager* cached = nacManager.get()) return cached;
    NACManager* found = NACManager::get();
    nacManager = found;
    return found;
}

std::vector<std::string> PlayerAttackComponent::getNearbyPlayerNames(float distance) {
    std::vector<std::string> names;
    NACManager* registry = getNACManager();
    if (!registry) return names;
    const glm::vec3 here = movingTransform().position();
    for (NetworkAttackComponent* other : registry->getPlayers()) {
        if (glm::distance(other->transform().position(), here) <= distance) names.push_back(other->nickName);
    }
    return names;
}

} // namespace game
