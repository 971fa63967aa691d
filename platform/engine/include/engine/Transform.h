#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class WorldSystems;

enum class Space { Self, World };

// Pose of a scene object: local position, rotation and scale relative to the parent.
// Left-handed axes as the game expects: +X right, +Y up, +Z forward. Euler angles are degrees, applied
// z, then x, then y.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) { touch(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local pose.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) { assign(localPosition_, p); }
    void setLocalRotation(const glm::quat& r) { assign(localRotation_, glm::normalize(r)); }
    void setLocalScale(const glm::vec3& s) { assign(localScale_, s); }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& r);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 left() const { return -right(); }
    glm::vec3 back() const { return -forward(); }
    glm::vec3 down() const { return -up(); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform& root();
    // keepWorldPose: the world pose stays as it was (the default); otherwise the local pose is kept.
    void setParent(Transform* parent, bool keepWorldPose = true);
    void detach() { setParent(nullptr, true); }
    // Parent to `parent` with identity local pose (position 0, rotation identity, scale 1).
    void attachAtOrigin(Transform& parent);
    int childCount() const { return int(children_.size()); }
    Transform* child(int index) const;
    Transform* firstChild() const { return children_.empty() ? nullptr : children_.front(); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "a/b/c" down the tree; inactive children count.
    Transform* find(std::string_view nameOrPath) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform& ancestor) const;   // true for itself too
    void detachChildren();

    // Moves and turns.
    void translate(const glm::vec3& delta, Space space = Space::Self);
    void rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void lookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
        lookAt(target.position(), worldUp);
    }

    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
    glm::vec3 transformVector(const glm::vec3& v) const;
    glm::vec3 inverseTransformVector(const glm::vec3& v) const;

    // Change stamps. Every change of a local pose or of a parent takes a new stamp from one process-wide
    // clock, so a reader that kept the clock's value tells a transform that moved since without comparing
    // poses.
    static std::uint64_t clock() { return clock_.load(std::memory_order_relaxed); }
    std::uint64_t changed() const { return changed_; }
    // Moves on each time any transform gets or loses a parent.
    static std::uint64_t structureClock() { return structureClock_.load(std::memory_order_relaxed); }

private:
    friend class GameObject;
    friend class Engine;
    friend class Collider;
    friend class WorldSystems;
    void removeChild(Transform* child);
    void touch() {
        changed_ = clock_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (watched_ && notedAt_ != noteEpoch_.load(std::memory_order_relaxed)) note();
    }
    // Physics watch. A transform with a collider on it or below it is watched (and stays so); a change of a
    // watched one tells the physics world of its engine, once between two of the world's syncs, so a sync
    // takes again only the shapes under transforms that changed.
    void note();
    void watchUp();
    void parentChanged();
    template <class V>
    void assign(V& field, const V& value) {
        if (field == value) return;
        field = value;
        touch();
    }

    static inline std::atomic<std::uint64_t> clock_{0};
    static inline std::atomic<std::uint64_t> structureClock_{0};
    // Moves on at every sync of a physics world: a transform noted before it is noted again after.
    static inline std::atomic<std::uint64_t> noteEpoch_{1};
    // Set by the physics worlds: takes the note of a watched transform; false when its engine has no world.
    static inline bool (*noteHandler_)(Transform&) = nullptr;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t changed_ = 0;
    std::uint64_t notedAt_ = 0;      // the note epoch of the last note
    Collider* colliders_ = nullptr;  // the colliders of this object in a physics world, linked through them
    bool watched_ = false;
    bool carriesParts_ = false;      // its colliders and those below it are one mover's parts (Collider::carryParts)
};

} // namespace engine
