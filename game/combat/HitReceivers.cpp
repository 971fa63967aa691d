#include "combat/HitReceivers.h"

#include "combat/AttackComponent.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <string_view>

namespace game {

// ---- receivers

void HurtReceiver::start() {
    rootFighter = engine::Ref<AttackComponent>(transform().root().gameObject().getComponent<AttackComponent>());
}

void HurtReceiver::onTriggerEnter(engine::Collider& other) {
    if (AttackComponent* fighter = rootFighter.get()) fighter->onTriggerEnter(other);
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
    ownerFighter = engine::Ref<AttackComponent>(weapon ? weapon->owner.get() : nullptr);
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
