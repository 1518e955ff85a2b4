/*
 * Resolves where windows are created, closes a window on an outside click and drives a pressed
 * look, keeping object references as handles that are resolved when needed. For the closer,
 * template settings or Awake choose the button, Subscribe listens to it, and a click runs the
 * action that SetCurrentModel last installed.
 */
#include "ui/framework/UIComponents.h"

#include "platform/ui/Template.h"

namespace Stories::UI {

Engine::GameObject& UIContainer::Root() {
    if (auto* root = _root.Get()) {
        return *root;
    }
    return GetGameObject();
}

void UIContainer::SetRoot(Engine::GameObject* root) {
    _root = root ? root->GetHandle() : Engine::Handle<Engine::GameObject>{};
}

// Even a null button counts as given: Awake then skips its search on this object, and the closer
// listens to nothing.
void UICloser::SetCloseButton(Engine::Button* button) {
    _closeButton = button ? button->GetHandle() : Engine::Handle<Engine::Component>{};
    _buttonGiven = true;
    Subscribe();
}

void UICloser::Awake() {
    if (!_buttonGiven) {
        if (auto* button = GetGameObject().GetComponent<Engine::Button>()) {
            _closeButton = button->GetHandle();
        }
    }
    Subscribe();
}

void UICloser::Subscribe() {
    // SetCloseButton and Awake both lead here, so the old subscription goes first; otherwise one
    // click could run OnClicked twice.
    _click.Reset();
    if (auto* button = static_cast<Engine::Button*>(_closeButton.Get())) {
        _click = button->OnClick().Subscribe([this] { OnClicked(); });
    }
}

void UICloser::SetCurrentModel(const Vesk::UI::WindowViewModelPtr& model) {
    if (!model) {
        _closeAction = nullptr;
        return;
    }
    // Held weakly so that the closer does not keep a view model alive; a click after it is gone
    // does nothing.
    std::weak_ptr<Vesk::UI::IWindowViewModel> weak = model;
    _closeAction = [weak] {
        if (auto m = weak.lock()) {
            m->Close();
        }
    };
}

void UICloser::OnClicked() {
    if (_closeAction) {
        auto action = _closeAction;  // Close() may set another model
        action();
    }
}

void UIButtonPressed::SetSecondButton(Engine::Button* button) {
    _secondButton = button ? button->GetHandle() : Engine::Handle<Engine::Component>{};
}

void UIButtonPressed::OnPointerDown(Engine::PointerEventData&) {
    buttonPressed = true;
    if (auto* button = static_cast<Engine::Button*>(_secondButton.Get())) {
        button->SetEnabled(true);
        button->Select();
    }
}

void UIButtonPressed::OnPointerUp(Engine::PointerEventData&) {
    buttonPressed = false;
    if (auto* button = static_cast<Engine::Button*>(_secondButton.Get())) {
        button->SetEnabled(false);
        // The selection is cleared only while it is still on the second button, so one that has
        // moved elsewhere survives the release.
        if (auto* events = Engine::EventSystem::Current(GetWorld());
            events && events->CurrentSelected() == &button->GetGameObject()) {
            events->SetSelectedGameObject(nullptr);
        }
    }
}

void RegisterStackKinds(Engine::ComponentRegistry& registry) {
    registry.Register<UIContainer>("UIContainer",
                                   [](UIContainer& c, const Engine::TemplateSettings& s) {
                                       if (s.Has("root")) {
                                           c.SetRoot(s.Object("root"));
                                       }
                                   });
    registry.Register<UICloser>("UICloser", [](UICloser& c, const Engine::TemplateSettings& s) {
        // A missing key must not reach the setter: passing null would switch off the fallback in
        // Awake.
        if (s.Has("closeButton")) {
            c.SetCloseButton(s.Component<Engine::Button>("closeButton"));
        }
    });
    registry.Register<UIButtonPressed>(
        "UIButtonPressed", [](UIButtonPressed& b, const Engine::TemplateSettings& s) {
            if (s.Has("secondButton")) {
                b.SetSecondButton(s.Component<Engine::Button>("secondButton"));
            }
        });
}

}  // namespace Stories::UI
