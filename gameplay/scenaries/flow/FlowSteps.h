#pragma once

// Steps the game-flow scenarios share: waiting for another scenario, and the
// thank-you screen at the end of a story.

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "scheme/Ids.h"

namespace Stories::Scenaries::Flow {

// Runs the scenario on the services' executor and ends when it has ended.
Engine::Routine WaitFor(Startup::ILogicServices& services, Vesk::Execution::ScenarioPtr scenario);

// Shows the thank-you screen with a new view model, then lets `endedStory`
// start over from its start node.
Engine::Routine ShowThankYou(Startup::ILogicServices& services,
                             const Logic::Data::StoryId& endedStory);

}  // namespace Stories::Scenaries::Flow
