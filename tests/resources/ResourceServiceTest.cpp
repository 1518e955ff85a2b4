// The game's resource service: bundled assets at once, manifest lookups, and
// requests for assets of the three storages.

#include "resources/ResourceService.h"

#include <gtest/gtest.h>

#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "tests/resources/Support.h"

namespace {

using namespace Vesk::ResourceSystem;
using ResourceTesting::WorldFixture;
using Stories::Resources::ResourceService;

// Runs the resource service over two temporary folders, bundled data and downloads, with a
// manifest given as a list or read from a file. A test writes files into the data folder, builds
// the service, then reads an asset through Get within the call or follows the request returned by
// LoadAssetAsync or LoadSceneData. Asset requests need frames of the world, stepped by RunUntil,
// while a local scene request is done on return. The last two tests use the real bundled data and
// take a stage from manifest entry to loaded scene to drawn pixels.
class ResourceServiceTest : public ::testing::Test, public WorldFixture {
protected:
    // The hub and both folders belong to the WorldFixture base, so they outlive a service held as
    // a local of the test. An empty list is enough for tests of Get, which goes by path and not by
    // manifest name.
    std::unique_ptr<ResourceService> Make(std::vector<ResourceInfo> entries) {
        return std::make_unique<ResourceService>(std::move(entries), hub, data.Path(),
                                                 downloads.Path());
    }
};

TEST_F(ResourceServiceTest, GetCallsBackBeforeReturningWithTheAssetOrNothing) {
    Write("Config/config.json", R"({"a": 1})");
    auto service = Make({});
    bool called = false;
    // The path carries no extension: Config/config finds the Config/config.json written above.
    service->Get<Engine::TextAsset>("Config/config", [&](std::shared_ptr<Engine::TextAsset> text) {
        called = true;
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text(), R"({"a": 1})");
    });
    EXPECT_TRUE(called);
    // Reset, or the true left by the first call would pass the last check even if a missing asset
    // gave no callback.
    called = false;
    service->Get<Engine::TextAsset>("Config/none", [&](std::shared_ptr<Engine::TextAsset> text) {
        called = true;
        EXPECT_FALSE(text);
    });
    EXPECT_TRUE(called);
}

TEST_F(ResourceServiceTest, GetNeverReadsOutsideTheBundledData) {
    Testing::TempDir outside;
    Engine::WriteFileAtomically(outside / "secret.json", "secret");
    auto service = Make({});
    // Climbs one level out of the data folder and down into the other one, which relies on both
    // temporary folders having the same parent.
    std::string escape = "../" + outside.Path().filename().string() + "/secret";
    // The second path is absolute. Joining an absolute path to a folder with std::filesystem
    // discards the folder, so it is a separate case from the climbing path.
    for (const std::string& path : {escape, (outside.Path() / "secret").string()}) {
        bool called = false;
        service->Get<Engine::TextAsset>(path, [&](std::shared_ptr<Engine::TextAsset> text) {
            called = true;
            EXPECT_FALSE(text) << path;
        });
        EXPECT_TRUE(called);
    }
}

TEST_F(ResourceServiceTest, GetOfABrokenPictureLogsItsFileAndGivesNothing) {
    Write("Sprites/Broken.png", "not a picture");
    auto service = Make({});
    service->Get<Engine::Sprite>("Sprites/Broken",
                                 [&](std::shared_ptr<Engine::Sprite> s) { EXPECT_FALSE(s); });
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Broken.png: not a readable picture"));
}

TEST_F(ResourceServiceTest, ResourceInfoIsTheManifestEntryOrNothingWithAnError) {
    ResourceInfo anna{ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Anna", true};
    auto service = Make({anna});
    // No zip is written at the entry's container path, so the answer has to come from the manifest
    // alone.
    EXPECT_EQ(service->GetResourceInfo("Anna"), anna);
    EXPECT_EQ(service->GetResourceInfo("Boris"), std::nullopt);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Resources with name Boris has not beed found"));
}

TEST_F(ResourceServiceTest, AskingForANameMissingFromTheManifestRaisesUnregisteredResource) {
    auto service = Make({});
    try {
        service->LoadAssetAsync<Engine::Template>("Ghost");
        // Reached only when nothing was thrown: an unknown name is reported by the call itself,
        // not through a request.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unregistered resource Ghost");
    }
    EXPECT_THROW(service->LoadSceneData("Ghost"), std::invalid_argument);
}

TEST_F(ResourceServiceTest, ALocalAssetArrivesInALaterFrameAssetBeforeIsDone) {
    Write("Characters/Anna.json", R"({"name": "Anna"})");
    // For a local entry the container path is a folder: Characters and Anna lead to
    // Characters/Anna.json.
    auto service = Make({{ResourceStorageType::Local, "Characters", "Anna", false}});
    auto request = service->LoadAssetAsync<Engine::TextAsset>("Anna");
    EXPECT_FALSE(request->IsDone().Value());
    std::shared_ptr<Engine::TextAsset> seen;
    // Reads the asset inside the done notification. If the request set IsDone before its asset,
    // seen would stay null and the check after the frames would fail.
    auto token = request->IsDone().SubscribeChanges(
        [&](bool done) { seen = done ? request->Asset().Value() : nullptr; });
    ASSERT_TRUE(RunUntil([&] { return request->IsDone().Value(); }));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Text(), R"({"name": "Anna"})");
    EXPECT_FLOAT_EQ(request->Progress().Value(), 1.0f);
}

