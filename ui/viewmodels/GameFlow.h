#pragma once

// The game flow that the home window and the thank-you screen start: the
// scenarios that play a story from a node and show a finished story's last
// screen. They live in the flow's library, which sits above the windows (its
// scenarios show them), so the game installs its flow into the world at start-up
// and the screens ask the world for it.
//
//   world.Service<GameFlowService>().Set(std::make_unique<TheGamesFlow>());

#include <memory>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "scheme/GameNode.h"
#include "scheme/Ids.h"

namespace Stories::UI::ViewModels {

class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    // Plays the story from `node` (a saved node or a start node), scene by scene.
    virtual Vesk::Execution::ScenarioPtr LoadScene(const Logic::Data::StoryId& story,
                                                   const Logic::Settings::ResumePoint& node) = 0;
    // Shows the thank-you screen of a story that stands on its last screen.
    virtual Vesk::Execution::ScenarioPtr LoadLastScene() = 0;
};

// The world's game flow (a world service).
class GameFlowService {
public:
    void Set(std::unique_ptr<IGameFlow> flow) { _flow = std::move(flow); }
    IGameFlow* Flow() const { return _flow.get(); }

private:
    std::unique_ptr<IGameFlow> _flow;
};

// The flow of the services' world; null, with the error logged, when none is
// installed (the story then does not start, and the window stays as it was).
IGameFlow* FindGameFlow(Startup::ILogicServices& services);

}  // namespace Stories::UI::ViewModels
