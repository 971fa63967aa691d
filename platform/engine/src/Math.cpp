/*
 * Rotation, vector and number helpers that take and return angles in degrees and compute in
 * radians. Euler angles go to a quaternion through euler and come back through eulerAngles, so the
 * two must keep the same axis order. The lerp, slerp and nlerp functions pass their factor through
 * clamp01 and do not run past either end. normalizeSafe turns a vector too short to have a
 * direction into zero, which angleAxis and lookRotation answer with the identity.
 */
#include "engine/Math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::math {

glm::quat euler(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so a vector is turned about z, then x, then y.
    return glm::normalize(qy * qx * qz);
}

glm::quat euler(float x, float y, float z) { return euler(glm::vec3(x, y, z)); }

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // -90 becomes 270 and 370 becomes 10; a value just under a full turn, such as 359.99995, snaps
    // to 0 so rounding noise does not show as 360.
    if (r >= 359.9999f) r = 0;
    return r;
}
} // namespace

glm::vec3 eulerAngles(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));   // m[col][row]
    auto at = [&](int r, int c) { return m[c][r]; };
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees the y and z turns share one axis and cannot be told apart, so the
    // whole turn goes to y and z is 0.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    glm::vec3 a = normalizeSafe(axis);
    if (a == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), a);
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 z = normalizeSafe(forward);
    if (z == glm::vec3(0.0f)) return glm::quat(1, 0, 0, 0);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) {
        // Forward along up: any right will do.
        x = glm::cross(std::abs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    // Recomputed from z and x, so the up passed in need not be perpendicular to forward.
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value. Differences under about 0.16
    // degrees come back as exactly 0, which rotateTowards tests for.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : glm::degrees(2.0f * std::acos(d));
}

float angle(const glm::vec3& a, const glm::vec3& b) {
    float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)));
}

float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float a = angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

glm::quat nlerp(const glm::quat& a, const glm::quat& b, float t) {
    t = clamp01(t);
    // Flipping the sign of b keeps its rotation but makes the blend take the shorter arc.
    glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                    a.z + (bb.z - a.z) * t));
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0) return to;
    // With 90 degrees to go and maxDegrees 30, the factor is 1/3.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / a));
}

bool isIdentity(const glm::quat& q) { return std::abs(glm::dot(q, glm::quat(1, 0, 0, 0))) > 1.0f - 1e-6f; }

glm::vec3 normalizeSafe(const glm::vec3& v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0.0f);
}

float distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }
float sqrDistance(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a - b, a - b); }
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * clamp01(t); }

glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    glm::vec3 d = to - from;
    float l = glm::length(d);
    if (l <= maxStep || l == 0) return to;
    return from + d / l * maxStep;
}

float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

float moveTowards(float from, float to, float maxStep) {
    if (std::abs(to - from) <= maxStep) return to;
    return from + sign(to - from) * maxStep;
}

float deltaAngle(float fromDeg, float toDeg) {
    // From 350 to 10: -340, plus 360, gives 20, the short way round. Results lie above -180 and go
    // up to 180.
    float d = std::fmod(toDeg - fromDeg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

std::string floatText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    std::string s = fmt::format("{:.7g}", v);   // fmt is locale-free by default
    return s;
}

} // namespace engine::math
