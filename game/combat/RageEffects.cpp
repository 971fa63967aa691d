// The fighter's side of rage: rage mode, rage moves, the effects announced on it, the ball effect and the
// stat-pump particles.

#include "combat/AttackComponent.h"

#include "combat/NerdRageManager.h"
#include "combat/RageParticles.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <algorithm>
#include <cctype>

namespace game {

// Hashed once at static initialisation, so the animator calls below pass numbers instead of
// looking names up.
const int AttackComponent::ANIM_RAGE_MOVE_HASH = engine::animatorHash("rageMove");
const int AttackComponent::ANIM_RAGE_POSE_HASH = engine::animatorHash("ragePose");

// ---- rage mode and moves

void AttackComponent::startRageMode() {
    if (engine::Animator* a = getAnimator()) a->setBool(ANIM_RAGE_MODE_HASH, true);
}

void AttackComponent::endRageMode() {
    if (engine::Animator* a = getAnimator()) {
        a->setBool(ANIM_RAGE_MODE_HASH, false);
        // The move number set by startRageMove() stays in the animator until it is cleared here.
        a->setInteger(ANIM_RAGE_MOVE_HASH, 0);
    }
}

void AttackComponent::playRagePose() {
    if (engine::Animator* a = getAnimator()) a->setTrigger(ANIM_RAGE_POSE_HASH);
}

void AttackComponent::startRageMove(int move, float effectTime, float multiplier, const std::string& particlesName) {
    if (engine::Animator* a = getAnimator()) a->setInteger(ANIM_RAGE_MOVE_HASH, move);
    rageMoveRun = startRoutine(rageMoveRoutine(move, effectTime, multiplier, particlesName));
}

// The name is taken by value because the routine outlives the caller's string. The move is active
// while rageMode holds its number; RageEffectParticles_ActionsHelper reads that to spare a fighter
// in move 3 from the stun.
engine::Routine AttackComponent::rageMoveRoutine(int move, float effectTime, float multiplier, std::string particlesName) {
    engine::Ref<AttackComponent> self(this);
    // A duration of 0 means 5 seconds, and the replaced value is also the one announced to the
    // room.
    if (effectTime == 0) effectTime = 5;
    rageMode = move;
    announceRageMove(move, effectTime, multiplier, particlesName);
    // Real time: a slowed game clock does not stretch the move.
    co_await engine::realSeconds(effectTime);
    if (AttackComponent* c = self.get()) c->rageMode = 0;
}

void AttackComponent::announceRageMove(int move, float effectTime, float multiplier, const std::string& particlesName) {
    PlayerAttackComponent* player = dynamic_cast<PlayerAttackComponent*>(this);
    // A fighter that is not the player class has no connection of its own here, so the local
    // player's is used, with that player's nickname as the sender.
    if (!player) player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!player || !hub) return;
    // Moves 10, 11 and 14 act on the player itself; the others need a target, and without one
    // nothing is announced.
    AttackComponent* to = (move == 10 || move == 11 || move == 14) ? player : getTarget();
    if (!to) return;
    // The target is addressed by NPC id or by nickname, never by both.
    const std::optional<std::int32_t> npc = to->networkNpcId();
    hub->announceRageEffect(player->nickName, npc ? std::nullopt : std::optional<std::string>(to->nickName), npc, move,
                            particlesName, effectTime, multiplier);
    // The room's relay reaches the other clients only: this client applies the player's own move as they do,
    // or a move on the player itself (a heal, the stunner's roll, a cleanse) would never act here. The duel
    // (15) starts through its own handshake.
    if (this == player && NetworkCore::isLoggedIn && move != 15 && (to == player || move == 10 || player->canAttack(*to)))
        to->applyRageEffect(player, *to, move, particlesName, effectTime, multiplier, npc.has_value());
}

// ---- an announced effect

