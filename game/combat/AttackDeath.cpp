// How a fighter dies: the kill that credits its opponent, the death with its drop, and the routine that
// lets the body sink and removes it.

#include "combat/AttackComponent.h"

#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "items/VorlikItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

namespace game {

void AttackComponent::addBeatDown() {
    ++lootItemPriceBuffer;
    if (lootItemPriceBuffer <= 9) setBeatDowns(getBeatDowns() + 1);
}

void AttackComponent::kill() {
    if (isDead) return;
    if (AttackComponent* t = getTarget()) t->addBeatDown();
    if (NerdRageManager::isUsing) {
        if (NerdRageManager* duel = NerdRageManager::instance.get()) duel->stopNerdRage();
    }
    updateLife(0);
    playDeathAnim();
    die();
}

void AttackComponent::playDeathAnim() {
    engine::Animator* a = getAnimator();
    if (!a || deathAnims.empty()) return;
    a->setInteger("Death", deathAnims[std::size_t(engine().random().range(0, int(deathAnims.size())))]);
}

void AttackComponent::die() {
    if (isDead) return;
    isDead = true;
    if (engine::Collider* c = getBodyCollider()) c->setEnabled(false);
    if (auto* body = getComponent<engine::Rigidbody>()) body->setUseGravity(false);
    if (givesItemWhenDie) dropRandomItem();
    startRoutine([](engine::Ref<AttackComponent> self) -> engine::Routine {
        AttackComponent* c = self.get();
        if (!c) co_return;
        const float sink = c->deathSinkDelay;
        if (c->onDead) {
            co_await engine::seconds(1.0);
            c = self.get();
            if (!c) co_return;
            if (c->onDead) c->onDead();
        }
        co_await engine::seconds(sink);
        c = self.get();
        if (!c) co_return;
        if (auto* body = c->getComponent<engine::Rigidbody>()) body->setUseGravity(true);
        co_await engine::seconds(3.0);
        if (AttackComponent* last = self.get()) last->destroySelf();
    }(engine::Ref<AttackComponent>(this)));
}

void AttackComponent::dropRandomItem() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    VorlikItem* item = util->dropLoot(gameObject(), getDropLevel(), chanceOfDroppedItemDividedBy, maxValueOfDroppedItem);
    if (!item) return;
    engine::Ref<engine::GameObject> dropped(&item->gameObject());
    util->invokeLater([dropped] {
        if (engine::GameObject* o = dropped.get()) engine::Engine::current().destroy(o);
    }, 10.0f);
}

void AttackComponent::destroySelf() { engine().destroy(&gameObject()); }

} // namespace game
