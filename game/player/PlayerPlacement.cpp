#include "player/CharacterRoot.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"

#include <algorithm>

namespace game {

engine::Transform& PlayerAttackComponent::movingTransform() const {
    // Fixed at creation: the parent of the model child the fighter sits on (a seat later parents it elsewhere).
    return AttackComponent::getMyTransformForMoving();
}

void PlayerAttackComponent::setPosition(const glm::vec3& position) {
    glm::vec3 p = position;
    // Spots under the floor height of the character controller would drop the player through the ground.
    p.y = std::max(p.y, 2.5f);
    movingTransform().setPosition(p);
    // The next move report (the heartbeat's, for a player who stands still) places this player there for
    // the others, not where it last walked in another scene.
    remoteWalkTarket = p;
}

void PlayerAttackComponent::standOn(const glm::vec3& ground) {
    float feet = 0.0f;
    if (const engine::CharacterController* body = movingTransform().gameObject().getComponent<engine::CharacterController>())
        feet = (body->height * 0.5f - body->center->y) * movingTransform().lossyScale().y;
    // A root set on the ground itself would sink the capsule into it, and the ground pushes it out below.
    setPosition(ground + glm::vec3(0.0f, std::max(0.0f, feet), 0.0f));
}

void PlayerAttackComponent::clearLocation() {
    currentBuildingId.reset();
    currentBuildingScene.reset();
    currentSuiteId.reset();
    currentSuiteScene.reset();
    currentBlockScene.reset();
    invitedToPos = glm::vec3(0.0f);
}

} // namespace game
