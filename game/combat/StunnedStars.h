#pragma once

#include "core/ZELObject.h"
#include "engine/Routine.h"

namespace game {

class AttackComponent;

// The stun-star effect over a stunned fighter, made from the template named after the class and pooled by
// the utility service: active while it hangs over one fighter, inactive and detached while free.
class StunnedStars : public ZELObject {
public:
    engine::RoutineHandle hideRoutine;

    // The pool keeps its effects across scene loads.
    void awake() override;
    // Over the owner's head for `time` seconds; a new call restarts the wait.
    void setOwner(AttackComponent& owner, float time);

private:
    engine::Routine hideAfter(engine::Ref<AttackComponent> owner, float time);
};

} // namespace game
