// The fighter base: statistics, items, the creation and per-frame steps, turning and moving, idle choice,
// and the animation-event sounds. Hits, stuns and counters are in AttackHits.cpp.

#include "combat/AttackComponent.h"
#include "combat/ChainedWeapon.h"

#include "combat/CounterAttackAOE.h"
#include "combat/HitReceivers.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/JetPack.h"
#include "player/PlayerAttackComponent.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

// Hashed once while the program's statics are set up, so the per-frame animator calls pass an int
// instead of text. The strings must match the state and parameter names in the animator
// controllers exactly.
const int AttackComponent::SwimHash = engine::animatorHash("Swim");
const int AttackComponent::SCOOTER_HASH = engine::animatorHash("isScooter");
const int AttackComponent::JETPACK_HASH = engine::animatorHash("jetpack");
const int AttackComponent::UnderwaterHash = engine::animatorHash("Underwater");
const int AttackComponent::COMBO_OVER = engine::animatorHash("COMBO_OVER");
const int AttackComponent::ANIM_ATTACK1_HASH = engine::animatorHash("Attack1");
const int AttackComponent::ANIM_ATTACK2_HASH = engine::animatorHash("Attack2");
const int AttackComponent::ANIM_ATTACK3_HASH = engine::animatorHash("Attack3");
const int AttackComponent::ANIM_ATTACK4_HASH = engine::animatorHash("Attack4");
const int AttackComponent::ANIM_ATTACK5_HASH = engine::animatorHash("Attack5");
const int AttackComponent::ANIM_HURT1_HASH = engine::animatorHash("Hurt1");
const int AttackComponent::ANIM_HURT2_HASH = engine::animatorHash("Hurt2");
const int AttackComponent::ANIM_HURT3_HASH = engine::animatorHash("Hurt3");
const int AttackComponent::ANIM_HURT4_HASH = engine::animatorHash("Hurt4");
const int AttackComponent::ANIM_HURT5_HASH = engine::animatorHash("Hurt5");
const int AttackComponent::ANIM_HURT6_HASH = engine::animatorHash("Hurt6");
// Counted from zero: entry 0 is "Hurt1" and entry 5 is "Hurt6".
const int AttackComponent::ANIM_HURT_HASHES[6] = {
    engine::animatorHash("Hurt1"), engine::animatorHash("Hurt2"), engine::animatorHash("Hurt3"),
    engine::animatorHash("Hurt4"), engine::animatorHash("Hurt5"), engine::animatorHash("Hurt6")};
const int AttackComponent::ANIM_HURT_14_HASH = engine::animatorHash("Hurt14");
const int AttackComponent::ANIM_HURT_15_HASH = engine::animatorHash("Hurt15");
const int AttackComponent::ANIM_HURT_16_HASH = engine::animatorHash("Hurt16");
const int AttackComponent::ANIM_HURT_99_HASH = engine::animatorHash("Hurt99");
const int AttackComponent::ANIM_HURT_999_HASH = engine::animatorHash("Hurt999");
const int AttackComponent::ANIM_COUNTER_ATTACK1_HASH = engine::animatorHash("CounterAttack1");
const int AttackComponent::ANIM_JUMPING_TAG_HASH = engine::animatorHash("Jumping");
const int AttackComponent::ANIM_RAGE_MODE_HASH = engine::animatorHash("rageMode");
const int AttackComponent::speedHash = engine::animatorHash("speed");
const int AttackComponent::speedVHash = engine::animatorHash("speedV");
const int AttackComponent::ANIM_FALL1_HASH = engine::animatorHash("Fall1");
const int AttackComponent::ANIM_LANDING_HASH = engine::animatorHash("Landing");
const int AttackComponent::ANIM_DEATH_HASH = engine::animatorHash("Death");
const int AttackComponent::AGRESSIVE_HASH = engine::animatorHash("agressive");
const int AttackComponent::FIRE_GUN_HASH = engine::animatorHash("FireGun");
const int AttackComponent::ANIM_ROLL_HASH = engine::animatorHash("Roll");
const int AttackComponent::ANIM_IS_ROLLING_HASH = engine::animatorHash("isRolling");
const int AttackComponent::ANIM_IS_ROLLINGAIR_HASH = engine::animatorHash("isRollingAir");

namespace {
// Ground and default layers: what a falling fighter may land on.
constexpr std::uint32_t FALL_RAY_MASK = (1u << 0) | (1u << 25);
} // namespace

