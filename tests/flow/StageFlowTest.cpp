// The scene loading over the bundled data as the game runs it: the real
// resources and scene initializer load the bundled story's stage, the stage's
// game scene is bound to the running scene, and the characters of the scene
// stand on it node by node.

#include <gtest/gtest.h>

#include <set>

#include "../gameplay/RunnerTestSupport.h"
#include "gameplay/entity/GameScene.h"
#include "gameplay/scenaries/flow/LoadSceneScenario.h"
#include "platform/ui/Canvas.h"
#include "resources/ResourceService.h"
#include "resources/SceneInitializer.h"

namespace FlowTest {
namespace {

using namespace Stories;
using Gameplay::Entity::GameScene;

class Cameras final : public Stories::Cameras::ICameraService {
public:
    Engine::Camera* UICamera() const override { return nullptr; }
    void SetSceneCamera(Engine::Camera* camera) override { scene = camera; }
    Engine::Camera* SceneCamera() const override { return scene; }
    Engine::Camera* scene = nullptr;
};

class StageFlowTest : public RunnerTest::RunnerWorld {
protected:
    StageFlowTest() {
        Gameplay::Entity::RegisterEntityKinds(world);
        services.SetResources(
            Resources::ResourceService::FromManifest(*hub, STORIES_DATA_DIR, folder / "Bundles"));
        auto initializer =
            std::make_unique<Resources::SceneInitializer>(services.Resources(), *hub, world);
        initializer->SetViewServices(services);
        services.SetSceneInitializer(std::move(initializer));
        scenes = nullptr;
        services.SetCamera(std::make_unique<Cameras>());
        UseBundledStory();
    }

    // Plays the bundled story from the node until its scene plays.
    void PlayFrom(const std::string& id, bool resumed = false) {
        if (resumed) {
            services.Logic().Commands().ChangeNode(story, id);
            scenario = std::make_shared<Scenaries::LoadSceneScenario>(
                story, services.Logic().Query().GetSavedNode(story));
        } else {
            scenario = std::make_shared<Scenaries::LoadSceneScenario>(story, NodeOf(id));
        }
        services.Executor().Execute(scenario);
        for (int i = 0; i < 600 && !Playing(); ++i) {
            world.RunFrames(1);
        }
        ASSERT_NE(Playing(), nullptr) << ::testing::PrintToString(logged);
        stage = dynamic_cast<GameScene*>(services.SceneInitializer().GetActiveScene());
        ASSERT_NE(stage, nullptr);
    }
    Gameplay::Core::ScriptRunner* Playing() {
        auto* runner = scenario ? scenario->Runner() : nullptr;
        return runner && runner->IsPlaying() && controller->CheckScriptRanerExisting() ? runner
                                                                                       : nullptr;
    }
    std::set<std::string> Registered() const {
        std::set<std::string> ids;
        for (const auto& [id, character] : stage->GetCharactersDict()) {
            ids.insert(id.ToString());
        }
        return ids;
    }
    std::set<std::string> OnStage() const {
        std::set<std::string> ids;
        for (const auto& [id, character] : stage->GetCharactersDict()) {
            if (character->IsShown()) {
                ids.insert(id.ToString());
            }
        }
        return ids;
    }
    void Enter(const std::string& id) {
        Playing()->ChangeNode(NodeOf(id));
        world.RunFrames(2);
    }

    std::shared_ptr<Scenaries::LoadSceneScenario> scenario;
    GameScene* stage = nullptr;
};

// Everyone the scene will show is made before the first node plays, and the
// node's characters stand on the stage with their portraits.
TEST_F(StageFlowTest, TheScenesCharactersAreRegisteredBeforeItsFirstNode) {
    PlayFrom("platform_start");
    EXPECT_EQ(Registered(), (std::set<std::string>{"conductor", "heroine", "mia"}));
    EXPECT_EQ(OnStage(), (std::set<std::string>{"heroine", "mia"}));
    for (const char* id : {"heroine", "mia"}) {
        EXPECT_NE(stage->GetAvatar(Logic::Data::CharacterId(id)), nullptr) << id;
    }
    EXPECT_EQ(Playing()->Handler().CurrentNode()->Id(), "platform_start");
}

// A node that brings a character stands it on the stage beside the scene's
// own; a node without it takes it off again.
TEST_F(StageFlowTest, CharactersComeAndGoWithTheNodes) {
    PlayFrom("platform_start");
    Enter("platform_mia");
    EXPECT_EQ(OnStage(), (std::set<std::string>{"heroine", "mia"}));
    Enter("platform_train");
    EXPECT_EQ(OnStage(), (std::set<std::string>{"conductor", "heroine", "mia"}));
    Enter("platform_horn");
    EXPECT_EQ(OnStage(), (std::set<std::string>{"heroine", "mia"}));
}

// A saved node in the middle of a scene: the stage of its scene, with the
// characters from that node on.
TEST_F(StageFlowTest, AStoryResumedMidSceneLoadsThatScenesStage) {
    PlayFrom("carriage_choice", true);
    EXPECT_EQ(Playing()->Handler().SceneId().ToString(), "carriage");
    EXPECT_EQ(Registered(), (std::set<std::string>{"conductor", "heroine", "mia"}));
    EXPECT_EQ(Playing()->Handler().CurrentNode()->Id(), "carriage_choice");
}

}  // namespace
}  // namespace FlowTest
