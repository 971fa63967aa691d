#pragma once
// The runtime's standard tasks, registered under their class names.

#include "behaviour/Task.h"

#include "engine/Ref.h"
#include "engine/world/Navigation.h"

#include <glm/glm.hpp>
#include <string>


namespace bt {

using ObjectRef = engine::Ref<engine::GameObject>;

// Walks the owner's nav agent to the target; Success once within `arriveDistance`, Failure without agent
// or target. Ending stops the agent.
class Seek : public ActionTask {
public:
    Shared<ObjectRef> target;
    Shared<float> arriveDistance{1.0f};

    void onStart() override;
    Status onUpdate() override;
    void onEnd() override;
    static void describe(TaskSchema<Seek>& s);

private:
    engine::Ref<engine::NavMeshAgent> agent_;
};

// Walks the owner's nav agent away from the target; Success once `fleeDistance` away, Failure without
// agent or target. Ending stops the agent.
class Flee : public ActionTask {
public:
    Shared<ObjectRef> target;
    Shared<float> fleeDistance{10.0f};
    Shared<float> lookAhead{5.0f};

    void onStart() override;
    Status onUpdate() override;
    void onEnd() override;
    static void describe(TaskSchema<Flee>& s);

private:
    engine::Ref<engine::NavMeshAgent> agent_;
};

// Walks the owner's nav agent to random points within `range` of where it started wandering; keeps
// running. Failure without an agent.
class Wander : public ActionTask {
public:
    Shared<float> range{10.0f};

    void onStart() override;
    Status onUpdate() override;
    void onEnd() override;
    static void describe(TaskSchema<Wander>& s);

private:
    engine::Ref<engine::NavMeshAgent> agent_;
    glm::vec3 home_{0.0f};
};

// Running until `duration` seconds of game time have passed since it started.
class Wait : public ActionTask {
public:
    Shared<float> duration{1.0f};

    void onStart() override;
    Status onUpdate() override;
    static void describe(TaskSchema<Wait>& s);

private:
    float started_ = 0.0f;
};

// Success when the target exists and is within `distance` of the owner. With `objectTag` set, the target is
// instead the nearest active object of that tag within the distance (never the owner), and it is written to
// `returnedObject`.
class WithinDistance : public ConditionTask {
public:
    Shared<ObjectRef> target;
    Shared<float> distance{5.0f};
    Shared<std::string> objectTag;
    Shared<ObjectRef> returnedObject;

    Status onUpdate() override;
    static void describe(TaskSchema<WithinDistance>& s);
};

// Sets `variable` to `value` (a literal of the variable's type, or another variable of it).
class SetVariable : public ActionTask {
public:
    AnyVariable variable;
    AnyValue value;

    Status onUpdate() override;
    static void describe(TaskSchema<SetVariable>& s);
};

// Success with probability `chance` (0..1).
class RandomChance : public ConditionTask {
public:
    Shared<float> chance{0.5f};

    Status onUpdate() override;
    static void describe(TaskSchema<RandomChance>& s);
};

// Success when the tree received the event `eventName` (Tree::sendEvent) before this tick.
class HasReceivedEvent : public ConditionTask {
public:
    Shared<std::string> eventName;

    Status onUpdate() override;
    static void describe(TaskSchema<HasReceivedEvent>& s);
};

} // namespace bt