AttackComponent::AttackComponent() = default;
AttackComponent::~AttackComponent() = default;

// ---- statistics

float AttackComponent::getStrength() const {
    // A stored 0 reads as 1; any other value, a negative one included, comes back unchanged.
    const float s = _strength.get();
    return s == 0 ? 1.0f : s;
}

// Clamps first and notifies last, so the listener reads the final value: with a maximum of 100,
// 130 ends as 100 and -5 as 0. The callback runs even if the life did not change.
void AttackComponent::updateLife(float value) {
    setLife(value);
    const float max = getMaxLife();
    if (getLife() > max) setLife(max);
    else if (getLife() < 0) setLife(0);
    if (onHealthChanged) onHealthChanged();
}

// Takes the new total and not a difference, so callers pass getEnergy() plus or minus an amount.
// An overdraw is cut off: 2 energy less a cost of 2.5 ends at 0.
void AttackComponent::updateEnergy(float value) {
    setEnergy(value);
    const float max = getMaxEnergy();
    if (getEnergy() >= max) setEnergy(max);
    else if (getEnergy() < 0) setEnergy(0);
    if (onEnergyChanged) onEnergyChanged();
}

// ---- body and parts

engine::Animator* AttackComponent::getAnimator() const { return anim.get(); }
engine::Collider* AttackComponent::getBodyCollider() const { return bodyCollider.get(); }
engine::AudioSource* AttackComponent::getAudioSource() const { return audioSource.get(); }
engine::AudioSource* AttackComponent::getFootAudioSource() const { return footAudioSource.get(); }

// Moves and turns go through this transform. awake() sets it to the fighter's own object; if
// another object is put in its place, that one moves instead, and should it disappear the own
// transform serves again.
engine::Transform& AttackComponent::getMyTransformForMoving() const {
    if (engine::GameObject* o = movingObject.get()) return o->transform();
    return transform();
}

engine::Transform& AttackComponent::getModelTransform() const {
    if (engine::Animator* a = anim.get()) return a->transform();
    return transform();
}

void AttackComponent::restoreParent() {
    // Undoes a later change of parent. If there was no parent at awake(), or it has since been
    // destroyed, the moving object goes to the top level.
    engine::GameObject* parent = initialParent.get();
    getMyTransformForMoving().setParent(parent ? &parent->transform() : nullptr);
}

// Gives a point above the head or near the feet. For a capsule 2 high with its centre at y = 1,
// overHead gives 1 + 1 + 1 = 3 and the other case 1 - 1 + 0.5 = 0.5. Without a capsule the height
// is 0 and the offsets apply to the moving object's position.
glm::vec3 AttackComponent::getBodyPoint(bool overHead) const {
    auto* capsule = dynamic_cast<engine::CapsuleCollider*>(bodyCollider.get());
    const float height = capsule ? capsule->height : 0.0f;
    // The capsule's centre lies in the frame of the capsule's own object, which for the local player is the
    // model under the moving object, not the moving object itself.
    const glm::vec3 p = capsule ? capsule->transform().transformPoint({0.0f, capsule->center.y, 0.0f})
                                : getMyTransformForMoving().position();
    return overHead ? glm::vec3(p.x, p.y + height * 0.5f + 1.0f, p.z) : glm::vec3(p.x, p.y - height * 0.5f + 0.5f, p.z);
}

// ---- items

bool AttackComponent::hasThrowingWeapon() const { return dynamic_cast<ThrowingWeapon*>(currentWeapon.get()) != nullptr; }

// A throwing weapon in the hand does not count for a blow: the result is null, as with bare hands.
Weapon* AttackComponent::hitWeapon() const {
    Weapon* weapon = currentWeapon.get();
    return weapon && !dynamic_cast<ThrowingWeapon*>(weapon) ? weapon : nullptr;
}

void AttackComponent::instantiateStartingItems() {
    // The list is taken out and emptied first, so copies handed to this fighter can join itemList
    // without disturbing the loop. Entries whose item is gone are skipped.
    std::vector<engine::Ref<VorlikItem>> former = std::move(itemList);
    itemList.clear();
    for (const auto& r : former)
        if (VorlikItem* item = r.get()) item->giveCopyTo(*this);
}

