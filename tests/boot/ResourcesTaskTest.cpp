// The resources and scene initializer start-up tasks: the manifest of the
// bundled data, the UI resource tables, and the container filled with them.

#include <gtest/gtest.h>

#include "../TaskRunner.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/InitResourcesTask.h"
#include "framework/startup/Services.h"
#include "framework/startup/boot/BootTasks.h"
#include "platform/core/Files.h"
#include "resources/SceneInitializer.h"

namespace {

namespace fs = std::filesystem;
using Stories::Startup::CreateServicesTask;
using Stories::Startup::InitResourcesTask;
using Stories::Startup::InitSceneInitializerTask;

// Two tasks run here without the rest of the start-up table, so the fixture supplies what earlier
// tasks would have left: a world with a frame event hub and a container that already holds it.
class ResourcesTaskTest : public ::testing::Test {
protected:
    ResourcesTaskTest() {
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        create = std::make_shared<CreateServicesTask>(services);
    }
    ~ResourcesTaskTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Both tasks have the container task as their context, so each can reach `services`. The
    // resources task also gets the hub through its constructor and keeps its bundles under the
    // test's own folder.
    TestTasks::Run Run(const fs::path& assets) {
        auto resources = std::make_shared<InitResourcesTask>(*hub, assets, root / "Bundles");
        auto scenes = std::make_shared<InitSceneInitializerTask>(world);
        return TestTasks::RunTasks(world, {create, resources, scenes},
                                   {{resources, {create}}, {scenes, {create}}});
    }

    // The process id keeps test processes running at once apart. The folder is not made here; a
    // test that writes files creates it, and the destructor's `remove_all` takes an error code so
    // that clean-up does not throw.
    fs::path root =
        fs::temp_directory_path() / ("stories-resources-task-" + std::to_string(::getpid()));
    // Members are destroyed in reverse order, so the container outlives the world declared after
    // it.
    Stories::Startup::Services services;
    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    std::shared_ptr<CreateServicesTask> create;
};

TEST_F(ResourcesTaskTest, FillsTheContainerFromTheBundledData) {
    auto run = Run(STORIES_DATA_DIR);
    ASSERT_TRUE(run.done) << run.error.value_or("");
    ASSERT_TRUE(services.Resources().GetResourceInfo("Stage_Station"));
    EXPECT_EQ(services.UIResources().GetColor(Stories::Logic::Data::ColorId("red")),
              *Engine::Color::Parse("#B5322A"));
    EXPECT_TRUE(services.UIResources().GetAnswerDiamondBack());
    // The container returns the interface, so the cast checks which class stands behind it.
    EXPECT_TRUE(dynamic_cast<Stories::Resources::SceneInitializer*>(&services.SceneInitializer()));
    EXPECT_TRUE(services.HasSceneController());
    auto logos = Stories::Startup::LoadLocalizedImages(services.Resources());
    ASSERT_TRUE(logos);
    EXPECT_TRUE(logos->Logos().count("logo_main"));
}

TEST_F(ResourcesTaskTest, AMissingManifestStopsStartUp) {
    fs::create_directories(root / "assets");
    auto run = Run(root / "assets");
    EXPECT_FALSE(run.done);
    // An optional without a value compares unequal to the text, so a missing error fails here
    // without being dereferenced.
    EXPECT_EQ(run.error, "Smthg went wrng");
}

TEST_F(ResourcesTaskTest, ABrokenManifestStopsStartUpWithItsPlace) {
    fs::create_directories(root / "assets" / "Resources");
    // The JSON itself is well formed; only the `file` address is refused. `ContainerPath` stands
    // on the first line of the text, which is why the error is expected to contain
    // `manifest.json:1:`.
    Engine::WriteFileAtomically(root / "assets" / "Resources" / "manifest.json",
                                R"([{"Storage": "Bundle", "ContainerPath": "file:///x",
                                     "ResourceName": "A"}])");
    auto run = Run(root / "assets");
    ASSERT_TRUE(run.error);
    EXPECT_NE(run.error->find("manifest.json:1:"), std::string::npos) << *run.error;
    EXPECT_NE(run.error->find("http or https"), std::string::npos) << *run.error;
}

}  // namespace
