// Stage scenes loaded additively, activated, initialized, unloaded and cleared.

#include "resources/SceneInitializer.h"

#include <gtest/gtest.h>

#include "framework/startup/ServiceViews.h"
#include "platform/ui/Canvas.h"
#include "resources/ResourceService.h"
#include "tests/resources/Support.h"

namespace {

using namespace Vesk::ResourceSystem;
using namespace Stories::Resources;
using ResourceTesting::WorldFixture;
using Stories::Logic::Data::SceneId;
using Stories::Logic::Data::StoryId;

// The stage's game scene component as the initializer sees it.
class FakeGameScene final : public Engine::Component, public IGameScene {
public:
    // Keeps the address it was handed, so a test can tell that the very services given to the
    // initializer arrived; null means the call never came.
    void SetViewServices(Stories::Startup::IViewServices& services) override { given = &services; }
    Stories::Startup::IViewServices* given = nullptr;
};

// Remembers the last scene camera set, which is how the tests see which camera the initializer
// picked.
class FakeCameras final : public Stories::Cameras::ICameraService {
public:
    Engine::Camera* UICamera() const override { return nullptr; }
    void SetSceneCamera(Engine::Camera* camera) override { scene = camera; }
    Engine::Camera* SceneCamera() const override { return scene; }
    Engine::Camera* scene = nullptr;
};

// Only Cameras can be used. The other accessors have no object to refer to and throw, so an
// initializer that reached for one of them would fail the test.
class FakeViews final : public Stories::Startup::IViewServices {
public:
    FakeCameras cameras;
    Stories::Startup::AudioControllerService& AudioController() override { throw 0; }
    Stories::Startup::CameraService& Cameras() override { return cameras; }
    Stories::Startup::ResourceService& Resources() override { throw 0; }
    Stories::Startup::UIService& UI() override { throw 0; }
    Stories::Startup::UIResourcesTable& UIResources() override { throw 0; }
};

// A scene has two names: the id, which RecordedScenes and TryUnloadScene use, and the resource,
// which the manifest and the world use. The tests give them different values, such as
// platform_rain and Stage_Rain, so that mixing them up shows.
class Scene final : public Stories::Logic::Settings::ISceneData {
public:
    Scene(std::string id, std::string resource)
        : _id(std::move(id)), _resource(std::move(resource)) {}
    const SceneId& Id() const override { return _id; }
    const std::string& Resource() const override { return _resource; }
    const Stories::Logic::Settings::FadeScreenData& FadeScreen() const override { return _fade; }

private:
    SceneId _id;
    std::string _resource;
    Stories::Logic::Settings::FadeScreenData _fade;
};

class SceneInitializerTest : public ::testing::Test, public WorldFixture {
protected:
    SceneInitializerTest() {
        for (const char* name : {"Stage_Rain", "Stage_Sun", "Stage_Kept"}) {
            // The builder runs at each load, long after this loop, so it captures name by value;
            // the pointer stays valid because it points to a string literal.
            world.RegisterScene(name, [name](Engine::World& w, Engine::Scene&) {
                auto& root = w.CreateObject(std::string(name) + "_Root");
                root.AddComponent<FakeGameScene>();
                auto& eye = w.CreateObject("Camera");
                // Under the root, the camera goes inactive together with the stage when the root
                // is switched off.
                eye.SetParent(&root);
                eye.AddComponent<Engine::Camera>();
            });
        }
        world.RegisterScene("Stage_Empty",
                            [](Engine::World& w, Engine::Scene&) { w.CreateObject("Nothing"); });
        initializer.SetViewServices(views);
    }

    // Loads and runs frames until the callback came.
    SceneResult Load(const Scene& scene, bool keep = false) {
        std::optional<SceneResult> result;
        initializer.LoadScene(
            StoryId("s"), scene, [&](SceneResult r) { result = r; }, keep);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. If the frames run out, the caller gets Undefined
        // and goes on.
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        return result.value_or(SceneResult::CreateUndefined());
    }
    bool Loaded(const char* name) {
        auto* s = world.GetScene(name);
        return s && s->IsLoaded();
    }
    // Null covers only a scene the world does not have; front() also needs at least one root
    // object, which each stage registered above creates.
    Engine::GameObject* Root(const char* name) {
        auto* s = world.GetScene(name);
        return s ? s->RootObjects().front() : nullptr;
    }

