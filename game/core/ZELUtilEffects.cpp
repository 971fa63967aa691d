// The effect pools combat uses on every hit and stun: hits and stuns come many times a second, so the
// effects are made ahead and reused instead of copied each time.

#include "core/ZELUtil.h"

#include "combat/StunnedStars.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

#include <algorithm>

namespace game {

namespace {

// The systems to start on an effect: the root's (which takes its children along), else each top-most
// system below it.
void playWithChildren(engine::GameObject& effect) {
    if (auto* root = effect.getComponent<engine::ParticleSystem>()) {
        // Stopped first so that an effect still playing starts over at its new place.
        root->stop(true);
        root->play(true);
        return;
    }
    for (auto* ps : effect.getComponentsInChildren<engine::ParticleSystem>(true)) {
        ps->stop(false);
        ps->play(false);
    }
}

} // namespace

void ZELUtil::playHurtParticle(const glm::vec3& position, float scale) {
    if (!hurtParticlePool) {
        std::vector<engine::Ref<engine::GameObject>> pool;
        for (const std::string& name : hurtParticleTypes) {
            engine::GameObject* copy = instantiate(name);
            if (!copy) {
                engine::Log::warning("hurt effect template missing: " + name);
                continue;
            }
            engine::Engine::current().dontDestroyOnLoad(*copy);
            pool.emplace_back(copy);
        }
        hurtParticlePool = std::move(pool);
    }
    auto& pool = *hurtParticlePool;
    if (pool.empty()) {
        engine::Log::warning("no hurt effect to play");
        return;
    }
    if (hurtParticleIndex >= int(pool.size()) || hurtParticleIndex < 0) hurtParticleIndex = 0;
    if (engine::GameObject* effect = pool[std::size_t(hurtParticleIndex)].get()) {
        effect->transform().setPosition(position);
        effect->transform().setLocalScale(glm::vec3(scale));
        playWithChildren(*effect);
    }
    ++hurtParticleIndex;
}

namespace {
void dropDestroyed(std::vector<engine::Ref<StunnedStars>>& pool) {
    std::erase_if(pool, [](const engine::Ref<StunnedStars>& s) { return !s; });
}
} // namespace

void ZELUtil::InitializeStunnStarPool() {
    dropDestroyed(stunnStarPool);
    while (int(stunnStarPool.size()) < stunnStarPoolCount) {
        StunnedStars* stars = instantiate<StunnedStars>();
        if (!stars) {
            engine::Log::warning("stun-star template missing");
            return;
        }
        stars->gameObject().setActive(false);
        stunnStarPool.emplace_back(stars);
    }
}

StunnedStars* ZELUtil::ApplyStunnStar() {
    dropDestroyed(stunnStarPool);
    for (const auto& entry : stunnStarPool) {
        StunnedStars* stars = entry.get();
        if (!stars->gameObject().activeSelf()) {
            stars->gameObject().setActive(true);
            return stars;
        }
    }
    StunnedStars* stars = instantiate<StunnedStars>();
    if (!stars) {
        engine::Log::warning("stun-star template missing");
        return nullptr;
    }
    stunnStarPool.emplace_back(stars);
    return stars;
}

} // namespace game
