// What a stage scene loads is let go with it, and a run that draws nothing reads
// only the headers of the pictures the resource service hands out.

#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "resources/ResourceService.h"
#include "tests/resources/Support.h"

namespace {

using namespace Vesk::ResourceSystem;
using ResourceTesting::WorldFixture;
using Stories::Resources::ResourceService;
namespace fs = std::filesystem;

class SceneAssets : public ::testing::Test, public WorldFixture {
protected:
    SceneAssets() {
        auto picture = ResourceTesting::PictureBytes();
        for (const char* name : {"Sprites/Backdrop.png", "Sprites/Tree.png", "Sprites/Shared.png",
                                 "Sprites/Button.png"}) {
            fs::create_directories((data.Path() / name).parent_path());
            Engine::WriteFileAtomically(data.Path() / name, picture);
        }
        Write("Stages/Park.json", Stage("Backdrop", "Tree"));
        Write("Stages/Lake.json", Stage("Backdrop", "Shared"));
        Engine::ResourceCache::Of(world).SetRoot(data.Path());
        service = std::make_unique<ResourceService>(
            std::vector<ResourceInfo>{{ResourceStorageType::Local, "Stages", "Park", false},
                                      {ResourceStorageType::Local, "Stages", "Lake", false}},
            hub, data.Path(), downloads.Path());
    }
    static std::string Stage(const std::string& backdrop, const std::string& prop) {
        return R"({"roots": [{"name": "Stage", "children": [
            {"name": "Backdrop", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/)" +
               backdrop + R"("}]},
            {"name": "Prop", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/)" +
               prop + R"("}]}]}]})";
    }
    void Load(const std::string& scene) {
        auto request = service->LoadSceneData(scene);
        ASSERT_TRUE(request->Asset().Value());
        auto operation = request->Asset().Value()->Load(world, Engine::LoadSceneMode::Additive);
        ASSERT_TRUE(operation);
        ASSERT_TRUE(RunUntil([&] { return operation->IsDone(); }));
    }
    void Unload(const std::string& scene) {
        auto operation = world.UnloadSceneAsync(scene);
        ASSERT_TRUE(RunUntil([&] { return operation->IsDone(); }));
    }
    bool Cached(const std::string& path) {
        return Engine::ResourceCache::Of(world).Find<Engine::Sprite>(path) != nullptr;
    }
    std::unique_ptr<ResourceService> service;
};

TEST_F(SceneAssets, AnUnloadedStageLetsGoOfThePicturesNobodyElseHolds) {
    // A window's picture, loaded outside any stage, and one the test holds.
    auto button = Engine::Resources::Load<Engine::Sprite>(world, "Sprites/Button");
    auto held = Engine::Resources::Load<Engine::Sprite>(world, "Sprites/Shared");
    button.reset();
    Load("Park");
    Load("Lake");
    EXPECT_EQ(Engine::ResourceCache::Of(world).NotedCount("Park"), 2u);
    ASSERT_TRUE(Cached("Sprites/Tree"));
    Unload("Park");
    world.Frame();  // the objects are freed at the end of the unloading frame
    world.Frame();
    EXPECT_FALSE(Cached("Sprites/Tree")) << "only the unloaded stage used it";
    EXPECT_TRUE(Cached("Sprites/Backdrop")) << "the stage still loaded uses it";
    EXPECT_TRUE(Cached("Sprites/Button")) << "no stage loaded it";
    EXPECT_EQ(Engine::ResourceCache::Of(world).NotedCount("Park"), 0u);

    Unload("Lake");
    world.Frame();
    world.Frame();
    EXPECT_FALSE(Cached("Sprites/Backdrop"));
    EXPECT_TRUE(Cached("Sprites/Shared")) << "held by the test";
    EXPECT_EQ(held.use_count(), 2);

    // Loaded again, the stage reads its pictures afresh and shows them.
    Load("Park");
    Engine::Scene* park = world.GetScene("Park");
    ASSERT_TRUE(park);
    auto* backdrop = park->Find("Stage/Backdrop")->GetComponent<Engine::SpriteRenderer>();
    ASSERT_TRUE(backdrop && backdrop->GetSprite());
    EXPECT_EQ(backdrop->GetSprite()->GetPicture().Width(), 128);
    EXPECT_TRUE(Cached("Sprites/Tree"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

// An unload outside a frame frees the stage's objects only at the end of the
// next one: its pictures go a frame later.
TEST_F(SceneAssets, AStageUnloadedOutsideAFrameLetsGoOfItsPicturesAFrameLater) {
    Load("Park");
    ASSERT_TRUE(world.UnloadScene("Park"));
    world.Frame();
    world.Frame();
    EXPECT_FALSE(Cached("Sprites/Tree"));
    EXPECT_FALSE(Cached("Sprites/Backdrop"));
}

TEST_F(SceneAssets, PicturesOnDemandAreHeadersUntilTheirPixelsAreRead) {
    std::shared_ptr<Engine::Sprite> now;
    service->Get<Engine::Sprite>("Sprites/Tree", [&](auto sprite) { now = sprite; });
    service->SetPicturesOnDemand(true);
    std::shared_ptr<Engine::Sprite> later;
    service->Get<Engine::Sprite>("Sprites/Tree", [&](auto sprite) { later = sprite; });
    ASSERT_TRUE(now && later);
    EXPECT_TRUE(now->GetPicture().Decoded());
    EXPECT_FALSE(later->GetPicture().Decoded());
    EXPECT_EQ(later->GetPicture().Width(), now->GetPicture().Width());
    EXPECT_EQ(later->GetPicture().PixelAt(64, 64), now->GetPicture().PixelAt(64, 64));
    EXPECT_TRUE(later->GetPicture().Decoded());

    // What is no picture is refused at once, as before, naming its file.
    Write("Sprites/Broken.png", "not a picture");
    service->Get<Engine::Sprite>("Sprites/Broken", [&](auto sprite) { EXPECT_FALSE(sprite); });
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Broken.png: not a readable picture"));
}

}  // namespace
