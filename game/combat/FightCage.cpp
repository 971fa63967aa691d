#include "combat/FightCage.h"

#include "core/ZELUtil.h"

#include "engine/Engine.h"

namespace game {

void FightCage::onEnable() {
    ZELObject::onEnable();
    if (scheduled_) return;
    scheduled_ = true;
    // On the cage's own clock: the scheduled call ends with the cage, whoever unloads it first.
    engine().destroy(&gameObject(), LIFE_SECONDS);
}

void FightCage::destroySelf() { engine().destroy(&gameObject()); }

} // namespace game