void AttackComponent::instantiateStartingEquipment() {
    // The worn list as the template had it: the weapon's copy joins the new list, it is not copied twice.
    std::vector<engine::Ref<EquipmentItem>> former = std::move(equippedItems);
    equippedItems.clear();
    // Kept before the reset because the loop below still needs the pointer to recognise the weapon
    // and pass over it.
    Weapon* weapon = currentWeapon.get();
    currentWeapon.reset();
    if (weapon) weapon->giveCopyTo(*this);
    for (const auto& r : former)
        if (EquipmentItem* item = r.get(); item && item != weapon) item->giveCopyTo(*this);
}

// ---- life cycle

void AttackComponent::awake() {
    myRigidbody = engine::Ref<engine::Rigidbody>(getComponent<engine::Rigidbody>());
    engine::Collider* body = getComponent<engine::Collider>();
    // A fighter carried by a character controller has the controller's capsule for a body.
    if (!body) body = getComponentInParent<engine::CharacterController>();
    bodyCollider = engine::Ref<engine::Collider>(body);
    // Must be set before anything asks for the moving transform; it starts as the fighter's own
    // object.
    movingObject = engine::Ref<engine::GameObject>(&gameObject());
    engine::Transform* parent = transform().parent();
    initialParent = engine::Ref<engine::GameObject>(parent ? &parent->gameObject() : nullptr);
    setLife(getMaxLife());
    setEnergy(getMaxEnergy());
    anim = engine::Ref<engine::Animator>(getComponentInChildren<engine::Animator>(true));
    if (engine::Animator* a = anim.get()) a->setBool(COMBO_OVER, true);
    initBody();
    // A fighter's limbs, body contact and volumes move with it and never touch one another.
    engine::Collider::carryParts(gameObject());
    keepBodyLayersApart();
    instantiateStartingItems();
    instantiateStartingEquipment();
    // The first source is for the voice and the second for the feet. With one source both share
    // it, and with none both stay null, so users have to check.
    const std::vector<engine::AudioSource*> sources = getComponents<engine::AudioSource>();
    audioSource = engine::Ref<engine::AudioSource>(sources.empty() ? nullptr : sources[0]);
    footAudioSource = engine::Ref<engine::AudioSource>(sources.size() > 1 ? sources[1] : audioSource.get());
    // The blob shadow shows only on the local player at the lowest quality.
    if (auto* projector = transform().root().gameObject().getComponentInChildren<engine::Projector>(true)) {
        if (ZELUtil::gfxQuality > 0 || !engine::isExactly<PlayerAttackComponent>(this))
            engine().destroy(&projector->gameObject());
        else
            shadowProjector = engine::Ref<engine::Projector>(projector);
    }
    // Set last, so it reads true only once body, items and sounds are in place.
    created = true;
}

// By now awake() has handed out the starting weapon, so the armed idle list can be considered.
void AttackComponent::start() { startIdle(); }

void AttackComponent::onEnable() {
    // One regeneration at a time, also when the fighter is enabled again.
    if (regeneration && isRunning(regeneration)) stopRoutine(regeneration);
    regeneration = startRoutine(energyRegeneration());
    // For a quarter of a second trackMotion() keeps resetting its baseline, so being put somewhere
    // else in that time does not count as speed. Otherwise 50 units in a 0.02 s frame would read
    // as 2500 units per second.
    motionTrackingReady = false;
    engine::Ref<AttackComponent> self(this);
    later([self] {
        if (AttackComponent* c = self.get()) c->motionTrackingReady = true;
    }, 0.25f);
}

engine::Routine AttackComponent::energyRegeneration() {
    engine::Ref<AttackComponent> self(this);
    while (true) {
        co_await engine::seconds(1.0);
        // The fighter may have gone during the wait, so it is looked up again after each one;
        // touching `this` here could reach a destroyed object.
        AttackComponent* c = self.get();
        if (!c || c->isDestroyed) co_return;
        // A diver holds its breath: no energy comes back under water, or the dive's drain could never drown it.
        const auto* diver = dynamic_cast<const PlayerAttackComponent*>(c);
        // Only the local player and its current target regain energy here, 5 a second.
        // updateEnergy() trims the excess: 98 + 5 with a maximum of 100 ends at 100.
        if (c->getEnergy() < c->getMaxEnergy() && c->isLocalPlayerOrTarget() && !(diver && diver->isUnderwater()))
            c->updateEnergy(c->getEnergy() + 5.0f);
    }
}

