#pragma once
// The local player's objects: "Player" is moved and turned, its model child carries the fighter.

#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Transform.h>

namespace game {

// The fighter of the player object "Player" (on its model child, or on the object itself); none without.
inline PlayerAttackComponent* playerIn(const engine::GameObject* playerObject) {
    return playerObject ? playerObject->getComponentInChildren<PlayerAttackComponent>(true) : nullptr;
}

// Where the local player's moved object goes back to when a seat lets it go: under the character root, which
// survives scene loads; the top of the scene for a fighter that moves its own object, or without a root.
inline engine::Transform* playerHomeParent(const PlayerAttackComponent& player) {
    const engine::Transform& moving = player.movingTransform();
    if (&moving == &player.transform()) return nullptr;
    engine::GameObject* root = engine::Engine::current().find("CharacterRoot");
    return root && &root->transform() != &moving ? &root->transform() : nullptr;
}

} // namespace game
