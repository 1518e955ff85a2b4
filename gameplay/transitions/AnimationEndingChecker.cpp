/*
 * Decides from one reading of the animator's first layer whether a named state has run to its end,
 * remembering nothing between calls.
 */
#include "gameplay/transitions/AnimationEndingChecker.h"

namespace Stories::Utilities {

bool AnimationEndingChecker::Check(const Engine::IAnimatorState* animator,
                                   const std::string& animationName) const {
    if (!animator) {
        return false;
    }
    auto state = animator->CurrentState(0);
    return state && state->name == animationName && state->normalizedTime >= 1;
}

}  // namespace Stories::Utilities
