/*
 * Lets a test run scenarios through the container's own executor and then read what they did to
 * the stage. ScenarioWorld sets configuration, logic and executor first, then moves the doubles
 * into the container while keeping plain pointers to them. The doubles note calls in public
 * fields, and a test steers their answers through others, such as whether a scene is loaded. Run
 * starts a scenario and returns a flag that turns true at its end. On destruction the scenarios
 * are stopped first, while the stage they work on still exists.
 */
#pragma once

// A headless world with the game's own window table over the bundled window
// templates, the service container the game builds (its executor runs the
// scenarios), and small doubles of what the stage will bring: a game scene with
// avatars, interactive objects and a minigame, the scene initializer that hands
// it out and the scene controller. The two bubble windows are views that note
// how they were opened and which portrait they were bound to.

#include <unistd.h>
#include <filesystem>
#include <map>

#include "../windows/WindowsTestSupport.h"
#include "framework/resources/AssetFormats.h"
#include "gameplay/entity/IGameScene.h"
#include "gameplay/interactive/IInteractive.h"
#include "logic/Logic.h"
#include "logic/SaveFile.h"
#include "minigames/IMinigame.h"
#include "resources/IResourceService.h"
#include "scheme/CharacterRecords.h"
#include "scheme/StoryScheme.h"
#include "ui/framework/UIData.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/DialogViewModel.h"

