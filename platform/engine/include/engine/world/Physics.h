#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "engine/world/PhysicsWorld.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Rigidbody;
class Transform;
class WorldSystems;

// A shape on a scene object that touches others on fixed steps and answers ray queries. The shape follows
// the object's transform; `center` and the sizes are in the object's own axes.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.0f};

    Bounds bounds() const;
    // The nearest point of the collider (the point itself when inside).
    glm::vec3 closestPoint(glm::vec3 point) const;
    glm::vec3 closestPointOnBounds(glm::vec3 point) const { return bounds().closestPoint(point); }
    Rigidbody* attachedRigidbody() const;
    // The colliders of `object` and of everything below it become parts of one mover that never touch each
    // other, as a character controller's parts do (a fighter's limbs, body and volumes). A character
    // controller above a collider still carries it.
    static void carryParts(GameObject& object);
    // The shape as the physics world holds it now.
    virtual WorldShape worldShape() const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Internal: the world's handle and the sync of this collider's pose and settings.
    ColliderId physicsId() const { return id_; }
    void syncToWorld();
    void syncToWorld(WorldSystems& world);

protected:
    virtual bool isController() const { return false; }
    // The settings the shape is made from; a sync rebuilds the shape only when these or the pose changed.
    using ShapeInputs = std::array<float, 8>;
    virtual ShapeInputs shapeInputs() const = 0;
    ColliderId id_;

private:
    friend class Rigidbody;
    friend class WorldSystems;
    void unregister();
    void link();
    void unlink();
    void refreshBody() const;
    bool bodyStale(const WorldSystems* world) const;
    // Whether the next sync has anything to take: a pose, a setting or a body that changed.
    bool syncDue(const WorldSystems& world) const;
    mutable Rigidbody* body_ = nullptr;
    // The object whose character controller carries this collider (itself, or one above it), else the nearest
    // one at or above that carries its parts: a mover never touches the parts it carries.
    mutable const GameObject* carrier_ = nullptr;
    // Where the object hung when the body was last looked up; a move in the tree looks again. Looked at only
    // when some transform got a new parent since structureSeen_ (the transforms' structure clock).
    mutable const Transform* parentSeen_ = nullptr;
    mutable const Transform* rootSeen_ = nullptr;
    mutable std::uint64_t bodyEpochSeen_ = 0;
    mutable std::uint64_t structureSeen_ = 0;
    mutable bool bodyKnown_ = false;
    // The next collider of the same object in the world, on its transform's list.
    Collider* nextOnObject_ = nullptr;
    bool linked_ = false;
    // Set when a transform on the chain of parents changed since the shape was taken.
    bool poseDirty_ = true;
    ShapeInputs inputsSeen_{};
    bool triggerSeen_ = false;
    bool shapeValid_ = false;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    WorldShape worldShape() const override;
    static void describe(Schema<SphereCollider>& s);

protected:
    ShapeInputs shapeInputs() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};
    WorldShape worldShape() const override;
    static void describe(Schema<BoxCollider>& s);

protected:
    ShapeInputs shapeInputs() const override { return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0}; }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1; // 0 x, 1 y, 2 z
    WorldShape worldShape() const override;
    static void describe(Schema<CapsuleCollider>& s);

protected:
    ShapeInputs shapeInputs() const override { return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0}; }
};

// The collider of a terrain: its flat surface, `size` wide and long from the object's position.
class TerrainCollider : public Collider {
public:
    glm::vec3 size{1000.0f, 600.0f, 1000.0f};
    WorldShape worldShape() const override;
    static void describe(Schema<TerrainCollider>& s);
    float terrainHeight() const;

protected:
    ShapeInputs shapeInputs() const override { return {size.x, size.y, size.z, terrainHeight(), 0, 0, 0, 0}; }
};

enum CollisionFlags : int { COLLIDED_NONE = 0, COLLIDED_SIDES = 1, COLLIDED_ABOVE = 2, COLLIDED_BELOW = 4 };

// A capsule that moves by a displacement and slides along solid shapes; grounded when the last move ended on
// ground.
class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;

    CollisionFlags move(glm::vec3 delta);
    // Moves at `speed` (units per second) across the frame time, with gravity.
    bool simpleMove(glm::vec3 speed);
    bool isGrounded() const { return grounded_; }
    glm::vec3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return flags_; }

    WorldShape worldShape() const override;
    void onEnable() override;
    void onDisable() override;
    static void describe(Schema<CharacterController>& s);

protected:
    ShapeInputs shapeInputs() const override { return {center.x, center.y, center.z, radius, height, 0, 0, 0}; }

protected:
    bool isController() const override { return true; }

private:
    bool grounded_ = false;
    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
    CollisionFlags flags_ = COLLIDED_NONE;
};

// A simulated body: gravity, forces, velocity. It moves its object and the colliders under it.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    int constraints() const { return constraints_; }
    void setConstraints(int mask);
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(glm::vec3 c);
    glm::vec3 worldCenterOfMass() const;
    glm::vec3 position() const;

    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    glm::vec3 getPointVelocity(glm::vec3 worldPoint) const;
    void movePosition(glm::vec3 p);
    void moveRotation(glm::quat r);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Schema<Rigidbody>& s);

    // Internal.
    BodyId physicsId() const { return id_; }
    void syncFromTransform();
    void writeToTransform();

