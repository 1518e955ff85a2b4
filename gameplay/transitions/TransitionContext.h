#pragma once

#include <functional>
#include <memory>

#include "platform/core/Animator.h"

namespace Engine {
class World;
}

namespace Stories::Gameplay::Data::Transitions {

// The stage's animation state machine as a transition holds it: it may be gone
// (the stage unloaded) by the time the transition is asked.
using StageAnimatorRef = std::weak_ptr<const Engine::IAnimatorState>;

// What the transitions read of the running game.
class ITransitionContext {
public:
    virtual ~ITransitionContext() = default;
    // Game time in seconds at the start of this frame.
    virtual double GameTime() const = 0;
    // The primary pointer button (or the first touch) went down during this frame.
    virtual bool PointerWentDown() const = 0;
    // The stage's animation state machine; empty when no stage is loaded.
    virtual StageAnimatorRef StageAnimator() const = 0;
};

// The context of the engine core: time and input from the world, the stage's
// animator from whoever holds the stage.
class WorldTransitionContext final : public ITransitionContext {
public:
    explicit WorldTransitionContext(const Engine::World& world,
                                    std::function<StageAnimatorRef()> stageAnimator = {});
    double GameTime() const override;
    bool PointerWentDown() const override;
    StageAnimatorRef StageAnimator() const override;
    void SetStageAnimatorSource(std::function<StageAnimatorRef()> stageAnimator) {
        _stageAnimator = std::move(stageAnimator);
    }

private:
    const Engine::World& _world;
    std::function<StageAnimatorRef()> _stageAnimator;
};

// A context without a game: time stands at 0, the pointer never goes down, there is
// no stage. For tools that only make transitions.
class NullTransitionContext final : public ITransitionContext {
public:
    double GameTime() const override { return 0; }
    bool PointerWentDown() const override { return false; }
    StageAnimatorRef StageAnimator() const override { return {}; }
};

}  // namespace Stories::Gameplay::Data::Transitions
