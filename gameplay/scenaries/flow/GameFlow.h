#pragma once

// The game's flow as the home window and the thank-you screen start it: a story
// played from a node by the scene-loading scenario, a finished story's last
// screen by the last-scene scenario. Start-up installs it into the world before
// the start-game scenario shows the home window.
//
//   Stories::Scenaries::InstallGameFlow(world);

#include "ui/viewmodels/GameFlow.h"

namespace Engine {
class World;
}

namespace Stories::Scenaries {

class GameFlow final : public UI::ViewModels::IGameFlow {
public:
    Vesk::Execution::ScenarioPtr LoadScene(const Logic::Data::StoryId& story,
                                           const Logic::Settings::ResumePoint& node) override;
    Vesk::Execution::ScenarioPtr LoadLastScene() override;
};

// Makes the game flow the world's (in place of one installed before).
void InstallGameFlow(Engine::World& world);

}  // namespace Stories::Scenaries
