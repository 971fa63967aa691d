#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

namespace game {

class AttackComponent;

// The cage of a cage fight, on the scene object "fightCage": the local fighter and the other player's
// character it holds.
class FightCage : public ZELObject {
public:
    static constexpr const char* OBJECT_NAME = "fightCage";
    engine::Ref<AttackComponent> owner;
    engine::Ref<AttackComponent> targetPlayer;
    static constexpr float LIFE_SECONDS = 45.0f;
    // The cage stands for its life from when it is made; later fights only move it.
    void onEnable() override;
    void destroySelf();

private:
    bool scheduled_ = false;
};

} // namespace game
