#pragma once
// Small components on a character's or a weapon's objects that attach combat reactions to them.

#include "core/AudioClipJson.h"
#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <memory>

namespace engine {
class AudioSource;
class Collider;
class ParticleSystem;
struct AudioClip;
} // namespace engine

namespace game {

class AttackComponent;
class Weapon;

// A collider part of a character: its contacts count as contacts with the character's fighter. On the
// local player it sits on the character controller, whose object alone receives the mover's contacts with
// what stands still.
class HurtReceiver : public ZELObject {
public:
    engine::Ref<AttackComponent> rootFighter;
    AttackComponent* getOwner() const { return rootFighter.get(); }
    void awake() override;
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

private:
    AttackComponent* fighter();
    bool heardByTheBody(const engine::Collider& other) const;
};

// Receives the named events of the character's animation clips.
class AnimEventReceiver : public ZELObject {
public:
    engine::Ref<AttackComponent> rootFighter;
    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
};

// A sound, by chance, and an optional burst when the held weapon touches something during an attack.
class playSoundWhenHit : public ZELObject {
public:
    engine::Ref<engine::ParticleSystem> particle;
    std::shared_ptr<const engine::AudioClip> clip;
    float chance = 0.33f;
    engine::Ref<Weapon> heldWeapon;
    engine::Ref<engine::AudioSource> hitSoundSource;
    engine::Ref<engine::Collider> ownCollider;
    engine::Ref<AttackComponent> ownerFighter;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    static void describe(engine::Schema<playSoundWhenHit>& s) {
        s.field("particle", &playSoundWhenHit::particle).field("clip", &playSoundWhenHit::clip).field("chance", &playSoundWhenHit::chance);
    }
};

// A non-player character's weapon or limb: a sound on every touch during an attack.
class playSoundWhenHitNPC : public ZELObject {
public:
    std::shared_ptr<const engine::AudioClip> clip;
    engine::Ref<engine::AudioSource> hitSoundSource;
    engine::Ref<engine::Collider> ownCollider;
    engine::Ref<AttackComponent> ownerFighter;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    static void describe(engine::Schema<playSoundWhenHitNPC>& s) { s.field("clip", &playSoundWhenHitNPC::clip); }
};

} // namespace game
