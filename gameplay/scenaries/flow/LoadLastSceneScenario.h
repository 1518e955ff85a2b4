#pragma once

// Shows the thank-you screen for a story that was finished (its last-screen
// flag is set) in place of the story info screen, and lets the story start
// over from its start node.

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"

namespace Stories::Scenaries {

class LoadLastSceneScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    LoadLastSceneScenario() = default;

    void SetEnvironment(Startup::ILogicServices& services) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    Startup::ILogicServices* _services = nullptr;
};

}  // namespace Stories::Scenaries
