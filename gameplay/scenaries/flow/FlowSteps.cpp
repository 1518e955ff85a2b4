#include "gameplay/scenaries/flow/FlowSteps.h"

#include <exception>
#include <memory>
#include <string>

#include "framework/common/PlayHooks.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Log.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace Stories::Scenaries::Flow {

Engine::Routine WaitFor(Startup::ILogicServices& services, Vesk::Execution::ScenarioPtr scenario) {
    co_await services.Executor().ExecuteAsync(std::move(scenario));
}

Engine::Routine ShowThankYou(Startup::ILogicServices& services,
                             const Logic::Data::StoryId& endedStory) {
    using UI::ViewModels::ThankForPlayScreenModel;
    co_await WaitFor(services, std::make_shared<ShowWindowScenario<ThankForPlayScreenModel>>(
                                   std::make_shared<ThankForPlayScreenModel>(), false));
    // What the screen offers: nothing once the bounty of the story was taken.
    Play::Hooks::Get().ThankYou(
        services.Logic().Query().IsBountyTaken() ? 0 : services.Config().BountySizeOnFinish);
    // The story that ended starts over; a failing command is logged by the
    // command funnel and costs nothing else.
    try {
        auto& logic = services.Logic();
        logic.Commands().ChangeNode(endedStory, logic.Query().GetStartNode(endedStory).Id());
    } catch (const std::exception& e) {
        Engine::Log::Error("The story " + endedStory.ToString() +
                           " could not be set back to its start: " + e.what());
    }
}

}  // namespace Stories::Scenaries::Flow
