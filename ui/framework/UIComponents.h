#pragma once

// The three small components of the window stack, authored in the scene's UI.
//
//   {"type": "UIContainer", "root": {"ref": "Windows"}}        where windows are made
//   {"type": "UICloser", "closeButton": {"ref": "."}}          the outside-click closer
//   {"type": "UIButtonPressed", "secondButton": {"ref": "Pressed"}}
//
// Each reference may be left out: the object of the component itself (for the
// closer, the button on it).

#include <functional>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "ui/framework/UIView.h"
#include "ui/framework/UIViewModel.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI {

// The rectangle under which every window is created.
class UIContainer final : public Engine::Component, public Vesk::UI::IUIContainer {
public:
    Engine::GameObject& Root() override;
    void SetRoot(Engine::GameObject* root);
    Engine::GameObject& DisposableObject() { return GetGameObject(); }

private:
    Engine::Handle<Engine::GameObject> _root;
};

// A full-screen button among the windows, just behind the last window that is
// closed by a click outside it: a click that reaches it closes that window.
class UICloser final : public Engine::Component {
public:
    void SetCloseButton(Engine::Button* button);
    // The window whose Close() a click calls.
    void SetCurrentModel(const Vesk::UI::WindowViewModelPtr& model);
    void OnClicked();
    bool HasAction() const { return static_cast<bool>(_closeAction); }

protected:
    void Awake() override;

private:
    void Subscribe();

    Engine::Handle<Engine::Component> _closeButton;
    bool _buttonGiven = false;
    std::function<void()> _closeAction;
    Engine::Subscription _click;
};

// A pressed look for a control: while the pointer is down on it, a second button
// is enabled and selected.
class UIButtonPressed final : public Engine::Component,
                              public Engine::IPointerDownHandler,
                              public Engine::IPointerUpHandler {
public:
    void SetSecondButton(Engine::Button* button);
    bool buttonPressed = false;

    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

private:
    Engine::Handle<Engine::Component> _secondButton;
};

void RegisterStackKinds(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI
