/*
 * Tests spheres, capsules and oriented boxes against each other and against rays, all in world
 * space. Round shapes are a segment from a to b with a radius, a sphere being a segment of no
 * length, so a single routine covers their pairs. shapeContact picks the routine for a pair and
 * returns a normal pointing from the second shape to the first, with positive depth for overlap.
 * Gaps up to skin still count as contacts, with negative depth. Ray distances rely on a unit
 * direction.
 */
#include "engine/world/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Compared with plain lengths and with squared ones; as a squared length it stands for a segment
// of 0.001.
constexpr float EPS = 1e-6f;

// Column i is the box's own axis i in world space and pairs with halfExtents[i]. The rotation has
// to be a unit quaternion for the columns to be unit length.
glm::mat3 axesOf(const WorldShape& box) { return glm::mat3_cast(box.rotation); }

// Supplies a unit normal where the shapes give no direction: the normalized argument, or world up
// when that is near zero too.
glm::vec3 anyPerpendicularUp(glm::vec3 fallback) {
    float len = glm::length(fallback);
    return len > EPS ? fallback / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Closest points between segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection 5.1.9).
void closestSegmentSegment(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& c1, glm::vec3& c2) {
    // The parameters s and t, each from 0 to 1, locate the closest points on the first and second
    // segment; a and e are the squared lengths. Points in place of segments are split off first
    // because the general solution divides by both.
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= EPS && e <= EPS) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= EPS) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= EPS) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Near-parallel segments have no unique closest pair and a denominator close to zero,
            // so s starts at 0 and t follows from it.
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t has been clamped, the old s no longer fits and is solved again. For
            // (0,0,0)-(1,0,0) against (3,1,0)-(3,2,0), t comes out as -1 and becomes 0, s is
            // clamped to 1, and the points are (1,0,0) and (3,1,0).
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

glm::vec3 closestPointOnBox(const WorldShape& box, const glm::mat3& ax, glm::vec3 p) {
    glm::vec3 d = p - box.center;
    glm::vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        // The offset is clamped along each box axis: with a half extent of 1, an offset of 3
        // becomes 1 and 0.4 stays. A point inside the box therefore comes back as itself, apart
        // from rounding.
        float dist = std::clamp(glm::dot(d, ax[i]), -box.halfExtents[i], box.halfExtents[i]);
        q += dist * ax[i];
    }
    return q;
}

glm::vec3 closestPointOnBox(const WorldShape& box, glm::vec3 p) { return closestPointOnBox(box, axesOf(box), p); }

// Penetration of a point inside a box: the nearest face's outward normal and how deep the point lies.
void pointInsideBox(const WorldShape& box, glm::vec3 p, glm::vec3& normal, float& depth) {
    glm::mat3 ax = axesOf(box);
    glm::vec3 d = p - box.center;
    depth = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        float local = glm::dot(d, ax[i]);
        // Distance left to the nearer of the two faces on this axis. For half extents (1, 2, 1)
        // and local (0.8, 0, 0) the values are 0.2, 2 and 1, so the +x face wins with depth 0.2.
        // On a tie the earlier axis is kept.
        float pen = box.halfExtents[i] - std::fabs(local);
        if (pen < depth) {
            depth = pen;
            normal = local >= 0.0f ? ax[i] : -ax[i];
        }
    }
}

std::optional<ShapeContact> roundRound(const WorldShape& a, const WorldShape& b, float skin) {
    glm::vec3 c1, c2;
    closestSegmentSegment(a.a, a.b, b.a, b.b, c1, c2);
    glm::vec3 d = c1 - c2;
    float dist = glm::length(d);
    float depth = a.radius + b.radius - dist;
    // Radii of 1 and 1 at distance 1.5 give depth 0.5. At distance 2.05 the depth is -0.05, which
    // is still reported if skin is 0.1.
    if (depth < -skin) return std::nullopt;
    glm::vec3 n = dist > EPS ? d / dist : anyPerpendicularUp(a.center - b.center);
    return ShapeContact{n, depth, c2 + n * b.radius};
}

std::optional<ShapeContact> roundBox(const WorldShape& r, const WorldShape& box, float skin) {
    // A sphere's segment is one point: the first closest point is the last. The box's axes are taken once.
    const glm::mat3 ax = axesOf(box);
    // Finds the closest pair by alternating projections: from the segment to the box, then back to
    // the segment, up to four more times. This converges towards the answer and is not an exact
    // solution for capsules.
    glm::vec3 p = closestPointOnSegment(box.center, r.a, r.b);
    glm::vec3 q = closestPointOnBox(box, ax, p);
    for (int i = 0; i < 4 && r.a != r.b; ++i) {
        p = closestPointOnSegment(q, r.a, r.b);
        q = closestPointOnBox(box, ax, p);
    }
    glm::vec3 d = p - q;
    float dist = glm::length(d);
    if (dist > EPS) {
        float depth = r.radius - dist;
        if (depth < -skin) return std::nullopt;
        return ShapeContact{d / dist, depth, q};
    }
    // The segment point lies in or on the box, so there is no separating direction to normalize.
    // The way out is through the nearest face plus the radius: radius 0.5 at 0.2 below the face
    // gives depth 0.7, with the contact on the face.
    glm::vec3 n;
    float inside;
    pointInsideBox(box, p, n, inside);
    return ShapeContact{n, r.radius + inside, p + n * inside};
}

