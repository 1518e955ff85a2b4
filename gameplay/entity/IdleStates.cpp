/*
 * Picks a random idle variation by weight when an animator enters its idle state, and lets
 * animation events turn an animator on or off. The constructor sums the weights once, and each
 * state entry draws against that total. Both kinds are built from template settings through their
 * registration functions.
 */
#include "gameplay/entity/IdleStates.h"

#include "platform/core/Log.h"
#include "platform/ui/Template.h"

namespace Stories::Gameplay::Entity {

IdleStatesBehaviour::IdleStatesBehaviour(std::string idleAnimationName,
                                         std::vector<AnimationWithWeight> animations,
                                         RandomRange random)
    : _idleAnimationName(std::move(idleAnimationName)),
      _animationsWithWeight(std::move(animations)),
      _random(std::move(random)) {
    // Problems are logged, not thrown: the object still exists, and with a zero total it only
    // clears parameters.
    if (_animationsWithWeight.empty()) {
        Engine::Log::Error("Animation list is empty!");
    }
    if (_idleAnimationName.empty()) {
        Engine::Log::Error("Idle animation name is empty!");
    }
    // Negative weights count as zero here and in the draw; the two sums must agree.
    for (const auto& a : _animationsWithWeight) {
        _allWeight += a._weight > 0 ? a._weight : 0;
    }
    if (_allWeight == 0) {
        Engine::Log::Error("The weight of all animations is zero!");
    }
    // The default source captures this, so the object must stay where it was constructed.
    if (!_random) {
        // The same run plays the same variations: headless runs stay repeatable.
        _random = [this](int min, int max) {
            return std::uniform_int_distribution<int>(min, max)(_engine);
        };
    }
}

void IdleStatesBehaviour::OnStateEnter(Engine::Animator& animator,
                                       const Engine::AnimatorStateInfo& state, int /*layer*/) {
    for (const auto& a : _animationsWithWeight) {
        animator.SetBool(a._name, false);
    }
    // A zero total must stop here, or the draw would get the invalid range 0 to -1.
    if (state.name != _idleAnimationName || _allWeight <= 0) {
        return;
    }
    const int r = _random(0, _allWeight - 1);
    int sum = 0;
    // The first running sum above r wins. With weights 1 and 3, r is 0 to 3: 0 picks the first, 1
    // to 3 the second. A zero weight leaves the sum unchanged, so it is never picked.
    for (const auto& a : _animationsWithWeight) {
        sum += a._weight > 0 ? a._weight : 0;
        if (sum > r) {
            animator.SetBool(a._name, true);
            return;
        }
    }
}

void IdleStatesBehaviour::RegisterKind(Engine::World& world) {
    Engine::StateBehaviourRegistry::Of(world).Register(
        "IdleStates", [](const Engine::TemplateSettings& s) {
            std::vector<AnimationWithWeight> animations;
            for (const auto& entry : s.List("animationsWithWeight")) {
                animations.push_back({entry.String("name"), entry.Int("weight")});
            }
            // No random source is passed, so each instance draws from its own default-seeded
            // engine.
            return std::make_unique<IdleStatesBehaviour>(s.String("idleAnimationName"),
                                                         std::move(animations));
        });
}

void AnimatorEnabler::SetAnimatorEnable() {
    if (_animator) {
        _animator->SetEnabled(true);
    }
}

void AnimatorEnabler::SetAnimatorDisable() {
    if (_animator) {
        _animator->SetEnabled(false);
    }
}

// Other event names are ignored, and without an animator both switches do nothing.
void AnimatorEnabler::OnAnimationEvent(const std::string& name) {
    if (name == "SetAnimatorEnable") {
        SetAnimatorEnable();
    } else if (name == "SetAnimatorDisable") {
        SetAnimatorDisable();
    }
}

void AnimatorEnabler::RegisterKind(Engine::ComponentRegistry& registry) {
    registry.Register<AnimatorEnabler>("AnimatorEnabler",
                                       [](AnimatorEnabler& c, const Engine::TemplateSettings& s) {
                                           c.SetAnimator(s.Component<Engine::Animator>("animator"));
                                       });
}

}  // namespace Stories::Gameplay::Entity