void AttackComponent::onDestroy() {
    // Marked before the callback, so updateData already sees the fighter as destroyed.
    isDestroyed = true;
    if (updateData) updateData(*this);
}

// Runs an action after a delay, through the utility service if there is one and otherwise as a
// routine of this fighter. The service can outlive the fighter, so actions should hold a Ref and
// test it, as the callers here do.
engine::RoutineHandle AttackComponent::later(std::function<void()> action, float seconds) {
    if (ZELUtil* util = ZELUtil::instance.get()) return util->invokeLater(std::move(action), seconds);
    // The action and the delay are parameters and not captures: a coroutine copies its parameters
    // into its own frame, while captures would die with this temporary lambda.
    return startRoutine([](std::function<void()> act, float wait) -> engine::Routine {
        if (wait > 0) co_await engine::seconds(wait);
        else co_await engine::nextFrame();
        act();
    }(std::move(action), seconds));
}

bool AttackComponent::isLocalPlayerOrTarget() const {
    // Without a local player the answer is false for every fighter.
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player && (player == this || player->getTarget() == this);
}

// ---- the per-frame step

void AttackComponent::update() {
    // Turning and moving come first, so that trackMotion() measures this frame's glide as well.
    updateTurn();
    updateMoveTo();
    trackMotion();
}

void AttackComponent::updateTurnAndMove() {
    // The same steps without the measurement; the animator gets no new speeds from this call.
    updateTurn();
    updateMoveTo();
}

// Makes the present position the baseline, so the next measurement starts from zero distance.
void AttackComponent::resetMotionTracking() {
    const glm::vec3 pos = getMyTransformForMoving().position();
    lastHeight = pos.y;
    lastGroundPosition = {pos.x, 0.0f, pos.z};
    smoothedSpeed = 0;
}

// Derives the speeds from how far the fighter really moved, whatever moved it, and feeds them to
// the animator. 0.1 units over the ground in a 0.02 s frame give a speed of 5; height is left out
// of it and goes into speedV.
void AttackComponent::trackMotion() {
    const glm::vec3 pos = getMyTransformForMoving().position();
    const glm::vec3 ground{pos.x, 0.0f, pos.z};
    if (!QuestInitializer::isDoneInitForBlendVarSake || !motionTrackingReady) resetMotionTracking();
    const float dt = engine().deltaTime();
    // A frame without time would divide by zero. The baseline stays, so movement made meanwhile
    // counts in the next frame that has time.
    if (dt <= 0) return;
    speed = glm::distance(ground, lastGroundPosition) / dt;
    speedV = (pos.y - lastHeight) / dt;
    // Keeps steps and slopes from looking like a fall. When sinking faster than 2 units per
    // second, ground found within 5 units below zeroes speedV for this frame and the next quarter
    // second. The ray is cast at most once per quarter second; after a miss the real speed goes
    // through.
    if (detectFallHeight && speedV < -2.0f) {
        const float t = engine().time();
        if (lastGroundedTime > t - 0.25f) {
            speedV = 0;
        } else if (t - 0.25f > lastFallCheckTime) {
            lastFallCheckTime = t;
            if (engine::Physics::raycast(pos, {0.0f, -1.0f, 0.0f}, 5.0f, int(FALL_RAY_MASK))) {
                speedV = 0;
                lastGroundedTime = t;
            }
        }
    }
    lastGroundPosition = ground;
    lastHeight = pos.y;
    // Smooths out jerks between frames: at 0.02 s the value takes 8 percent of the difference. The
    // min keeps a long frame from overshooting.
    smoothedSpeed = glm::mix(smoothedSpeed, speed, std::min(1.0f, dt * 4.0f));
    if (engine::Animator* a = anim.get()) {
        a->setFloat(speedHash, smoothedSpeed);
        a->setFloat(speedVHash, speedV);
    }
}

// Sets the goal of a turn that updateTurn() carries out over the given number of frames. lookAt()
// is used only to work out the rotation, and the old one is put back so that the fighter does not
// snap round.
void AttackComponent::faceTowards(const glm::vec3& point, int frames) {
    engine::Transform& t = getMyTransformForMoving();
    if (glm::distance(t.position(), point) < 1e-4f) return;  // no direction to look along
    const glm::quat before = t.rotation();
    t.lookAt(point);
    turnTarget = t.rotation();
    t.setRotation(before);
    turnFramesLeft = frames;
}

