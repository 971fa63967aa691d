#pragma once

#include "engine/world/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Layer masks: bit n stands for layer n.
constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
constexpr std::uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

// Whether a query reports trigger colliders; UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Handles into the world: slot plus generation; a stale handle never resolves.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
};

struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Constraint bits as the game stores them in masks (122, 116, ...).
enum RigidbodyConstraints : int {
    CONSTRAINTS_NONE = 0,
    FREEZE_POSITION_X = 2,
    FREEZE_POSITION_Y = 4,
    FREEZE_POSITION_Z = 8,
    FREEZE_ROTATION_X = 16,
    FREEZE_ROTATION_Y = 32,
    FREEZE_ROTATION_Z = 64,
    FREEZE_POSITION = 14,
    FREEZE_ROTATION = 112,
    FREEZE_ALL = 126,
};

struct BodyState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f}; // radians per second, world axes
    glm::vec3 centerOfMass{0.0f};    // own axes
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = CONSTRAINTS_NONE;
    // Continuous force and torque gathered for the next step, then cleared.
    glm::vec3 pendingForce{0.0f};
    glm::vec3 pendingTorque{0.0f};
};

struct ColliderConfig {
    bool enabled = true;
    bool trigger = false;
    int layer = 0;
    // Colliders with the same non-zero group never touch each other (parts of one object or one body).
    std::uint32_t group = 0;
    // A character controller's capsule: collides with solid shapes like a body.
    bool controller = false;
    // Owner cookie for the layer above (the component); the world never reads it.
    void* user = nullptr;
};

enum class ContactKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    ColliderId a;
    ColliderId b;
    ShapeContact contact;        // normal from b towards a
    glm::vec3 relativeVelocity{0.0f}; // velocity of a minus velocity of b
};

struct QueryHit {
    ColliderId collider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

struct CharacterMoveResult {
    glm::vec3 displacement{0.0f};
    bool grounded = false;
    bool sides = false;
    bool above = false;
};

// The state of the physics simulation, without knowledge of scene objects: shapes in world space, bodies,
// fixed steps that produce contact events, and queries. Deterministic: the same calls give the same results.
class PhysicsWorld {
public:
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    float contactSkin = 0.01f; // resting solids within this distance keep their contact
    // Pairs of layers whose colliders neither touch nor push each other (no contact events either).
    void ignoreLayerCollision(int a, int b, bool ignore);
    bool layersCollide(int a, int b) const;

    ColliderId addCollider(const WorldShape& shape, const ColliderConfig& config = {});
    // Drops the collider and its contacts without exit events.
    void removeCollider(ColliderId id);
    bool alive(ColliderId id) const;
    ColliderConfig& config(ColliderId id);
    const ColliderConfig& config(ColliderId id) const;
    void setShape(ColliderId id, const WorldShape& shape);
    const WorldShape& shape(ColliderId id) const;
    Bounds bounds(ColliderId id) const;
    void setBody(ColliderId id, BodyId body);
    BodyId bodyOf(ColliderId id) const;

    BodyId addBody(const BodyState& state = {});
    void removeBody(BodyId id);
    bool alive(BodyId id) const;
    BodyState& body(BodyId id);
    const BodyState& body(BodyId id) const;
    void addForce(BodyId id, glm::vec3 force, ForceMode mode);
    void addTorque(BodyId id, glm::vec3 torque, ForceMode mode);
    glm::vec3 pointVelocity(BodyId id, glm::vec3 worldPoint) const;

    // One fixed step: integrate the bodies, push dynamic bodies out of solids, then find the contacts and
    // compare them with the previous step's to give enter/stay/exit events (in pair order).
    void step(float dt);
    const std::vector<ContactEvent>& events() const { return events_; }

    std::optional<QueryHit> raycast(const Ray& ray, float maxDistance, std::uint32_t mask = ALL_LAYERS,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Every hit, nearest first.
    std::vector<QueryHit> raycastAll(const Ray& ray, float maxDistance, std::uint32_t mask = ALL_LAYERS,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    std::optional<QueryHit> linecast(glm::vec3 from, glm::vec3 to, std::uint32_t mask = ALL_LAYERS,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    // Colliders touching the sphere, in creation-slot order.
    std::vector<ColliderId> overlapSphere(glm::vec3 center, float radius, std::uint32_t mask = ALL_LAYERS,
                                          QueryTriggers triggers = QueryTriggers::UseGlobal) const;

    // Moves a character controller's capsule by delta and slides it out of solid shapes.
    CharacterMoveResult moveCharacter(ColliderId capsule, glm::vec3 delta);

    std::size_t colliderCount() const { return liveColliders_; }

private:
    struct ColliderSlot {
        WorldShape shape;
        Bounds box;
        ColliderConfig config;
        BodyId body;
        std::uint32_t generation = 0;
        bool used = false;
    };
    struct BodySlot {
        BodyState state;
        std::vector<ColliderId> colliders;
        std::uint32_t generation = 0;
        bool used = false;
    };
    struct Pair {
        std::uint64_t key = 0; // low index in the high half
        ColliderId a, b;
        bool trigger = false;
        ShapeContact contact;
    };

    bool hitsTriggers(QueryTriggers t) const;
    bool solid(const ColliderSlot& s) const { return s.used && s.config.enabled && !s.config.trigger; }
    bool collide(const ColliderSlot& a, const ColliderSlot& b) const { return layersCollide(a.config.layer, b.config.layer); }
    bool moving(const ColliderSlot& s) const;
    void integrate(float dt);
    void resolveBodies();
    void translateBody(BodySlot& b, glm::vec3 d);
    void findPairs();
    glm::vec3 velocityOf(const ColliderSlot& s) const;
    bool pairAlive(const Pair& p) const;

    std::uint32_t ignoredLayers_[32] = {}; // bit b of row a: layers a and b do not collide
    std::vector<ColliderSlot> colliders_;
    std::vector<std::uint32_t> freeColliders_;
    std::vector<BodySlot> bodies_;
    std::vector<std::uint32_t> freeBodies_;
    std::vector<std::uint32_t> sweep_; // collider slots sorted by bounds min x, kept across steps
    std::vector<Pair> previous_, current_;
    std::vector<ContactEvent> events_;
    std::size_t liveColliders_ = 0;
};

} // namespace engine
