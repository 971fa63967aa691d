#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "items/ItemClasses.h"

namespace game {

class AttackComponent;

// A part of a held weapon that carries its own collider (a chained weapon's link): hits on it count as
// hits with the weapon.
class WeaponChild : public ZELObject {
public:
    void setWeapon(Weapon* value) { weapon = engine::Ref<Weapon>(value); }
    Weapon* getWeapon() const { return weapon.get(); }
    AttackComponent* getOwner() const {
        Weapon* w = weapon.get();
        return w ? w->owner.get() : nullptr;
    }

private:
    engine::Ref<Weapon> weapon;
};

} // namespace game