void AttackComponent::updateTurn() {
    if (turnFramesLeft < 1) return;
    --turnFramesLeft;
    engine::Transform& t = getMyTransformForMoving();
    // Covers a share of the remaining angle, 20 percent for a 0.02 s frame, so the turn slows
    // towards the end. The frame count ends it, whether or not the goal was reached.
    const glm::quat r = glm::slerp(t.rotation(), turnTarget, std::min(1.0f, engine().deltaTime() * 10.0f));
    // Only the yaw: the fighter stays upright.
    const glm::quat yaw(r.w, 0.0f, r.y, 0.0f);
    // With w and y both near zero there is no yaw to normalise, and the rotation stays as it is.
    if (glm::length(yaw) > 1e-6f) t.setRotation(glm::normalize(yaw));
}

// Sets a goal for updateMoveTo() to glide to, optionally stopping short on the near side. From x =
// 0 to a point at x = 10 with a stopping distance of 2, dir is -1 and the goal is 8. A throwing
// weapon needs no approach distance, so its stop is 0.
void AttackComponent::moveTo(const glm::vec3& point, bool keepHeight, bool stopShort, int frames) {
    const float stop = !stopShort || hasThrowingWeapon() ? 0.0f : (currentWeapon ? stoppingDistanceWithWeapon : stoppingDistance);
    const glm::vec3 here = getMyTransformForMoving().position();
    glm::vec3 dir = here - point;
    const float len = glm::length(dir);
    // Standing exactly on the point leaves no direction, so the goal is the point itself.
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f);
    glm::vec3 destination = point + dir * stop;
    if (keepHeight) destination.y = here.y;
    // True when the fighter is nearer than its stopping distance: at x = 9 with the point at 10
    // and a stop of 2, the goal is 8, farther off than now.
    if (glm::distance(destination, point) > glm::distance(here, point)) {
        // Backing away: not into an obstacle behind.
        const glm::vec3 flat{dir.x, 0.0f, dir.z};
        const int mask = ~(1 << gameObject().layer());
        // The ray begins 5 units on the point's side and reaches 15 units behind the fighter,
        // ignoring the fighter's own layer. A hit drops this order and leaves any earlier move
        // running.
        if (glm::length(flat) > 1e-6f && engine::Physics::raycast(here - dir * 5.0f, glm::normalize(flat), 20.0f, mask)) return;
    }
    moveDestination = destination;
    moveFramesLeft = frames;
}

void AttackComponent::updateMoveTo() {
    // Closes part of the gap each frame, 20 percent at 0.02 s, until the frames run out. Arrival
    // is not tested, so a short count can end before the goal.
    if (moveFramesLeft >= 1) {
        --moveFramesLeft;
        engine::Transform& t = getMyTransformForMoving();
        t.setPosition(glm::mix(t.position(), moveDestination, std::min(1.0f, engine().deltaTime() * 10.0f)));
        return;
    }
    if (onDoneMoveTo) {
        // The callback is taken out and cleared before it is called. It therefore runs once, and
        // may itself start a move with a new callback without having it wiped.
        auto done = std::move(onDoneMoveTo);
        onDoneMoveTo = nullptr;
        done();
    }
}

// ---- idle choice

bool AttackComponent::startIdle() {
    // A blocking or riding fighter keeps its pose; false tells the caller that no idle was chosen.
    if (isBlocking() || vehicle) return false;
    pickIdleAnim();
    return true;
}

void AttackComponent::pickIdleAnim() {
    engine::Animator* a = anim.get();
    if (!a) return;
    const bool armed = currentWeapon.get() != nullptr;
    std::vector<int> list;
    // Not a plain query: updateAggressive() also sets the animator's flag, so it has to run on
    // each choice.
    if (updateAggressive()) list = armed ? aggressiveWeaponAnims : aggressiveAnims;
    else list = armed ? idleWeaponAnims : idleAnims;
    // A ranged weapon overrides both lists, even an empty one.
    if (dynamic_cast<RangedWeapon*>(currentWeapon.get())) list = {90};
    if (list.empty()) return;
    // The upper bound of range() is exclusive, so the size itself is passed; this is why an empty
    // list must return first.
    a->setInteger("Idle", list[std::size_t(engine().random().range(0, int(list.size())))]);
}

