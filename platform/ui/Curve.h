#pragma once

// A curve of keys (time, value, tangents in and out) evaluated with cubic Hermite
// segments, as authored curves are: [[t, v], ...] or [[t, v, in, out], ...].
// Keys without tangents get smooth ones (the slope between their neighbours).

#include <vector>

namespace Engine {

class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) { Sort(); }
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Keys from (time, value) pairs with smooth tangents.
    static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& points);

    // Before the first key and after the last, the curve holds their values.
    float Evaluate(float time) const;
    const std::vector<Key>& Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }

private:
    void Sort();
    std::vector<Key> _keys;
};

}  // namespace Engine
