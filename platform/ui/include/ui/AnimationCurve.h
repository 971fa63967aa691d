#pragma once

#include <vector>

namespace ui {

struct Keyframe {
    float time = 0, value = 0;
    float inTangent = 0, outTangent = 0;
};

// Cubic Hermite curve through its keys; with both tangents 0 a segment is the smooth step
// v0 + (v1 - v0)(3s^2 - 2s^3). Before the first key and after the last it holds the end value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve smooth(std::vector<std::pair<float, float>> points);

    float evaluate(float time) const;
    float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    const std::vector<Keyframe>& keys() const { return keys_; }
    void addKey(Keyframe key);

private:
    std::vector<Keyframe> keys_; // sorted by time
};

} // namespace ui
