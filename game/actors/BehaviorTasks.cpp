/*
 * Supplies the actions and conditions that behaviour trees run on fighters, and registers them
 * under the names the trees use. A task finds its own fighter on owner() and the others through
 * tree variables; most of those variables lead to a fighter through fighterOn. Conditions answer
 * Success or Failure, while actions mostly answer Success even when there was nothing to do, so
 * the tree moves on. AttackTask also limits how many fighters go for one target at a time, with
 * caps from the remote config and a count that is cleared at intervals. registerBehaviorTasks has
 * to run before a tree that names these tasks is built.
 */
#include "actors/BehaviorTasks.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "core/PaddedValue.h"
#include "core/RemoteContent.h"

#include "behaviour/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Navigation.h"

#include <limits>

namespace game {

namespace {

// Shortest engine time between two calls for help, or two rages, of one task. After a call at
// 10.0, a run at 14.9 does nothing and one at 15.0 calls again.
constexpr float CALL_INTERVAL = 5.0f;

// Packs index and generation into one map key: index 3 with generation 2 gives 3 * 2^32 + 2. An
// object that gets a used index under a new generation therefore does not inherit the old one's
// attackers.
std::uint64_t keyOf(const AttackComponent& fighter) {
    const engine::ObjectId id = fighter.id();
    return (std::uint64_t(id.index) << 32) | id.generation;
}

// The fighter an object stands for: its own, or for the local player's root (which carries the character
// controller) the one on its model below.
AttackComponent* fighterOn(engine::GameObject* o) {
    if (!o) return nullptr;
    if (auto* f = o->getComponent<AttackComponent>()) return f;
    return o->getComponentInChildren<AttackComponent>();
}

// The first get() reads the variable and the second turns its reference into a pointer. An empty
// one gives null, which fighterOn passes on, so the conditions below need to test only the
// fighter.
AttackComponent* fighterOf(const ObjectVar& var) { return fighterOn(var.get().get()); }

// An integer written as a number or as numeric text; none otherwise.
std::optional<int> intOf(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // Read wide first, so that a number such as 3000000000 gives none instead of being cut
        // down to some other int. A number with a fraction part, even 3.0, is not an integer to
        // the JSON library and also gives none.
        const auto n = v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return int(n);
    }
    if (v.is_string()) return parseIntText(v.get<std::string>());
    return std::nullopt;
}

// One flag for all fighters: after the first missing cap is logged, later ones stay quiet until
// resetRun. Without it the log would get a line at each update, since a failed lookup is tried
// again every time.
bool warnedMissingCap = false;

} // namespace

// ---- AttackTask

void AttackTask::resetRun() {
    targetToAttackersMap.clear();
    secondsBeforeResetAttackerCount = 0;
    lastTimeBeforeReset = 0;
    warnedMissingCap = false;
}

// Finds the cap for this fighter's level. With {"1-10": 2, "11-20": "3", "default": 1}, level 12
// gets 3 and level 25 gets 1. Both ends of a bracket count as inside, and entries whose key or
// value cannot be read are passed over.
std::optional<int> AttackTask::capFor(const EnemyAttackComponent& me) {
    const nlohmann::json* table = RemoteContent::getConfigTable("concAttackers" + me.gameObject().name());
    // The general table stands in only when there is no table under the object's name. A named
    // table without a fitting bracket or default does not fall back to it.
    if (!table) table = RemoteContent::getConfigTable("concAttackers");
    if (!table || !table->is_object()) return std::nullopt;
    // An NPC's bracket is its own NPC level; any other fighter's its fighter level.
    const auto* npc = dynamic_cast<const NPCAttackComponent*>(&me);
    const int level = npc ? npc->getLevel() : me.getLevel();
    std::optional<int> fallback;
    // The table's own order is its key order.
    for (const auto& [key, value] : table->items()) {
        const std::optional<int> cap = intOf(value);
        if (!cap) continue;
        if (key == "default") {
            fallback = cap;
            continue;
        }
        const auto dash = key.find('-');
        if (dash == std::string::npos) continue;
        const auto low = parseIntText(std::string_view(key).substr(0, dash));
        const auto high = parseIntText(std::string_view(key).substr(dash + 1));
        // The first fit wins, in text order and not by number: "10-20" comes before "5-15", so
        // level 12 takes the cap of "10-20".
        if (low && high && *low <= level && *high >= level) return cap;
    }
    return fallback;
}

