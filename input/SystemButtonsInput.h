#pragma once

#include "framework/common/Interfaces.h"
#include "input/IBackButtonHandler.h"
#include "platform/core/Handle.h"

namespace Engine {
class World;
class Object;
}  // namespace Engine

namespace Stories::Gameplay::Core {
class ISceneController;
}
namespace Stories::UI {
class IUIService;
}

namespace Stories::Logic::Input {

// The system back button: every frame in which the platform's back key (Escape on
// the desktop, the phone's back key) went down, runs the back action:
//  1. a persistent window or the overlay that takes the back closes, and that is all;
//  2. else a running story is left for the home window (the main screen shows its
//     start state);
//  3. else the screen stack steps back a screen, and on the home window, where
//     there is none to step back to, the application quits ("Application quit!").
class SystemButtonsInput final : public IBackButtonHandler {
public:
    SystemButtonsInput(Vesk::Common::IUpdateProvider& updateProvider,
                       Gameplay::Core::ISceneController& sceneController, UI::IUIService& ui,
                       Engine::World& world);
    ~SystemButtonsInput() override;
    SystemButtonsInput(const SystemButtonsInput&) = delete;
    SystemButtonsInput& operator=(const SystemButtonsInput&) = delete;

    void BackButtonAction() override;

private:
    void Update();
    void ShowStartState();

    Vesk::Common::IUpdateProvider& _updateProvider;
    // The hub is a component of the world: gone with it, so it is left alone then.
    Engine::Handle<Engine::Object> _updateProviderAlive;
    bool _updateProviderIsObject = false;
    Gameplay::Core::ISceneController& _sceneController;
    UI::IUIService& _ui;
    Engine::World& _world;
    Vesk::Common::Action _update;
};

}  // namespace Stories::Logic::Input
