#pragma once

#include <set>

// A headless world that plays a story as the game does: the game's window table
// over the bundled templates, the service container with the game's executor, the
// real logic over a story document (the bundled story or a small one of the test),
// a script runner with the game's transitions, and doubles that note what the
// playback asks of the sound and the statistics.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../scenaries/ScenariesTestSupport.h"
#include "gameplay/core/SceneController.h"
#include "gameplay/core/ScriptRunner.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "scheme/GameNode.h"
#include "statistics/IStatistics.h"
#include "tests/support/AudioDoubles.h"
#include "ui/viewmodels/FadeScreenModel.h"

namespace RunnerTest {

using namespace Stories;
using Logic::Settings::GameNode;
using ScenariesTest::Stage;

// Notes every call, in order, as one line each.
class Audio final : public Tests::SilentAudio {
public:
    Stories::Audio::AudioSpeaker* Play(const Stories::Audio::AudioId& id, bool loop, float delay,
                                       float fadeIn) override {
        calls.push_back("Play " + id.ToString() + " " + std::to_string(loop) + " " + Number(delay) +
                        " " + Number(fadeIn));
        return nullptr;
    }
    bool Has(const Stories::Audio::AudioId& id) const override {
        return missing.count(id.ToString()) == 0;
    }
    void StopAllSoundEffect(float fadeOut) override {
        calls.push_back("StopAllSoundEffect " + Number(fadeOut));
    }
    void StopAllMusic() override { calls.push_back("StopAllMusic"); }
    void StopMusicCollection() override { calls.push_back("StopMusicCollection"); }
    void Stop(const Stories::Audio::AudioId& id, float fadeTime) override {
        calls.push_back("Stop " + id.ToString() + " " + Number(fadeTime));
    }
    void PlayCollection(const std::vector<Stories::Audio::AudioId>& ids, bool loop, float delay,
                        float fadeIn, bool shuffle) override {
        std::string line = "PlayCollection";
        for (const auto& id : ids) {
            line += " " + id.ToString();
        }
        calls.push_back(line + " " + std::to_string(loop) + " " + Number(delay) + " " +
                        Number(fadeIn) + " " + std::to_string(shuffle));
    }

    static std::string Number(float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    std::set<std::string> missing;  // ids the manifest lacks
    std::vector<std::string> calls;
};

class Statistics final : public Stories::Statistics::NullStatisticsController {
public:
    void SceneStarted(const Logic::Data::StoryId& episode,
                      const Logic::Data::SceneId& scene) override {
        events.push_back("SceneStarted " + episode.ToString() + " " + scene.ToString());
    }
    void SceneFinished(const Logic::Data::StoryId& episode,
                       const Logic::Data::SceneId& scene) override {
        events.push_back("SceneFinished " + episode.ToString() + " " + scene.ToString());
    }
    void EpisodeFinished(const Logic::Data::StoryId& episode) override {
        events.push_back("EpisodeFinished " + episode.ToString());
    }
    // What the bubbles report, apart from the walk's own events.
    void DialogPhraseShown(const Logic::Data::StoryId&, const Logic::Data::SceneId&,
                           const std::string& phrase) override {
        bubbles.push_back("DialogPhraseShown " + phrase);
    }
    void Choosen(const Logic::Data::StoryId&, const Logic::Data::SceneId&, int choiceId,
                 const std::string&) override {
        bubbles.push_back("Choosen " + std::to_string(choiceId));
    }
    void PremiumChoosen(const Logic::Data::StoryId&, const Logic::Data::SceneId&, int choiceId,
                        const std::string&) override {
        bubbles.push_back("PremiumChoosen " + std::to_string(choiceId));
    }
    std::vector<std::string> events;
    std::vector<std::string> bubbles;
};

// What the story playback reads, made before the world and dropped after it.
struct StoryFolder {
    ~StoryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder = ScenariesTest::LogicParts::MakeFolder();
    std::unique_ptr<Logic::Settings::GameSettings> settings;
    std::unique_ptr<Logic::StaticGameState> state;
    Engine::Preferences preferences{folder / "prefs.json"};
};

inline constexpr const char* kConfig =
    R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
        "saveFlags": "SavePoint", "defaultSpeechAnimationTime": 0.5,
        "initResources": {"crystals": 10}})";

