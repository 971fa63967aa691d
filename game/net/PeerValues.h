#pragma once
// Numbers other clients send in relayed rows: only finite values in the ranges the game uses are taken.

#include "gswire/Value.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace game::peer {

// Farther out than any scene reaches.
inline constexpr float WORLD_LIMIT = 100000.0f;

inline bool finite(float v) { return std::isfinite(v); }

// A point of the world; none when missing, not three numbers, not finite or beyond the world.
inline std::optional<glm::vec3> point(const gs::Object& m, std::string_view key) {
    const std::vector<float>* p = m.getFloatArray(key);
    if (!p || p->size() != 3) return std::nullopt;
    for (float v : *p)
        if (!finite(v) || std::fabs(v) > WORLD_LIMIT) return std::nullopt;
    return glm::vec3{(*p)[0], (*p)[1], (*p)[2]};
}

// A rotation sent as x, y, z, w: a zero or non-finite one is refused, others are made unit length.
inline std::optional<glm::quat> rotation(const std::vector<float>* q) {
    if (!q || q->size() != 4) return std::nullopt;
    for (float v : *q)
        if (!finite(v)) return std::nullopt;
    const glm::quat r((*q)[3], (*q)[0], (*q)[1], (*q)[2]);
    const float length = glm::length(r);
    if (!finite(length) || length < 1e-6f) return std::nullopt;
    return r / length;
}

// A number within [low, high]; none when missing or outside (NaN included).
inline std::optional<float> within(const gs::Object& m, std::string_view key, float low, float high) {
    const auto v = m.getFloat(key);
    if (!v || !(*v >= low && *v <= high)) return std::nullopt;
    return v;
}

} // namespace game::peer