// ---- attacks, throws and tackles

void AttackComponent::performAttack(int stateHash, float /*time*/) {
    // Turns to the opponent before striking, since autoFaceTarget() also sets the target. An armed
    // attack is left to the weapon, a bare-handed one costs 2.5 energy here. A stateHash of 0
    // attacks without starting an animation.
    if (isDeadOrHurt()) return;
    autoFaceTarget();
    if (Weapon* weapon = currentWeapon.get()) weapon->attack();
    else updateEnergy(getEnergy() - 2.5f);
    if (stateHash != 0) playAttackAnim(stateHash, 0);
}

// Looks for a living opponent within the range of what is held, makes it the target and turns to
// it. Null means that nobody was faced.
engine::Transform* AttackComponent::autoFaceTarget() {
    AttackComponent* c = findOpponent();
    if (!c || c->isDead) return nullptr;
    Weapon* weapon = currentWeapon.get();
    const bool thrown = dynamic_cast<ThrowingWeapon*>(weapon) != nullptr;
    const float range = thrown ? autoFaceThresholdDistanceForThrowingWeapon
                               : (weapon ? autoFaceThresholdDistanceForWeapon : autoFaceThresholdDistance);
    engine::Transform& there = c->getMyTransformForMoving();
    if (ZELUtil::isWithinDistance(getMyTransformForMoving().position(), there.position(), range)) {
        setTarget(c);
        faceTowards(there.position());
        return &there;
    }
    // Only a throwing weapon drops its target when out of range; otherwise the former one stays.
    if (thrown) setTarget(nullptr);
    return nullptr;
}

void AttackComponent::playAttackAnim(int stateHash, float /*time*/) {
    // An animator on the fighter's own object takes precedence over the one found among its
    // children in awake().
    if (engine::Animator* a = getComponent<engine::Animator>()) a->crossFadeInFixedTime(stateHash, 0.25f, 0, 0.1f);
    else if (engine::Animator* m = anim.get()) m->crossFadeInFixedTime(stateHash, 0.25f, 0, 0.1f);
}

namespace {
bool canBeThrown(const Weapon* weapon) {
    return weapon && (weapon->isThrowable || dynamic_cast<const LaunchingWeapon*>(weapon));
}
} // namespace

// Starts a throw: the animation and the turn begin at once, and throwRoutine() releases the weapon
// later. A call during a pending throw changes neither its target nor its timing.
void AttackComponent::throwAt(const glm::vec3& point) {
    Weapon* weapon = currentWeapon.get();
    if (!canBeThrown(weapon)) return;
    setKnockedDown(false);
    if (isThrowPending()) return;
    throwTarget = point;
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(weapon->overrideThrowAnim(), 0.1f);
    faceTowards(point);
    startRoutine(throwRoutine());
}

// Releases the weapon 0.45 s into the animation and clears throwTarget one second after that. The
// weapon is read again after the wait, since it may have been changed or lost by then; in that
// case nothing is launched, but the target is still cleared.
engine::Routine AttackComponent::throwRoutine() {
    engine::Ref<AttackComponent> self(this);
    co_await engine::seconds(0.45);
    AttackComponent* c = self.get();
    if (!c) co_return;
    if (Weapon* weapon = c->currentWeapon.get(); canBeThrown(weapon)) weapon->launchAt(c->throwTarget);
    co_await engine::seconds(1.0);
    if ((c = self.get())) c->throwTarget = glm::vec3(0.0f);
}

void AttackComponent::setJetPackThrust(bool on) {
    JetPack* pack = jetPack.get();
    if (!pack) return;
    if (on) pack->startFlying();
    else pack->stopFlying();
}

// ---- walking, running, rolling

void AttackComponent::walk(const glm::vec3& /*direction*/) {
    // Handles one walking step and does not move the fighter itself: it keeps the walk, run and
    // tackle flags and charges the running cost.
    if (isDead) return;
    setKnockedDown(false);
    if (vehicle || (jetPack && jetPack->isFlying)) {
        isRun = false;
        touchedCountroller = true;
        isWalking = true;
        return;
    }
    // A run starts on the first running step after a step without; later steps leave the start alone.
    if (isRun && !runTimed) runStartTime = engine().fixedTime();
    // Remembers this step's state, so the next one can tell a new run from a continued one.
    runTimed = isRun;
    if (getTackleAttackLevel() >= 1) {
        if (!isRun) {
            isTackleMode = false;
            touchedCountroller = true;
            isWalking = true;
            return;
        }
        // The run's start is taken when running begins, never by this test.
        isTackleMode = engine().fixedTime() - runStartTime > 1.0f && QuestInitializer::invincibleCountDownOver;
    }
    touchedCountroller = true;
    if (isRun) {
        // 33 running steps cost about 5 energy, what one second of regeneration returns. Below 7
        // the run ends and the fighter goes on walking.
        updateEnergy(getEnergy() - 0.15f);
        if (getEnergy() < 7) isRun = false;
    }
    isWalking = true;
}

