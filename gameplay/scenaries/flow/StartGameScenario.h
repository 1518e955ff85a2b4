#pragma once

// Follows start-up: the story info screen comes up with a new view model, then
// the terms-of-use and loading screens over it go.

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"

namespace Stories::Scenaries {

class StartGameScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    StartGameScenario() = default;

    void SetEnvironment(Startup::ILogicServices& services) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    Vesk::Execution::IExecutor* _executor = nullptr;
    UI::IUIService* _ui = nullptr;
};

}  // namespace Stories::Scenaries
