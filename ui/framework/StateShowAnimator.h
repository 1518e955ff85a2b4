#pragma once

// A show animator that plays two states of an animation state machine: the
// template kind "ShowAnimator" on a window's object.
//
//   {"type": "ShowAnimator", "animator": {"ref": "."}, "showState": "Show",
//    "hideState": "Hide", "layer": 0}
//
// Every key may be left out: the animator of the same object, "Show", "Hide",
// layer 0. Showing or hiding lasts until the state has played through once (or
// the machine left it). A state the controller does not have ends the step at
// once, with a warning naming the template: a window must never wait for an
// animation that will not come.

#include <string>

#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "ui/framework/UIView.h"

namespace Engine {
class Animator;
class ComponentRegistry;
}  // namespace Engine

namespace Vesk::UI {

class StateShowAnimator final : public Engine::Component, public IShowAnimator {
public:
    Engine::Routine Hide() override { return Play(_hideState); }
    Engine::Routine Show() override { return Play(_showState); }

    void Configure(Engine::Animator* animator, std::string showState, std::string hideState,
                   int layer, std::string templateName);
    const std::string& TemplateName() const { return _templateName; }

private:
    Engine::Routine Play(std::string state);
    Engine::Animator* FindAnimator();

    Engine::Handle<Engine::Component> _animator;
    bool _animatorGiven = false;
    std::string _showState = "Show";
    std::string _hideState = "Hide";
    int _layer = 0;
    std::string _templateName;
};

void RegisterShowAnimatorKind(Engine::ComponentRegistry& registry);

}  // namespace Vesk::UI
