#pragma once

#include "items/ItemClasses.h"

#include <string>

namespace game {

// A rage move: an item the player puts in a rage slot; a use spends rage to put the player's fighter in a
// rage mode whose effect hits the target. Its numbers are kept in the in-memory value form.
class RageMove : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(RageMove)

    std::string effectParticlesName = "RageEffectParticles_Empty";
    std::string _move = "1";
    std::string _effectTime = "5";
    std::string _effectMultiplier = "5";
    std::string _cost = "25";
    std::string _cooldownTime;
    float lastUseTime = 0;  // game clock of the last use, 0 never

    int getCost() const;
    float getCooldownTime() const;
    int getMove() const;
    float getEffectTime() const;
    float getEffectMultiplier() const;
    void setMove(int move);
    void setEffectMultiplier(float multiplier);

    bool isCooledDown() const;
    // False while cooling down; else the cooldown starts now.
    bool tryStartCooldown();
    // Performs the move; never used up.
    bool onInventoryUse(AttackComponent& user) override;
    // "#1" to "#3" for the rage slot the move sits in, else "Unassigned".
    std::string getStatusText() const override;
    std::string getDisplayName() const override { return VorlikItem::getDisplayName(); }
    void refreshSlotsIfAffordable();

    static void describe(engine::Schema<RageMove>& s) {
        s.inherit<UnGroupedItem>()
            .field("effectParticlesName", &RageMove::effectParticlesName)
            .field("_move", &RageMove::_move)
            .field("_effectTime", &RageMove::_effectTime)
            .field("_effectMultiplier", &RageMove::_effectMultiplier)
            .field("_cost", &RageMove::_cost)
            .field("_cooldownTime", &RageMove::_cooldownTime);
    }
};

} // namespace game
