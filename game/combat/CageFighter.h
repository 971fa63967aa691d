#pragma once

#include "items/ItemClasses.h"

namespace game {

// A thrown weapon whose first hit by the local player on another player's character challenges that
// player to a cage fight. Each weapon object challenges once.
class CageFighter : public ThrowingWeapon {
public:
    MARROWBY_ITEM_KIND(CageFighter)
    bool challengeSent = false;
    void onHitTarget(AttackComponent& attacker, AttackComponent& target) override;
    static void describe(engine::Schema<CageFighter>& s) { s.inherit<ThrowingWeapon>(); }
};

} // namespace game
