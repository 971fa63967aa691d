#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }
};

// Axis-aligned box in world space.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    static Bounds fromCenterSize(glm::vec3 center, glm::vec3 size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    bool contains(glm::vec3 p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }
    bool intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    glm::vec3 closestPoint(glm::vec3 p) const { return glm::clamp(p, min, max); }
    void encapsulate(glm::vec3 p) { min = glm::min(min, p); max = glm::max(max, p); }
    void encapsulate(const Bounds& b) { min = glm::min(min, b.min); max = glm::max(max, b.max); }
    void expand(float amount) { min -= glm::vec3(amount * 0.5f); max += glm::vec3(amount * 0.5f); }
    std::optional<float> intersectRay(const Ray& ray) const;
};

enum class ShapeKind : unsigned char { Sphere, Box, Capsule };

// A collider's shape in world space. Spheres and capsules are "round" shapes: a segment a..b swept by a radius
// (a == b for a sphere). Boxes are oriented boxes.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float radius = 0.5f;
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 halfExtents{0.5f};

    static WorldShape sphere(glm::vec3 c, float r);
    static WorldShape capsule(glm::vec3 a, glm::vec3 b, float r);
    static WorldShape box(glm::vec3 c, glm::quat rot, glm::vec3 half);

    Bounds bounds() const;
    void translate(glm::vec3 d);
    glm::vec3 closestPoint(glm::vec3 p) const; // p itself when inside
};

// Overlap of two shapes: normal points from b towards a, depth > 0 means penetration. Shapes closer than
// `skin` count as touching (depth >= -skin), so resting bodies keep their contact.
struct ShapeContact {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float depth = 0.0f;
    glm::vec3 point{0.0f};
};

std::optional<ShapeContact> shapeContact(const WorldShape& a, const WorldShape& b, float skin = 0.0f);

struct ShapeRayHit {
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

// Rays that start inside a shape do not hit it.
std::optional<ShapeRayHit> raycastShape(const WorldShape& shape, const Ray& ray, float maxDistance);

glm::vec3 closestPointOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b);

} // namespace engine