// Failure means that the fighter, the cap or the target is missing. Being turned away because the
// target has enough attackers is still Success, so the tree cannot tell it from an attack.
bt::Status AttackTask::onUpdate() {
    engine::GameObject* targetObject = variables().getObject("TargetToAttack");
    AttackComponent* target = fighterOn(targetObject);
    // Any fighter its driver runs the tree for attacks: an NPC, or an AI enemy under its one network control.
    auto* me = owner().getComponent<EnemyAttackComponent>();
    if (!me) return bt::Status::Failure;
    // 0 stands for "not looked up yet". Once a cap is found the task keeps it, so a later change
    // of level or config does not reach this task.
    if (maxConcurrentAttackCount == 0) {
        secondsBeforeResetAttackerCount = RemoteContent::getConfigFloat("concAttackersTimer");
        const std::optional<int> cap = capFor(*me);
        if (!cap) {
            if (!warnedMissingCap) engine::Log::warning("concAttackers has no entry for " + me->gameObject().name() + " and no default");
            warnedMissingCap = true;
            return bt::Status::Failure;
        }
        maxConcurrentAttackCount = *cap;
    }
    if (!target) return bt::Status::Failure;
    if (isCanAttack(*target, *me, maxConcurrentAttackCount)) {
        me->setTarget(target);
        me->attackTarget();
    }
    return bt::Status::Success;
}

// Grants a place against the target, or confirms one already held. With a cap of 2, A and B get in
// and C is refused; A asking again gets true without being counted twice. After the next clear the
// places go to whoever asks first.
bool AttackTask::isCanAttack(AttackComponent& target, EnemyAttackComponent& me, int cap) {
    const float now = target.engine().time();
    // The window runs from the last clear, not from each attack, and ends for all targets
    // together. With a window of 10 and a clear at 20, the places still hold at 30 and fall at the
    // first call after it.
    if (lastTimeBeforeReset < now - secondsBeforeResetAttackerCount) {
        lastTimeBeforeReset = now;
        targetToAttackersMap.clear();
    }
    if (auto it = targetToAttackersMap.find(keyOf(target)); it != targetToAttackersMap.end()) {
        for (const auto& r : it->second)
            if (r.get() == &me) return true;
        // The size counts every place granted since the clear: a fighter that has stopped
        // attacking or died keeps its place until then.
        if (int(it->second.size()) >= cap) return false;
    }
    addToAttackerCount(target, me);
    return true;
}

// Checks neither the cap nor duplicates; isCanAttack does both first. The first attacker of a
// target creates its list.
void AttackTask::addToAttackerCount(AttackComponent& target, EnemyAttackComponent& me) {
    targetToAttackersMap[keyOf(target)].emplace_back(&me);
}

// ---- the other actions

void SwitchBehavior::onStart() {
    auto* me = owner().getComponent<EnemyAttackComponent>();
    if (!me) return;
    auto* npc = dynamic_cast<NPCAttackComponent*>(me);
    // Undoes the hostility that an earlier switch to the attack behaviour gave, unless the fighter
    // began as an enemy. It must stay ahead of the switch below, where case 2 sets the flag again.
    if (!me->originallyIsnemyWithPlayer) me->isEnemyWithPlayer = false;
    std::shared_ptr<bt::TreeAsset> asset;
    switch (behavior.get()) {
    case 1: asset = me->neutralBehavior; break;
    case 2:
        asset = me->attackBehavior;
        me->isEnemyWithPlayer = true;
        break;
    case 3: asset = me->fleeBehavior; break;
    default: break;
    }
    // An NPC leaves its fighting state only when there is a behaviour to go to; a fighter of
    // another kind has no such state to leave here.
    if (npc && asset) npc->setFighting(false);
    engine::GameObject* pass = objToPass.get().get();
    // The new tree gets the object under the name in varName; with no live object it starts
    // without one.
    if (pass) me->changeBehavior(asset, varName, pass);
    else me->changeBehavior(asset);
}

// The strings are the field names a tree's data uses, so renaming a member is harmless while
// changing a string cuts off existing trees. The same goes for the other describe methods.
void SwitchBehavior::describe(bt::TaskSchema<SwitchBehavior>& s) {
    s.field("varName", &SwitchBehavior::varName).field("objToPass", &SwitchBehavior::objToPass).field("behavior", &SwitchBehavior::behavior);
}

