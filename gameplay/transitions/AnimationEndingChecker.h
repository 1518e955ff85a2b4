#pragma once

#include <string>

#include "platform/core/Animator.h"

namespace Stories::Utilities {

class AnimationEndingChecker {
public:
    // Whether layer 0 of `animator` is in the state `animationName` and has played
    // it through at least once (normalized time 1 or more). False without an animator.
    bool Check(const Engine::IAnimatorState* animator, const std::string& animationName) const;
};

}  // namespace Stories::Utilities
