/*
 * Builds curves of keys and evaluates them with cubic Hermite segments. Linear and Smooth work out
 * the tangents, the constructor sorts the keys by time, and Evaluate relies on that order for its
 * end checks and its binary search.
 */
#include "platform/ui/Curve.h"

#include <algorithm>

namespace Engine {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& points) {
    std::vector<Key> keys;
    for (const auto& [t, v] : points) {
        keys.push_back({t, v, 0, 0});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // An end key stands in for its own missing neighbour and so takes a one-sided slope. For
        // (0, 0), (1, 2), (3, 3) the slopes are 2, 1 and 0.5.
        const Key& prev = keys[i == 0 ? 0 : i - 1];
        const Key& next = keys[i + 1 < keys.size() ? i + 1 : i];
        float dt = next.time - prev.time;
        float slope = dt > 0 ? (next.value - prev.value) / dt : 0;
        keys[i].inTangent = keys[i].outTangent = slope;
    }
    return AnimationCurve(std::move(keys));
}

void AnimationCurve::Sort() {
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0;
    }
    if (time <= _keys.front().time) {
        return _keys.front().value;
    }
    if (time >= _keys.back().time) {
        return _keys.back().value;
    }
    // The end checks leave time strictly inside the curve, so the key found here has a
    // predecessor.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) {
        return b.value;
    }
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, hence their dt factor below.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace Engine
