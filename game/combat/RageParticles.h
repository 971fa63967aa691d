#pragma once

#include "core/AudioClipJson.h"
#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"
#include "engine/world/Media.h"

#include <memory>
#include <set>
#include <string>

namespace engine {
struct AudioClip;
class Collider;
struct Ray;
} // namespace engine

namespace game {

class AttackComponent;

// Marks a fighter in rage mode: at its feet, rage mode on for the given time, then off and gone.
class RageParticles : public ZELObject {
public:
    std::shared_ptr<const engine::AudioClip> audioToPlay;

    void setOwner(AttackComponent& fighter, float seconds);

    static void describe(engine::Schema<RageParticles>& s) { s.field("audioToPlay", &RageParticles::audioToPlay); }
};

// The visible carrier of a rage effect over its target; it counts the effect down and clears the target's
// effect code when the time is over, when it is destroyed and when it is disabled.
class RageEffectParticles : public ZELObject {
public:
    std::shared_ptr<const engine::AudioClip> audioToPlay;
    engine::Ref<AttackComponent> owner;
    engine::Ref<AttackComponent> fromWho;
    float currDuration = 0;
    float currMultiplier = 0;
    // The child carrying a helper; found among the children when the template does not name one.
    engine::Ref<engine::GameObject> helper;
    engine::Color particlesColor;

    void setOwner(AttackComponent* from, AttackComponent& target, float duration, float multiplier);
    void applyParticlesColor();
    void setUpHelper();

    void onDisable() override;
    void onDestroy() override;

    static void describe(engine::Schema<RageEffectParticles>& s) {
        s.field("audioToPlay", &RageEffectParticles::audioToPlay).field("particlesColor", &RageEffectParticles::particlesColor);
    }

private:
    engine::Routine countDown();
    void clearOwnerEffect();
    engine::RoutineHandle counting;
};

// Runs the effect's action at once: a stun for the stunner, the ball for the ball effect.
class RageEffectParticles_ActionsHelper : public ZELObject {
public:
    std::string particlesName;
    engine::Ref<AttackComponent> owner;
    engine::Ref<AttackComponent> fromWho;
    float multiplier = 0;

    void runAction();
};

// Stuns (through the room) the fighters its rolling owner runs into.
class RageEffectParticles_K_Helper : public ZELObject {
public:
    engine::Ref<AttackComponent> owner;
    float multiplier = 0;
    float time = 0;
    std::string effectParticlesName;

    void onTriggerEnter(engine::Collider& other) override { touch(other); }
    void onTriggerStay(engine::Collider& other) override { touch(other); }
    void announceStun(AttackComponent& victim);

    static void describe(engine::Schema<RageEffectParticles_K_Helper>& s) {
        s.field("time", &RageEffectParticles_K_Helper::time)
            .field("effectParticlesName", &RageEffectParticles_K_Helper::effectParticlesName);
    }

private:
    void touch(engine::Collider& other);
    // Victims already announced by this effect object, by object id: one stun each, not one per step.
    std::set<std::uint64_t> announced;
};

// Waits for a tap on something near the player's camera.
class RageEffectParticles_J_Helper : public ZELObject {
public:
    bool isActive = true;
    float rayDistance = 500;
    std::string effectParticlesName;
    float effectTime = 0;
    float effectMultiplier = 0;

    void update() override;
    void tryTap(const engine::Ray& ray);

    static void describe(engine::Schema<RageEffectParticles_J_Helper>& s) {
        s.field("isActive", &RageEffectParticles_J_Helper::isActive)
            .field("rayDistance", &RageEffectParticles_J_Helper::rayDistance)
            .field("effectParticlesName", &RageEffectParticles_J_Helper::effectParticlesName);
    }
};

// The ball of the ball effect: leaves its parent and carries its target with it until the target is gone.
class CarryTarget : public ZELObject {
public:
    engine::Ref<engine::GameObject> target;
    // The effect object it came with; the ball goes with it.
    engine::Ref<engine::GameObject> carrier;
    void awake() override;
    void update() override;
};

void registerRageTypes();

} // namespace game