namespace ScenariesTest {

using namespace Stories;
using Gameplay::Entity::CharacterId;
using Gameplay::Entity::IAvatar;

// Holds the one piece of state that scenarios change here, the emotion flag, so a test can read it
// directly or set it beforehand.
class Avatar final : public IAvatar {
public:
    explicit Avatar(std::string name) : name(std::move(name)) {}
    void SetEmotionTheSame(bool isTheSame) override { emotionTheSame = isTheSame; }
    bool IsEmotionTheSame() const override { return emotionTheSame; }
    std::string name;
    bool emotionTheSame = false;
};

// A bubble window that notes how it opened and what it was bound to.
template <class TViewModel>
class BubbleView final : public Vesk::UI::Window<TViewModel, Startup::IViewServices>,
                         public Vesk::Common::IBindable<IAvatar> {
public:
    // The cast is unchecked, so only an Avatar of this header may be bound; Stage hands out no
    // other kind. The count goes up even when the same avatar is bound again, which the pointer
    // alone would not show.
    void BindTo(IAvatar& target) override {
        boundTo = static_cast<Avatar*>(&target);
        ++binds;
    }
    // Not owned, and null until the first bind. It leads into the map of the Stage, which must
    // keep the avatar for as long as a test reads this.
    Avatar* boundTo = nullptr;
    int binds = 0;
    int animatedShows = 0;
    int immediateShows = 0;

protected:
    void OnIniting(std::shared_ptr<TViewModel>) override {}
    void OnDisposing() override {}
    // This is a plain function that returns the base routine, so the count rises when the window
    // asks for the routine, not when its first step runs. Returning the base's routine keeps the
    // normal showing behaviour.
    Engine::Routine OnShowing() override {
        ++animatedShows;
        return Vesk::UI::Window<TViewModel, Startup::IViewServices>::OnShowing();
    }
    // Counted apart from OnShowing, so a test can tell which of the two ways a scenario used to
    // open the bubble.
    Engine::Routine OnShowingWithoutAnimation() override {
        ++immediateShows;
        return Vesk::UI::Window<TViewModel, Startup::IViewServices>::OnShowingWithoutAnimation();
    }
};

using DialogBubble = BubbleView<UI::ViewModels::IDialogViewModel>;
using ChoiceBubble = BubbleView<UI::ViewModels::IChoiceBubblesContainerModel>;

class InteractiveObject final : public Interactive::IInteractive {
public:
    // Without an idle text the message stays null, which stands for an object that has nothing to
    // say; an empty locale string would be something else.
    explicit InteractiveObject(std::string tag, std::string idle = {}) : tag(std::move(tag)) {
        if (!idle.empty()) {
            idleMessage = Vesk::Localization::LocalesDictionary::Create(idle);
        }
    }
    const std::string& InteractiveTag() const override { return tag; }
    bool IsActive() const override { return active; }
    std::shared_ptr<const Vesk::Localization::ILocaleString> IdleMessage() const override {
        return idleMessage;
    }
    // Each of the three set-up calls adds its name to the same list, so a test can check their
    // order as well as that they were made.
    void Bind(Interactive::InteractiveModelPtr m) override {
        model = std::move(m);
        calls.push_back("Bind");
    }
    void SetEnvironment(Startup::IViewServices& services,
                        Gameplay::Entity::IGameScene& s) override {
        // Both are kept as plain pointers for the test to compare. The container and the scene
        // have to outlive this object's use of them.
        viewServices = &services;
        scene = &s;
        calls.push_back("SetEnvironment");
    }
    // Nothing but this call sets the flag inside the class, and nothing clears it. From here on
    // Stage::GetActiveInteractive can find the object.
    void Activate() override {
        active = true;
        calls.push_back("Activate");
    }
    std::string tag;
    std::shared_ptr<const Vesk::Localization::ILocaleString> idleMessage;
    bool active = false;
    Interactive::InteractiveModelPtr model;
    Startup::IViewServices* viewServices = nullptr;
    Gameplay::Entity::IGameScene* scene = nullptr;
    std::vector<std::string> calls;
};

// Can be passed from the first Done onwards; there is no way back except by writing the field.
class InteractiveModel final : public Interactive::IInteractiveModel {
public:
    bool CanBePassed() const override { return done; }
    void Done() override { done = true; }
    bool done = false;
};

class MinigameModel final : public Minigames::IMinigameModel {
public:
    void Init(const std::string& rawLogic) override { logic = rawLogic; }
    void Restart() override {}
    void End() override {}
    // Empty until Init is called, which tells a model that was never initialized from one
    // initialized with an empty text.
    std::optional<std::string> logic;
};

class Minigame final : public Minigames::IMinigame {
public:
    void SetData(Startup::IViewServices& services) override {
        viewServices = &services;
        calls.push_back("SetData");
    }
    void Bind(Minigames::MinigameModelPtr m) override {
        model = std::move(m);
        calls.push_back("Bind");
    }
    void Activate() override { calls.push_back("Activate"); }
    void Done() override {}
    Startup::IViewServices* viewServices = nullptr;
    Minigames::MinigameModelPtr model;
    std::vector<std::string> calls;
};

// The objects live by value in maps. Adding another entry to a std::map does not move the existing
// ones, so the pointers and references given out below stay valid until their own entry is erased.
class Stage final : public Gameplay::Entity::IGameScene {
public:
    // An unknown avatar gives null, while an unknown interactive tag below throws: callers must be
    // ready for the first, and the second stops the scenario with the tag in the message.
    IAvatar* GetAvatar(const CharacterId& id) override {
        auto it = avatars.find(id.ToString());
        return it == avatars.end() ? nullptr : &it->second;
    }
    // The map is walked in the order of its tags, so with "apple" and "door" both active the
    // answer is "apple", whichever was activated first.
    Interactive::IInteractive* GetActiveInteractive() override {
        for (auto& [tag, object] : interactives) {
            if (object.IsActive()) {
                return &object;
            }
        }
        return nullptr;
    }
    Interactive::IInteractive& GetInteractive(const std::string& tag) override {
        auto it = interactives.find(tag);
        if (it == interactives.end()) {
            throw std::invalid_argument("No interactive object has the tag " + tag);
        }
        return it->second;
    }
    // The pointer leads into the optional itself and dies when the field is reset; null means that
    // the scene has no minigame.
    Minigames::IMinigame* GetMinigame() override { return minigame ? &*minigame : nullptr; }
    void SetViewServices(Startup::IViewServices&) override {}