class RunnerWorld : protected StoryFolder, public WindowsTest::UIWorld {
public:
    RunnerWorld() {
        Engine::ResourceCache::Of(world).SetRoot(STORIES_DATA_DIR);
        services.SetConfig(Configuration::Config::FromJson(kConfig, "test config"));
        services.SetExecutor(
            Vesk::Execution::ExecuteCreator::Create<Startup::Services>(*hub, services));
        auto scenesDouble = std::make_unique<ScenariesTest::Scenes>(stage);
        scenes = scenesDouble.get();
        services.SetSceneInitializer(std::move(scenesDouble));
        auto controllerMade = std::make_unique<Gameplay::Core::SceneController>();
        controller = controllerMade.get();
        services.SetSceneController(std::move(controllerMade));
        services.SetResources(std::make_unique<ScenariesTest::Resources>());
        auto audioDouble = std::make_unique<Audio>();
        audio = audioDouble.get();
        services.SetAudioController(std::move(audioDouble));
        auto statisticsDouble = std::make_unique<Statistics>();
        statistics = statisticsDouble.get();
        services.SetStatistics(std::move(statisticsDouble));
        auto service =
            std::make_unique<UI::UIService>(std::make_unique<UI::UIData>(world), *hub, services);
        gameUI = service.get();
        services.SetUI(std::move(service));
    }
    ~RunnerWorld() override {
        if (runner) {
            runner->Dispose();
        }
        services.Executor().StopAll();
    }

    // The story the logic plays: the bundled one, or a document of the test.
    void UseBundledStory() {
        UseSettings(Logic::Settings::LoadGameSettings(std::filesystem::path(STORIES_DATA_DIR) /
                                                      "Stories" / "stories.json"),
                    "last_train");
    }
    void UseDocument(const std::string& text) {
        UseSettings(Logic::Settings::ParseGameSettings(text, "test.json"), "s");
    }
    void UseSettings(std::unique_ptr<Logic::Settings::GameSettings> made, std::string storyId) {
        // The logic in use refers to the old settings and state until replaced.
        auto newState = Logic::NewState(services.Config());
        story = Logic::Data::StoryId(storyId);
        services.SetLogic(std::make_unique<Logic::Logic>(*newState, *made, story, preferences),
                          folder);
        settings = std::move(made);
        state = std::move(newState);
        runner = std::make_shared<Gameplay::Core::ScriptRunner>(services);
    }

    const GameNode& NodeOf(const std::string& id) {
        auto& graph = settings->FindStory(story)->StoryRecord().Graph();
        graph.GetEntry();
        const auto* node = graph.FindNode(id);
        if (!node) {
            throw std::invalid_argument("no node " + id);
        }
        return *node;
    }

    // Plays from the node, as the scene-loading scenario does: the fade screen is
    // up, the controller holds the runner.
    void Play(const Logic::Settings::ResumePoint& entry, bool fadeShown = true) {
        if (fadeShown) {
            services.Executor().Execute(
                std::make_shared<Scenaries::ShowWindowScenario<UI::ViewModels::FadeScreenModel>>());
            world.RunFrames(90);
        }
        controller->Init(runner, *audio);
        finishedCalls = 0;
        handedBack = nullptr;
        runner->Play(services.Logic().Query(), story, entry, [this](const GameNode* node) {
            ++finishedCalls;
            handedBack = node;
        });
    }

    // The node the runner plays now.
    std::string Current() {
        const auto* node = runner->Handler().CurrentNode();
        return node ? node->Id() : std::string();
    }
    template <class T>
    std::shared_ptr<T> Activator() {
        const auto* state = runner->Handler().State();
        return state ? std::dynamic_pointer_cast<T>(state->Activator()) : nullptr;
    }
    // The story's saved node as the logic holds it.
    std::string Saved() { return services.Logic().Query().GetSavedNode(story).Node().Id(); }

    // Runs frames until the current node changes, the runner hands a node back or
    // `frames` have passed; true when something changed.
    bool RunUntilNext(int frames = 600) {
        const std::string before = Current();
        const int calls = finishedCalls;
        for (int i = 0; i < frames; ++i) {
            world.RunFrames(1);
            if (Current() != before || finishedCalls != calls) {
                return true;
            }
        }
        return false;
    }

    Stage stage;
    ScenariesTest::Scenes* scenes = nullptr;
    Gameplay::Core::SceneController* controller = nullptr;
    Audio* audio = nullptr;
    Statistics* statistics = nullptr;
    UI::UIService* gameUI = nullptr;
    Logic::Data::StoryId story;
    std::shared_ptr<Gameplay::Core::ScriptRunner> runner;
    int finishedCalls = 0;
    const GameNode* handedBack = nullptr;
};

}  // namespace RunnerTest
