/*
 * Builds keyframe curves and samples them with cubic Hermite interpolation. The segment lookup is
 * a binary search, so construction and insertion both keep the keys sorted by time. Times outside
 * the keys hold the nearest end value, and a curve without keys gives 0.
 */
#include "ui/AnimationCurve.h"

#include <algorithm>

namespace ui {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::smooth(std::vector<std::pair<float, float>> points) {
    std::vector<Keyframe> keys;
    // Zero tangents make the curve flat at each key: from (0, 0) to (1, 10), time 0.25 gives
    // 1.5625 rather than 2.5.
    for (auto [t, v] : points) keys.push_back({t, v, 0, 0});
    return AnimationCurve(std::move(keys));
}

void AnimationCurve::addKey(Keyframe key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(it, key);
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The end checks above leave time strictly between the first and last key, so hi has a key
    // before it.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    const float s = (time - k0.time) / dt, s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, so dt scales them to the segment.
    return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * dt * k0.outTangent + (-2 * s3 + 3 * s2) * k1.value +
           (s3 - s2) * dt * k1.inTangent;
}

} // namespace ui