    // Adding an id that is already there changes nothing and returns the existing avatar, with its
    // emotion flag as it was.
    Avatar& AddAvatar(const std::string& id) {
        return avatars.emplace(id, Avatar(id)).first->second;
    }
    std::map<std::string, Avatar> avatars;
    std::map<std::string, InteractiveObject> interactives;
    std::optional<Minigame> minigame;
};

class Scenes final : public Resources::ISceneInitializer {
public:
    explicit Scenes(Stage& stage) : _stage(&stage) {}
    // The callback is dropped without being called, so a scenario that waits for a scene to load
    // does not get past that point with this double. The same holds for unloading and clearing.
    void LoadScene(const Logic::Data::StoryId&, const Logic::Settings::ISceneData&,
                   std::function<void(Resources::SceneResult)>, bool) override {}
    bool TryUnloadScene(const Logic::Data::SceneId&,
                        std::function<void(Resources::SceneResult)>) override {
        return false;
    }
    void ClearAllScenes(bool, std::function<void()>) override {}
    // Setting loaded to false plays the case of no scene: the caller gets null and the log gets an
    // error, but nothing is thrown.
    Resources::IGameScene* GetActiveScene() override {
        if (!loaded) {
            Engine::Log::Error("GameScene not found!");
            return nullptr;
        }
        return _stage;
    }
    bool loaded = true;

private:
    Stage* _stage;
};

class SceneController final : public Gameplay::Core::ISceneController {
public:
    // Given out by reference, so a test that writes the data field notifies the same property that
    // scenarios watch.
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr>& Data() override {
        return data;
    }
    void Init(std::shared_ptr<Gameplay::Core::ScriptRunner>, Audio::IAudioController&) override {}
    void ChangeCharacter(const CharacterId&, const CharacterChanger&) override {}
    void ExitGameScene() override {}
    bool CheckScriptRanerExisting() override { return false; }
    void Dispose() override {}
    bool CheckCurentAnimationEnd() override { return waitsForAnimation; }
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr> data;
    bool waitsForAnimation = false;
};

// Text assets of the bundled data and of the test, by path.
class Resources final : public Stories::IResourceService {
public:
    std::optional<Vesk::ResourceSystem::ResourceInfo> GetResourceInfo(std::string_view) override {
        return std::nullopt;
    }
    std::shared_ptr<Vesk::ResourceSystem::SceneRequest> LoadSceneData(std::string_view) override {
        return nullptr;
    }
    // The asked type is ignored and the result is a TextAsset behind a void pointer, so a path in
    // texts may be requested only as text. An unlisted path gives null. Each call makes a new
    // asset, so a text changed by the test is seen by the next request.
    std::shared_ptr<void> GetErased(std::string_view path,
                                    const Vesk::ResourceSystem::AssetType&) override {
        auto it = texts.find(std::string(path));
        if (it == texts.end()) {
            return nullptr;
        }
        return std::make_shared<Engine::TextAsset>(it->first, it->second);
    }
    std::shared_ptr<Vesk::ResourceSystem::ResourceRequestBase> LoadAssetErased(
        std::string_view, const Vesk::ResourceSystem::AssetType&) override {
        return nullptr;
    }
    std::map<std::string, std::string> texts;
};

// What the logic reads, made before the world and the container and dropped after
// them.
struct LogicParts {
    // The process id separates test programs running side by side, and the counter separates
    // worlds within one: "stories-scenaries-4242-1", then "-2" for process 4242.
    static std::filesystem::path MakeFolder() {
        static int count = 0;
        auto folder =
            std::filesystem::temp_directory_path() /
            ("stories-scenaries-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The overload with an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the program.
    ~LogicParts() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Must stay above preferences: members are initialized in the order of declaration, and the
    // path of the preferences file is built from this folder.
    std::filesystem::path folder = MakeFolder();
    std::unique_ptr<Logic::Settings::GameSettings> settings = Logic::Settings::LoadGameSettings(
        std::filesystem::path(STORIES_TEST_DIR) / ".." / "logic" / "fixtures" / "story.json");
    std::unique_ptr<Logic::StaticGameState> state = Logic::NewState(Configuration::Config::FromJson(
        R"({"statePath": "save_{0}.json", "stateVersion": 1})", "test config"));
    Engine::Preferences preferences{folder / "prefs.json"};
};

// Bases are built from left to right and destroyed in reverse. With LogicParts second, the state
// and settings would be gone while the container's logic still refers to them.
class ScenarioWorld : protected LogicParts, public WindowsTest::UIWorld {
protected:
    ScenarioWorld() {
        // The root and the two bubble kinds are set before the window service is built at the end,
        // so that templates are read from the bundled data and their bubble components become the
        // doubles.
        Engine::ResourceCache::Of(world).SetRoot(STORIES_DATA_DIR);
        auto& kinds = Engine::ComponentRegistry::Of(world);
        kinds.Register<DialogBubble>("DialogView");
        kinds.Register<ChoiceBubble>("ChoiceBubblesContainer");

        services.SetConfig(Configuration::Config::FromJson(
            R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
                "defaultSpeechAnimationTime": 0.5})",
            "test config"));
        // The logic works on the state, settings and preferences held by LogicParts, so a test can
        // look at the same objects.
        services.SetLogic(std::make_unique<Logic::Logic>(*state, *settings,
                                                         Logic::Data::StoryId("main"), preferences),
                          folder);
        // The game's executor: every scenario receives the whole container.
        services.SetExecutor(
            Vesk::Execution::ExecuteCreator::Create<Startup::Services>(*hub, services));
        auto scenesDouble = std::make_unique<Scenes>(stage);
        // The plain pointer has to be taken before the move, which leaves the unique pointer
        // empty. The same order is kept for the controller, the resources and the window service.
        scenes = scenesDouble.get();
        services.SetSceneInitializer(std::move(scenesDouble));
        auto controllerDouble = std::make_unique<SceneController>();
        controller = controllerDouble.get();
        services.SetSceneController(std::move(controllerDouble));
        auto resourcesDouble = std::make_unique<Resources>();
        resources = resourcesDouble.get();
        services.SetResources(std::move(resourcesDouble));

        // The game's window table over the bundled templates.
        auto service =
            std::make_unique<UI::UIService>(std::make_unique<UI::UIData>(world), *hub, services);
        gameUI = service.get();
        services.SetUI(std::move(service));
    }
    // The stage and the other members of this class die right after this body, while the container
    // in the base lives a little longer. A scenario still running then would work on a stage that
    // no longer exists.
    ~ScenarioWorld() override { services.Executor().StopAll(); }

