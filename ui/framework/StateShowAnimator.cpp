/*
 * Shows or hides a window by playing a named animator state and waiting, frame by frame, until it
 * is over. Configure stores the template's settings, and Show and Hide both run Play with their
 * own state name. The wait has several ways out, so that a missing animator, an unknown state, a
 * disabled animator or a destroyed object ends the step instead of holding up the window.
 */
#include "ui/framework/StateShowAnimator.h"

#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Template.h"

namespace Vesk::UI {

void StateShowAnimator::Configure(Engine::Animator* animator, std::string showState,
                                  std::string hideState, int layer, std::string templateName) {
    if (animator) {
        _animator = animator->GetHandle();
        _animatorGiven = true;
    }
    _showState = std::move(showState);
    _hideState = std::move(hideState);
    _layer = layer;
    _templateName = std::move(templateName);
}

Engine::Animator* StateShowAnimator::FindAnimator() {
    // An animator named by the template is not replaced by the object's own once it is destroyed:
    // the handle then yields null and Play ends with a warning.
    if (_animatorGiven) {
        return static_cast<Engine::Animator*>(_animator.Get());
    }
    return GetGameObject().GetComponent<Engine::Animator>();
}

// The state name is taken by value because the coroutine still needs it after it has been
// suspended.
Engine::Routine StateShowAnimator::Play(std::string state) {
    auto self = GetHandle();
    Engine::Animator* animator = FindAnimator();
    const std::string name = _templateName.empty() ? GetGameObject().Name() : _templateName;
    if (!animator) {
        Engine::Log::Warning("The window template " + name +
                             " has a show animator but no animator: \"" + state +
                             "\" ends at once");
        co_return;
    }
    if (!animator->HasState(_layer, state)) {
        Engine::Log::Warning("The window template " + name + " has no animation state \"" + state +
                             "\": it ends at once");
        co_return;
    }
    auto alive = animator->GetHandle();
    animator->Play(state, _layer, 0.0f);
    // The state is entered when the animator next advances; until then the
    // machine may still report the state it was in.
    bool entered = false;
    int framesBeforeEntering = 0;
    for (;;) {
        co_await Engine::NextFrame{};
        // Must come first after each wait: `_layer` and the raw `animator` may be used only while
        // both handles still hold.
        if (!self || !alive || !animator->IsActiveAndEnabled()) {
            co_return;
        }
        auto current = animator->CurrentState(_layer);
        if (!current) {
            co_return;
        }
        if (current->name != state) {
            // Before entry, two frames in another state are tolerated and the third ends the wait.
            // After entry, the first frame in another state ends it.
            if (entered || ++framesBeforeEntering > 2) {
                co_return;  // a transition left it, or the machine never took it
            }
            continue;
        }
        entered = true;
        if (current->normalizedTime >= 1.0f) {
            co_return;
        }
    }
}

void RegisterShowAnimatorKind(Engine::ComponentRegistry& registry) {
    registry.Register<StateShowAnimator>(
        "ShowAnimator", [](StateShowAnimator& a, const Engine::TemplateSettings& s) {
            Engine::Animator* animator =
                s.Has("animator") ? s.Component<Engine::Animator>("animator") : nullptr;
            // The template's origin is passed as the name that the warnings in Play report.
            a.Configure(animator, s.String("showState", "Show"), s.String("hideState", "Hide"),
                        s.Int("layer", 0), std::string(s.Context().origin));
        });
}

}  // namespace Vesk::UI
