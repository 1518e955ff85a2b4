/*
 * A bubble test derives from `BubbleWorld`, whose constructor fills the service container in
 * dependency order: configuration, story settings, game state, logic, texts, statistics and
 * scenes. Scenarios then reach the double stage through the scene initializer, and a speaker's
 * portrait through the stage. The doubles answer with fixed values and write calls into public
 * lists and counters, which the test reads afterwards. A test places portraits with `AddPortrait`,
 * then drives the windows with `Tap` and `RunUntil`. `BubbleWorld` makes no `SceneData` itself;
 * its speaker and characters are set separately.
 */
#pragma once

// The game's real speech and choice windows over the bundled templates, shown by
// the game's bubble scenarios for nodes of the bundled story, with the bundled
// configuration and texts. The stage is a double: portraits that note what the
// bubbles asked of them, and scene data that notes the talking it was asked for.

#include <fstream>
#include <sstream>

#include "../scenaries/ScenariesTestSupport.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/scenaries/BubbleScenarios.h"
#include "localization/game/InitLocaleTask.h"
#include "localization/game/LocaleDeserializer.h"
#include "platform/ui/Events.h"
#include "platform/ui/Presentation.h"
#include "statistics/IStatistics.h"
#include "ui/components/SpeechComponents.h"
#include "ui/views/ChoiceBubblesContainer.h"
#include "ui/views/DialogView.h"
#include "ui/views/WindowKinds.h"