std::string AttackComponent::effectTemplateName(const std::string& particlesName) {
    // The name may come from the network and selects a template, so only letters, digits and
    // underscores after the known prefix are accepted. "RageEffectParticles_K_Stunner" passes,
    // while the bare prefix or a name with a slash falls back to the empty template.
    static constexpr std::string_view prefix = "RageEffectParticles_";
    // The character is taken as unsigned because isalnum is undefined for negative values.
    const bool plain = std::all_of(particlesName.begin(), particlesName.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (plain && particlesName.size() > prefix.size() && particlesName.starts_with(prefix)) return particlesName;
    return EMPTY_EFFECT_PARTICLES;
}

void AttackComponent::applyRageEffect(AttackComponent* source, AttackComponent& target, int effect, const std::string& particles,
                                      float effectTime, float multiplier, bool) {
    const std::string name = effectTemplateName(particles);
    RageEffectParticles* carrier = nullptr;
    if (engine::GameObject* o = ZELUtil::instantiate(name)) {
        carrier = o->getComponent<RageEffectParticles>();
        // A template without the carrier component would never be timed out, so its object is
        // removed at once; the effect's action below still runs.
        if (!carrier) engine().destroy(o);
    }
    // The code is set before the carrier runs its helper, which may act on it at once (the ball).
    target.rageEffect = effect;
    target.effectMultiplier = multiplier;
    if (carrier) {
        currRageEffectParticles = engine::Ref<RageEffectParticles>(carrier);
        carrier->setOwner(source, target, effectTime, multiplier);
    }
    // Runs last because the case for effect 10 checks the fighter's rageEffect, which was set
    // above.
    CheckRageEffectAction(effect, effectTime, source, &target);
}

// Runs the action alone, without particles and without setting the effect code. With no fighters
// given, effect 15 starts no duel, and effect 10 acts only if the player already carries that
// code.
void AttackComponent::applyRageEffectLocal(int effect, float effectTime, float, bool) {
    CheckRageEffectAction(effect, effectTime, nullptr, nullptr);
}

void AttackComponent::CheckRageEffectAction(int effect, float time, AttackComponent* from, AttackComponent* to) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    switch (effect) {
    case 8:
        // The weapon goes into the bag before the equipment is published, so the others receive
        // the changed state.
        if (Weapon* w = currentWeapon.get()) w->placeInBag(true);
        if (player) player->publishEquipment();
        break;
    case 10:
        // Only the client whose own player carries the effect opens the option. The timer holds a
        // reference, since the player may be gone when the time is up.
        if (player && player == this && player->rageEffect == 10) {
            player->setExtraOptionEnabled(true);
            engine::Ref<PlayerAttackComponent> p(player);
            later([p] {
                if (PlayerAttackComponent* q = p.get()) q->setExtraOptionEnabled(false);
            }, time);
        }
        break;
    case 13:
        moveStun(time);
        // Every fighter is held in place by this effect, but an NPC is stunned as well, with no
        // source named.
        if (networkNpcId()) stun(nullptr, time);
        break;
    case 14:
        // Undoes what the stun and ball effects left behind: both stun flags and the ball itself.
        stunned = false;
        moveStunned = false;
        destroyRageBall();
        break;
    case 15:
        NerdRageManager::StartNerdRage(time, from, to);
        break;
    default: break;
    }
}

// ---- the ball