bt::Status CallReenforcementTask::onUpdate() {
    const float now = engine().time();
    // called_ lets the first run through whatever lastCall holds, since that field can come from
    // the tree's data. The time is stamped before the target is looked up, so a run without a
    // target also uses up the interval.
    if (called_ && now - lastCall < CALL_INTERVAL) return bt::Status::Success;
    called_ = true;
    lastCall = now;
    engine::GameObject* target = variables().getObject("TargetToAttack");
    auto* me = owner().getComponent<NPCAttackComponent>();
    if (target && me) me->callReinforcements(target->getComponent<AttackComponent>());
    return bt::Status::Success;
}

void CallReenforcementTask::describe(bt::TaskSchema<CallReenforcementTask>& s) { s.field("lastCall", &CallReenforcementTask::lastCall); }

// Same throttle as the call for reinforcements, but with its own lastCall, so the two do not hold
// each other back.
bt::Status StartRageModeTask::onUpdate() {
    const float now = engine().time();
    if (called_ && now - lastCall < CALL_INTERVAL) return bt::Status::Success;
    called_ = true;
    lastCall = now;
    if (auto* me = owner().getComponent<AttackComponent>()) me->playNerdRage();
    return bt::Status::Success;
}

void StartRageModeTask::describe(bt::TaskSchema<StartRageModeTask>& s) { s.field("lastCall", &StartRageModeTask::lastCall); }

bt::Status MarkActiveTask::onUpdate() {
    if (auto* sync = owner().getComponent<NetworkedNPC>()) sync->markActive();
    return bt::Status::Success;
}

// An object that is already gone counts as done. An NPC goes back to the pool for reuse, and is
// destroyed like any other object only when there is no pool.
bt::Status DestroyObj::onUpdate() {
    engine::GameObject* o = objToDestroy.get().get();
    if (!o) return bt::Status::Success;
    if (auto* npc = o->getComponent<NPCAttackComponent>()) {
        if (NPCPool* pool = NPCPool::get()) {
            pool->returnToPool(*npc);
            return bt::Status::Success;
        }
    }
    engine().destroy(o);
    return bt::Status::Success;
}

void DestroyObj::describe(bt::TaskSchema<DestroyObj>& s) { s.field("objToDestroy", &DestroyObj::objToDestroy); }

bt::Status AssignGlobalVar::onUpdate() {
    bt::Globals& shared = globals();
    // Declared on first use, so a tree need not have it. It is a single slot: each assignment
    // replaces the last one, and an empty reference is stored as well.
    if (!shared.find("passingObj")) shared.declare<engine::Ref<engine::GameObject>>("passingObj");
    shared.set("passingObj", objToAssign.get());
    return bt::Status::Success;
}

void AssignGlobalVar::describe(bt::TaskSchema<AssignGlobalVar>& s) { s.field("objToAssign", &AssignGlobalVar::objToAssign); }

// Running holds the tree at this task until the attack ends. An owner without a fighter gives
// Success, so the tree cannot get stuck here.
bt::Status DoneAttackTask::onUpdate() {
    auto* me = owner().getComponent<AttackComponent>();
    return me && me->isAttacking() ? bt::Status::Running : bt::Status::Success;
}

// ---- conditions

bt::Status CheckSpeed::onUpdate() {
    const auto* agent = owner().getComponent<engine::NavMeshAgent>();
    // Without an agent the speed counts as 0, so only a threshold of 0 or less succeeds.
    const float current = agent ? agent->speed : 0.0f;
    engine::Log::info("speed: " + numberText(current));
    return current >= speed.get() ? bt::Status::Success : bt::Status::Failure;
}

void CheckSpeed::describe(bt::TaskSchema<CheckSpeed>& s) { s.field("speed", &CheckSpeed::speed); }

bt::Status HeathIsMoreThan::onUpdate() {
    const AttackComponent* f = fighterOf(whoToCheck);
    // Keeps the division below from a maximum of zero. The comparison is on the share of life
    // left, and an equal share passes: full life against a threshold of 1 succeeds.
    if (!f || f->getMaxLife() <= 0) return bt::Status::Failure;
    return f->getLife() / f->getMaxLife() < healthToCompare.get() ? bt::Status::Failure : bt::Status::Success;
}

void HeathIsMoreThan::describe(bt::TaskSchema<HeathIsMoreThan>& s) {
    s.field("whoToCheck", &HeathIsMoreThan::whoToCheck).field("healthToCompare", &HeathIsMoreThan::healthToCompare);
}

