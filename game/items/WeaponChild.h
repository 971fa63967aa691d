#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "items/ItemClasses.h"

namespace engine {
class Rigidbody;
}

namespace game {

class AttackComponent;

// A part of a held weapon that carries its own collider (a chained weapon's link): hits on it count as
// hits with the weapon.
class WeaponChild : public ZELObject {
public:
    // The body the link's joint hangs on, remembered at start.
    engine::Ref<engine::Rigidbody> connection;
    void setWeapon(Weapon* value) { weapon = engine::Ref<Weapon>(value); }
    Weapon* getWeapon() const { return weapon.get(); }
    AttackComponent* getOwner() const {
        Weapon* w = weapon.get();
        return w ? w->owner.get() : nullptr;
    }
    // The joint's connected body; the link's collider becomes a trigger.
    void start() override;

private:
    engine::Ref<Weapon> weapon;
};

} // namespace game
