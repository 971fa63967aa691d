#include "combat/HitReceivers.h"

#include "combat/AttackComponent.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <string_view>

namespace game {

// ---- receivers

namespace {
// The fighter the part belongs to: on the part itself, above it, or (on a mover that carries the model) below.
AttackComponent* fighterOfPart(engine::GameObject& part) {
    if (auto* own = part.getComponent<AttackComponent>()) return own;
    if (auto* above = part.getComponentInParent<AttackComponent>()) return above;
    return part.getComponentInChildren<AttackComponent>(true);
}
} // namespace

void HurtReceiver::awake() { rootFighter = engine::Ref<AttackComponent>(fighterOfPart(gameObject())); }

void HurtReceiver::start() {
    if (!rootFighter) rootFighter = engine::Ref<AttackComponent>(fighterOfPart(gameObject()));
}

AttackComponent* HurtReceiver::fighter() {
    AttackComponent* f = rootFighter.get();
    // The fighter's own object hears its contacts itself, also those of a part on its own rigid body.
    if (!f || &f->gameObject() == &gameObject()) return nullptr;
    const engine::Collider* own = getComponent<engine::Collider>();
    const engine::Rigidbody* carrier = own ? own->attachedRigidbody() : nullptr;
    return carrier && &carrier->gameObject() == &f->gameObject() ? nullptr : f;
}

// On the character controller that carries a fighter with a body collider of its own, the body hears every
// trigger and every touch of a moving collider itself; the controller passes on only what the carried body
// cannot touch: solid colliders that do not move.
bool HurtReceiver::heardByTheBody(const engine::Collider& other) const {
    AttackComponent* f = rootFighter.get();
    engine::Collider* body = f ? f->getBodyCollider() : nullptr;
    if (!body || &body->gameObject() != &f->gameObject() || !getComponent<engine::CharacterController>()) return false;
    return other.isTrigger || other.attachedRigidbody() || dynamic_cast<const engine::CharacterController*>(&other);
}

void HurtReceiver::onTriggerEnter(engine::Collider& other) {
    if (AttackComponent* f = fighter(); f && !heardByTheBody(other)) f->onTriggerEnter(other);
}

void HurtReceiver::onTriggerExit(engine::Collider& other) {
    if (AttackComponent* f = fighter(); f && !heardByTheBody(other)) f->onTriggerExit(other);
}

void HurtReceiver::onCollisionEnter(const engine::Collision& collision) {
    AttackComponent* f = fighter();
    if (f && !(collision.collider && heardByTheBody(*collision.collider))) f->onCollisionEnter(collision);
}

void HurtReceiver::onCollisionExit(const engine::Collision& collision) {
    AttackComponent* f = fighter();
    if (f && !(collision.collider && heardByTheBody(*collision.collider))) f->onCollisionExit(collision);
}

void AnimEventReceiver::awake() {
    rootFighter = engine::Ref<AttackComponent>(transform().root().gameObject().getComponentInChildren<AttackComponent>(true));
}

bool AnimEventReceiver::onMessage(std::string_view message, const engine::MessageArg&) {
    AttackComponent* f = rootFighter.get();
    if (!f) return false;
    if (message == "playSwimSound1") f->playSwimSound();
    else if (message == "counterAOE") f->counterAOE();
    else if (message == "playSwooshSound") f->playSwooshSound();
    else if (message == "playJumpSound") f->playFightSound();
    else if (message == "onAttackAnimEvent") f->onAttackAnimEvent();
    else if (message == "playFootSound") f->playFootSound();
    else if (message == "playWeaponSwooshSound") f->playWeaponSwooshSound();
    else return false;
    return true;
}

// ---- hit sounds

void playSoundWhenHit::start() {
    heldWeapon = engine::Ref<Weapon>(getComponent<Weapon>());
    hitSoundSource = engine::Ref<engine::AudioSource>(getComponent<engine::AudioSource>());
    ownCollider = engine::Ref<engine::Collider>(transform().root().gameObject().getComponentInChildren<engine::Collider>(true));
    Weapon* weapon = heldWeapon.get();
    // A limb of a body belongs to the fighter above it.
    ownerFighter = engine::Ref<AttackComponent>(weapon ? weapon->owner.get() : getComponentInParent<AttackComponent>());
    if (!weapon)
        if (AttackComponent* f = ownerFighter.get()) ownCollider = engine::Ref<engine::Collider>(f->getBodyCollider());
}

void playSoundWhenHit::onTriggerEnter(engine::Collider& other) {
    if (ownCollider == &other) return;
    AttackComponent* fighter = ownerFighter.get();
    if (!fighter || !fighter->isAttacking()) return;
    if (engine().random().value() >= chance) return;
    if (engine::AudioSource* source = hitSoundSource.get()) source->playOneShot(clip);
    if (engine::ParticleSystem* burst = particle.get()) burst->play();
}

void playSoundWhenHitNPC::start() {
    hitSoundSource = engine::Ref<engine::AudioSource>(getComponent<engine::AudioSource>());
    engine::Collider* root = transform().root().gameObject().getComponent<engine::Collider>();
    ownCollider = engine::Ref<engine::Collider>(root);
    ownerFighter = engine::Ref<AttackComponent>(root ? root->gameObject().getComponentInChildren<AttackComponent>(true) : nullptr);
}

void playSoundWhenHitNPC::onTriggerEnter(engine::Collider& other) {
    if (ownCollider == &other) return;
    AttackComponent* fighter = ownerFighter.get();
    if (!fighter || !fighter->isAttacking()) return;
    if (engine::AudioSource* source = hitSoundSource.get()) source->playOneShot(clip);
}

} // namespace game
