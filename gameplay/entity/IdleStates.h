#pragma once

// Idle variation: a behaviour on an animation state machine's states that, each
// time the idle state is entered, switches on one of the idle variations at
// random by weight (a boolean parameter each), and every variation off on
// entering any state.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/Animator.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::Gameplay::Entity {

class IdleStatesBehaviour final : public Engine::StateMachineBehaviour {
public:
    struct AnimationWithWeight {
        std::string _name;  // a boolean parameter of the state machine
        int _weight = 0;
    };
    // A whole number from `min` to `max` inclusive.
    using RandomRange = std::function<int(int min, int max)>;

    // Logs what makes the variation impossible.
    IdleStatesBehaviour(std::string idleAnimationName, std::vector<AnimationWithWeight> animations,
                        RandomRange random = {});

    void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& state,
                      int layer) override;
    int AllWeight() const { return _allWeight; }

    // "IdleStates" behaviours in animator controllers:
    //   {"type": "IdleStates", "idleAnimationName": "Stand",
    //    "animationsWithWeight": [{"name": "stretch", "weight": 1}, ...]}
    static void RegisterKind(Engine::World& world);

private:
    std::string _idleAnimationName;
    std::vector<AnimationWithWeight> _animationsWithWeight;
    int _allWeight = 0;
    RandomRange _random;
    std::mt19937 _engine;
};

// Switches a state machine on and off from animation events.
class AnimatorEnabler final : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    void SetAnimator(Engine::Animator* animator) { _animator = animator; }
    void SetAnimatorEnable();
    void SetAnimatorDisable();
    // Events named "SetAnimatorEnable" and "SetAnimatorDisable".
    void OnAnimationEvent(const std::string& name) override;

    static void RegisterKind(Engine::ComponentRegistry& registry);

private:
    Engine::Animator* _animator = nullptr;
};

}  // namespace Stories::Gameplay::Entity
