/*
 * Runs a wearable pack that switches flames, sounds, animation and the wearer's fly mode on and
 * off together. Using the pack puts a reference to it on the fighter; dropping or bagging it takes
 * that reference away. startFlying() sets isFlying and, for the local player, starts a routine
 * that takes energy step by step and calls stopFlying() when the energy runs low. For other
 * wearers it sets the fly mode and the animator flag directly.
 */
#include "items/JetPack.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/world/Animator.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"

#include <algorithm>

namespace game {

namespace {
// The local player without making one: the cached player, or before it is cached the player's own class.
bool isLocalPlayer(const AttackComponent& fighter) {
    if (const PlayerAttackComponent* cached = ZELUtil::getPlayer(true)) return cached == &fighter;
    return dynamic_cast<const PlayerAttackComponent*>(&fighter) != nullptr;
}
} // namespace

void JetPack::describe(engine::Schema<JetPack>& s) {
    // The flame lists are found by their children's names ("flyingFire", "idleFire").
    s.inherit<BackPack>()
        .field("isParticles", &JetPack::isParticles)
        .field("isAnims", &JetPack::isAnims)
        .field("isPlayAllSounds", &JetPack::isPlayAllSounds)
        .field("isPlayRandomSounds", &JetPack::isPlayRandomSounds);
}

void JetPack::awake() {
    BackPack::awake();
    audioSources.clear();
    for (engine::AudioSource* source : gameObject().getComponentsInChildren<engine::AudioSource>(true))
        audioSources.emplace_back(source);
    if (isParticles) {
        // Flames already listed are kept if one of them is still alive; otherwise the direct
        // children are searched by name. idleFires is filled by this same pass.
        const bool listed = std::any_of(jetFires.begin(), jetFires.end(), [](const auto& f) { return f.alive(); });
        if (!listed) {
            jetFires.clear();
            for (engine::Transform* child : transform().children()) {
                if (child->gameObject().name() == "flyingFire") jetFires.emplace_back(&child->gameObject());
                if (child->gameObject().name() == "idleFire") idleFires.emplace_back(&child->gameObject());
            }
        }
        for (const auto& fire : jetFires) ZELUtil::setActive(fire.get(), false);
    }
    if (isAnims) packAnimation = engine::Ref<engine::Animation>(getComponentInChildren<engine::Animation>(true));
    engine::Ref<JetPack> self(this);
    // The listener holds a reference that is checked at each call, since a scene can finish
    // loading after the pack is gone.
    loadedListener = engine().scenes().addLoadedListener([self](engine::Scene&, engine::LoadSceneMode) {
        if (JetPack* pack = self.get()) pack->onSceneLoaded();
    });
}

void JetPack::onDestroy() {
    if (loadedListener) engine().scenes().removeLoadedListener(loadedListener);
    loadedListener = 0;
    BackPack::onDestroy();
}

void JetPack::onSceneLoaded() {
    if (!isParticles) return;
    for (const auto& fire : idleFires) {
        // A flame that is already on goes off first, so that switching it on is a real change.
        ZELUtil::setActive(fire.get(), false);
        ZELUtil::setActive(fire.get(), true);
    }
}

bool JetPack::useItem(AttackComponent* user) {
    if (!BackPack::useItem(user)) return false;
    if (user) user->jetPack = engine::Ref<JetPack>(this);
    return true;
}

void JetPack::drop(bool atOwner, bool force) {
    // Read before the base drop, so the fighter's reference can still be cleared if that call lets
    // go of the owner.
    AttackComponent* holder = owner.get();
    BackPack::drop(atOwner, force);
    if (holder && holder->jetPack == this) holder->jetPack.reset();
}

bool JetPack::placeInBag(bool force) {
    if (!BackPack::placeInBag(force)) return false;
    AttackComponent* holder = owner.get();
    // The fighter may already refer to another pack; then its reference and fly mode are left
    // alone.
    if (holder && holder->jetPack == this) {
        holder->jetPack.reset();
        stopFlying();
        holder->isJetPropelMode = false;
    }
    return true;
}

void JetPack::startFlying() {
    if (isFlying) return;
    // Set before the routine starts, because flight() gives up at its first check when this is
    // false.
    isFlying = true;
    if (isParticles)
        for (const auto& fire : jetFires) ZELUtil::setActive(fire.get(), true);
    if (isAnims)
        if (engine::Animation* a = packAnimation.get()) a->crossFade("Action");
    if (isPlayAllSounds) {
        for (const auto& ref : audioSources)
            if (engine::AudioSource* source = ref.get(); source && source->gameObject().activeInHierarchy()) source->play();
    }
    if (isPlayRandomSounds && !audioSources.empty()) {
        const int pick = engine().random().range(0, int(audioSources.size()));
        if (engine::AudioSource* source = audioSources[std::size_t(pick)].get();
            source && source->gameObject().activeInHierarchy())
            source->play();
    }
    AttackComponent* holder = owner.get();
    if (!holder) return;
    if (isLocalPlayer(*holder)) {
        flightRun = startRoutine(flight());
        return;
    }
    // Another player's avatar flies for free: its own client pays the energy.
    holder->isJetPropelMode = true;
    if (engine::Animator* a = holder->getAnimator()) a->setBool(AttackComponent::JETPACK_HASH, true);
}

engine::Routine JetPack::flight() {
    engine::Ref<JetPack> self(this);
    if (AttackComponent* holder = owner.get()) {
        holder->isJetPropelMode = true;
        if (engine::Animator* a = holder->getAnimator()) a->setBool(AttackComponent::JETPACK_HASH, true);
    }
    while (true) {
        // Looked up afresh at each step: pack and owner can both vanish during the wait.
        JetPack* pack = self.get();
        AttackComponent* holder = pack ? pack->owner.get() : nullptr;
        if (!pack) co_return;
        // With 20 energy the steps leave 15, 10 and 5; the fourth check finds 5 not above 7 and
        // stops. A step starts above 7 and costs 5, so it leaves more than 2. The negated
        // comparison stops on a NaN energy too.
        if (!pack->isFlying || !holder || !(holder->getEnergy() > MIN_ENERGY)) {
            pack->stopFlying();
            co_return;
        }
        holder->updateEnergy(holder->getEnergy() - ENERGY_PER_STEP);
        co_await engine::seconds(STEP_SECONDS);
    }
}

void JetPack::stopFlying() {
    // Done before the isFlying test, so the fly mode is cleared even when no flight is under way.
    if (AttackComponent* holder = owner.get()) {
        holder->isJetPropelMode = false;
        if (engine::Animator* a = holder->getAnimator()) a->setBool(AttackComponent::JETPACK_HASH, false);
    }
    if (!isFlying) return;
    isFlying = false;
    // Goes over the whole list, as the randomly picked source is not remembered.
    for (const auto& ref : audioSources)
        if (engine::AudioSource* source = ref.get();
            source && source->enabled() && source->gameObject().activeInHierarchy())
            source->stop();
    if (isParticles)
        for (const auto& fire : jetFires) ZELUtil::setActive(fire.get(), false);
    if (isAnims)
        if (engine::Animation* a = packAnimation.get()) a->crossFade("Idle");
}

} // namespace game