    ResourceService resources{{{ResourceStorageType::Local, "", "Stage_Rain", false},
                               {ResourceStorageType::Local, "", "Stage_Sun", false},
                               {ResourceStorageType::Local, "", "Stage_Kept", false},
                               {ResourceStorageType::Local, "", "Stage_Empty", false},
                               {ResourceStorageType::Local, "", "Stage_Unknown", false}},
                              hub,
                              data.Path(),
                              downloads.Path()};
    FakeViews views;
    // Members are built in the order declared, so resources must stand above the initializer that
    // is built from it. The hub and world come from the base class and exist earlier still.
    SceneInitializer initializer{resources, hub, world};
    Scene rain{"platform_rain", "Stage_Rain"};
    Scene sun{"sunny_yard", "Stage_Sun"};
    Scene kept{"home", "Stage_Kept"};
};

TEST_F(SceneInitializerTest, ALoadedSceneIsActivatedAndItsGameSceneGetsTheServicesAndCamera) {
    SceneResult r = Load(rain);
    ASSERT_EQ(r.Result(), SceneLoadResult::Loaded);
    // The result holds the game scene as an interface, so the cast also proves that the component
    // found is the one the stage's builder added.
    auto* game = dynamic_cast<FakeGameScene*>(r.Scene());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->given, &views);
    EXPECT_EQ(world.ActiveScene().Name(), "Stage_Rain");
    ASSERT_TRUE(views.cameras.scene);
    EXPECT_EQ(&views.cameras.scene->GetGameObject(), Root("Stage_Rain")->Children().front().get());
    EXPECT_EQ(initializer.GetActiveScene(), r.Scene());
    EXPECT_EQ(initializer.RecordedScenes(), std::vector<std::string>{"platform_rain"});
}

TEST_F(SceneInitializerTest, LoadingTheSceneAlreadyLoadedOnlyReactivatesIt) {
    Load(rain);
    Engine::GameObject* first = Root("Stage_Rain");
    int unloads = 0;
    // Backs up the comparison of root addresses: a reloaded root could happen to get the same
    // address, but an unload would be counted.
    auto token = world.SceneUnloaded().Subscribe([&](const std::string&) { ++unloads; });
    std::optional<SceneResult> again;
    initializer.LoadScene(
        StoryId("s"), rain, [&](SceneResult r) { again = r; }, false);
    // At once, without a frame.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Result(), SceneLoadResult::Loaded);
    EXPECT_EQ(Root("Stage_Rain"), first);
    EXPECT_EQ(unloads, 0);
}

TEST_F(SceneInitializerTest, ANewSceneUnloadsTheSceneNotKeptFirst) {
    Load(rain);
    SceneResult r = Load(sun);
    EXPECT_EQ(r.Result(), SceneLoadResult::Loaded);
    EXPECT_FALSE(Loaded("Stage_Rain"));
    EXPECT_TRUE(Loaded("Stage_Sun"));
    // Casts across from the interface to the component to reach its object, showing that the
    // result belongs to the new stage and not to the one just unloaded.
    EXPECT_EQ(dynamic_cast<Engine::Component*>(r.Scene())->GetGameObject().Name(),
              "Stage_Sun_Root");
    EXPECT_EQ(initializer.RecordedScenes(), std::vector<std::string>{"sunny_yard"});
}

TEST_F(SceneInitializerTest, AKeptSceneStaysLoadedButOnlyTheActivatedSceneIsLive) {
    Load(kept, true);
    Load(rain);
    EXPECT_TRUE(Loaded("Stage_Kept"));
    EXPECT_FALSE(Root("Stage_Kept")->ActiveSelf());
    EXPECT_TRUE(Root("Stage_Rain")->ActiveSelf());
    Load(kept, true);
    EXPECT_TRUE(Root("Stage_Kept")->ActiveSelf());
    // Stage_Rain was loaded without keep, yet going back to a stage that is already loaded unloads
    // nothing. It is only inactive; had it been unloaded, Root would give null here.
    EXPECT_FALSE(Root("Stage_Rain")->ActiveSelf());
}