bt::Status IsItEnemy::onUpdate() {
    const AttackComponent* a = fighterOf(whoToCheck1);
    const AttackComponent* b = fighterOf(whoToCheck2);
    if (!a || !b) return bt::Status::Failure;
    // Not symmetric: only the second fighter's type 0 rules out enmity. Types 0 and 2 give
    // Success, 2 and 0 give Failure.
    return b->enemyType != 0 && b->enemyType != a->enemyType ? bt::Status::Success : bt::Status::Failure;
}

void IsItEnemy::describe(bt::TaskSchema<IsItEnemy>& s) { s.field("whoToCheck1", &IsItEnemy::whoToCheck1).field("whoToCheck2", &IsItEnemy::whoToCheck2); }

bt::Status DeathCheck::onUpdate() {
    const AttackComponent* f = fighterOf(objToCheck);
    // With no fighter the answer is Failure whichever way checkForDeath is set, so Failure alone
    // does not prove the opposite state.
    if (!f) return bt::Status::Failure;
    return f->isDead == checkForDeath ? bt::Status::Success : bt::Status::Failure;
}

void DeathCheck::describe(bt::TaskSchema<DeathCheck>& s) { s.field("objToCheck", &DeathCheck::objToCheck).field("checkForDeath", &DeathCheck::checkForDeath); }

bt::Status NullCheck::onUpdate() {
    // Here a missing object is a proper answer: it succeeds with checkForNull set and fails
    // without it.
    const bool none = !objToCheck.get();
    return none == checkForNull ? bt::Status::Success : bt::Status::Failure;
}

void NullCheck::describe(bt::TaskSchema<NullCheck>& s) { s.field("objToCheck", &NullCheck::objToCheck).field("checkForNull", &NullCheck::checkForNull); }

bt::Status IsStunned::onUpdate() {
    const AttackComponent* f = fighterOf(whoToCheck);
    // A missing fighter reads the same as one that is not stunned, which matters where a tree
    // inverts the result. The two conditions below do likewise.
    return f && f->isStunned() ? bt::Status::Success : bt::Status::Failure;
}

void IsStunned::describe(bt::TaskSchema<IsStunned>& s) { s.field("whoToCheck", &IsStunned::whoToCheck); }

bt::Status IsMoveStunned::onUpdate() {
    const AttackComponent* f = fighterOf(whoToCheck);
    return f && f->isMoveStunned() ? bt::Status::Success : bt::Status::Failure;
}

void IsMoveStunned::describe(bt::TaskSchema<IsMoveStunned>& s) { s.field("whoToCheck", &IsMoveStunned::whoToCheck); }

bt::Status IsHurting::onUpdate() {
    const AttackComponent* f = fighterOf(whoToCheck);
    // Succeeds for a dead fighter too, not only for one being hurt.
    return f && f->isDeadOrHurt() ? bt::Status::Success : bt::Status::Failure;
}

void IsHurting::describe(bt::TaskSchema<IsHurting>& s) { s.field("whoToCheck", &IsHurting::whoToCheck); }

void registerBehaviorTasks() {
    // The static's initialiser runs once per process, so callers may call this freely and later
    // calls do nothing. The strings are what trees look tasks up by; a new task needs its line
    // here.
    static const bool once = [] {
        bt::registerTypes();
        bt::VariableTypes::add<SharedAttackCompVar>("SharedAttackCompVar");
        bt::TaskRegistry::add<AttackTask>("AttackTask");
        bt::TaskRegistry::add<SwitchBehavior>("SwitchBehavior");
        bt::TaskRegistry::add<CallReenforcementTask>("CallReenforcementTask");
        bt::TaskRegistry::add<StartRageModeTask>("StartRageModeTask");
        bt::TaskRegistry::add<MarkActiveTask>("MarkActiveTask");
        bt::TaskRegistry::add<DestroyObj>("DestroyObj");
        bt::TaskRegistry::add<AssignGlobalVar>("AssignGlobalVar");
        bt::TaskRegistry::add<DoneAttackTask>("DoneAttackTask");
        bt::TaskRegistry::add<CheckSpeed>("CheckSpeed");
        bt::TaskRegistry::add<HeathIsMoreThan>("HeathIsMoreThan");
        bt::TaskRegistry::add<IsItEnemy>("IsItEnemy");
        bt::TaskRegistry::add<DeathCheck>("DeathCheck");
        bt::TaskRegistry::add<NullCheck>("NullCheck");
        bt::TaskRegistry::add<IsStunned>("IsStunned");
        bt::TaskRegistry::add<IsMoveStunned>("IsMoveStunned");
        bt::TaskRegistry::add<IsHurting>("IsHurting");
        return true;
    }();
    (void)once;
}

} // namespace game
