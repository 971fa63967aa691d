/*
 * Attaches effect objects to fighters and takes them off again when their time is up.
 * RageEffectParticles is the carrier: setOwner() links it to the target, starts its countdown and
 * passes its values to a helper child, which acts for particular effects. Its end, by time or by
 * being disabled or destroyed, resets the target's effect to 0, the value the ball's watch in
 * AttackComponent waits for. CarryTarget is the ball, which leaves the carrier but does not
 * outlast it for long.
 */
#include "combat/RageParticles.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/world/Camera.h"
#include "engine/world/Geometry.h"
#include "engine/world/Input.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

namespace game {

namespace {
// Puts the index into the upper 32 bits and the generation into the lower ones, so index 1 with
// generation 2 becomes 4294967298. The generation keeps a reused index apart from its former
// holder.
std::uint64_t objectKey(const engine::Object& o) {
    const engine::ObjectId id = o.id();
    return (std::uint64_t(id.index) << 32) | id.generation;
}

// Prefers the utility service and falls back to a routine on the given component, so the action is
// still scheduled when there is no service.
void later(std::function<void()> action, float seconds, engine::Component& fallback) {
    if (ZELUtil* util = ZELUtil::instance.get()) {
        util->invokeLater(std::move(action), seconds);
        return;
    }
    fallback.startRoutine(ZELUtil::invokeLaterRoutine(std::move(action), seconds));
}
} // namespace

// ---- rage mode marker

void RageParticles::setOwner(AttackComponent& fighter, float seconds) {
    transform().setPosition(fighter.getBodyPoint(false));
    ZELUtil::playSound(audioToPlay, false, fighter.getAudioSource());
    transform().setParent(&fighter.getMyTransformForMoving(), true);
    fighter.startRageMode();
    engine::Ref<AttackComponent> who(&fighter);
    engine::Ref<engine::GameObject> self(&gameObject());
    // On the utility service: the clean-up outlives this object being disabled.
    later([who, self] {
        // Fighter and marker are checked separately, because either may be gone first and the
        // other still needs its clean-up.
        if (AttackComponent* f = who.get()) f->endRageMode();
        if (engine::GameObject* o = self.get()) engine::Engine::current().destroy(o);
    }, seconds, fighter);
}

// ---- effect carrier

void RageEffectParticles::setOwner(AttackComponent* from, AttackComponent& target, float duration, float multiplier) {
    // The fields are filled before anything else, as the countdown and the helper set-up below
    // read them.
    owner = engine::Ref<AttackComponent>(&target);
    fromWho = engine::Ref<AttackComponent>(from);
    currDuration = duration;
    currMultiplier = multiplier;
    transform().setParent(&target.getMyTransformForMoving(), true);
    transform().setPosition(target.getBodyPoint(true));
    target.effectMultiplier = multiplier;
    target.currRageEffectParticles = engine::Ref<RageEffectParticles>(this);
    applyParticlesColor();
    // Setting an owner again restarts the countdown; two running side by side would use the time
    // up twice as fast.
    if (counting && isRunning(counting)) stopRoutine(counting);
    counting = startRoutine(countDown());
    // An already assigned helper is kept. Otherwise the first direct child with one of the three
    // helper components is taken; deeper children are not searched.
    if (!helper) {
        for (engine::Transform* child : transform().children()) {
            engine::GameObject& o = child->gameObject();
            if (o.getComponent<RageEffectParticles_K_Helper>() || o.getComponent<RageEffectParticles_ActionsHelper>() ||
                o.getComponent<RageEffectParticles_J_Helper>()) {
                helper = engine::Ref<engine::GameObject>(&o);
                break;
            }
        }
    }
    // Comes after the target has its reference to this carrier, because the helper may launch the
    // ball at once, and startBallEffect() reads the duration through that reference.
    if (helper) setUpHelper();
    if (audioToPlay) ZELUtil::playSound(audioToPlay, false, target.getAudioSource());
}

void RageEffectParticles::applyParticlesColor() {
    for (engine::ParticleSystem* ps : getComponentsInChildren<engine::ParticleSystem>(true)) ps->main.startColor = particlesColor;
}

engine::Routine RageEffectParticles::countDown() {
    engine::Ref<RageEffectParticles> self(this);
    while (true) {
        co_await engine::endOfFrame();
        RageEffectParticles* p = self.get();
        if (!p) co_return;
        // Tested before the frame's time is taken off: from 1 s with frames of 0.4 s the value
        // goes 0.6, 0.2, -0.2, and the object ends on the fourth pass.
        if (p->currDuration < 0) {
            p->clearOwnerEffect();
            p->engine().destroy(&p->gameObject());
            co_return;
        }
        p->currDuration -= p->engine().deltaTime();
    }
}

void RageEffectParticles::clearOwnerEffect() {
    if (AttackComponent* o = owner.get()) o->setRageEffect(0);
}

void RageEffectParticles::onDisable() {
    clearOwnerEffect();
    // Being switched off ends the effect for good, since the countdown could not be relied on to
    // finish it. An object already on its way out is not destroyed a second time.
    if (!gameObject().isDestroying()) engine().destroy(&gameObject());
}

void RageEffectParticles::onDestroy() { clearOwnerEffect(); }

void RageEffectParticles::setUpHelper() {
    engine::GameObject* h = helper.get();
    if (!h) return;
    if (auto* k = h->getComponent<RageEffectParticles_K_Helper>()) {
        k->owner = owner;
        k->multiplier = currMultiplier;
    } else if (auto* a = h->getComponent<RageEffectParticles_ActionsHelper>()) {
        a->particlesName = gameObject().name();
        a->owner = owner;
        a->multiplier = currMultiplier;
        a->fromWho = fromWho;
        a->runAction();
    }
}

// ---- helpers

void RageEffectParticles_ActionsHelper::runAction() {
    AttackComponent* o = owner.get();
    if (!o) return;
    if (particlesName == "RageEffectParticles_K_Stunner") {
        // A fighter in rage with move 3 is spared. The multiplier goes in the place where the stun
        // for effect 13 passes its time.
        if (!(o->isInRage() && o->rageMode == 3)) o->stun(fromWho.get(), multiplier);
    } else if (particlesName == "RageEffectParticles_I_Helper") {
        o->startBallEffect();
    }
}

void RageEffectParticles_K_Helper::touch(engine::Collider& other) {
    AttackComponent* o = owner.get();
    auto* victim = other.gameObject().getComponent<AttackComponent>();
    // Touching stuns only while the owner rolls, and never the owner itself.
    if (!o || !victim || victim == o || !o->isRolling()) return;
    // The set remembers whom this helper has already announced, so staying in contact does not
    // send a new stun on each touch.
    if (!announced.insert(objectKey(*victim)).second) return;
    announceStun(*victim);
}

void RageEffectParticles_K_Helper::announceStun(AttackComponent& victim) {
    AttackComponent* o = owner.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!o || !hub) return;
    const std::optional<std::int32_t> npc = victim.networkNpcId();
    // Sent as effect 11 with the stunner particles, which lead back to runAction() on the client
    // that applies it. The owner is named as the source even though the local player's connection
    // carries the message.
    hub->announceRageEffect(o->nickName, npc ? std::nullopt : std::optional<std::string>(victim.nickName),
                            npc, 11, "RageEffectParticles_K_Stunner", time, multiplier);
}

