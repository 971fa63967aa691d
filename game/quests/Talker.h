#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

namespace game {

class AttackComponent;

// Lets a crowd member speak as itself: bound to its fighter when the member is set up.
class Talker : public ZELObject {
public:
    engine::Ref<AttackComponent> speaker;
    void init(AttackComponent& fighter) { speaker = engine::Ref<AttackComponent>(&fighter); }
};

} // namespace game