std::optional<ShapeContact> boxBox(const WorldShape& a, const WorldShape& b, float skin) {
    glm::mat3 A = axesOf(a), B = axesOf(b);
    glm::vec3 t = a.center - b.center;
    float best = std::numeric_limits<float>::max();
    glm::vec3 bestAxis{0.0f, 1.0f, 0.0f};
    // Separating axis test: both boxes are projected onto the axis and their half widths compared
    // with the centre distance. Half widths of 1 and 1 at distance 1.5 overlap by 0.5. It returns
    // false when the gap exceeds skin, and otherwise remembers the axis of least overlap, turned
    // to point towards a.
    auto test = [&](glm::vec3 axis) -> bool {
        float len = glm::length(axis);
        if (len < 1e-5f) return true; // parallel edges: covered by the face axes
        axis /= len;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.halfExtents[i] * std::fabs(glm::dot(A[i], axis));
            rb += b.halfExtents[i] * std::fabs(glm::dot(B[i], axis));
        }
        float dist = glm::dot(t, axis);
        float overlap = ra + rb - std::fabs(dist);
        if (overlap < -skin) return false;
        if (overlap < best) {
            best = overlap;
            bestAxis = dist >= 0.0f ? axis : -axis;
        }
        return true;
    };
    // Face axes go first. Since a later axis must beat the best overlap strictly, an edge axis
    // with an equal overlap does not replace a face.
    for (int i = 0; i < 3; ++i)
        if (!test(A[i]) || !test(B[i])) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(glm::cross(A[i], B[j]))) return std::nullopt;
    return ShapeContact{bestAxis, best, closestPointOnBox(b, a.center)};
}

// Solves the quadratic without its leading coefficient, which holds for a unit direction only.
// From (0,0,-3) along +z at a unit sphere in the origin, b is -3, cc is 8 and disc is 1, so the
// distance is 3 - 1 = 2.
std::optional<float> raySphere(glm::vec3 c, float r, const Ray& ray) {
    glm::vec3 m = ray.origin - c;
    float b = glm::dot(m, ray.direction);
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.0f) return std::nullopt; // starts inside
    if (b > 0.0f) return std::nullopt;
    float disc = b * b - cc;
    if (disc < 0.0f) return std::nullopt;
    return -b - std::sqrt(disc);
}

} // namespace

glm::vec3 closestPointOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 <= EPS) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