namespace BubblesTest {

using namespace Stories;
using Logic::Settings::Emotion;

// A file that cannot be opened gives an empty string rather than an exception, so a wrong path
// shows up only where the text is used.
inline std::string ReadData(const std::string& path) {
    std::ifstream in(std::filesystem::path(STORIES_DATA_DIR) / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A portrait on its own object, as the stage will give one.
class Portrait final : public Gameplay::Entity::IAvatar {
public:
    explicit Portrait(Engine::GameObject& object, Logic::Settings::Direction direction)
        : object(object.GetHandle()), direction(direction) {}
    void SetEmotionTheSame(bool isTheSame) override { emotionTheSame = isTheSame; }
    bool IsEmotionTheSame() const override { return emotionTheSame; }
    Engine::GameObject* ViewObject() override { return object.Get(); }
    Logic::Settings::Direction Direction() const override { return direction; }
    // Each call is appended, repeats included, so a test can check the order as well as the last
    // emotion. Tints go to a list of their own.
    void SetEmotion(Emotion e) override { emotions.push_back(e); }
    void Customize() override { ++customized; }
    void ConverEmotionToBGColor(Emotion e) override { tints.push_back(e); }
    void DetachCharacterFromView() override { ++detached; }

    // The world owns the object and the stage owns the portrait, so the portrait holds a handle
    // and asks it for the object at each use.
    Engine::Handle<Engine::GameObject> object;
    Logic::Settings::Direction direction;
    bool emotionTheSame = false;
    std::vector<Emotion> emotions;
    std::vector<Emotion> tints;
    int customized = 0;
    int detached = 0;
};

class Stage final : public Gameplay::Entity::IGameScene {
public:
    // An id without a portrait gives null, unlike `GetInteractive`, which throws for whatever tag
    // it is asked.
    Gameplay::Entity::IAvatar* GetAvatar(const Logic::Data::CharacterId& id) override {
        auto it = portraits.find(id.ToString());
        return it == portraits.end() ? nullptr : it->second.get();
    }
    Interactive::IInteractive* GetActiveInteractive() override { return nullptr; }
    Interactive::IInteractive& GetInteractive(const std::string& tag) override {
        throw std::invalid_argument("No interactive object has the tag " + tag);
    }
    Minigames::IMinigame* GetMinigame() override { return nullptr; }
    void SetViewServices(Startup::IViewServices&) override {}
    std::map<std::string, std::unique_ptr<Portrait>> portraits;
};

class SceneData final : public Gameplay::Data::IGameSceneData {
public:
    Vesk::Common::ObservableProperty<Gameplay::Data::GameAnimationPtr>& Animation() override {
        return animation;
    }
    Vesk::Common::ObservableProperty<const Gameplay::Data::GameDialogData*>& Dialog() override {
        return dialog;
    }
    Vesk::Common::ObservableCollection<Gameplay::Data::VariantCharacterPtr>& Characters() override {
        return characters;
    }
    // The handler is dropped and the subscription is empty, so phrase listeners are never called
    // by this double.
    Engine::Subscription PhraseUpdated(SpeakerHandler) override { return {}; }
    Engine::Subscription PhraseStopped(SpeakerHandler) override { return {}; }
    // As the stage does, a speaker who is not on it is refused loudly.
    void NextDialogPhrase() override {
        // The check comes before the count, so a refused call throws and leaves the counter
        // unchanged.
        Check();
        ++phrases;
    }
    void StopSpeechAnimation() override {
        Check();
        ++stops;
    }
    // The arguments are ignored: the animation, dialog and characters stay as the test set them.
    void Fill(Gameplay::Data::GameAnimationPtr, const Gameplay::Data::GameDialogData*,
              const std::vector<Gameplay::Data::VariantCharacterPtr>&) override {}

    // The character carries nothing but its id, which is all `Check` compares. Calling this twice
    // with one id adds two entries.
    void Stand(const std::string& id) {
        auto character = std::make_shared<Logic::Settings::VariantCharacterData>();
        character->SetId(Logic::Data::CharacterId(id));
        characters.Add(character);
    }
    void Check() const {
        // An empty speaker turns the check off. With only "anna" standing and the speaker set to
        // "ben", the loop finds no match and the call throws "The speaker ben is not on the
        // stage".
        if (!speaker.empty()) {
            for (const auto& c : characters) {
                if (c->Id().ToString() == speaker) {
                    return;
                }
            }
            throw std::invalid_argument("The speaker " + speaker + " is not on the stage");
        }
    }
    std::string speaker;
    Vesk::Common::ObservableProperty<Gameplay::Data::GameAnimationPtr> animation;
    Vesk::Common::ObservableProperty<const Gameplay::Data::GameDialogData*> dialog;
    Vesk::Common::ObservableCollection<Gameplay::Data::VariantCharacterPtr> characters;
    int phrases = 0;
    int stops = 0;
};

// What the bubbles report.
class Statistics final : public Stories::Statistics::NullStatisticsController {
public:
    void SceneStarted(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
    void SceneFinished(const Logic::Data::StoryId&, const Logic::Data::SceneId&) override {}
    void EpisodeFinished(const Logic::Data::StoryId&) override {}
    void DialogPhraseShown(const Logic::Data::StoryId&, const Logic::Data::SceneId& scene,
                           const std::string& phrase) override {
        // Events are plain words parted by spaces: phrase "p1" in scene "s1" is noted as
        // "DialogPhraseShown s1 p1".
        events.push_back("DialogPhraseShown " + scene.ToString() + " " + phrase);
    }
    void Choosen(const Logic::Data::StoryId&, const Logic::Data::SceneId& scene, int choiceId,
                 const std::string& locale) override {
        events.push_back("Choosen " + scene.ToString() + " " + std::to_string(choiceId) + " " +
                         locale);
    }
    void PremiumChoosen(const Logic::Data::StoryId&, const Logic::Data::SceneId& scene,
                        int choiceId, const std::string& locale) override {
        events.push_back("PremiumChoosen " + scene.ToString() + " " + std::to_string(choiceId) +
                         " " + locale);
    }
    // One list for the three kinds of event, so their order relative to each other can be checked
    // too.
    std::vector<std::string> events;
};

class BubbleWorld : public ScenariesTest::ScenarioWorld {
protected:
    explicit BubbleWorld(Vesk::Localization::Language language = Vesk::Localization::Language::En) {
        // The game's own windows in place of the scenario tests' doubles.
        UI::RegisterWindowKinds(world);
        events = &Engine::CreateEventSystem(world);
        // The configuration has to be in the container before `NewState` reads it below.
        services.SetConfig(
            Configuration::Config::FromJson(ReadData("Config/config.json"), "Config/config.json"));
        bundled = Logic::Settings::LoadGameSettings(std::filesystem::path(STORIES_DATA_DIR) /
                                                    "Stories" / "stories.json");
        story = bundled->FindStory(Logic::Data::StoryId("last_train"));
        story->StoryRecord().Graph().GetEntry();
        // A new game as the bundled configuration starts one.
        bundledState = Logic::NewState(services.Config());
        // The logic is built on the state and settings held by this fixture, so both have to be
        // loaded by now.
        services.SetLogic(
            std::make_unique<Logic::Logic>(*bundledState, *bundled,
                                           Logic::Data::StoryId("last_train"), preferences),
            folder);
        // `LoadLocalization` is given no language, so the override has to be set before it.
        Localization::SetLanguageOverride(language);
        Localization::LoadLocalization(Localization::BundledTextLoader(world));
        auto statisticsDouble = std::make_unique<Statistics>();
        // The plain pointer is taken before the move, which leaves the local one empty; from then
        // on the container owns the double.
        statistics = statisticsDouble.get();
        services.SetStatistics(std::move(statisticsDouble));
        auto stageScenes = std::make_unique<StageScenes>(stage);
        services.SetSceneInitializer(std::move(stageScenes));
    }
    // The override belongs to no object of the test, so it would otherwise carry over into the
    // next test of the process.
    ~BubbleWorld() override { Localization::SetLanguageOverride(std::nullopt); }

    // The scene initializer that hands out the double stage.
    class StageScenes final : public Resources::ISceneInitializer {
    public:
        explicit StageScenes(Stage& stage) : _stage(&stage) {}
        // The result callback is dropped, so code that waits for a scene to load would wait for
        // ever here.
        void LoadScene(const Logic::Data::StoryId&, const Logic::Settings::ISceneData&,
                       std::function<void(Resources::SceneResult)>, bool) override {}
        bool TryUnloadScene(const Logic::Data::SceneId&,
                            std::function<void(Resources::SceneResult)>) override {
            return false;
        }
        void ClearAllScenes(bool, std::function<void()>) override {}
        // The stage counts as active from the start, without any load before it.
        Resources::IGameScene* GetActiveScene() override { return _stage; }

    private:
        Stage* _stage;
    };

    const Logic::Settings::GameNodeActionData& Action(const std::string& node) {
        const auto* found = story->StoryRecord().Graph().FindNode(node);
        // A node that is missing and a node without an action end in the same exception, so a
        // misspelt name is reported by name instead of as a null access.
        if (!found || !found->Action()) {
            throw std::invalid_argument("The bundled story has no node " + node);
        }
        return *found->Action();
    }

    Portrait& AddPortrait(const std::string& id,
                          Logic::Settings::Direction direction = Logic::Settings::Direction::Left) {
        auto& object = world.CreateObject("Portrait " + id, uiRoot.object);
        // `Tap` reads the rectangle without a null check, so an object to be tapped needs this
        // component.
        object.AddComponent<Engine::RectTransform>();
        auto portrait = std::make_unique<Portrait>(object, direction);
        auto& made = *portrait;
        // The returned reference stays good because moving the pointer does not move the portrait.
        // A second portrait under the same id destroys the first one and ends references to it,
        // though its object stays in the world.
        stage.portraits[id] = std::move(portrait);
        return made;
    }

    // A pointer press and release in the middle of `object`, a frame each.
    void Tap(const Engine::GameObject& object, float u = 0.5f, float v = 0.5f) {
        // `u` and `v` are fractions of the rectangle. One at x 100, y 50, 200 wide and 40 high
        // gives the canvas point (200, 70) with the defaults, which is then turned into screen
        // coordinates.
        Engine::Rect r = object.GetComponent<Engine::RectTransform>()->RootRect();
        Engine::Vector2 p = uiRoot.canvas->CanvasToScreen().Apply(
            Engine::Vector2{r.x + r.width * u, r.y + r.height * v});
        // The pointer is moved first so that the press happens over the object, and a frame runs
        // between press and release so that they are handled as two separate steps.
        world.Input().PointerMoved(p);
        world.Input().PointerPressed(p);
        world.Frame();
        world.Input().PointerReleased(p);
        world.Frame();
    }
    // Runs frames until `done` holds or `seconds` of game time have passed; the
    // frames it took.
    template <class F>
    int RunUntil(F done, float seconds = 10) {
        // Running out of time is no error: starting at 3 seconds with the default limit, the loop
        // gives up at 13 and still returns its frame count. The caller has to test the condition
        // again. A condition that already holds returns 0 without running a frame.
        const double until = world.GetTime().time + seconds;
        int frames = 0;
        while (!done() && world.GetTime().time < until) {
            world.Frame();
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<Logic::Settings::GameSettings> bundled;
    std::unique_ptr<Logic::StaticGameState> bundledState;
    // Points to the story found in `bundled`, and is not owned here.
    Logic::Settings::StoryGameSettings* story = nullptr;
    Stage stage;
    // Owned by the service container; usable only while that still holds this double.
    Statistics* statistics = nullptr;
    Engine::EventSystem* events = nullptr;
};

}  // namespace BubblesTest
