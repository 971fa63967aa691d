#pragma once
// The game's own tasks of the NPC behaviour trees, registered under their class names.

#include "behaviour/Task.h"
#include "engine/Ref.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

class AttackComponent;
class EnemyAttackComponent;
class NPCAttackComponent;

using ObjectVar = bt::Shared<engine::Ref<engine::GameObject>>;
// A fighter passed between tasks.
using SharedAttackCompVar = engine::Ref<AttackComponent>;

// Admits an NPC to attack the tree's "TargetToAttack" while fewer than its cap of NPCs attack that target
// ("concAttackers", per NPC template or shared: "default" and inclusive level ranges "a-b"); the record of
// admitted attackers is cleared every "concAttackersTimer" seconds. Fails when the cap cannot be worked out.
class AttackTask : public bt::ActionTask {
public:
    static inline std::map<std::uint64_t, std::vector<engine::Ref<EnemyAttackComponent>>> targetToAttackersMap;
    static inline float secondsBeforeResetAttackerCount = 0;
    static inline float lastTimeBeforeReset = 0;
    int maxConcurrentAttackCount = 0;

    bt::Status onUpdate() override;
    static bool isCanAttack(AttackComponent& target, EnemyAttackComponent& me, int cap);
    static void addToAttackerCount(AttackComponent& target, EnemyAttackComponent& me);
    // The cap for that fighter from the configuration; none when the table or its "default" is missing.
    static std::optional<int> capFor(const EnemyAttackComponent& me);
    // Forgets the admitted attackers and the logged warning (a new run).
    static void resetRun();
};

class SwitchBehavior : public bt::ActionTask {
public:
    std::string varName;
    ObjectVar objToPass;
    bt::Shared<int> behavior{0};
    void onStart() override;
    bt::Status onUpdate() override { return bt::Status::Success; }
    static void describe(bt::TaskSchema<SwitchBehavior>& s);
};

class CallReenforcementTask : public bt::ActionTask {
public:
    float lastCall = 0;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<CallReenforcementTask>& s);

private:
    bool called_ = false;
};

class StartRageModeTask : public bt::ActionTask {
public:
    float lastCall = 0;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<StartRageModeTask>& s);

private:
    bool called_ = false;
};

class MarkActiveTask : public bt::ActionTask {
public:
    bt::Status onUpdate() override;
};

class DestroyObj : public bt::ActionTask {
public:
    ObjectVar objToDestroy;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<DestroyObj>& s);
};

class AssignGlobalVar : public bt::ActionTask {
public:
    ObjectVar objToAssign;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<AssignGlobalVar>& s);
};

class DoneAttackTask : public bt::ActionTask {
public:
    bt::Status onUpdate() override;
};

class CheckSpeed : public bt::ConditionTask {
public:
    bt::Shared<float> speed{0.0f};
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<CheckSpeed>& s);
};

class HeathIsMoreThan : public bt::ConditionTask {
public:
    ObjectVar whoToCheck;
    bt::Shared<float> healthToCompare{0.0f};
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<HeathIsMoreThan>& s);
};

class IsItEnemy : public bt::ConditionTask {
public:
    ObjectVar whoToCheck1, whoToCheck2;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<IsItEnemy>& s);
};

class DeathCheck : public bt::ConditionTask {
public:
    ObjectVar objToCheck;
    bool checkForDeath = true;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<DeathCheck>& s);
};

class NullCheck : public bt::ConditionTask {
public:
    ObjectVar objToCheck;
    bool checkForNull = true;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<NullCheck>& s);
};

class IsStunned : public bt::ConditionTask {
public:
    ObjectVar whoToCheck;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<IsStunned>& s);
};

class IsMoveStunned : public bt::ConditionTask {
public:
    ObjectVar whoToCheck;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<IsMoveStunned>& s);
};

class IsHurting : public bt::ConditionTask {
public:
    ObjectVar whoToCheck;
    bt::Status onUpdate() override;
    static void describe(bt::TaskSchema<IsHurting>& s);
};

// The tasks, the fighter variable type and the runtime's own types; once per process.
void registerBehaviorTasks();

} // namespace game