void AttackComponent::startBallEffect() {
    // Called by the actions helper from inside setOwner(), at which point the target already has
    // its effect code and its reference to the carrier.
    RageEffectParticles* particles = currRageEffectParticles.get();
    // Only the ball effect itself launches a ball: the effect 0 that a hit on the ball announces comes with
    // the same particles and ends it instead.
    if (!particles || rageEffect != 9) return;
    effectMultiplier = particles->currDuration;
    if (auto* ball = particles->getComponentInChildren<CarryTarget>(true)) {
        rageBall = engine::Ref<engine::GameObject>(&ball->gameObject());
        if (auto* sphere = ball->getComponent<engine::SphereCollider>()) sphere->isTrigger = false;
        // What the ball carries is the control's character where there is one, otherwise this
        // object. CarryTarget moves it to the ball's position on each update.
        engine::GameObject* carried = &gameObject();
        if (auto* control = getComponent<MyCameraRelativeControl>(); control && control->character) carried = &control->character->gameObject();
        ball->target = engine::Ref<engine::GameObject>(carried);
        if (auto* body = ball->getComponent<engine::Rigidbody>()) {
            // Has to come before the push, as a kinematic body ignores forces.
            body->setKinematic(false);
            const glm::vec3 here = getMyTransformForMoving().position();
            // The position cancels out: (0,-10,5) minus (0,10,0) is (0,-20,5), negated and
            // multiplied by 10 that is (0,200,-50), mostly upwards wherever the fighter stands.
            body->addForce(-((here + glm::vec3(0, -10, 5) - glm::vec3(0, 10, 0)) - here) * 10.0f);
        }
    }
    // A watch from an earlier ball is stopped first; two running at once would both report the
    // same end.
    if (ballWatch && isRunning(ballWatch)) stopRoutine(ballWatch);
    ballWatch = startRoutine(watchRageEffect());
}

engine::Routine AttackComponent::watchRageEffect() {
    engine::Ref<AttackComponent> self(this);
    // Keeps the last non-zero code, because the field already reads 0 when the end is noticed. If
    // 9 is replaced by 13 before the end, 13 is reported.
    int effect = rageEffect;
    while (true) {
        AttackComponent* c = self.get();
        // A fighter that is gone ends the watch silently; only an effect that drops to 0 leads to
        // onRageEffectEnded().
        if (!c) co_return;
        if (c->rageEffect == 0) break;
        effect = c->rageEffect;
        co_await engine::nextFixedStep();
    }
    if (AttackComponent* c = self.get()) c->onRageEffectEnded(effect);
}

void AttackComponent::destroyRageBall() {
    if (engine::GameObject* ball = rageBall.get()) engine().destroy(ball);
    rageBall.reset();
}

// ---- the rage animation

void AttackComponent::playNerdRage() {
    ++nerdRagesPlayed;
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime("Nerd Rage", 0.1f);
    showNerdRageEffects();
}

void AttackComponent::showNerdRageEffects() {
    // The name doubles as a lock: while "statsPumpParticle_" plus the fighter's name exists in the
    // scene, a second burst is not created. It frees itself when the object is destroyed after 2
    // s.
    const std::string name = "statsPumpParticle_" + gameObject().name();
    if (engine().find(name)) return;
    engine::GameObject* particles = ZELUtil::instantiate("StatPumpParticles");
    if (!particles) return;
    particles->setName(name);
    // The position is copied once without parenting, so the burst stays where the fighter stood.
    particles->transform().setPosition(transform().position());
    engine::Ref<engine::GameObject> ref(particles);
    later([ref] {
        if (engine::GameObject* o = ref.get()) engine::Engine::current().destroy(o);
    }, 2.0f);
}

// ---- sounds the animator's states ask for

namespace {
// An empty list gives null instead of asking for a number from an empty range. The upper bound is
// exclusive, so 3 clips yield an index of 0 to 2.
std::shared_ptr<const engine::AudioClip> anyOf(engine::Engine& e, const std::vector<std::shared_ptr<const engine::AudioClip>>& clips) {
    if (clips.empty()) return nullptr;
    return clips[std::size_t(e.random().range(0, int(clips.size())))];
}
} // namespace

void AttackComponent::playRollAirSound() { ZELUtil::playSound(anyOf(engine(), rollAirSounds), true, getAudioSource()); }
void AttackComponent::playRollSound() { ZELUtil::playSound(anyOf(engine(), rollSounds), true, getAudioSource()); }
void AttackComponent::playLandingSound() { ZELUtil::playSound(anyOf(engine(), landingSounds), true, getAudioSource()); }

void AttackComponent::playHitSound() {
    if (ZELUtil* util = ZELUtil::instance.get()) util->playPunchSound(getAudioSource());
}

void AttackComponent::playRageMoveSound() {
    if (ZELUtil* util = ZELUtil::instance.get()) util->playRageMoveSound(getAudioSource());
}

} // namespace game