std::optional<float> Bounds::intersectRay(const Ray& ray) const {
    // Starting at zero means an origin inside yields distance 0, unlike raycastShape, and a box
    // behind the ray fails because its exit is negative.
    float tmin = 0.0f, tmax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // Dividing by a near-zero component is avoided: such a ray either stays within this pair
        // of planes all along or misses.
        if (std::fabs(ray.direction[i]) < EPS) {
            if (ray.origin[i] < min[i] || ray.origin[i] > max[i]) return std::nullopt;
            continue;
        }
        float inv = 1.0f / ray.direction[i];
        float t1 = (min[i] - ray.origin[i]) * inv, t2 = (max[i] - ray.origin[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

WorldShape WorldShape::sphere(glm::vec3 c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.a = s.b = s.center = c;
    s.radius = r;
    return s;
}

WorldShape WorldShape::capsule(glm::vec3 a, glm::vec3 b, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = r;
    return s;
}

WorldShape WorldShape::box(glm::vec3 c, glm::quat rot, glm::vec3 half) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.a = s.b = s.center = c;
    s.rotation = rot;
    // Half extents must not be negative, because closestPointOnBox clamps between -h and +h and
    // needs that range in order.
    s.halfExtents = glm::abs(half);
    s.radius = 0.0f;
    return s;
}

Bounds WorldShape::bounds() const {
    if (kind == ShapeKind::Box) {
        glm::mat3 ax = axesOf(*this);
        glm::vec3 e{0.0f};
        // The world extent along x is the sum of each axis's |x| times its half extent. Half
        // extents of 1 turned 45 degrees about y reach 0.707 + 0.707 = 1.414.
        for (int i = 0; i < 3; ++i) e += glm::abs(ax[i]) * halfExtents[i];
        return {center - e, center + e};
    }
    glm::vec3 r(radius);
    return {glm::min(a, b) - r, glm::max(a, b) + r};
}

void WorldShape::translate(glm::vec3 d) {
    a += d;
    b += d;
    center += d;
}

glm::vec3 WorldShape::closestPoint(glm::vec3 p) const {
    if (kind == ShapeKind::Box) return closestPointOnBox(*this, p);
    glm::vec3 c = closestPointOnSegment(p, a, b);
    glm::vec3 d = p - c;
    float len = glm::length(d);
    // A point within the radius is its own closest point. With a radius of zero or more, this also
    // keeps a zero length out of the division.
    return len <= radius ? p : c + d * (radius / len);
}

std::optional<ShapeContact> shapeContact(const WorldShape& a, const WorldShape& b, float skin) {
    bool boxA = a.kind == ShapeKind::Box, boxB = b.kind == ShapeKind::Box;
    if (!boxA && !boxB) return roundRound(a, b, skin);
    if (boxA && boxB) return boxBox(a, b, skin);
    if (boxB) return roundBox(a, b, skin);
    // roundBox wants the round shape first, so the arguments are swapped and the normal is flipped
    // back to point from b to a. The contact point needs no change and stays on the box.
    auto c = roundBox(b, a, skin);
    if (c) c->normal = -c->normal;
    return c;
}

std::optional<ShapeRayHit> raycastShape(const WorldShape& s, const Ray& ray, float maxDistance) {
    std::optional<ShapeRayHit> hit;
    auto consider = [&](float t, glm::vec3 normal) {
        if (t < 0.0f || t > maxDistance) return;
        if (!hit || t < hit->distance) hit = ShapeRayHit{t, ray.getPoint(t), normal};
    };
    if (s.kind == ShapeKind::Box) {
        glm::mat3 ax = axesOf(s);
        // For a rotation matrix the transpose is the inverse, so ray and box are compared in the
        // box's own axes.
        glm::vec3 o = glm::transpose(ax) * (ray.origin - s.center);
        glm::vec3 d = glm::transpose(ax) * ray.direction;
        glm::vec3 h = s.halfExtents;
        if (glm::all(glm::lessThanEqual(glm::abs(o), h))) return std::nullopt; // starts inside
        float tmin = 0.0f, tmax = std::numeric_limits<float>::max();
        int axis = -1;
        float sign = 1.0f;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < EPS) {
                if (std::fabs(o[i]) > h[i]) return std::nullopt;
                continue;
            }
            float inv = 1.0f / d[i];
            float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
            // Moving along +axis the ray enters through the face at -h, whose normal is -axis; a
            // swap means the opposite. From local x = -3 along +x with h = 1, t1 is 2, t2 is 4 and
            // the normal is -x.
            float sg = -1.0f;
            if (t1 > t2) {
                std::swap(t1, t2);
                sg = 1.0f;
            }
            if (t1 > tmin) {
                tmin = t1;
                axis = i;
                sign = sg;
            }
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return std::nullopt;
        }
        if (axis < 0) return std::nullopt;
        consider(tmin, ax[axis] * sign);
        return hit;
    }
    if (s.kind == ShapeKind::Sphere) {
        if (auto t = raySphere(s.center, s.radius, ray)) {
            glm::vec3 p = ray.getPoint(*t);
            consider(*t, glm::normalize(p - s.center));
        }
        return hit;
    }
    // Capsule: starting inside misses, like the other shapes.
    glm::vec3 axisPoint = closestPointOnSegment(ray.origin, s.a, s.b);
    if (glm::length(ray.origin - axisPoint) <= s.radius) return std::nullopt;
    // Both ends are tested as whole spheres. Hits on the halves buried in the capsule do no harm,
    // since the ray crosses the real surface earlier and consider keeps the smaller distance.
    for (glm::vec3 c : {s.a, s.b})
        if (auto t = raySphere(c, s.radius, ray)) consider(*t, glm::normalize(ray.getPoint(*t) - c));
    glm::vec3 ab = s.b - s.a;
    float len = glm::length(ab);
    if (len > EPS) {
        glm::vec3 axis = ab / len;
        glm::vec3 m = ray.origin - s.a;
        // Dropping the part along the axis turns the endless cylinder into a circle in a plane.
        // For a capsule from (0,0,0) to (0,2,0) with radius 0.5 and a ray from (-3,1,0) along +x,
        // qa is 1, qb is -6 and qc is 8.75, so t is 2.5.
        glm::vec3 dPerp = ray.direction - axis * glm::dot(ray.direction, axis);
        glm::vec3 mPerp = m - axis * glm::dot(m, axis);
        float qa = glm::dot(dPerp, dPerp), qb = 2.0f * glm::dot(dPerp, mPerp),
              qc = glm::dot(mPerp, mPerp) - s.radius * s.radius;
        float disc = qb * qb - 4.0f * qa * qc;
        // A ray parallel to the axis has qa near zero and cannot enter through the side, which
        // leaves the end spheres.
        if (qa > EPS && disc >= 0.0f) {
            float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
            glm::vec3 p = ray.getPoint(t);
            float along = glm::dot(p - s.a, axis);
            // The cylinder counts between the two ends only; beyond them the spheres decide.
            if (along >= 0.0f && along <= len) {
                glm::vec3 onAxis = s.a + axis * along;
                consider(t, glm::normalize(p - onAxis));
            }
        }
    }
    return hit;
}

} // namespace engine