    Vesk::Execution::IExecutor& Executor() { return services.Executor(); }
    Vesk::UI::IUIFacade& GameFacade() { return gameUI->Interface(); }

    // Runs the scenario and tells whether it has ended since.
    std::shared_ptr<bool> Run(Vesk::Execution::ScenarioPtr scenario) {
        // Shared between the caller and the callback, so a scenario that ends after the caller has
        // dropped the flag still has something valid to write to.
        auto ended = std::make_shared<bool>(false);
        Executor().Execute(std::move(scenario), [ended] { *ended = true; });
        return ended;
    }

    // The loop returns at its first match, so it yields one view or null when there is none.
    // Hidden windows are not searched, whereas Views below includes them.
    template <class TView>
    TView* ShownView() {
        for (auto* view : uiRoot.object->GetComponentsInChildren<TView>(false)) {
            return view;
        }
        return nullptr;
    }
    template <class TView>
    std::vector<TView*> Views() {
        return uiRoot.object->GetComponentsInChildren<TView>(true);
    }

    std::shared_ptr<UI::ViewModels::DialogViewModel> Dialog(const std::string& speaker) {
        return std::make_shared<UI::ViewModels::DialogViewModel>(CharacterId(speaker));
    }
    std::shared_ptr<UI::ViewModels::ChoiceBubblesContainerModel> Question(
        const std::string& asker) {
        return std::make_shared<UI::ViewModels::ChoiceBubblesContainerModel>(CharacterId(asker));
    }

    // Scenes keeps a pointer to this object, so a test may add avatars and objects at any time and
    // running scenarios see them at once.
    Stage stage;
    // These four point at objects owned by the container. They are set once in the constructor and
    // must not be deleted.
    Scenes* scenes = nullptr;
    SceneController* controller = nullptr;
    Resources* resources = nullptr;
    UI::UIService* gameUI = nullptr;
};

}  // namespace ScenariesTest
