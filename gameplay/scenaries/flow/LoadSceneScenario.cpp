/*
 * Plays a story scene by scene: it loads a stage behind the fade, places the characters, lets a
 * script runner walk the nodes and then acts on the node the runner hands back. An ordinary node
 * makes the same object run again, a final node leads to the thank-you screen, and null leads back
 * to the story info. The loader and the runner answer through callbacks that only fill members,
 * which Run polls once per frame. SetEnvironment must come before each run because it creates the
 * runner, and the object must be owned by a shared_ptr for the callbacks and the rerun to work.
 */
#include "gameplay/scenaries/flow/LoadSceneScenario.h"

#include <exception>
#include <string>
#include <utility>

#include "framework/common/PlayHooks.h"
#include "gameplay/core/ScriptRunner.h"
#include "gameplay/entity/GameScene.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "gameplay/scenaries/flow/FlowSteps.h"
#include "platform/core/Log.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"

namespace Stories::Scenaries {

using Logic::Settings::GameNode;
using Logic::Settings::ResumePoint;
using UI::ViewModels::FadeScreenModel;
using UI::ViewModels::StoryInfoScreenModel;

LoadSceneScenario::LoadSceneScenario(Logic::Data::StoryId storyId, const ResumePoint& startNode) {
    Initialize(std::move(storyId), startNode);
}

LoadSceneScenario::LoadSceneScenario(Logic::Data::StoryId storyId, const GameNode* startNode) {
    Initialize(std::move(storyId), startNode);
}

LoadSceneScenario::~LoadSceneScenario() {
    if (_scriptRunner) {
        // The scene controller was given the runner as well, so releasing this pointer alone might
        // not end it.
        _scriptRunner->Dispose();
    }
}

// A null node is only logged: story, scene and start node stay as they were, which for a new
// object means unset.
void LoadSceneScenario::Initialize(Logic::Data::StoryId storyId, const GameNode* startNode) {
    if (!startNode) {
        Engine::Log::Error("LoadSceneScenario entryNode == null");
        return;
    }
    Initialize(std::move(storyId), ResumePoint(*startNode));
}

// The story id is taken by value, so Run can pass its own _storyId: the copy exists before the
// member is overwritten. An empty scene id does not stop anything here; the scene lookup in Run
// decides.
void LoadSceneScenario::Initialize(Logic::Data::StoryId storyId, const ResumePoint& startNode) {
    _storyId = std::move(storyId);
    _startNode.emplace(startNode);
    _sceneId = startNode.Scene();
    if (_sceneId.ToString().empty()) {
        Engine::Log::Error("EMPTY SCENE for entry NODE !!");
    }
}

void LoadSceneScenario::SetEnvironment(Startup::ILogicServices& services) {
    _services = &services;
    // Every run walks its scene with a runner of its own.
    if (_scriptRunner) {
        // On a rerun this is the runner of the scene just left.
        _scriptRunner->Dispose();
    }
    _scriptRunner = std::make_shared<Gameplay::Core::ScriptRunner>(services);
}

// No view model is given, so the one already bound is used. If none is bound, that is logged and
// the run goes on without a fade.
Engine::Routine LoadSceneScenario::ShowFade() {
    co_await _services->Executor().ExecuteAsync(
        std::make_shared<ShowWindowScenario<FadeScreenModel>>());
}

Engine::Routine LoadSceneScenario::HideFade() {
    co_await _services->Executor().ExecuteAsync(
        std::make_shared<HideWindowScenario<FadeScreenModel>>());
}

Engine::Routine LoadSceneScenario::Run(Vesk::Common::IRoutineProvider&) {
    auto& services = *_services;
    auto& executor = services.Executor();
    auto& query = services.Logic().Query();

    const auto* sceneData = query.GetSceneData(_sceneId);
    if (!sceneData) {
        Engine::Log::Error("Failed to get scene data: " + _sceneId.ToString());
        if (_continuing) {
            // The previous scene's stage is still up, with no runner behind it.
            co_await ShowFade();
            co_await ReturnToStoryInfo();
        }
        co_return;
    }

    // Set before ShowFade, so the fade appears with the settings of the scene being entered.
    if (auto fade = services.UI().GetUIViewModel<FadeScreenModel>()) {
        fade->SetFadeData(sceneData->FadeScreen());
    }
    ChangeMainScreen(UI::ViewModels::MainScreenState::Scene);
    co_await ShowFade();

    // Reset before the load starts, because on a rerun both members still hold the previous
    // scene's result. Resetting after the call would erase an answer given inside it, and the loop
    // below would wait forever.
    _result = Resources::SceneLoadResult::Undefined;
    _scene = Resources::SceneResult::CreateUndefined();
    services.SceneInitializer().LoadScene(
        _storyId, *sceneData,
        [self = weak_from_this()](Resources::SceneResult result) {
            // The weak pointer keeps a pending load from prolonging the scenario's life; an answer
            // that comes too late is dropped.
            if (auto scenario = self.lock()) {
                // Read before the next line moves the result away.
                scenario->_result = result.Result();
                scenario->_scene = std::move(result);
            }
        },
        false);
    while (_result == Resources::SceneLoadResult::Undefined) {
        co_await Engine::EndOfFrame{};
    }
    if (_result == Resources::SceneLoadResult::Failed) {
        Engine::Log::Error("Failed to load scene: " + _sceneId.ToString());
        // Not left behind the fade: the player goes back to the home window.
        co_await ReturnToStoryInfo();
        co_return;
    }

    services.SceneController().Init(_scriptRunner, services.AudioController());
    co_await PutCharactersOnStage();

    // The story info is hidden only now, while the fade is up and the new stage is ready.
    co_await executor.ExecuteAsync(std::make_shared<HideWindowScenario<StoryInfoScreenModel>>());

    // Reset before Play for the same reason as the load result. After a first scene _done is still
    // true, so without this the second scene would count as finished at the first check of the
    // loop.
    _nextNode = nullptr;
    _done = false;
    _scriptRunner->Play(query, _storyId, *_startNode,
                        [self = weak_from_this()](const GameNode* node) {
                            if (auto scenario = self.lock()) {
                                // Null is a valid answer, meaning that no node follows, so _done
                                // and not the pointer tells that the scene is over.
                                scenario->_nextNode = node;
                                scenario->_done = true;
                            }
                        });
    co_await HideFade();

    while (!_done) {
        co_await Engine::EndOfFrame{};
    }

    services.AudioController().StopAllSoundEffect(1);
    services.SceneController().Dispose();

    const GameNode* next = _nextNode;
    // For example, a following node that is not final restarts the scenario, a final one goes to
    // EndStory, and null passes both tests and returns to the story info.
    if (next && !next->IsFinalNode()) {
        // The next scene: this scenario runs again for it, with its environment
        // taken again and a fresh runner.
        Initialize(_storyId, ResumePoint(*next));
        // From now on a missing scene must lead the player home, as a stage is already up.
        _continuing = true;
        auto self = shared_from_this();
        // This run is still registered with the executor, so it is stopped before the same object
        // is executed again. Initialize has to come earlier, since the new run reads the story,
        // scene and start node.
        executor.Stop(self);
        executor.Execute(self);
        co_return;
    }
    if (next) {
        co_await EndStory();
        co_return;
    }
    co_await ShowFade();
    co_await ReturnToStoryInfo();
}

Engine::Routine LoadSceneScenario::PutCharactersOnStage() {
    auto& services = *_services;
    // Null both when the result has no scene and when the scene is of another type; the story then
    // plays on without characters.
    auto* scene = dynamic_cast<Gameplay::Entity::GameScene*>(_scene.Scene());
    if (!scene) {
        Engine::Log::Warning("The stage of scene " + _sceneId.ToString() +
                             " has no game scene: its characters are not shown");
        co_return;
    }
    auto& query = services.Logic().Query();
    auto* routines = dynamic_cast<Vesk::Common::IRoutineProvider*>(&services.UpdateProvider());
    if (!routines) {
        Engine::Log::Error("The update provider hosts no routines: the stage of scene " +
                           _sceneId.ToString() + " stays empty");
        co_return;
    }
    // The scene gets its controller, routines and query before any character is registered.
    scene->Init(services.SceneController(), *routines, query);
    for (const auto& characterId : _startNode->Node().GetAllCharacters()) {
        const auto* data = query.GetCharacterData(characterId);
        if (!data) {
            Engine::Log::Error("No character " + characterId.ToString() + " for scene " +
                               _sceneId.ToString());
            continue;
        }
        // One character that cannot be made leaves the others and the story
        // playing; the error names it.
        try {
            // Awaited one by one, so the characters are registered in the order of the node's
            // list.
            co_await scene->RegisterCharacter(characterId, *data);
        } catch (const std::exception& e) {
            Engine::Log::Error("The character " + characterId.ToString() + " of scene " +
                               _sceneId.ToString() + " cannot stand on the stage: " + e.what());
        }
        // Asked again after each wait, because the raw pointer taken above does not show that the
        // stage has gone.
        if (!_scene.Scene()) {
            co_return;  // the stage went meanwhile
        }
    }
}

void LoadSceneScenario::ChangeMainScreen(UI::ViewModels::MainScreenState state) {
    if (auto main = _services->UI().GetUIViewModel<UI::ViewModels::MainScreenModel>()) {
        main->ChangeState(state);
    }
}

Engine::Routine LoadSceneScenario::EndStory() {
    // The id is passed by reference into a coroutine, so _storyId must not change until it has
    // ended.
    co_await ShowFade();
    // The story that ended starts over, whichever story is current now.
    co_await Flow::ShowThankYou(*_services, _storyId);
    co_await HideFade();
    Play::Hooks::Get().EpisodeEnded();
}

// Expects the fade to be up already, as it is at all three calls in Run, and lifts it at the end.
// The stages are cleared behind it, after the window is shown.
Engine::Routine LoadSceneScenario::ReturnToStoryInfo() {
    auto& services = *_services;
    auto& executor = services.Executor();
    if (services.UI().GetUIViewModel<StoryInfoScreenModel>()) {
        co_await executor.ExecuteAsync(
            std::make_shared<ShowWindowScenario<StoryInfoScreenModel>>());
    } else {
        // A story started without the home window before it (a headless run
        // from the saved node) still ends on it.
        co_await executor.ExecuteAsync(std::make_shared<ShowWindowScenario<StoryInfoScreenModel>>(
            std::make_shared<StoryInfoScreenModel>(), false));
    }
    // The top bar is the home window's again.
    ChangeMainScreen(UI::ViewModels::MainScreenState::Start);
    // Shared with the callback, which can then still write to it if this coroutine has been
    // stopped.
    auto flag = std::make_shared<bool>(false);
    services.SceneInitializer().ClearAllScenes(true, [flag] { *flag = true; });
    while (!*flag) {
        co_await Engine::EndOfFrame{};
    }
    co_await HideFade();
}

}  // namespace Stories::Scenaries