void AttackComponent::stopWalking() {
    setKnockedDown(false);
    isWalking = false;
}

void AttackComponent::playFireGun() {
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(FIRE_GUN_HASH, 0.1f);
}

void AttackComponent::roll(bool inAir) {
    if (engine::Animator* a = getAnimator()) a->setTrigger(ANIM_ROLL_HASH);
    setRolling(true, inAir);
}

// Both flags are written together, so ending a roll also needs the right inAir value.
void AttackComponent::setRolling(bool rolling, bool inAir) {
    engine::Animator* a = getAnimator();
    if (!a) return;
    a->setBool(ANIM_IS_ROLLING_HASH, rolling);
    a->setBool(ANIM_IS_ROLLINGAIR_HASH, inAir);
}

// Tells whether the target is within 12 units and passes the answer to the animator. Without a
// target it is false, which clears the flag too.
bool AttackComponent::updateAggressive() {
    AttackComponent* t = target.get();
    const bool aggressive = t && ZELUtil::isWithinDistance(getMyTransformForMoving().position(), t->transform().position(), 12.0f);
    if (engine::Animator* a = getAnimator()) a->setBool(AGRESSIVE_HASH, aggressive);
    return aggressive;
}

void AttackComponent::makeAttackerFace(AttackComponent& attacker) {
    if (!isDead) attacker.faceTowards(getMyTransformForMoving());
}

void AttackComponent::initBody() {
    // collectLimbs() must come before the loop: it gives the limbs this fighter's tag, and the
    // loop finds the bodies to make kinematic by that tag. Those bodies then follow the animation
    // instead of the physics.
    currentAttackLevel = 1;
    initAnims({});
    collectLimbs();
    for (engine::Rigidbody* body : getComponentsInChildren<engine::Rigidbody>(true))
        if (body->gameObject().compareTag(myLimbTag)) body->setKinematic(true);
}

// Gathers the colliders under "model" that carry either limb tag and makes them this fighter's own
// by tag and layer. A template made for the other side can thus be used as it is. Without a
// "model" child the list stays empty.
void AttackComponent::collectLimbs() {
    limbColliders.clear();
    engine::Transform* model = transform().find("model");
    if (!model) return;
    const int layer = engine().layers().nameToLayer(myLimbTag);
    const bool player = myLimbTag == PLAYER_LIMB;
    for (engine::Collider* limb : model->gameObject().getComponentsInChildren<engine::Collider>(true)) {
        engine::GameObject& part = limb->gameObject();
        if (!part.compareTag(PLAYER_LIMB) && !part.compareTag(ENEMY_LIMB)) continue;
        part.setTag(myLimbTag);
        // An unknown layer name gives a negative number, and the limb then keeps its layer.
        if (layer >= 0) part.setLayer(layer);
        // A player's blow sounds now and then, a non-player character's on every touch.
        if (auto* sound = part.getComponent<playSoundWhenHit>()) sound->setEnabled(player);
        if (auto* sound = part.getComponent<playSoundWhenHitNPC>()) sound->setEnabled(!player);
        limbColliders.emplace_back(limb);
    }
    swingHits.reserve(4);
}

// Begins a new swing: forgets who was struck and switches the striking colliders off and on, so
// that bodies they already touch are reported again. Colliders that are disabled stay so.
void AttackComponent::armLimbs() {
    swingHits.clear();
    auto rearm = [](engine::Collider* part) {
        if (!part || !part->enabled()) return;
        part->setEnabled(false);
        part->setEnabled(true);
    };
    for (const auto& ref : limbColliders) rearm(ref.get());
    // A held blade already inside a body when the swing starts counts for this swing too, as a fist does.
    if (Weapon* held = currentWeapon.get()) {
        for (engine::Collider* part : held->gameObject().getComponentsInChildren<engine::Collider>(false))
            if (part->gameObject().compareTag(PLAYER_LIMB) || part->gameObject().compareTag(ENEMY_LIMB)) rearm(part);
    }
    // A chained weapon strikes with its links.
    if (auto* chained = dynamic_cast<ChainedWeapon*>(currentWeapon.get()))
        for (const auto& ref : chained->links)
            if (engine::GameObject* link = ref.get()) rearm(link->getComponent<engine::Collider>());
}