TEST_F(SceneInitializerTest, ClearingWithoutKeptCallsBackAtOnceWhenOnlyKeptScenesAreLoaded) {
    Load(kept, true);
    bool called = false;
    // False leaves kept scenes alone, so there is nothing to unload and no frame to wait for.
    initializer.ClearAllScenes(false, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(Loaded("Stage_Kept"));
}

TEST_F(SceneInitializerTest, ClearingWithKeptUnloadsThemOneByOne) {
    Load(kept, true);
    Load(rain);
    std::vector<std::string> unloaded;
    auto token =
        world.SceneUnloaded().Subscribe([&](const std::string& n) { unloaded.push_back(n); });
    bool called = false;
    initializer.ClearAllScenes(true, [&] { called = true; });
    EXPECT_FALSE(called);
    ASSERT_TRUE(RunUntil([&] { return called; }));
    // The order of unloading follows the order in which the stages were loaded.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Stage_Kept", "Stage_Rain"}));
    EXPECT_TRUE(initializer.RecordedScenes().empty());
}

TEST_F(SceneInitializerTest, ARecordedSceneUnloadedBehindItsBackIsDroppedAndLoadingGoesOn) {
    Load(rain);
    // Something else unloaded the stage.
    world.UnloadScene("Stage_Rain");
    bool cleared = false;
    initializer.ClearAllScenes(false, [&] { cleared = true; });
    // No frame has run since the call: a stage that is already gone needs no unloading, so its
    // record is dropped and the callback comes at once.
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(initializer.RecordedScenes().empty());
    EXPECT_TRUE(
        log.Find(Engine::LogLevel::Warning, "Stage_Rain of platform_rain is no longer loaded"));
    // And a scene load after it completes.
    world.UnloadScene("Stage_Sun");
    EXPECT_EQ(Load(sun).Result(), SceneLoadResult::Loaded);
}

TEST_F(SceneInitializerTest, UnloadingAnUnrecordedOrGoneSceneReturnsFalse) {
    // When the answer is false the callback must not come at all, hence the FAIL inside it.
    EXPECT_FALSE(initializer.TryUnloadScene(SceneId("nowhere"), [](SceneResult) { FAIL(); }));
    Load(rain);
    std::optional<SceneResult> r;
    // True means only that unloading has begun; the callback comes in a later frame.
    EXPECT_TRUE(
        initializer.TryUnloadScene(SceneId("platform_rain"), [&](SceneResult x) { r = x; }));
    ASSERT_TRUE(RunUntil([&] { return r.has_value(); }));
    // A finished unload reports Undefined with no scene, so a caller cannot tell success by
    // looking for Loaded.
    EXPECT_EQ(r->Result(), SceneLoadResult::Undefined);
    EXPECT_FALSE(r->Scene());
    EXPECT_FALSE(initializer.TryUnloadScene(SceneId("platform_rain"), [](SceneResult) { FAIL(); }));
}

// The caller is answered, so that it does not wait behind its fade for ever.
TEST_F(SceneInitializerTest, ASceneWithoutGameSceneFailsNamingIt) {
    Scene empty{"empty", "Stage_Empty"};
    // The stage itself loads, as its builder is registered; what fails is the search for a game
    // scene among its objects. The log names the resource, not the id.
    EXPECT_EQ(Load(empty).Result(), SceneLoadResult::Failed);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Can't find GameScene in scene Stage_Empty"));
}

TEST_F(SceneInitializerTest, ASceneTheEngineDoesNotKnowFails) {
    // The manifest lists Stage_Unknown, so the service accepts the name and does not throw; no
    // builder is registered for it, so the failure comes from loading it in the world.
    Scene unknown{"unknown", "Stage_Unknown"};
    EXPECT_EQ(Load(unknown).Result(), SceneLoadResult::Failed);
}

TEST_F(SceneInitializerTest, ASceneWhoseContainerCannotBeHadFailsInsteadOfWaitingForEver) {
    // A downloaded container that cannot be fetched leaves the request without
    // a scene.
    ResourceService remote(
        {{ResourceStorageType::Bundle, "http://127.0.0.1:9/none.zip", "Stage_Rain", false}}, hub,
        data.Path(), downloads.Path());
    // Gets no view services, which this test does not need because no game scene is ever reached.
    SceneInitializer other(remote, hub, world);
    std::optional<SceneResult> result;
    other.LoadScene(
        StoryId("s"), rain, [&](SceneResult r) { result = r; }, false);
    // The download runs on another thread, so frames alone are not enough: 2000 frames with 5 ms
    // pauses allow at least 10 seconds, where the 200 unpaused frames of Load could run out first.
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 2000, std::chrono::milliseconds(5)));
    EXPECT_EQ(result->Result(), SceneLoadResult::Failed);
}

TEST_F(SceneInitializerTest, NoActiveGameSceneIsLogged) {
    // Nothing has been loaded yet, so the caller gets null and has to check for it.
    EXPECT_EQ(initializer.GetActiveScene(), nullptr);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "GameScene not found!"));
}

}  // namespace
