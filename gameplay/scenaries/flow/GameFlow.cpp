/*
 * Answers each request for a scene with a new scenario that the caller still has to execute; it
 * keeps no state of its own.
 */
#include "gameplay/scenaries/flow/GameFlow.h"

#include <memory>

#include "gameplay/scenaries/flow/LoadLastSceneScenario.h"
#include "gameplay/scenaries/flow/LoadSceneScenario.h"
#include "platform/core/World.h"

namespace Stories::Scenaries {

Vesk::Execution::ScenarioPtr GameFlow::LoadScene(const Logic::Data::StoryId& story,
                                                 const Logic::Settings::ResumePoint& node) {
    return std::make_shared<LoadSceneScenario>(story, node);
}

Vesk::Execution::ScenarioPtr GameFlow::LoadLastScene() {
    return std::make_shared<LoadLastSceneScenario>();
}

void InstallGameFlow(Engine::World& world) {
    // The service takes over ownership of the flow through the unique pointer.
    world.Service<UI::ViewModels::GameFlowService>().Set(std::make_unique<GameFlow>());
}

}  // namespace Stories::Scenaries
