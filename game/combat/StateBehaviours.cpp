/*
 * Animator states call these behaviours on entry and exit, and the behaviours turn that into combo
 * counting, reports, sub-state records and sounds. The combo counter keeps its state in the
 * animator's own parameters and needs no fighter; the others work through a player reference and
 * do nothing while it is empty. RegisterState fills that reference for the sub-state and generic
 * behaviours: it finds the fighter on waking and hands it over when enabled.
 * registerStateBehaviours ties the type names to the classes.
 */
#include "combat/StateBehaviours.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "combat/AttackComponent.h"
#include "combat/FallStateBehavior.h"
#include "combat/RageParticles.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

const int EndComboStateBehavior::COMBO_COUNTER = engine::animatorHash("comboCounter");

// ---- combo counter

void EndComboStateBehavior::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // The counter lets attack states overlap. If a second attack is entered before the first is
    // left, it runs 1, 2, 1 and the combo goes on; the exit that brings it to 0 ends it.
    animator.setInteger(COMBO_COUNTER, animator.getInteger(COMBO_COUNTER) + 1);
    animator.setBool(AttackComponent::COMBO_OVER, false);
}

void EndComboStateBehavior::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // Not clamped: an exit without its entry goes below 0 and still ends the combo.
    const int n = animator.getInteger(COMBO_COUNTER) - 1;
    animator.setInteger(COMBO_COUNTER, n);
    if (n > 0) return;
    animator.setBool(AttackComponent::COMBO_OVER, true);
    // A trigger stays set until a transition uses it, so a tap left over from this combo could
    // otherwise start an attack later on.
    animator.resetTrigger(PlayerAttackComponent::BTN_A_TAP);
    animator.resetTrigger(PlayerAttackComponent::BTN_B_TAP);
    animator.resetTrigger(PlayerAttackComponent::BTN_C_TAP);
    animator.resetTrigger(PlayerAttackComponent::BTN_D_TAP);
}

// ---- attack-state report

void AttackAnimStateBehavior::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    // The report takes the state that layer 0 is moving to, not the info passed in, whichever
    // layer the entry came from.
    const engine::AnimatorStateInfo next = animator.getNextAnimatorStateInfo(0);
    p->sendAttackAnimState(next.fullPathHash, next.normalizedTime);
}

// ---- sub-states and generic actions

void SubStateDetectionBehavior::onStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    AttackComponent* f = player.get();
    if (!f) return;
    f->currentSubState = subStateId;
    // Limbs are armed on entry to the sub-states that strike: ids 3, 10 and 12. Id 4, for example,
    // is recorded and nothing more.
    if (subStateId == ATTACK_SUBSTATE || subStateId == COUNTER_SUBSTATE || subStateId == RAGE_ATTACK_SUBSTATE) f->armLimbs();
}

void SubStateDetectionBehavior::load(const nlohmann::json& fields) {
    // A missing or non-integer id leaves the value as it was, by default 0, which matches none of
    // the named sub-states.
    if (auto it = fields.find("subStateId"); it != fields.end() && it->is_number_integer()) subStateId = it->get<int>();
}

void GenericStateBehavior::onStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    AttackComponent* f = player.get();
    if (!f) return;
    // f is a raw pointer, so the reference is tested again before each action: if one action takes
    // the fighter away, the rest of the list is dropped.
    engine::Ref<AttackComponent> ref(f);
    for (int code : actions) {
        if (!ref) return;
        switch (code) {
        case RAGE_PARTICLES:
            // Rage mode lasts 4.5 seconds here. If the object can't be made, this action is
            // skipped and the list goes on.
            if (auto* particles = ZELUtil::instantiate<RageParticles>("RageParticles")) particles->setOwner(*f, 4.5f);
            break;
        case ROLLING_AIR_SOUND: f->playRollAirSound(); break;
        case ROLLING_SOUND: f->playRollSound(); break;
        case PUNCH_SOUND: f->playHitSound(); break;
        case FIGHT_SOUND: f->playFightSound(); break;
        case LANDING_SOUND: f->playLandingSound(); break;
        case RAGE_MOVE_SOUND: f->playRageMoveSound(); break;
        default: break;  // not an action
        }
    }
}

void GenericStateBehavior::load(const nlohmann::json& fields) {
    // Loading replaces the list. Non-integers are left out, so [2, "x", 6] gives 2 and 6;
    // duplicates stay and run twice, and unknown codes stay but do nothing on entry.
    actions.clear();
    auto it = fields.find("actions");
    if (it == fields.end() || !it->is_array()) return;
    for (const nlohmann::json& v : *it)
        if (v.is_number_integer()) actions.push_back(v.get<int>());
}

// ---- registration

void RegisterState::awake() {
    ownAnimator = engine::Ref<engine::Animator>(getComponent<engine::Animator>());
    // The fighter on the animator's own object, else the one it hangs under.
    AttackComponent* f = getComponent<AttackComponent>();
    engine::Transform* parent = transform().parent();
    if (!f && parent) f = parent->gameObject().getComponent<AttackComponent>();
    registeredFighter = engine::Ref<AttackComponent>(f);
}

namespace {
template <class B>
void registerKind(engine::Animator& animator, std::vector<std::shared_ptr<B>>& cache, AttackComponent* fighter) {
    // The first cached behaviour stands for the whole set. While it lives, nothing is fetched and
    // the players stay as they are; an empty cache or a destroyed first entry means a new fetch,
    // and the new instances need the fighter again.
    if (!cache.empty() && !cache.front()->destroyed()) return;
    cache = animator.getBehaviours<B>();
    for (const auto& b : cache) b->player = engine::Ref<AttackComponent>(fighter);
}
} // namespace

void RegisterState::onEnable() {
    engine::Animator* a = ownAnimator.get();
    if (!a) return;
    registerKind(*a, subStateBehaviours, registeredFighter.get());
    registerKind(*a, genericStateBehaviours, registeredFighter.get());
}

void RegisterState::onDisable() {
    engine::Animator* a = ownAnimator.get();
    // An animator that keeps its state keeps its behaviours too, so the cache stays good.
    // Otherwise it is emptied, which makes the next onEnable fetch and fill them anew.
    if (a && a->keepAnimatorStateOnDisable) return;
    subStateBehaviours.clear();
    genericStateBehaviours.clear();
}

void registerStateBehaviours() {
    // The static initialiser runs on the first call alone, so calling this again adds nothing
    // twice.
    static const bool once = [] {
        engine::StateBehaviourRegistry::add<EndComboStateBehavior>("EndComboStateBehavior");
        engine::StateBehaviourRegistry::add<AttackAnimStateBehavior>("AttackAnimStateBehavior");
        engine::StateBehaviourRegistry::add<SubStateDetectionBehavior>("SubStateDetectionBehavior");
        engine::StateBehaviourRegistry::add<GenericStateBehavior>("GenericStateBehavior");
        engine::StateBehaviourRegistry::add<FallStateBehavior>("FallStateBehavior");
        // The shared fighter controller carries the sync reports too, and the player's body is built before
        // any NPC or other player is: they are known from the start.
        engine::StateBehaviourRegistry::add<NetworkSyncAnimStateBehaviorNPC>("NetworkSyncAnimStateBehaviorNPC");
        engine::StateBehaviourRegistry::add<NetworkSyncAnimStateBehavior>("NetworkSyncAnimStateBehavior");
        engine::ComponentTypes::add<RegisterState>("RegisterState");
        return true;
    }();
    (void)once;
}

} // namespace game