void RageEffectParticles_J_Helper::update() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    if (engine::Input::getMouseButtonDown(0)) tryTap(camera->screenPointToRay(engine::Input::mousePosition()));
    // A held finger is tried again each frame, and a mouse press may be tried in the same one;
    // isActive in tryTap() stops the repeats after the first success.
    if (engine::Input::touchCount() > 0) {
        const glm::vec2 p = engine::Input::getTouch(0).position;
        tryTap(camera->screenPointToRay({p.x, p.y, 0.0f}));
    }
}

void RageEffectParticles_J_Helper::tryTap(const engine::Ray& ray) {
    if (!isActive) return;
    if (engine::Transform* parent = transform().parent()) {
        if (auto* effect = parent->gameObject().getComponent<RageEffectParticles>()) {
            // The carrier's remaining time plus one second, so 4 s left gives 5. The values are
            // taken before the ray is tested, even if it then hits nothing.
            effectTime = effect->currDuration + 1;
            effectMultiplier = effect->currMultiplier;
        }
    }
    const auto hit = engine::Physics::raycast(ray);
    engine::Camera* camera = engine::Camera::main();
    if (!hit || !hit->collider || !camera) return;
    // The distance runs from the camera to the hit object's position, not to the point hit. Beyond
    // 50 units the helper stays active and can be tapped again.
    if (glm::distance(hit->collider->transform().position(), camera->transform().position()) <= 50.0f) isActive = false;
}

void CarryTarget::awake() {
    // The parent has to be remembered now, because the first update with a living carrier detaches
    // the ball.
    if (engine::Transform* parent = transform().parent()) carrier = engine::Ref<engine::GameObject>(&parent->gameObject());
}

void CarryTarget::update() {
    // Once detached, the ball no longer goes away with its carrier, so it checks for the carrier's
    // end itself.
    if (!carrier) {
        engine().destroy(&gameObject());
        return;
    }
    // Detaching with the world position kept lets physics move the ball independently of the
    // fighter.
    if (transform().parent()) transform().setParent(nullptr, true);
    engine::GameObject* t = target.get();
    if (!t) return;
    if (!t->activeInHierarchy()) {
        engine().destroy(&gameObject());
        return;
    }
    // The ball leads and the target follows: the fighter is placed on the ball, not the other way
    // round.
    t->transform().setPosition(transform().position());
}

void registerRageTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<RageParticles>("RageParticles");
        engine::ComponentTypes::add<RageEffectParticles>("RageEffectParticles");
        engine::ComponentTypes::add<RageEffectParticles_ActionsHelper>("RageEffectParticles_ActionsHelper");
        engine::ComponentTypes::add<RageEffectParticles_K_Helper>("RageEffectParticles_K_Helper");
        engine::ComponentTypes::add<RageEffectParticles_J_Helper>("RageEffectParticles_J_Helper");
        engine::ComponentTypes::add<CarryTarget>("CarryTarget");
        return true;
    }();
    (void)once;
}

} // namespace game
