#pragma once

// Plays a story from a node: shows the scene's fade, loads its stage, puts the
// scene's characters on it, hides the home window and walks the scene with a
// fresh script runner. What follows depends on what the runner hands back: the
// first node of the next scene (the scenario runs itself again for it), the end
// of the story (the thank-you screen, and the story starts over next time), or
// the player leaving (back to the story info screen, every stage unloaded).
//
//   executor.Execute(std::make_shared<LoadSceneScenario>(story, savedNode));

#include <memory>
#include <optional>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "resources/ISceneInitializer.h"
#include "scheme/GameNode.h"
#include "scheme/Ids.h"

namespace Stories::Gameplay::Core {
class ScriptRunner;
}
namespace Stories::UI::ViewModels {
enum class MainScreenState;
}

namespace Stories::Scenaries {

class LoadSceneScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices>,
                                public std::enable_shared_from_this<LoadSceneScenario> {
public:
    // From a node that starts a scene, or from a saved node (the scene its
    // resume point gives it).
    LoadSceneScenario(Logic::Data::StoryId storyId, const Logic::Settings::ResumePoint& startNode);
    // A null node is logged ("LoadSceneScenario entryNode == null") and the run
    // then finds no scene to load.
    LoadSceneScenario(Logic::Data::StoryId storyId, const Logic::Settings::GameNode* startNode);
    ~LoadSceneScenario() override;

    void Initialize(Logic::Data::StoryId storyId, const Logic::Settings::ResumePoint& startNode);
    void Initialize(Logic::Data::StoryId storyId, const Logic::Settings::GameNode* startNode);

    void SetEnvironment(Startup::ILogicServices& services) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }
    // The runner of the scene that plays now (fresh for every run).
    Gameplay::Core::ScriptRunner* Runner() const { return _scriptRunner.get(); }

private:
    Engine::Routine PutCharactersOnStage();
    Engine::Routine EndStory();
    // Leaves for the home window under the fade: the story info screen shows,
    // every stage scene goes, then the fade hides.
    Engine::Routine ReturnToStoryInfo();
    void ChangeMainScreen(UI::ViewModels::MainScreenState state);
    Engine::Routine ShowFade();
    Engine::Routine HideFade();

    Logic::Data::StoryId _storyId;
    std::optional<Logic::Settings::ResumePoint> _startNode;
    Logic::Data::SceneId _sceneId;
    // Set when the run continues a play-through into its next scene: the
    // player is then on the stage of the previous one, not on the home window.
    bool _continuing = false;

    Startup::ILogicServices* _services = nullptr;
    std::shared_ptr<Gameplay::Core::ScriptRunner> _scriptRunner;

    Resources::SceneLoadResult _result = Resources::SceneLoadResult::Undefined;
    Resources::SceneResult _scene;
    const Logic::Settings::GameNode* _nextNode = nullptr;
    bool _done = false;
};

}  // namespace Stories::Scenaries