// Lets one swing count once per victim although several limbs may touch it. Victims are kept by
// id, so no reference to a destroyed fighter can be left; armLimbs() clears the list.
bool AttackComponent::hasHitThisSwing(const AttackComponent& victim) const {
    return std::find(swingHits.begin(), swingHits.end(), victim.id()) != swingHits.end();
}

void AttackComponent::countSwingHit(const AttackComponent& victim) {
    if (!hasHitThisSwing(victim)) swingHits.push_back(victim.id());
}

// Only the first call has an effect: a later one neither draws new animations nor changes the
// name.
void AttackComponent::initAnims(const std::string& name) {
    if (animsInitialised) return;
    animsInitialised = true;
    pickMoveAnims();
    animSetName = name;
}

void AttackComponent::pickMoveAnims() {
    engine::Random& random = engine().random();
    // Draws one variant and keeps its name: runAnims of 2 and 5 give "Run2" or "Run5". An empty
    // list leaves the present name alone.
    if (!runAnims.empty()) runAnimName = "Run" + std::to_string(runAnims[std::size_t(random.range(0, int(runAnims.size())))]);
    if (!weaponWalkAnims.empty())
        weaponWalkAnimName = "Walk" + std::to_string(weaponWalkAnims[std::size_t(random.range(0, int(weaponWalkAnims.size())))]);
}

void AttackComponent::touchItem(engine::GameObject& object) {
    if (auto* item = object.getComponent<VorlikItem>()) item->pickUp(*this);
}

void AttackComponent::onCollisionEnter(const engine::Collision& collision) {
    if (isDead || !collision.gameObject) return;
    // Only loose objects are picked up; one with a parent may be in somebody's hand.
    if (!collision.gameObject->transform().parent()) touchItem(*collision.gameObject);
}

// Handles both directions, as either fighter may be running into the other. The one tackled plays
// "Hurt14" and the tackler "Hurt6". If both are in tackle mode, the two halves run one after the
// other.
bool AttackComponent::resolveTackle(AttackComponent& other) {
    bool tackled = false;
    if (other.isTackleMode) {
        if (!canAttack(other)) return false;
        playHurtState("Hurt14");
        other.playHurtState("Hurt6");
        tackled = true;
    }
    if (!isTackleMode) return tackled;
    if (!other.canAttack(*this)) return false;
    other.playHurtState("Hurt14");
    playHurtState("Hurt6");
    return true;
}

// ---- animation-event sounds

namespace {
template <class List>
std::shared_ptr<const engine::AudioClip> randomClip(engine::Engine& e, const List& clips) {
    // An empty list gives a null clip, which is passed on to playSound().
    if (clips.empty()) return nullptr;
    return clips[std::size_t(e.random().range(0, int(clips.size())))];
}
} // namespace

// On the utility service's own source, which every fighter in the water shares.
void AttackComponent::playSwimSound() { ZELUtil::playSound(randomClip(engine(), swimSounds), audioSource.get() != nullptr); }

void AttackComponent::playFootSound() {
    ZELUtil::playSound(randomClip(engine(), footSteps), true, footAudioSource.get());
}

void AttackComponent::playSwooshSound() {
    // The 2.5 energy below is charged even without a utility service, and comes on top of what
    // performAttack() took.
    if (ZELUtil* util = ZELUtil::instance.get()) util->playSwooshSound(audioSource.get());
    updateEnergy(getEnergy() - 2.5f);
}

void AttackComponent::playWeaponSwooshSound() {
    if (ZELUtil* util = ZELUtil::instance.get()) util->playWeaponSwooshSound(audioSource.get());
    updateEnergy(getEnergy() - 2.5f);
}

void AttackComponent::counterAOE() {
    if (CounterAttackAOE* area = ZELUtil::instantiate<CounterAttackAOE>()) area->init(*this);
}

} // namespace game
