/*
 * Turns the fighter class into an object that breaks: awake sets up what the base fighter needs,
 * hits play the hurt clip and a metal sound, and death swaps in the broken mesh before the base
 * class finishes it.
 */
#include "combat/BreakableProp.h"

#include "core/ZELUtil.h"

#include "engine/GameObject.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

namespace game {

void BreakableProp::awake() {
    givesItemWhenDie = true;
    legacyAnimation = engine::Ref<engine::Animation>(getComponent<engine::Animation>());
    opponentLimbTag = PLAYER_LIMB;
    AttackComponent::awake();
}

void BreakableProp::die() {
    // Without this check a second call would repeat the hurt clip and sound.
    if (isDead) return;
    if (auto* body = getComponent<engine::Rigidbody>()) body->setConstraints(FREEZE_POSITION_Z);
    if (auto* renderer = getComponentInChildren<engine::SkinnedMeshRenderer>(true)) renderer->setSharedMesh(brokenMesh);
    playHurt();
    AttackComponent::die();
}

void BreakableProp::playHurt() {
    if (engine::Animation* a = legacyAnimation.get()) a->crossFade(HURT_CLIP);
    playFightSound();
}

void BreakableProp::playHitSound() {
    if (ZELUtil* util = ZELUtil::getInstance()) util->playPunchMetalSound(getComponent<engine::AudioSource>());
}

} // namespace game
