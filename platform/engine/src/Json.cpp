/*
 * Converts glm vectors and quaternions to and from JSON arrays of numbers. The functions sit in
 * namespace glm because nlohmann::json finds them by argument-dependent lookup.
 */
#include "engine/Json.h"

namespace glm {

namespace {
template <int N, class V>
void readArray(const nlohmann::json& j, V& v) {
    // The length must match exactly: [1, 2] is refused for a vec3. A non-numeric element throws
    // from get, after earlier ones were written to v.
    if (!j.is_array() || j.size() != N) throw nlohmann::json::type_error::create(302, "expected an array of " + std::to_string(N) + " numbers", &j);
    for (int i = 0; i < N; ++i) v[i] = j.at(i).get<float>();
}
} // namespace

void to_json(nlohmann::json& j, const vec2& v) { j = nlohmann::json::array({v.x, v.y}); }
void from_json(const nlohmann::json& j, vec2& v) { readArray<2>(j, v); }
void to_json(nlohmann::json& j, const vec3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
void from_json(const nlohmann::json& j, vec3& v) { readArray<3>(j, v); }
void to_json(nlohmann::json& j, const vec4& v) { j = nlohmann::json::array({v.x, v.y, v.z, v.w}); }
void from_json(const nlohmann::json& j, vec4& v) { readArray<4>(j, v); }
void to_json(nlohmann::json& j, const quat& q) { j = nlohmann::json::array({q.x, q.y, q.z, q.w}); }
void from_json(const nlohmann::json& j, quat& q) {
    vec4 v;
    readArray<4>(j, v);
    // The array order is x, y, z, w, but this constructor takes w first: [0, 0, 0, 1] becomes the
    // identity rotation.
    q = quat(v.w, v.x, v.y, v.z);
}

} // namespace glm
