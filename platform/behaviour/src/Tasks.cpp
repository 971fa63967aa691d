/*
 * The built-in tasks a leaf can run. The three movement tasks fetch the object's NavMeshAgent in
 * onStart, steer it from onUpdate and clear its path in onEnd, which runs on completion and on
 * abort alike. The others answer from distances, variables, time, chance or events. Each
 * describe() gives the names under which tree data sets the task's fields.
 */
#include "behaviour/Tasks.h"

#include "behaviour/Tree.h"

#include "engine/Engine.h"
#include "engine/world/Navigation.h"

#include <cmath>

namespace bt {

namespace {
// Ignores height: d.y holds the difference in z. From (0, 5, 0) to (3, 0, 4) the result is 5.
float flatDistance(glm::vec3 a, glm::vec3 b) {
    glm::vec2 d{a.x - b.x, a.z - b.z};
    return std::sqrt(d.x * d.x + d.y * d.y);
}
} // namespace

// ---- Seek

void Seek::onStart() { agent_ = owner().getComponent<engine::NavMeshAgent>(); }

Status Seek::onUpdate() {
    // The first get() reads the field, the second resolves the handle. Both are repeated at every
    // update, because the variable may change or the object may be destroyed meanwhile.
    engine::GameObject* goal = target.get().get();
    engine::NavMeshAgent* agent = agent_.get();
    if (!agent || !goal) return Status::Failure;
    glm::vec3 to = goal->transform().position();
    if (flatDistance(owner().transform().position(), to) <= arriveDistance.get()) return Status::Success;
    // Only a moved goal needs a new destination.
    if (!agent->hasPath() || flatDistance(agent->destination(), to) > 0.01f)
        if (!agent->setDestination(to)) return Status::Failure;
    return Status::Running;
}

void Seek::onEnd() {
    // The task may be ending because its object was disabled or destroyed, so the path is reset
    // only on an agent that still exists and is active.
    if (engine::NavMeshAgent* agent = agent_.get(); agent && agent->isActiveAndEnabled()) agent->resetPath();
    agent_.reset();
}

void Seek::describe(TaskSchema<Seek>& s) { s.field("target", &Seek::target).field("arriveDistance", &Seek::arriveDistance); }

// ---- Flee

void Flee::onStart() { agent_ = owner().getComponent<engine::NavMeshAgent>(); }

Status Flee::onUpdate() {
    engine::GameObject* from = target.get().get();
    engine::NavMeshAgent* agent = agent_.get();
    if (!agent || !from) return Status::Failure;
    glm::vec3 me = owner().transform().position();
    glm::vec3 them = from->transform().position();
    // Being far enough away at the first update succeeds without moving.
    if (flatDistance(me, them) >= fleeDistance.get()) return Status::Success;
    // The destination is renewed at each update, since both sides may move. With the threat at the
    // origin, the owner at x 3, z 4 and lookAhead 5, the direction is (0.6, 0, 0.8) and the
    // destination x 6, z 8.
    glm::vec3 away{me.x - them.x, 0.0f, me.z - them.z};
    float len = std::sqrt(away.x * away.x + away.z * away.z);
    away = len > 1e-4f ? away / len : glm::vec3(1.0f, 0.0f, 0.0f);   // on top of it: any way out
    if (!agent->setDestination(me + away * lookAhead.get())) return Status::Failure;
    return Status::Running;
}

void Flee::onEnd() {
    if (engine::NavMeshAgent* agent = agent_.get(); agent && agent->isActiveAndEnabled()) agent->resetPath();
    agent_.reset();
}

void Flee::describe(TaskSchema<Flee>& s) {
    s.field("target", &Flee::target).field("fleeDistance", &Flee::fleeDistance).field("lookAhead", &Flee::lookAhead);
}

// ---- Wander

void Wander::onStart() {
    agent_ = owner().getComponent<engine::NavMeshAgent>();
    // Taken at each start, so a Wander that is restarted roams around wherever the object stands
    // then.
    home_ = owner().transform().position();
    // Drops a path left from before; otherwise the first update would follow it to its end before
    // choosing a point within range.
    if (engine::NavMeshAgent* agent = agent_.get()) agent->resetPath();
}

// Does not succeed by itself: it stays Running until it is aborted or fails for want of an agent
// or a destination.
Status Wander::onUpdate() {
    engine::NavMeshAgent* agent = agent_.get();
    if (!agent) return Status::Failure;
    // The margin lets a new point be chosen although the agent halts slightly short: with a
    // stoppingDistance of 0.5, at 0.6 or less.
    if (!agent->hasPath() || agent->remainingDistance() <= agent->stoppingDistance + 0.1f) {
        // The circle's y becomes the world's z. A point (0.5, -0.5) with range 10 lies 5 along x
        // and -5 along z from home_.
        glm::vec2 p = engine().random().insideUnitCircle() * range.get();
        if (!agent->setDestination(home_ + glm::vec3(p.x, 0.0f, p.y))) return Status::Failure;
    }
    return Status::Running;
}

void Wander::onEnd() {
    if (engine::NavMeshAgent* agent = agent_.get(); agent && agent->isActiveAndEnabled()) agent->resetPath();
    agent_.reset();
}

void Wander::describe(TaskSchema<Wander>& s) { s.field("range", &Wander::range); }

// ---- Wait

void Wait::onStart() { started_ = engine().time(); }

// The duration is read at each update, so a bound variable can lengthen or shorten a wait under
// way. Zero succeeds at the first update.
Status Wait::onUpdate() { return engine().time() - started_ >= duration.get() ? Status::Success : Status::Running; }

void Wait::describe(TaskSchema<Wait>& s) { s.field("duration", &Wait::duration); }

// ---- WithinDistance

Status WithinDistance::onUpdate() {
    // Measures in three dimensions, unlike the movement tasks, and compares squares to spare the
    // root: a distance of 5 gives a reach of 25.
    const glm::vec3 from = owner().transform().position();
    const float reach = distance.get() * distance.get();
    auto squared = [&](const engine::GameObject& o) {
        const glm::vec3 d = o.transform().position() - from;
        return glm::dot(d, d);
    };
    // Without a tag only `target` is tested, and returnedObject is left alone.
    if (objectTag.get().empty()) {
        engine::GameObject* other = target.get().get();
        return other && squared(*other) <= reach ? Status::Success : Status::Failure;
    }
    engine::GameObject* nearest = nullptr;
    // Starts at the limit, and a tie is accepted only while nothing is found, so an object exactly
    // at reach counts. With reach 25, squared distances 25, 25, 16 select the first, skip the
    // second and end on the third.
    float best = reach;
    for (const ObjectRef& ref : TreeSystem::instance(engine()).objectsTagged(objectTag.get())) {
        engine::GameObject* o = ref.get();
        // The tagged list can be up to a second old, so its entries may have been destroyed or
        // deactivated since.
        if (!o || o == &owner() || !o->activeInHierarchy()) continue;
        // The first of equally near objects (a root before the model it carries) is kept.
        if (const float d = squared(*o); d < best || (d == best && !nearest)) {
            best = d;
            nearest = o;
        }
    }
    // returnedObject keeps its earlier value when nothing is in reach.
    if (!nearest) return Status::Failure;
    returnedObject.set(ObjectRef(nearest));
    return Status::Success;
}

void WithinDistance::describe(TaskSchema<WithinDistance>& s) {
    s.field("target", &WithinDistance::target)
        .field("distance", &WithinDistance::distance)
        .field("objectTag", &WithinDistance::objectTag)
        .field("returnedObject", &WithinDistance::returnedObject);
}

// ---- SetVariable

Status SetVariable::onUpdate() {
    Variable* to = variable.get();
    const Variable* from = value.get();
    if (!to || !from) return Status::Failure;
    // assign() refuses a value of another type, which makes the task fail and leaves the variable
    // unchanged.
    return to->assign(*from) ? Status::Success : Status::Failure;
}

void SetVariable::describe(TaskSchema<SetVariable>& s) {
    s.field("variable", &SetVariable::variable).field("value", &SetVariable::value, &SetVariable::variable);
}

// ---- RandomChance

Status RandomChance::onUpdate() {
    float c = chance.get();
    // A draw of exactly 0 would pass the <= test below, so a chance of zero is settled without
    // drawing.
    if (c <= 0.0f) return Status::Failure;
    return engine().random().value() <= c ? Status::Success : Status::Failure;
}

void RandomChance::describe(TaskSchema<RandomChance>& s) { s.field("chance", &RandomChance::chance); }

// ---- HasReceivedEvent

Status HasReceivedEvent::onUpdate() { return tree().hasReceivedEvent(eventName.get()) ? Status::Success : Status::Failure; }

void HasReceivedEvent::describe(TaskSchema<HasReceivedEvent>& s) { s.field("eventName", &HasReceivedEvent::eventName); }

} // namespace bt