TEST_F(ResourceServiceTest, ALocalSceneIsDoneBeforeTheCallerCanSubscribe) {
    // Nothing named Stage_Rain is registered with the world here: the request delivers scene data
    // only, and the scene itself is loaded later through Load.
    auto service = Make({{ResourceStorageType::Local, "", "Stage_Rain", false}});
    auto request = service->LoadSceneData("Stage_Rain");
    EXPECT_TRUE(request->IsDone().Value());
    ASSERT_TRUE(request->Asset().Value());
    EXPECT_EQ(request->Asset().Value()->Name(), "Stage_Rain");
    EXPECT_FLOAT_EQ(request->Progress().Value(), 1.0f);
}

TEST_F(ResourceServiceTest, AMissingManifestStopsStartUp) {
    try {
        // The data folder is still empty, so there is no Resources/manifest.json to read.
        ResourceService::FromManifest(hub, data.Path(), downloads.Path());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Smthg went wrng");
    }
}

TEST_F(ResourceServiceTest, TheManifestIsReadFromTheBundledData) {
    Write("Resources/manifest.json",
          R"([{"Storage": "EmbedBundle", "ContainerPath": "Bundles/c.zip", "ResourceName": "Anna",
               "KeepContainer": true}])");
    auto service = ResourceService::FromManifest(hub, data.Path(), downloads.Path());
    // Stops the test on a wrong size, since the lines below index the first entry.
    ASSERT_EQ(service->Entries().size(), 1u);
    EXPECT_EQ(service->Entries()[0].Storage, ResourceStorageType::EmbedBundle);
    EXPECT_TRUE(service->Entries()[0].KeepContainer);
}

}  // namespace

namespace {

using namespace Vesk::ResourceSystem;
using Stories::Resources::ResourceService;

// The bundled manifest reads and every entry finds its asset in the bundled data;
// a bundled stage loads as a scene of the world.
TEST(BundledResourcesTest, EveryManifestEntryIsThereAndAStageLoads) {
    ResourceTesting::WorldFixture f;
    auto service = ResourceService::FromManifest(f.hub, STORIES_DATA_DIR, f.downloads.Path());
    ASSERT_FALSE(service->Entries().empty());
    for (const auto& entry : service->Entries()) {
        ASSERT_EQ(entry.Storage, ResourceStorageType::Local) << entry.ResourceName;
        std::string path = entry.ContainerPath + "/" + entry.ResourceName;
        std::shared_ptr<Engine::Template> source;
        // Get calls back before it returns, so source is already set for the check on the next
        // line.
        service->Get<Engine::Template>(path, [&](auto t) { source = t; });
        EXPECT_TRUE(source) << path;
    }
    auto request = service->LoadSceneData("Stage_Station");
    ASSERT_TRUE(request->Asset().Value());
    auto operation = request->Asset().Value()->Load(f.world, Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(operation);
    ASSERT_TRUE(f.RunUntil([&] { return operation->IsDone(); }));
    Engine::Scene* stage = f.world.GetScene("Stage_Station");
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->Find("Stage_Station/Backdrop"));
    EXPECT_EQ(f.log.Count(Engine::LogLevel::Error), 0u);
}

// A bundled stage draws its backdrop over the whole screen.
TEST(BundledResourcesTest, AStageDrawsItsBackdrop) {
    ResourceTesting::WorldFixture f;
    Engine::HeadlessDisplay display(f.world, 270, 480);
    Engine::CreateUIRoot(f.world);
    auto service = ResourceService::FromManifest(f.hub, STORIES_DATA_DIR, f.downloads.Path());
    auto request = service->LoadSceneData("Stage_Station");
    auto operation = request->Asset().Value()->Load(f.world, Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(f.RunUntil([&] { return operation->IsDone(); }));
    f.world.Frame();
    // With STORIES_SHOT set to a file path, the drawn frame is also saved there as a PNG; unset,
    // nothing is written.
    if (const char* out = std::getenv("STORIES_SHOT")) {
        display.SavePng(out);
    }
    // The middle of the 270 by 480 display.
    Engine::Color centre = display.PixelAt(135, 240);
    EXPECT_NE(centre, Engine::Color::FromBytes(24, 26, 33));
    EXPECT_NE(centre, *Engine::Color::Parse("#1B2838"));
}

}  // namespace
