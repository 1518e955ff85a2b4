/*
 * Decides when the tap-to-continue prompt starts and when idle time counts. Initialize must come
 * before Activate, which hooks the sleep checkers, the input check and the success check into the
 * update provider. Input clears the counts, while a checker that succeeds leads to ShowPrompt, as
 * do pause and focus events. Once the prompt is shown the checkers are deactivated, and the
 * model's close action activates them again.
 */
#include "device/PauseScreenController.h"

#include <stdexcept>

#include "gameplay/scenaries/StageScenarios.h"
#include "platform/core/Input.h"

namespace Stories::Utilities {

void PauseScreenController::Initialize(
    std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> model,
    Vesk::Common::IUpdateProvider& updateProvider, Vesk::Execution::IExecutor& executor) {
    if (!model) {
        throw std::invalid_argument("The pause screen needs the tap-to-continue view model");
    }
    _model = std::move(model);
    _updateProvider = &updateProvider;
    // A provider that is also an engine object can be destroyed first, so a handle tracks it; for
    // another kind HubAlive relies on the pointer alone.
    if (auto* object = dynamic_cast<Engine::Object*>(&updateProvider)) {
        _hubAlive = Engine::Object::HandleTo(*object);
        _hubIsObject = true;
    }
    _executor = &executor;
    _checkInput = Vesk::Common::Action::Bind(this, &PauseScreenController::CheckInput);
    _checkSuccess = Vesk::Common::Action::Bind(this, &PauseScreenController::CheckSuccess);
    // The prompt closed with a tap: the idle count starts again.
    Engine::Handle<PauseScreenController> self = Engine::Object::HandleTo(*this);
    // The callback holds a handle, not `this`, so a tap after the controller is gone does nothing.
    _model->SetCloseAction([self] {
        if (auto* controller = self.Get()) {
            controller->_shown = false;
            controller->ActivateCheckers();
        }
    });
}

void PauseScreenController::AddSleepChecker(std::unique_ptr<SleepChecker> sleepChecker) {
    if (!sleepChecker) {
        throw std::invalid_argument("The pause screen takes no null sleep checker");
    }
    _checkers.push_back(std::move(sleepChecker));
    // The action keeps a raw pointer to the checker, which stays valid when `_checkers` grows
    // because only the owning pointers move. Both vectors share their indices.
    _checkerUpdates.push_back(
        Vesk::Common::Action::Bind(_checkers.back().get(), &SleepChecker::OnUpdate));
    if (_isActive && HubAlive()) {
        _updateProvider->SubscribeUpdate(_checkerUpdates.back());
        _checkers.back()->Activate();
    }
}

void PauseScreenController::Activate() {
    if (!_updateProvider) {
        throw std::logic_error("The pause screen is activated before it is initialized");
    }
    if (_isActive) {
        return;
    }
    _isActive = true;
    for (std::size_t i = 0; i < _checkers.size(); ++i) {
        _updateProvider->SubscribeUpdate(_checkerUpdates[i]);
        _checkers[i]->Activate();
    }
    // Input first: a tap in the frame the idle time runs out means the player is there.
    _updateProvider->SubscribeUpdate(_checkInput);
    _updateProvider->SubscribeUpdate(_checkSuccess);
}

bool PauseScreenController::HubAlive() const {
    return _updateProvider && (!_hubIsObject || _hubAlive.IsAlive());
}

void PauseScreenController::OnDestroy() {
    if (!_isActive || !HubAlive()) {
        return;
    }
    // The subscribed actions point at this controller and its checkers, so they must leave the
    // provider before those are freed.
    for (const auto& update : _checkerUpdates) {
        _updateProvider->UnSubscribeUpdate(update);
    }
    _updateProvider->UnSubscribeUpdate(_checkInput);
    _updateProvider->UnSubscribeUpdate(_checkSuccess);
    _isActive = false;
}

void PauseScreenController::CheckInput() {
    if (GetWorld().Input().AnyWentDown()) {
        ClearCheckers();
    }
}

void PauseScreenController::CheckSuccess() {
    for (const auto& checker : _checkers) {
        if (checker->CheckSuccess()) {
            ShowPrompt();
            // Without this the checker would succeed again on the next frame; if the prompt was
            // not shown, a full idle period has to pass before another try.
            ClearCheckers();
            return;
        }
    }
}

void PauseScreenController::ShowPrompt() {
    // `_starting` covers the running scenario and `_shown` the time until the tap, so a pause
    // followed by a focus event starts one prompt.
    if (_starting || _shown) {
        return;
    }
    // Set before Execute, so that an end callback run inside that call is not overwritten.
    _starting = true;
    Engine::Handle<PauseScreenController> self = Engine::Object::HandleTo(*this);
    auto scenario = std::make_shared<Scenaries::TapToContinueScenario>(_model, [self] {
        // Called only when the prompt was shown: the idle timers stop while it is up.
        if (auto* controller = self.Get()) {
            controller->_shown = true;
            controller->DeactivateCheckers();
        }
    });
    _executor->Execute(scenario, [self] {
        if (auto* controller = self.Get()) {
            controller->_starting = false;
        }
    });
}

void PauseScreenController::ActivateCheckers() {
    for (const auto& checker : _checkers) {
        checker->Activate();
    }
}

void PauseScreenController::DeactivateCheckers() {
    for (const auto& checker : _checkers) {
        checker->Deactivate();
    }
}

void PauseScreenController::ClearCheckers() {
    for (const auto& checker : _checkers) {
        checker->Clear();
    }
}

void PauseScreenController::OnApplicationPause(bool paused) {
    if (paused && _isActive) {
        ShowPrompt();
    }
}

void PauseScreenController::OnApplicationFocus(bool focused) {
    if (focused && _isActive) {
        ShowPrompt();
    }
}

}  // namespace Stories::Utilities
