/*
 * Hangs the stars at the owner's body point, makes them follow its moving transform, and after the
 * wait hides them, detaches them and clears the owner's link to them.
 */
#include "combat/StunnedStars.h"

#include "combat/AttackComponent.h"

#include "engine/Engine.h"

namespace game {

void StunnedStars::awake() {
    if (!transform().parent()) engine().dontDestroyOnLoad(gameObject());
}

void StunnedStars::setOwner(AttackComponent& owner, float time) {
    transform().setPosition(owner.getBodyPoint(true));
    transform().setParent(&owner.getMyTransformForMoving(), true);
    // Without this the old wait would hide the stars early: 3 seconds asked at 0 and again at 2
    // must end at 5, not 3.
    if (hideRoutine && isRunning(hideRoutine)) stopRoutine(hideRoutine);
    hideRoutine = startRoutine(hideAfter(engine::Ref<AttackComponent>(&owner), time));
}

engine::Routine StunnedStars::hideAfter(engine::Ref<AttackComponent> owner, float time) {
    engine::Ref<StunnedStars> self(this);
    co_await engine::seconds(time);
    StunnedStars* stars = self.get();
    if (!stars) co_return;
    stars->hideRoutine = {};
    stars->gameObject().setActive(false);
    stars->transform().setParent(nullptr, true);
    // Free again for the pool, across scenes.
    stars->engine().dontDestroyOnLoad(stars->gameObject());
    if (AttackComponent* fighter = owner.get()) fighter->starsOnHead.reset();
}

} // namespace game
