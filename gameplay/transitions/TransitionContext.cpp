/*
 * Answers the transitions' questions from the world on every call and caches nothing. The world is
 * held by reference, so it must outlive this context.
 */
#include "gameplay/transitions/TransitionContext.h"

#include <utility>

#include "platform/core/World.h"

namespace Stories::Gameplay::Data::Transitions {

WorldTransitionContext::WorldTransitionContext(const Engine::World& world,
                                               std::function<StageAnimatorRef()> stageAnimator)
    : _world(world), _stageAnimator(std::move(stageAnimator)) {}

double WorldTransitionContext::GameTime() const {
    return _world.GetTime().time;
}

bool WorldTransitionContext::PointerWentDown() const {
    return _world.Input().PointerWentDown();
}

StageAnimatorRef WorldTransitionContext::StageAnimator() const {
    // Calling an empty std::function would throw, so a missing source reads as no stage.
    return _stageAnimator ? _stageAnimator() : StageAnimatorRef{};
}

}  // namespace Stories::Gameplay::Data::Transitions
