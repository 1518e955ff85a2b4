/*
 * Gives the entity tests a base fixture that builds a real GameScene from files and puts small
 * doubles in place of what would drive it. The fixture's constructor prepares paths, entity kinds,
 * services and story records; LoadStage then instantiates a stage and binds its scene to the
 * controller, the frame hub and the character query. Publish changes the same SceneData object
 * that the controller's property holds, which is how characters reach the scene. Character
 * templates come through TemplateResources, which a test can make slow or empty. LoadStage must
 * run before Register or StageObject, as both use the scene pointer it sets.
 */
#pragma once

// A stage of the bundled data in a headless world, bound to scene data the test
// publishes as the script runner would.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/Services.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/core/ISceneController.h"
#include "gameplay/entity/GameScene.h"
#include "logic/StoriesModule.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"
#include "scheme/StoryScheme.h"

namespace StageTest {

using namespace Stories;
using Gameplay::Entity::Avatar;
using Gameplay::Entity::Character;
using Gameplay::Entity::GameScene;
using Logic::Data::CharacterId;
using Logic::Settings::CharacterPosition;
using Logic::Settings::Direction;
using Logic::Settings::LookSkin;
using Logic::Settings::VariantCharacterData;
using Logic::Settings::VariantCharacterPtr;

// The stage data of one node, published as the script runner publishes it.
class SceneData final : public Gameplay::Data::IGameSceneData {
public:
    Vesk::Common::ObservableProperty<Gameplay::Data::GameAnimationPtr>& Animation() override {
        return _animation;
    }
    Vesk::Common::ObservableProperty<const Gameplay::Data::GameDialogData*>& Dialog() override {
        return _dialog;
    }
    Vesk::Common::ObservableCollection<VariantCharacterPtr>& Characters() override {
        return _characters;
    }
    // Handlers added here are run by Speak, and those of PhraseStopped by StopSpeaking; a test
    // calls these itself, as no script runs.
    Engine::Subscription PhraseUpdated(SpeakerHandler handler) override {
        return _updated.Subscribe(std::move(handler));
    }
    Engine::Subscription PhraseStopped(SpeakerHandler handler) override {
        return _stopped.Subscribe(std::move(handler));
    }
    void NextDialogPhrase() override {}
    void StopSpeechAnimation() override {}
    // The dialog argument has no name and is dropped, so Dialog keeps the null it starts with.
    void Fill(Gameplay::Data::GameAnimationPtr animation, const Gameplay::Data::GameDialogData*,
              const std::vector<VariantCharacterPtr>& characters) override {
        _animation.SetValue(std::move(animation));
        // Replaces the earlier list: one character published after three leaves one, not four.
        _characters.Clear();
        for (const auto& c : characters) {
            _characters.Add(c);
        }
    }
    // The speaker is passed on as given, without a check that it is among the published
    // characters.
    void Speak(const VariantCharacterData& speaker) { _updated.Invoke(speaker); }
    void StopSpeaking(const VariantCharacterData& speaker) { _stopped.Invoke(speaker); }

private:
    Vesk::Common::ObservableProperty<Gameplay::Data::GameAnimationPtr> _animation;
    Vesk::Common::ObservableProperty<const Gameplay::Data::GameDialogData*> _dialog{nullptr};
    Vesk::Common::ObservableCollection<VariantCharacterPtr> _characters;
    Engine::Event<const VariantCharacterData&> _updated;
    Engine::Event<const VariantCharacterData&> _stopped;
};

// Carries the Data property and nothing else: the commands do nothing and both queries answer
// false, as for a controller with no script running.
class Controller final : public Gameplay::Core::ISceneController {
public:
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr>& Data() override {
        return _data;
    }
    void Init(std::shared_ptr<Gameplay::Core::ScriptRunner>, Audio::IAudioController&) override {}
    void ChangeCharacter(const CharacterId&, const CharacterChanger&) override {}
    void ExitGameScene() override {}
    bool CheckScriptRanerExisting() override { return false; }
    bool CheckCurentAnimationEnd() override { return false; }
    void Dispose() override {}

private:
    Vesk::Common::ObservableProperty<Gameplay::Data::GameSceneDataPtr> _data;
};

// Templates of the bundled "Characters" folder by manifest name; a name listed
// in `empty` answers loaded with no template, and one in `slow` only after
// `slowFrames` frames.
class TemplateResources final : public IResourceService {
public:
    // Keeps references, so the world and the routine provider must outlive it. In the fixture the
    // world is declared before the services that own this object, and is therefore destroyed after
    // them.
    explicit TemplateResources(Engine::World& world, Vesk::Common::IRoutineProvider& routines)
        : _world(world), _routines(routines) {}
    std::optional<Vesk::ResourceSystem::ResourceInfo> GetResourceInfo(std::string_view) override {
        return std::nullopt;
    }
    std::shared_ptr<Vesk::ResourceSystem::SceneRequest> LoadSceneData(std::string_view) override {
        return nullptr;
    }
    std::shared_ptr<void> GetErased(std::string_view,
                                    const Vesk::ResourceSystem::AssetType&) override {
        return nullptr;
    }
    // The asset type is ignored, and the request made is one for a Template.
    std::shared_ptr<Vesk::ResourceSystem::ResourceRequestBase> LoadAssetErased(
        std::string_view name, const Vesk::ResourceSystem::AssetType&) override {
        const std::string key(name);
        // Thrown before the name is recorded, so the requested list holds known names alone.
        if (!known.count(key)) {
            throw std::invalid_argument("Unregistered resource " + key);
        }
        auto request = std::make_shared<Vesk::ResourceSystem::IResourceRequest<Engine::Template>>();
        // Recorded when asked for, not when finished; a name asked for twice is listed twice.
        requested.push_back(key);
        // Holds the request by shared pointer, which keeps it alive while a slow load waits. The
        // empty set is looked up when the load finishes, so a name added during the wait still
        // counts.
        auto finish = [this, request, key] {
            if (!empty.count(key)) {
                request->Asset().SetValue(
                    Engine::Resources::Load<Engine::Template>(_world, "Characters/" + key));
            }
            // Set last, so that whoever waits for it finds the asset in place. For an empty name
            // it turns true with no asset set.
            request->IsDone().SetValue(true);
        };
        if (slow.count(key)) {
            // The lambda captures nothing and takes its values as parameters, because a coroutine
            // copies parameters into its frame, while captures would be lost with the lambda at
            // the end of this block.
            auto wait = [](int frames, std::function<void()> done) -> Engine::Routine {
                // With the default of 3 the load finishes after three frames; with 0 it finishes
                // without waiting.
                for (int i = 0; i < frames; ++i) {
                    co_await Engine::NextFrame{};
                }
                done();
            };
            _routines.StartRoutine(wait(slowFrames, finish));
        } else {
            // A name that is not slow is done before the caller receives the request.
            finish();
        }
        return request;
    }