private:
    BodyState* live() const; // the world's state while the body is in one
    void pushSettings();
    BodyId id_;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    int constraints_ = CONSTRAINTS_NONE;
    glm::vec3 centerOfMass_{0.0f};
    glm::vec3 velocity_{0.0f}; // kept while outside a world
    glm::vec3 angularVelocity_{0.0f};
};

// A wheel as state: steering, torques, and the ground under it found by a ray down the suspension.
class WheelCollider : public Component {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    float mass = 20.0f;
    float steerAngle = 0.0f; // degrees about the object's up axis
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;

    struct WheelHit {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        float force = 0.0f;
        Collider* collider = nullptr;
    };
    std::optional<WheelHit> getGroundHit() const;
    bool isGrounded() const { return getGroundHit().has_value(); }
    void getWorldPose(glm::vec3& position, glm::quat& rotation) const;
    float rpm() const { return rpm_; }
    Rigidbody* attachedRigidbody() const;

    void fixedUpdate() override;
    static void describe(Schema<WheelCollider>& s);

private:
    float spin_ = 0.0f; // degrees
    float rpm_ = 0.0f;
};

// A 2D body's velocity; it moves its object in the x/y plane on fixed steps.
class Rigidbody2D : public Component {
public:
    glm::vec2 velocity{0.0f};
    float angularVelocity = 0.0f; // degrees per second
    bool isKinematic = false;
    float gravityScale = 0.0f;
    void fixedUpdate() override;
    static void describe(Schema<Rigidbody2D>& s);
};

// A joint to another body. The stand-in keeps a simulated body within the distance it stood from its connected
// body when the joint came into the world, as a slack link of a chain: no anchors, springs or angular limits.
class Joint : public Component {
public:
    ~Joint() override;
    Ref<Rigidbody> connectedBody;
    float breakForce = 3.402823466e+38f;
    float breakTorque = 3.402823466e+38f;
    bool enableCollision = false;
    static void describe(Schema<Joint>& s);
    void onEnable() override;
    void onDisable() override;

    // Internal: pulls the body back within its length after a physics step.
    void constrain();

private:
    float length_ = -1.0f;  // measured on the first step with both bodies
};
// The kinds read the joint's fields from a template too.
class FixedJoint : public Joint {
public:
    static void describe(Schema<FixedJoint>& s) { s.inherit<Joint>(); }
};
class HingeJoint : public Joint {
public:
    static void describe(Schema<HingeJoint>& s) { s.inherit<Joint>(); }
};
class CharacterJoint : public Joint {
public:
    static void describe(Schema<CharacterJoint>& s) { s.inherit<Joint>(); }
};
class SpringJoint : public Joint {
public:
    static void describe(Schema<SpringJoint>& s) { s.inherit<Joint>(); }
};
class ConfigurableJoint : public Joint {
public:
    static void describe(Schema<ConfigurableJoint>& s) { s.inherit<Joint>(); }
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // towards this object
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision hook receives; the pointers are valid for the call.
struct Collision {
    Collider* collider = nullptr; // the other collider
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    glm::vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject() const;
    Transform* transform() const;
};

// Queries and settings of the current engine's physics.
class Physics {
public:
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << 2); // all but "Ignore Raycast"
    static constexpr float INFINITY_DISTANCE = 3.402823466e+38f;

    static std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = INFINITY_DISTANCE,
                                             int layerMask = DEFAULT_RAYCAST_LAYERS,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = INFINITY_DISTANCE,
                                             int layerMask = DEFAULT_RAYCAST_LAYERS,
                                             QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
    }
    // Nearest first.
    static std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = INFINITY_DISTANCE,
                                              int layerMask = DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::optional<RaycastHit> linecast(glm::vec3 from, glm::vec3 to, int layerMask = DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    static std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, int layerMask = -1,
                                                QueryTriggers triggers = QueryTriggers::UseGlobal);

    static glm::vec3 gravity();
    static void setGravity(glm::vec3 g);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);
    // Colliders of the two layers pass through each other: no push, no contact event (queries still see both).
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    // Reads every collider's transform now (queries do it themselves unless autoSyncTransforms is off).
    static void syncTransforms();
    static bool autoSyncTransforms();
    static void setAutoSyncTransforms(bool on);
};

// A terrain: height, size and steepness by normalised coordinates. `heights` is a grid of sample heights
// above the object's position, rows along z (v) and columns along x (u), spread evenly over `size` and
// interpolated between samples; without samples the terrain is flat at `surfaceHeight`.
class Terrain : public Component {
public:
    glm::vec3 size{1000.0f, 600.0f, 1000.0f};
    float surfaceHeight = 0.0f; // above the object's position, when there are no samples
    std::vector<std::vector<float>> heights;

    glm::vec3 getPosition() const;
    // World-space height of the surface at normalised (u, v), relative to the terrain's position.
    float getInterpolatedHeight(float u, float v) const;
    float getSteepness(float u, float v) const; // degrees
    glm::vec3 getInterpolatedNormal(float u, float v) const;
    // Surface height under a world point, relative to the terrain's position.
    float sampleHeight(glm::vec3 worldPosition) const;

    static Terrain* activeTerrain();
    void awake() override;
    static void describe(Schema<Terrain>& s);

private:
    struct Cell {
        float h00, h10, h01, h11;   // corners: (u, v), (u+1, v), (u, v+1), (u+1, v+1)
        float fx, fz;               // position inside the cell, 0..1
    };
    bool hasSamples() const;
    Cell cellAt(float u, float v) const;
};

} // namespace engine
