#pragma once

// A headless world with the game's window table over the bundled templates, the
// bundled story and configuration, and doubles for what the home, main and
// thank-you screens reach beyond the UI: the audio controller (it notes the
// switches), the back button (it counts its presses) and the statistics.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioController.h"
#include "framework/execution/Executor.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "input/IBackButtonHandler.h"
#include "platform/core/UrlOpener.h"
#include "statistics/IStatistics.h"
#include "tests/bubbles/BubblesTestSupport.h"
#include "tests/support/AudioDoubles.h"
#include "ui/viewmodels/GameFlow.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/views/MainScreen.h"

namespace ScreensTest {

using namespace Stories;
using UI::ViewModels::MainScreenModel;
using UI::ViewModels::MainScreenState;

// Music and sound switches as the controller keeps them.
class Audio final : public Tests::SilentAudio {
public:
    Stories::Audio::AudioSpeaker* Play(const Stories::Audio::AudioId& id, bool, float,
                                       float) override {
        played.push_back(id.ToString());
        return nullptr;
    }
    void Mute(Stories::Audio::AudioType type, bool mute) override {
        (type == Stories::Audio::AudioType::Music ? musicMuted : soundMuted) = mute;
        calls.push_back(std::string(type == Stories::Audio::AudioType::Music ? "Music" : "Sound") +
                        (mute ? " muted" : " on"));
    }
    bool IsMuted(Stories::Audio::AudioType type) override {
        return type == Stories::Audio::AudioType::Music ? musicMuted : soundMuted;
    }
    bool IsSavedVolumeOn() override { return savedVolumeOn; }

    bool savedVolumeOn = true;
    bool musicMuted = false;
    bool soundMuted = false;
    std::vector<std::string> calls;
    std::vector<std::string> played;
};

class BackButton final : public Logic::Input::IBackButtonHandler {
public:
    void BackButtonAction() override { ++presses; }
    int presses = 0;
};

// The play events the screens report.
class Events final : public Stories::Statistics::NullStatisticsController {
public:
    void EpisodeRestarted(const Logic::Data::StoryId& story,
                          const Logic::Data::SceneId& scene) override {
        lines.push_back("EpisodeRestarted " + story.ToString() + " [" + scene.ToString() + "]");
    }
    void OpenSocialNetWork(const std::string& menu, const std::string& platform) override {
        lines.push_back("OpenSocialNetWork " + menu + " " + platform);
    }
    void OnGameStart(const Logic::Data::StoryId& story,
                     const Logic::Data::SceneId& scene) override {
        lines.push_back("OnGameStart " + story.ToString() + " [" + scene.ToString() + "]");
    }
    std::vector<std::string> lines;
};

// The game's executor, noting every scenario it is given.
class NotingExecutor final : public Vesk::Execution::IExecutor {
public:
    explicit NotingExecutor(std::unique_ptr<Vesk::Execution::IExecutor> inner)
        : _inner(std::move(inner)) {}
    void Execute(Vesk::Execution::ScenarioPtr scenario, Vesk::Common::Action callback) override {
        given.push_back(scenario);
        _inner->Execute(std::move(scenario), std::move(callback));
    }
    Engine::Routine ExecuteAsync(Vesk::Execution::ScenarioPtr scenario) override {
        given.push_back(scenario);
        return _inner->ExecuteAsync(std::move(scenario));
    }
    void Stop(const Vesk::Execution::ScenarioPtr& scenario) override { _inner->Stop(scenario); }
    void StopAll() override { _inner->StopAll(); }

