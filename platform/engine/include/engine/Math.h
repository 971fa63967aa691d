#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>
#include <string>

// Small vector and rotation helpers in the game's conventions (degrees, +Z forward, z-x-y Euler order).
namespace engine::math {

inline constexpr float MAX_FLOAT = std::numeric_limits<float>::max();

// Rotation from Euler angles in degrees, applied z, then x, then y.
glm::quat euler(const glm::vec3& degrees);
glm::quat euler(float x, float y, float z);
glm::vec3 eulerAngles(const glm::quat& q);            // degrees, each in [0, 360)
glm::quat angleAxis(float degrees, const glm::vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a zero forward.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
float angle(const glm::quat& a, const glm::quat& b);  // degrees
float angle(const glm::vec3& a, const glm::vec3& b);  // degrees, unsigned
float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);   // t clamped to [0, 1]
glm::quat nlerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
bool isIdentity(const glm::quat& q);
glm::vec3 normalizeSafe(const glm::vec3& v);           // zero stays zero
float distance(const glm::vec3& a, const glm::vec3& b);
float sqrDistance(const glm::vec3& a, const glm::vec3& b);
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t);   // t clamped
glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep);
float sign(float v);                                   // 1 for v >= 0, else -1 (as the game expects)
float clamp01(float v);
float lerp(float a, float b, float t);                 // t clamped
float inverseLerp(float a, float b, float v);
float moveTowards(float from, float to, float maxStep);
float deltaAngle(float fromDeg, float toDeg);
// Culture-free float text: point as separator, up to 7 significant digits, no trailing zeros.
std::string floatText(float v);

} // namespace engine::math
