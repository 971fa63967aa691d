#pragma once

#include "items/ItemClasses.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
class Transform;
struct AudioClip;
} // namespace engine

namespace game {

class AttackComponent;

// The firearm of an armed non-player character: one ray from the muzzle per shot. Its holder's client
// decides the hit and tells the room where the shot went, under the local player's name.
class AiWeapon : public RangedWeapon {
public:
    using Parent = RangedWeapon;
    // Layers 0, 9, 11 and 25.
    static constexpr int SHOT_MASK = 0x02000A01;
    static constexpr float START_RANGE = 900.0f;

    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    engine::Ref<engine::GameObject> muzzle;  // the flash point's object: where every shot starts

    // Becomes its holder's weapon; damage from the holder's level.
    void start() override;
    void attack(AttackComponent& fighter, AttackComponent& target) { (void)fighter; fire(target); }
    void fire(AttackComponent& target);
    void shoot(const glm::vec3& from, const glm::vec3& to);
    // At the moment of the attack animation.
    void playShotEffects();
    void playRandomClip();
    void emitMuzzleFlash();

    static void describe(engine::Schema<AiWeapon>& s) { s.inherit<RangedWeapon>(); }
};

} // namespace game
