/*
 * Polls the back key on each update tick and turns a press into one step back through the game.
 * The constructor subscribes the polling callback and the destructor removes it from the same
 * provider. A press goes to the UI service first, then the scene controller, then the screen
 * stack; the first to take it ends the handling, and quitting is the last resort.
 */
#include "input/SystemButtonsInput.h"

#include <exception>
#include <string>

#include "gameplay/core/ISceneController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/MainScreenModel.h"

namespace Stories::Logic::Input {

SystemButtonsInput::SystemButtonsInput(Vesk::Common::IUpdateProvider& updateProvider,
                                       Gameplay::Core::ISceneController& sceneController,
                                       UI::IUIService& ui, Engine::World& world)
    : _updateProvider(updateProvider),
      _sceneController(sceneController),
      _ui(ui),
      _world(world),
      _update(Vesk::Common::Action::Bind(this, &SystemButtonsInput::Update)) {
    // Only a provider that is an engine object can be watched through a handle. Any other kind
    // must outlive this instance, because the destructor then calls it unconditionally.
    if (auto* object = dynamic_cast<Engine::Object*>(&updateProvider)) {
        _updateProviderAlive = Engine::Object::HandleTo(*object);
        _updateProviderIsObject = true;
    }
    _updateProvider.SubscribeUpdate(_update);
}

SystemButtonsInput::~SystemButtonsInput() {
    if (!_updateProviderIsObject || _updateProviderAlive.IsAlive()) {
        _updateProvider.UnSubscribeUpdate(_update);
    }
}

void SystemButtonsInput::Update() {
    if (_world.Input().BackWentDown()) {
        BackButtonAction();
    }
}

void SystemButtonsInput::BackButtonAction() {
    // The overlay is asked only when no persistent window took the press, so one press never does
    // both.
    if (_ui.TryBackAllPersistent() || _ui.TryBackCurentOverlay()) {
        return;
    }
    if (_sceneController.CheckScriptRanerExisting()) {
        _sceneController.ExitGameScene();
        ShowStartState();
        return;
    }
    bool steppedBack = false;
    try {
        steppedBack = _ui.TryBackCurentScreen();
    } catch (const std::exception& e) {
        // No screen was ever opened (the game is still starting): there is
        // nothing to go back to and nothing to quit from yet.
        Engine::Log::Warning(std::string("The back button is ignored: ") + e.what());
        return;
    }
    // A start-up press has already returned from the catch block, so only a plain false from the
    // screen stack leads to quitting.
    if (!steppedBack) {
        Engine::Log::Debug("Application quit!");
        _world.Quit();
    }
}

void SystemButtonsInput::ShowStartState() {
    // The persistent layer is made at start; a game without it has nothing to show.
    if (auto mainScreen = _ui.GetUIViewModel<UI::ViewModels::MainScreenModel>()) {
        mainScreen->ChangeState(UI::ViewModels::MainScreenState::Start);
    }
}

}  // namespace Stories::Logic::Input
