#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

namespace game {

namespace {
engine::GameObject* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (engine::GameObject* below = childNamed(*child, name)) return below;
    }
    return nullptr;
}
} // namespace

void PlayerAttackComponent::playRewardEffect() {
    static constexpr std::string_view FX = "RewardDoneFX";
    engine::GameObject* fx = childNamed(transform(), FX);
    if (!fx) fx = engine().find(FX);
    if (!fx) {
        engine::Log::warning("no reward effect to play");
        return;
    }
    if (auto* particles = fx->getComponent<engine::ParticleSystem>()) particles->play(true);
    for (engine::AudioSource* sound : fx->getComponentsInChildren<engine::AudioSource>(true)) sound->play();
}

} // namespace game
