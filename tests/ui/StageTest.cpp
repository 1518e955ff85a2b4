// The stage: sprites drawn by the scene camera, under the UI camera's canvas.

#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Color;
using UiTest::IsGrey;
using UiTest::Near;
using UiTest::Saturation;

// Actors are placed in stage units and read back as pixels. With the camera at its starting place,
// stage point (0, 0) falls on column 270, and (40, 0) falls 20 pixels to its right. Each test must
// run a frame between a change and the pixel it reads.
class Stage : public UiTest::Screen {
protected:
    Stage() : UiTest::Screen(540, 960) {}  // half the reference: half a pixel per unit
    Engine::SpriteRenderer& Actor(const std::string& name, Engine::Vector2 position,
                                  const char* sprite, int order) {
        auto& o = world.CreateObject(name);
        Engine::RectTransform::Of(o).SetAnchoredPosition(position);
        auto& r = o.AddComponent<Engine::SpriteRenderer>();
        r.SetSprite(Engine::Resources::Load<Engine::Sprite>(world, sprite));
        r.SetSortingOrder(order);
        return r;
    }
    // Goes through the camera's own transform, so it follows the camera when a test moves it.
    // Screen y grows upwards while display rows count from the top, hence the turned-over row. The
    // fraction of a pixel is cut off.
    Color PixelAtStage(Engine::Vector2 stage) {
        Engine::Vector2 s = root.sceneCamera->WorldToScreen().Apply(stage);
        return display.PixelAt(static_cast<int>(s.x), display.Height() - 1 - static_cast<int>(s.y));
    }
};

TEST_F(Stage, SpritesDrawAroundTheCameraInSortingOrder) {
    auto& front = Actor("front", {0, 0}, "Sprites/Circle", 5);
    front.SetColor(*Color::Parse("#FF0000"));
    auto& back =
        Actor("back", {40, 0}, "Sprites/Circle", 1);  // later in the hierarchy, drawn first
    back.SetColor(*Color::Parse("#0000FF"));
    world.Frame();
    EXPECT_FLOAT_EQ(root.sceneCamera->PixelsPerUnit(), 0.5f);
    EXPECT_TRUE(Near(PixelAtStage({0, 0}), *Color::Parse("#FF0000"), 0.02f))
        << PixelAtStage({0, 0});
    // 60 units from the red circle's centre but 20 from the blue one's, so only blue reaches here.
    // The point (10, 0), read below, lies under both circles and shows which one is drawn last.
    EXPECT_TRUE(Near(PixelAtStage({60, 0}), *Color::Parse("#0000FF"), 0.02f));
    front.SetSortingOrder(0);
    world.Frame();
    EXPECT_TRUE(Near(PixelAtStage({10, 0}), *Color::Parse("#0000FF"), 0.02f));
    // The camera's position is the stage point at the screen's centre.
    Engine::RectTransform::Of(root.sceneCamera->GetGameObject()).SetAnchoredPosition({40, 0});
    world.Frame();
    EXPECT_TRUE(Near(display.PixelAt(270, 480), *Color::Parse("#0000FF"), 0.02f));
}

TEST_F(Stage, EqualOrdersDrawInHierarchyOrderAndKeptObjectsStayVisible) {
    auto& first = Actor("first", {0, 0}, "Sprites/Circle", 0);
    first.SetColor(*Color::Parse("#FF0000"));
    auto& second = Actor("second", {20, 0}, "Sprites/Circle", 0);
    second.SetColor(*Color::Parse("#00FF00"));
    world.Frame();
    EXPECT_TRUE(Near(PixelAtStage({10, 0}), *Color::Parse("#00FF00"), 0.02f));
    // Both orders are 0, so moving the green circle ahead of its sibling is enough to put the red
    // one on top.
    second.GetGameObject().SetAsFirstSibling();
    world.Frame();
    EXPECT_TRUE(Near(PixelAtStage({10, 0}), *Color::Parse("#FF0000"), 0.02f));
    // An object kept across scene loads is still drawn and hit after a load.
    world.DontDestroyOnLoad(first.GetGameObject());
    // The camera must be kept as well: loading "Next" replaces the scene, and the checks below
    // still draw and convert points through this camera.
    world.DontDestroyOnLoad(root.sceneCamera->GetGameObject());
    first.GetGameObject().AddComponent<Engine::Collider2D>().SetCircle(30);
    world.RegisterScene("Next", [](Engine::World&, Engine::Scene&) {});
    world.LoadScene("Next");
    world.Frame();
    EXPECT_TRUE(Near(PixelAtStage({0, 0}), *Color::Parse("#FF0000"), 0.02f));
    auto hits =
        Engine::RaycastAll(world, root.sceneCamera->WorldToScreen().Apply(Engine::Vector2{0, 0}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, &first.GetGameObject());
}

TEST_F(Stage, MaterialDesaturationAndFlipChangeTheDrawing) {
    auto& r = Actor("rainbow", {0, 0}, "Sprites/Rainbow", 0);
    world.Frame();
    Color left = PixelAtStage({-40, 0});
    EXPECT_GT(Saturation(left), 0.3f);
    r.SetFlipX(true);
    world.Frame();
    Color mirrored = PixelAtStage({40, 0});
    // Columns 250 and 290 are read, but the mirror of column 250 around x = 270 is column 289. The
    // samples are a pixel apart, so the tolerance is wider than elsewhere.
    EXPECT_TRUE(Near(mirrored, left, 0.06f)) << mirrored << " vs " << left;
    r.GetMaterial().SetFloat("_Desaturation", 1);
    world.Frame();
    EXPECT_TRUE(IsGrey(PixelAtStage({40, 0}), 0.02f));
    r.GetMaterial().SetFloat("_Desaturation", 0.5f);
    world.Frame();
    Color half = PixelAtStage({40, 0});
    EXPECT_GT(Saturation(half), 0.05f);
    EXPECT_LT(Saturation(half), Saturation(left));
}

TEST_F(Stage, TheUIIsDrawnOverTheStage) {
    // An order of 100 only ranks the sprite among stage sprites; it does not lift it above the
    // canvas.
    auto& actor = Actor("actor", {0, 0}, "Sprites/Circle", 100);
    actor.SetColor(*Color::Parse("#FF0000"));
    Show(R"({"name": "Cover", "components": [
        {"type": "RectTransform", "size": [40, 40]}, {"type": "Image", "color": "#00FF00"}]})");
    world.Frame();
    EXPECT_TRUE(Near(PixelAtStage({0, 0}), *Color::Parse("#00FF00"), 0.02f));
    // The cover is 40 units wide around the centre and ends at -20, so -25 is 5 units past its
    // edge and still on the circle.
    EXPECT_TRUE(Near(PixelAtStage({-25, 0}), *Color::Parse("#FF0000"), 0.02f));  // beside the cover
}

}  // namespace
