/*
 * Plays a named effect, particles and sounds together, for the two reward methods. Both go through
 * playEffect, which prefers an object below the player and falls back to a search through the
 * engine; when neither finds one, a warning is logged and nothing plays.
 */
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

namespace game {

namespace {
// Depth-first: a child is tested before its own descendants, and those before the next sibling.
// The parent itself is never tested.
engine::GameObject* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (engine::GameObject* below = childNamed(*child, name)) return below;
    }
    return nullptr;
}

void playEffect(engine::Component& player, std::string_view name) {
    engine::GameObject* fx = childNamed(player.transform(), name);
    if (!fx) fx = player.engine().find(name);
    if (!fx) {
        engine::Log::warning("no reward effect to play");
        return;
    }
    if (auto* particles = fx->getComponent<engine::ParticleSystem>()) particles->play(true);
    for (engine::AudioSource* sound : fx->getComponentsInChildren<engine::AudioSource>(true)) sound->play();
}
} // namespace

void PlayerAttackComponent::playRewardEffect() { playEffect(*this, "RewardDoneFX"); }
void PlayerAttackComponent::playRewardAdEffect() { playEffect(*this, "RewardFX"); }

} // namespace game
