#include "gameplay/scenaries/flow/LoadLastSceneScenario.h"

#include <memory>

#include "gameplay/scenaries/WindowScenarios.h"
#include "gameplay/scenaries/flow/FlowSteps.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"

namespace Stories::Scenaries {

void LoadLastSceneScenario::SetEnvironment(Startup::ILogicServices& services) {
    _services = &services;
}

Engine::Routine LoadLastSceneScenario::Run(Vesk::Common::IRoutineProvider&) {
    auto& services = *_services;
    // The story is the one whose info screen was shown: the current one.
    const auto story = services.Logic().Query().GetCurrentStory();
    co_await Flow::WaitFor(
        services, std::make_shared<HideWindowScenario<UI::ViewModels::StoryInfoScreenModel>>());
    co_await Flow::ShowThankYou(services, story);
}

}  // namespace Stories::Scenaries
