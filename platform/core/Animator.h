#pragma once

#include <optional>
#include <string>

namespace Engine {

// What game logic reads of an animation state machine (the visual layer's
// animator implements it; tests use their own).
struct AnimatorStateInfo {
    std::string name;
    // Time in the state divided by its length: 1 once it has played through once,
    // growing past 1 while a looping state keeps playing.
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
};

class IAnimatorState {
public:
    virtual ~IAnimatorState() = default;
    // The state a layer is in; none when the layer does not exist or the machine is off.
    virtual std::optional<AnimatorStateInfo> CurrentState(int layer) const = 0;
};

}  // namespace Engine