    std::set<std::string> known{"Heroine",   "HeroineAvatar", "Mia",
                                "MiaAvatar", "Conductor",     "ConductorAvatar"};
    std::set<std::string> empty;
    std::set<std::string> slow;
    int slowFrames = 3;
    std::vector<std::string> requested;

private:
    Engine::World& _world;
    Vesk::Common::IRoutineProvider& _routines;
};

// The bundled story's character records, as the logic's query gives them.
class CharactersQuery final : public Logic::ICharactersQuery {
public:
    explicit CharactersQuery(const Logic::Settings::ICharacters& characters)
        : _characters(characters) {}
    const Logic::Settings::CharacterData* GetCharacterData(const CharacterId& id) const override {
        return _characters.Characters().Find(id);
    }

private:
    // The records belong to the fixture's settings, which are declared before the query and so
    // outlive it.
    const Logic::Settings::ICharacters& _characters;
};

inline std::filesystem::path DataDir() {
    return STORIES_DATA_DIR;
}

// GoogleTest builds a new fixture for each test, so world, scene and log start fresh. The assets
// path is shared by the process, which is why the destructor resets it.
class StageWorld : public ::testing::Test {
protected:
    StageWorld() {
        Engine::SetAssetsPath(DataDir());
        Engine::ResourceCache::Of(world).SetRoot(DataDir());
        // Comes before a stage is instantiated, so that its template can bring up the GameScene
        // component LoadStage looks for.
        Gameplay::Entity::RegisterEntityKinds(world);
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        uiRoot = Engine::CreateUIRoot(world);
        logs = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            // Keeps warnings and worse; a lower message cannot be found with Logged.
            if (level >= Engine::LogLevel::Warning) {
                logged.push_back(text);
            }
        });
        auto resourcesDouble = std::make_unique<TemplateResources>(world, *hub);
        // The services take ownership below; this pointer stays so that tests can change the sets
        // and read the requested names.
        resources = resourcesDouble.get();
        services.SetResources(std::move(resourcesDouble));
        // A file that cannot be read counts as an empty document instead of stopping the fixture.
        auto text = Engine::ReadFile(DataDir() / "UI" / "UIResources.json");
        services.SetUIResources(Resources::UIResources::Parse(
            text ? *text : std::string("{}"), "UI/UIResources.json", [this](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(world, std::string(path));
            }));
        settings = Logic::Settings::LoadGameSettings(DataDir() / "Stories" / "stories.json");
        story = settings->FindStory(Logic::Data::StoryId("last_train"));
        query = std::make_unique<CharactersQuery>(story->Characters());
        // Set before LoadStage calls Init, so the scene finds its data there when it is bound.
        controller.Data().SetValue(data);
    }
    ~StageWorld() override { Engine::SetAssetsPath({}); }

    // Loads the stage, gives it its services and binds it; registers the
    // bundled story's three characters.
    GameScene& LoadStage(const std::string& name, bool registerAll = true) {
        auto source = Engine::Resources::Load<Engine::Template>(world, "Stages/" + name);
        EXPECT_TRUE(source) << name;
        // A template may have several roots; the last one that carries a GameScene is taken.
        for (auto* root : Engine::InstantiateAll(world, *source)) {
            if (auto* found = root->GetComponent<GameScene>()) {
                scene = found;
            }
        }
        EXPECT_NE(scene, nullptr);
        scene->SetViewServices(services);
        scene->Init(controller, *hub, *query);
        if (registerAll) {
            for (const char* id : {"heroine", "mia", "conductor"}) {
                Register(id);
            }
            // Lets the registrations started above go on for one frame. A character whose template
            // is slow needs more, which the test has to run itself.
            world.Frame();
        }
        return *scene;
    }
    // Runs as a routine on the hub, so registration may still be going on when this returns; the
    // handle stands for that routine.
    Engine::RoutineHandle Register(const std::string& id) {
        const auto* record = story->Characters().Characters().Find(CharacterId(id));
        EXPECT_NE(record, nullptr) << id;
        return hub->StartRoutine(scene->RegisterCharacter(CharacterId(id), *record));
    }

    // The character as a node of the story places it.
    VariantCharacterPtr Variant(const std::string& sceneId, const std::string& nodeId,
                                const std::string& id) {
        story->Story().StoryGameNode();
        // The node id alone decides. The scene id is not used, so "carriage" and "platform" with
        // the node "platform_start" both reach the same node.
        const auto* node = story->StoryRecord().Graph().FindNode(nodeId);
        EXPECT_NE(node, nullptr) << nodeId;
        (void)sceneId;
        const auto* found = node->Characters().Find(CharacterId(id));
        EXPECT_NE(found, nullptr) << id << " at " << nodeId;
        // A new object copied from the story's record, so Dressed merges its skin into the test's
        // own variant.
        return std::make_shared<VariantCharacterData>(**found);
    }
    // Changes the variant it is given and returns the same pointer, so that the call can stand
    // inside a Publish list.
    static VariantCharacterPtr Dressed(VariantCharacterPtr variant, const LookSkin& skin) {
        variant->MergeSkin(skin);
        return variant;
    }
    // All six values are strings in the order LookSkin::Merge expects, so the compiler would not
    // notice two of them swapped.
    static LookSkin Look(std::string body, std::string hair, std::string hairColor,
                         std::string eyes, std::string circle = "circle_plain",
                         std::string frame = "frame_plain") {
        LookSkin skin;
        skin.Merge(std::move(body), std::move(hair), std::move(hairColor), std::move(eyes),
                   std::move(circle), std::move(frame));
        return skin;
    }
    // Passes no animation, so each call also resets the one published before.
    void Publish(std::vector<VariantCharacterPtr> characters) {
        data->Fill(nullptr, nullptr, characters);
    }
    // Finds the text anywhere within one kept line, so part of a message is enough.
    bool Logged(const std::string& text) const {
        for (const auto& line : logged) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    Engine::GameObject* StageObject(const std::string& path) {
        return scene->GetGameObject().Find(path);
    }

    // Declared first and so destroyed last, after the services and the doubles that refer to it.
    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    Engine::UIRoot uiRoot;
    Startup::Services services;
    TemplateResources* resources = nullptr;
    std::unique_ptr<Logic::Settings::GameSettings> settings;
    // Points into the settings above, which own the story.
    Logic::Settings::StoryGameSettings* story = nullptr;
    std::unique_ptr<CharactersQuery> query;
    std::shared_ptr<SceneData> data = std::make_shared<SceneData>();
    Controller controller;
    GameScene* scene = nullptr;
    std::vector<std::string> logged;
    // Declared last, so listening is given up before the list its callback writes to is destroyed.
    Engine::Subscription logs;
};

}  // namespace StageTest
