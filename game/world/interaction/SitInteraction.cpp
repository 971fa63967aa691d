/*
 * Places a character on a spot of the object, puts it back on release, and heals the local player
 * in between. Sitting down goes through the interactor, which records the old position and
 * rotation before the body moves; getting up reads them again. Healing is a chain of delayed
 * ticks, each scheduling the next while the same sitting lasts and life is below its maximum.
 */
#include "world/interaction/SitInteraction.h"
#include "player/PlayerObject.h"

#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

namespace game {

namespace {

// Remote fighters take the value through their own component, others through an Animator on the
// same object; with neither, nothing happens.
void setPose(AttackComponent& fighter, std::string_view name, int value) {
    if (auto* remote = dynamic_cast<NetworkAttackComponent*>(&fighter)) {
        remote->setAnimInt(name, value);
    } else if (auto* animator = fighter.getComponent<engine::Animator>()) {
        animator->setInteger(name, value);
    }
}

bool isRunningNow(AttackComponent& fighter) {
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter)) return player->isRun;
    if (auto* remote = dynamic_cast<NetworkAttackComponent*>(&fighter)) return remote->isRunning();
    return false;
}

// Seated characters neither fall nor push: kinematic body, trigger collider.
void setSeatedPhysics(AttackComponent& fighter, bool seated) {
    engine::GameObject& body = fighter.gameObject();
    engine::GameObject& moving = fighter.getMyTransformForMoving().gameObject();
    for (engine::GameObject* o : {&body, &moving}) {
        if (auto* rb = o->getComponent<engine::Rigidbody>()) rb->setKinematic(seated);
        for (engine::Collider* c : o->getComponents<engine::Collider>())
            if (!dynamic_cast<engine::CharacterController*>(c)) c->isTrigger = seated;
        // When body and moving transform belong to one object, the first pass matches here and the
        // loop ends, so it is handled once.
        if (o == &moving) break;
    }
}

} // namespace

void SitInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    if (!isSeatAction(action)) return;
    auto* fighter = interactor.getComponent<AttackComponent>();
    // All refusals come before enterInteractionMode, so a refused character holds no action and
    // needs no way back.
    if (!fighter || fighter->vehicle || isRunningNow(*fighter)) return;
    auto* object = getComponent<InteractiveObject>();
    if (!object) return;
    engine::Transform* spot = getSpot(action);
    if (!spot) {
        engine::Log::warning("seat " + action + " of " + gameObject().name() + " has no spot");
        return;
    }
    interactor.enterInteractionMode(action, *this, *object);
    // Each screen draws its own pose.
    if (action.starts_with(SIT)) setPose(*fighter, SIT, engine().random().range(1, 5));
    else setPose(*fighter, SLEEP, 1);

    const glm::vec3 seat = spot->position();
    // A far point along the spot's forward axis sets the facing: seat (0, 0, 0) with forward (0,
    // 0, 1) looks at (0, 0, 100).
    const glm::vec3 lookAt = seat + spot->forward() * 100.0f;
    engine::Transform& moving = fighter->getMyTransformForMoving();
    if (immediateSnap) {
        moving.setParent(spot, false);
        moving.setPosition(seat);
        moving.lookAt(lookAt);
    } else {
        fighter->moveTo(seat, false, false, MOVE_FRAMES);
        fighter->faceTowards(lookAt, MOVE_FRAMES);
    }
    // Applies at once in both cases, so a character still moving to the seat is already kinematic.
    setSeatedPhysics(*fighter, true);

    if (!interactor.isLocalPlayer() || recoveryRate <= 0) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Without the token the character stays seated; only the healing is withheld.
    if (requireVIP && !fighter->getComponentInChildren<VipToken>(true)) {
        util->logGameMessage("vipsOnlyHealth");
        return;
    }
    util->logGameMessage("restAndGetHealth");
    // Raised before the first tick is scheduled, which captures the number. Sitting down again
    // while tick 1 is pending makes it 2, and the old tick then ends its chain.
    ++sittings;
    recoverHealth(interactor);
}

void SitInteraction::recoverHealth(Interactor& interactor) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Both ends are held as references and checked when the tick runs, since seat or character may
    // disappear during the delay.
    util->invokeLater([self = engine::Ref<SitInteraction>(this), who = engine::Ref<Interactor>(&interactor),
                       sitting = sittings] {
        if (SitInteraction* seat = self.get()) seat->recoveryTick(who, sitting);
    }, RECOVERY_SECONDS);
}

void SitInteraction::recoveryTick(engine::Ref<Interactor> who, int sitting) {
    Interactor* interactor = who.get();
    if (!interactor) return;
    const std::optional<std::string>& action = interactor->getCurrentAction();
    if (!action || !isSeatAction(*action)) return;
    // A chain of an earlier sitting, or of a seat the character has left for another, ends here.
    if (sitting != sittings || interactor->getCurrentInteraction() != this) return;
    auto* fighter = interactor->getComponent<AttackComponent>();
    // Full life ends the chain for this sitting. With life 90 of 100 and a rate of 4, the ticks
    // pass 94, 98 and 102 to updateLife.
    if (!fighter || fighter->getLife() >= fighter->getMaxLife()) return;
    fighter->updateLife(fighter->getLife() + recoveryRate);
    recoverHealth(*interactor);
}

void SitInteraction::resumeInteractor(Interactor& interactor) {
    Interaction::resumeInteractor(interactor);
    auto* fighter = interactor.getComponent<AttackComponent>();
    if (!fighter) return;
    glm::vec3 target = interactor.originalPosition;
    // An exit spot replaces the saved position but not the saved rotation.
    if (engine::Transform* exit = getSpot(EXIT_SPOT)) target = exit->position();
    engine::Transform& moving = fighter->getMyTransformForMoving();
    if (immediateSnap) {
        // The local player goes back under its character root, other characters to the top of the scene.
        auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
        moving.setParent(player ? playerHomeParent(*player) : nullptr, true);
        moving.setPosition(target);
        moving.setLocalRotation(interactor.originalRotation);
        setSeatedPhysics(*fighter, false);
    } else {
        // Physics come back only when the walk is done, and the callback is set before the move
        // starts so that its end finds it.
        fighter->onDoneMoveTo = [f = engine::Ref<AttackComponent>(fighter)] {
            if (AttackComponent* c = f.get()) setSeatedPhysics(*c, false);
        };
        fighter->moveTo(target, false, false, MOVE_FRAMES);
    }
    // The released action is not passed in, so both poses are cleared; 0 is the value for neither
    // sitting nor sleeping.
    setPose(*fighter, SLEEP, 0);
    setPose(*fighter, SIT, 0);
}

} // namespace game