    template <class T>
    std::vector<std::shared_ptr<T>> Of() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& s : given) {
            if (auto typed = std::dynamic_pointer_cast<T>(s)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    std::vector<Vesk::Execution::ScenarioPtr> given;

private:
    std::unique_ptr<Vesk::Execution::IExecutor> _inner;
};

// A game-flow scenario of the double flow: it notes what it was asked to play and
// ends at once (the doubles' stage never loads; what a screen asked for is what the
// tests look at).
class FlowScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    FlowScenario(std::string kind, Logic::Data::StoryId story, Logic::Data::SceneId scene,
                 std::string node)
        : kind(std::move(kind)),
          story(std::move(story)),
          scene(std::move(scene)),
          node(std::move(node)) {}
    void SetEnvironment(Startup::ILogicServices&) override {}
    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override { co_return; }

    std::string kind;
    Logic::Data::StoryId story;
    Logic::Data::SceneId scene;
    std::string node;
};

class Flow final : public UI::ViewModels::IGameFlow {
public:
    Vesk::Execution::ScenarioPtr LoadScene(const Logic::Data::StoryId& story,
                                           const Logic::Settings::ResumePoint& node) override {
        auto made =
            std::make_shared<FlowScenario>("LoadScene", story, node.Scene(), node.Node().Id());
        loads.push_back(made);
        return made;
    }
    Vesk::Execution::ScenarioPtr LoadLastScene() override {
        auto made = std::make_shared<FlowScenario>("LoadLastScene", Logic::Data::StoryId(),
                                                   Logic::Data::SceneId(), "");
        lastScenes.push_back(made);
        return made;
    }
    std::vector<std::shared_ptr<FlowScenario>> loads;
    std::vector<std::shared_ptr<FlowScenario>> lastScenes;
};

class ScreensWorld : public BubblesTest::BubbleWorld {
protected:
    explicit ScreensWorld(Vesk::Localization::Language language = Vesk::Localization::Language::En)
        : BubbleWorld(language) {
        auto audioDouble = std::make_unique<Audio>();
        audio = audioDouble.get();
        services.SetAudioController(std::move(audioDouble));
        world.Service<Stories::Audio::AudioControllerProvider>().Initialize(*audio);
        auto backDouble = std::make_unique<BackButton>();
        back = backDouble.get();
        services.SetBackButtonHandler(std::move(backDouble));
        auto eventsDouble = std::make_unique<Events>();
        reported = eventsDouble.get();
        statistics = nullptr;  // the bubbles' double goes
        services.SetStatistics(std::move(eventsDouble));
        auto noting = std::make_unique<NotingExecutor>(
            Vesk::Execution::ExecuteCreator::Create<Startup::Services>(*hub, services));
        executor = noting.get();
        services.SetExecutor(std::move(noting));
        auto flowDouble = std::make_unique<Flow>();
        flow = flowDouble.get();
        world.Service<UI::ViewModels::GameFlowService>().Set(std::move(flowDouble));
    }

    std::shared_ptr<MainScreenModel> MainModel() {
        return gameUI->GetUIViewModel<MainScreenModel>();
    }
    // Shows the main screen with its model made at start, and waits for it.
    UI::Views::MainScreen* ShowMain() {
        auto ended = Run(std::make_shared<Scenaries::ShowWindowScenario<MainScreenModel>>());
        RunUntil([&] { return *ended; });
        return ShownView<UI::Views::MainScreen>();
    }
    void HideMain() {
        auto ended = Run(std::make_shared<Scenaries::HideWindowScenario<MainScreenModel>>());
        RunUntil([&] { return *ended; });
    }
    std::vector<std::string> Opened() { return world.Service<Engine::UrlOpener>().Recorded(); }

    // Runs frames until the window of T shows; the view, or null.
    template <class TView>
    TView* WaitForView(float seconds = 5) {
        RunUntil([&] { return ShownView<TView>() != nullptr; }, seconds);
        // The window's layout settles in the frame after it shows.
        world.Frame();
        return ShownView<TView>();
    }

    Audio* audio = nullptr;
    Events* reported = nullptr;
    NotingExecutor* executor = nullptr;
    Flow* flow = nullptr;
    BackButton* back = nullptr;
};

}  // namespace ScreensTest
