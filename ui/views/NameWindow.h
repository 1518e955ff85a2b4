#pragma once

// The window in which the player types the heroine's name (template kind
// "NameWindow"). Ending the edit (the keyboard's Done or Enter, or the window's
// own confirm button) with a name of an allowed length names the player and
// closes the window; a name out of bounds shows the error for `time` seconds (a
// second try restarts them) and keeps the window open. While shown, the window
// offers a headless player its input (`name TEXT`, and the proposed name for
// `--auto`).
//
//   {"type": "NameWindow", "inputField": {"ref": "Card/InputField"},
//    "shortNameMessage": {"ref": "Card/ShortNameMessage"}, "confirm": {"ref": "Card/Confirm"},
//    "time": 2}

#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class NameWindow final : public BasicWindow<ViewModels::INameWindowModel>, public Play::INameInput {
public:
    struct Parts {
        Engine::InputField* inputField = nullptr;
        Engine::GameObject* shortNameMessage = nullptr;
        Engine::Button* confirm = nullptr;
        float time = 2;
    };
    void SetParts(const Parts& parts);

    // Ends the edit with `text`, as the player's Done would.
    void Submit(const std::string& text);
    bool ShortNameShown() const;
    const std::string& LastName() const { return _lastName; }
    bool KeyboardOpen() const { return _isKeyboardOpen; }

    // Play::INameInput: typed into the field and confirmed.
    std::string PredefinedName() override;
    void Enter(const std::string& name) override;

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::INameWindowModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    void OnDisable() override;
    void OnDisposing() override;

private:
    void Shown();
    void OnEndEdit(const std::string& text);
    void ShowShortName();
    Engine::Routine HideShortNameAfter(float seconds);

    Parts _parts;
    std::vector<Engine::Subscription> _subscriptions;
    Engine::Subscription _offer;
    Engine::RoutineHandle _errorTimer;
    std::string _lastName;
    bool _isKeyboardOpen = false;
    bool _accepted = false;
};

void RegisterNameWindow(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
