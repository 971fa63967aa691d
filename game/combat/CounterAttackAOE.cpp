/*
 * Runs one counter-attack area from release to removal. Nothing works until init has been called:
 * it records the attacker, moves the area to the fighter and starts two timers, the shorter ending
 * the harm and the longer removing the object. In between, the engine's trigger callback decides
 * for each body that enters whether it is struck, spared or answers back.
 */
#include "combat/CounterAttackAOE.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Physics.h"

namespace game {

void CounterAttackAOE::init(AttackComponent& fighter) {
    attacker = engine::Ref<AttackComponent>(&fighter);
    areaCollider = engine::Ref<engine::Collider>(getComponent<engine::Collider>());
    ZELUtil::playSound(audioToPlay, false, fighter.getAudioSource());
    transform().setPosition(fighter.getBodyPoint(false));
    // The timers hold a checked reference instead of a bare pointer, because the area may be
    // destroyed before they fire.
    engine::Ref<CounterAttackAOE> self(this);
    auto later = [&](std::function<void()> action, float seconds) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(action), seconds);
    };
    later([self] {
        if (CounterAttackAOE* area = self.get()) area->destroySelf();
    }, LIFE_SECONDS);
    later([self] {
        if (CounterAttackAOE* area = self.get()) area->disableCollider();
    }, HARM_SECONDS);
}

void CounterAttackAOE::disableCollider() {
    if (engine::Collider* c = areaCollider.get()) c->setEnabled(false);
}

void CounterAttackAOE::destroySelf() { engine().destroy(&gameObject()); }

void CounterAttackAOE::onTriggerEnter(engine::Collider& other) {
    AttackComponent* from = attacker.get();
    if (!from) return;
    // Only a fighter's own body counts, not the colliders of its limbs or weapons.
    auto* victim = other.gameObject().getComponent<AttackComponent>();
    if (!victim) return;
    // Tested before the other rage rules: a victim raging in mode 4 is not struck, but answers
    // with its own counter-attack and uses up its rage.
    if (victim->isInRage() && victim->rageMode == 4) {
        victim->counterAttack();
        victim->endRageMode();
        return;
    }
    // An attacker raging in mode 3 is stopped here only by a victim also in mode 3. Against other
    // attackers a raging victim is spared, unless its mode is 3 or 14. So a victim raging in mode
    // 2 is hit by a mode 3 attacker but not by a calm one.
    if (from->isInRage() && from->rageMode == 3) {
        if (victim->isInRage() && victim->rageMode == 3) return;
    } else if (victim->isInRage() && victim->rageMode != 3 && victim->rageMode != 14) {
        return;
    }
    if (victim->canAttack(*from)) victim->receiveCounterAttack(*from);
}

} // namespace game
