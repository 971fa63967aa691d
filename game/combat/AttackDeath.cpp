// How a fighter dies: the kill that credits the opponent, the death with its drops, the sinking body, and
// the zombie effect that comes and wears off.

#include "combat/AttackComponent.h"

#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <string>

namespace game {

namespace {
// Destroys the dropped items that still lie unclaimed; one somebody picked up meanwhile is theirs now. A
// dropped item keeps its last owner, so only an owner that holds it again counts as a claim.
void destroyUnclaimed(const std::vector<engine::Ref<VorlikItem>>& items) {
    for (const auto& r : items) {
        VorlikItem* item = r.get();
        if (!item) continue;
        if (AttackComponent* holder = item->owner.get(); holder && holder->holdsItem(*item)) continue;
        item->engine().destroy(&item->gameObject());
    }
}

std::string secondsText(float seconds) {
    std::string text = std::to_string(seconds);
    // The default text form of a float: no trailing zeros.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}
} // namespace

void AttackComponent::kill() {
    if (isDead) return;
    if (AttackComponent* t = target.get()) t->addBeatDown();
    NerdRageManager::StopNerdRage();
    updateLife(0);
    playDeathAnim();
    die();
}

void AttackComponent::addBeatDown() {
    ++lootItemPriceBuffer;
    if (lootItemPriceBuffer <= 9) setBeatDowns(getBeatDowns() + 1);
}

void AttackComponent::die() {
    if (isDead) return;
    isDead = true;
    dieDetachItems();
    // A character controller stays: it is what holds the fallen body on the ground.
    if (engine::Collider* c = bodyCollider.get(); c && !dynamic_cast<engine::CharacterController*>(c)) c->setEnabled(false);
    // Looked up now: a pooled body may have gained its rigid body after it woke.
    if (auto* body = getComponent<engine::Rigidbody>()) body->setUseGravity(false);
    if (givesItemWhenDie) dropRandomItem();
    startRoutine(deathRoutine());
}

engine::Routine AttackComponent::deathRoutine() {
    engine::Ref<AttackComponent> self(this);
    if (onDead) {
        co_await engine::seconds(1.0);
        AttackComponent* c = self.get();
        if (!c) co_return;
        if (c->onDead) c->onDead();
        if (!(c = self.get())) co_return;
        co_await engine::seconds(c->deathSinkDelay);
    } else {
        co_await engine::seconds(deathSinkDelay);
    }
    AttackComponent* c = self.get();
    if (!c) co_return;
    // The collider stays off: the body sinks through the ground.
    if (auto* body = c->getComponent<engine::Rigidbody>()) body->setUseGravity(true);
    co_await engine::seconds(3.0);
    if ((c = self.get())) c->destroySelf();
}

int AttackComponent::pickDeathAnim() {
    if (deathAnims.empty()) return 1;
    return deathAnims[std::size_t(engine().random().range(0, int(deathAnims.size())))];
}

void AttackComponent::playDeathAnim() {
    if (engine::Animator* a = getAnimator()) a->setInteger(ANIM_DEATH_HASH, pickDeathAnim());
}

void AttackComponent::resetDeathAnim() {
    if (engine::Animator* a = getAnimator()) a->setInteger(ANIM_DEATH_HASH, 0);
}

void AttackComponent::dieDetachItems() {
    std::vector<engine::Ref<VorlikItem>> detached;
    while (!itemList.empty()) {
        engine::Ref<VorlikItem> first = itemList.front();
        VorlikItem* item = first.get();
        if (item) {
            detached.push_back(first);
            item->drop(true, true);
        }
        // Whatever the item did, the list shrinks: a dead entry or an item that kept itself is let go.
        if (!itemList.empty() && itemList.front() == first) itemList.erase(itemList.begin());
    }
    equippedItems.clear();
    currentWeapon.reset();
    if (detached.empty()) return;
    later([detached] { destroyUnclaimed(detached); }, 10.0f);
}

void AttackComponent::dropRandomItem() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    VorlikItem* loot = util->dropLoot(gameObject(), getDropLevel(), chanceOfDroppedItemDividedBy, maxValueOfDroppedItem);
    if (!loot) return;
    std::vector<engine::Ref<VorlikItem>> drop{engine::Ref<VorlikItem>(loot)};
    later([drop] { destroyUnclaimed(drop); }, 10.0f);
}

void AttackComponent::destroySelf() { engine().destroy(&gameObject()); }

// ---- zombies

void AttackComponent::becomeZombie(float seconds) {
    engine::Log::info("called becomeZombie");
    if (isZombiefied) {
        zombieTimeLeft += seconds;
        engine::Log::info("already zombie, extend: " + secondsText(zombieTimeLeft));
        return;
    }
    isZombiefied = true;
    engine::Log::info("zombie effect activated for " + secondsText(seconds) + "s");
    zombieTimeLeft = seconds;
    startRoutine(zombieWearOff());
    applyZombieLook();
}

engine::Routine AttackComponent::zombieWearOff() {
    engine::Ref<AttackComponent> self(this);
    while (true) {
        AttackComponent* c = self.get();
        if (!c) co_return;
        if (c->zombieTimeLeft <= 0) break;
        const float t = c->zombieTimeLeft;
        engine::Log::info("waiting for zombie effect to wear out in " + secondsText(t) + "s");
        c->zombieTimeLeft = 0;
        co_await engine::seconds(t);
        engine::Log::info("zombie effect wearing out");
    }
    AttackComponent* c = self.get();
    c->isZombiefied = false;
    engine::Log::info("no effects lined up.  Ending effect...");
    c->restoreAppearance();
}

void AttackComponent::applyZombieLook() {
    savedVoiceType = voiceType;
    savedAttackPrefix = attackPrefix;
    attackPrefix = "Z";
    voiceType = 1;
    applyZombieMesh();
}

void AttackComponent::applyZombieMesh() {
    engine::SkinnedMeshRenderer* renderer = getBodyRenderer();
    ZELUtil* util = ZELUtil::instance.get();
    if (!renderer || !util || util->zombieMeshes.empty()) return;
    const auto& meshes = util->zombieMeshes;
    renderer->setSharedMesh(meshes[std::size_t(engine().random().range(0, int(meshes.size())))]);
}

void AttackComponent::restoreAppearance() {
    attackPrefix = savedAttackPrefix;
    voiceType = savedVoiceType;
    if (!bodyMesh) return;
    if (engine::SkinnedMeshRenderer* renderer = getBodyRenderer()) renderer->setSharedMesh(bodyMesh);
}

} // namespace game
