/*
 * Drives agents in a straight line over the ground plane towards a destination, with limited
 * acceleration, braking and turning; it does not search for a way around obstacles. Walkable
 * ground is a process-wide list of boxes, consulted when a destination is set or an agent is
 * warped, not at each step. update() works out the wanted velocity, bends velocity_ towards it,
 * then moves and turns the transform.
 */
#include "engine/world/Navigation.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

namespace {
std::vector<Bounds>& areas() {
    static std::vector<Bounds> a;
    return a;
}
// Drops the height, so distance, steering and heading are measured on the ground plane only.
glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
} // namespace

void NavMesh::addArea(const Bounds& area) { areas().push_back(area); }
void NavMesh::clearAreas() { areas().clear(); }
bool NavMesh::isWalkable(glm::vec3 point) {
    // With no areas at all every point is walkable, so clearAreas() lifts the limits.
    if (areas().empty()) return true;
    return std::any_of(areas().begin(), areas().end(), [&](const Bounds& b) { return b.contains(point); });
}

bool NavMeshAgent::isOnNavMesh() const { return isActiveAndEnabled() && NavMesh::isWalkable(transform().position()); }

// A disabled agent, or one standing off the walkable areas, is refused and keeps its earlier path.
// The test is on the agent's own position, not on the target.
bool NavMeshAgent::setDestination(glm::vec3 target) {
    if (!isOnNavMesh()) return false;
    destination_ = target;
    hasPath_ = true;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0.0f;
    return glm::length(flat(destination_ - transform().position()));
}

void NavMeshAgent::resetPath() {
    hasPath_ = false;
    velocity_ = glm::vec3(0.0f);
}

// A position that is not walkable changes nothing. After a warp the agent stands still without a
// path and needs a new destination.
bool NavMeshAgent::warp(glm::vec3 position) {
    if (!NavMesh::isWalkable(position)) return false;
    transform().setPosition(position);
    velocity_ = glm::vec3(0.0f);
    hasPath_ = false;
    return true;
}

glm::vec3 NavMeshAgent::nextPosition() const { return transform().position(); }

void NavMeshAgent::update() {
    float dt = engine().deltaTime();
    if (dt <= 0.0f) return;
    glm::vec3 pos = transform().position();
    glm::vec3 want{0.0f};
    if (hasPath_ && !stopped_) {
        glm::vec3 to = flat(destination_ - pos);
        float dist = glm::length(to);
        // The floor of 1e-3 keeps the division by dist below away from 0 when the stopping
        // distance is 0.
        if (dist > std::max(stoppingDistance, 1e-3f)) {
            // The braking cap is the speed from which the agent can still stop in the distance
            // left: with acceleration 8 and 1 m to go, sqrt(2 * 8 * 1) = 4 m/s.
            float target = speed;
            // Slows down over the last stretch so it halts at the stopping distance.
            if (autoBraking && acceleration > 0.0f) target = std::min(target, std::sqrt(2.0f * acceleration * (dist - stoppingDistance)));
            want = to / dist * target;
        }
    }
    // An agent that is stopped, has arrived or has no path wants velocity 0, so it slows down
    // instead of halting at once. With acceleration 8 and a step of 0.1 s the velocity changes by
    // at most 0.8 m/s.
    glm::vec3 change = want - velocity_;
    float maxChange = acceleration * dt;
    float len = glm::length(change);
    velocity_ = len <= maxChange || len <= 0.0f ? want : velocity_ + change / len * maxChange;
    glm::vec3 step = velocity_ * dt;
    if (hasPath_) {
        // Cuts the step to the distance left, so a long frame does not carry the agent past its
        // stopping distance: a 0.5 m step with 0.2 m left is scaled by 0.4.
        float left = remainingDistance() - stoppingDistance;
        float s = glm::length(step);
        if (s > left && left >= 0.0f && s > 0.0f) step *= left / s;
    }
    if (updatePosition && glm::length(step) > 0.0f) transform().setPosition(pos + step);
    // A velocity near 0 has no direction to normalize, so the agent keeps its heading.
    if (updateRotation && glm::length(flat(velocity_)) > 1e-4f) {
        glm::vec3 d = glm::normalize(flat(velocity_));
        glm::quat goal = math::lookRotation(d);
        glm::quat now = transform().rotation();
        float angle = glm::degrees(glm::angle(glm::inverse(now) * goal));
        // Takes the share of the remaining turn that the angular speed allows: 120 degrees per
        // second over 0.1 s is 12, so with 48 degrees to go t is 0.25.
        float t = angle > 0.0f ? std::min(1.0f, angularSpeed * dt / angle) : 1.0f;
        transform().setRotation(glm::slerp(now, goal, t));
    }
}

// The path is kept, so an agent that is enabled again sets off from rest towards the same
// destination.
void NavMeshAgent::onDisable() { velocity_ = glm::vec3(0.0f); }

void NavMeshAgent::describe(Schema<NavMeshAgent>& s) {
    s.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking);
}

} // namespace engine
