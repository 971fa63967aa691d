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
};

} // namespace game
