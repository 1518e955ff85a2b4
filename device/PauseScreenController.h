#pragma once

// The pause screen: the tap-to-continue prompt comes up when the player has
// not touched the screen for a while (the sleep checkers), when the game goes to
// the background and when it gets the focus back; a tap on it closes it and the
// idle count starts again.
//
//   auto& controller = object.AddComponent<PauseScreenController>();
//   controller.Initialize(model, hub, executor);
//   controller.AddSleepChecker(std::make_unique<SleepTimer>(60, world));
//   controller.Activate();

#include <memory>
#include <vector>

#include "device/SleepChecker.h"
#include "framework/common/Delegate.h"
#include "framework/common/Interfaces.h"
#include "framework/execution/Scenario.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace Stories::Utilities {

class PauseScreenController final : public Engine::Component {
public:
    static constexpr const char* kObjectName = "PauseScreenController";

    // The hub and the executor must outlive the controller (the hub may go first:
    // the controller then leaves it alone). Sets the model's close action to
    // activating the checkers.
    void Initialize(std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> model,
                    Vesk::Common::IUpdateProvider& updateProvider,
                    Vesk::Execution::IExecutor& executor);
    void AddSleepChecker(std::unique_ptr<SleepChecker> sleepChecker);
    // Starts watching: each checker counts every frame, the input and the
    // checkers are looked at every frame.
    void Activate();

    bool IsActive() const { return _isActive; }
    const std::vector<std::unique_ptr<SleepChecker>>& SleepCheckers() const { return _checkers; }
    const std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel>& Model() const {
        return _model;
    }

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    void CheckInput();
    void CheckSuccess();
    // Starts the tap-to-continue scenario; while one runs or the prompt is up,
    // nothing more is started.
    void ShowPrompt();
    void ActivateCheckers();
    void DeactivateCheckers();
    void ClearCheckers();
    bool HubAlive() const;

    std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> _model;
    Vesk::Common::IUpdateProvider* _updateProvider = nullptr;
    Engine::Handle<Engine::Object> _hubAlive;
    bool _hubIsObject = false;
    Vesk::Execution::IExecutor* _executor = nullptr;
    std::vector<std::unique_ptr<SleepChecker>> _checkers;
    std::vector<Vesk::Common::Action> _checkerUpdates;
    Vesk::Common::Action _checkInput;
    Vesk::Common::Action _checkSuccess;
    bool _isActive = false;
    bool _starting = false;  // a scenario has been started and has not ended
    bool _shown = false;     // the prompt is up (the checkers stopped)
};

}  // namespace Stories::Utilities
