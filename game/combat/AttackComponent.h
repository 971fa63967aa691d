#pragma once

#include "core/ZELObject.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace game {

// The fighter base of players, non-player characters, pets and breakable props.
class AttackComponent : public ZELObject {
public:
    bool isDead = false;
    bool isSwimming = false;
    bool isInPeaceArea = false;
    bool isInClanWar = false;
    // Where the fighter is walking to; other clients are told this point rather than where it stands.
    glm::vec3 remoteWalkTarket{0.0f};
    // Animator parameters.
    static const int SwimHash;
    static const int UnderwaterHash;

    std::int32_t getBeatDowns() const { return beatDowns; }
    void setBeatDowns(std::int32_t count) { beatDowns = count; }
    std::int32_t getLunchMoney() const { return lunchMoney; }
    // The amount may be negative.
    void addLunchMoney(std::int32_t amount) { lunchMoney += amount; }
    float getLife() const { return life; }
    void setLife(float value) { life = value; }

    // Life 0 and the death handling.
    virtual void kill();
    // Another client's fighter as the server reports it.
    virtual bool isNetworkFighter() const { return false; }
    // Both alive and neither protected by a peace area.
    virtual bool canAttack(const AttackComponent& other) const;

protected:
    std::int32_t beatDowns = 0;
    std::int32_t lunchMoney = 0;
    float life = 100.0f;
};

} // namespace game
