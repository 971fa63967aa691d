#pragma once

#include "engine/Component.h"
#include "engine/Schema.h"
#include "engine/world/Geometry.h"

#include <vector>

namespace engine {

// The walkable ground: everywhere unless areas are given; agents walk straight lines over it.
class NavMesh {
public:
    static void addArea(const Bounds& area);
    static void clearAreas();
    static bool isWalkable(glm::vec3 point);
};

// Moves its object straight towards a destination at its speed, accelerating and stopping short.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f; // degrees per second
    float acceleration = 8.0f;   // 0 freezes an agent at rest
    float stoppingDistance = 0.0f;
    bool updatePosition = true;
    bool updateRotation = true;
    bool autoBraking = true;

    bool setDestination(glm::vec3 target);
    glm::vec3 destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    float remainingDistance() const;
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }
    void resetPath();
    bool warp(glm::vec3 position);
    bool isOnNavMesh() const;
    glm::vec3 velocity() const { return velocity_; }
    void setVelocity(glm::vec3 v) { velocity_ = v; }
    glm::vec3 nextPosition() const;

    void update() override;
    void onDisable() override;
    static void describe(Schema<NavMeshAgent>& s);

private:
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasPath_ = false;
    bool stopped_ = false;
};

} // namespace engine
