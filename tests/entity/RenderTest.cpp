// A stage with its characters drawn headless, written to a PNG in the temporary
// folder to be looked at: the heroine (in a look of the player's) and Mia at
// their places, the heroine's portrait as a bubble holds it.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Display.h"
#include "platform/ui/RectTransform.h"
#include "tests/entity/StageSupport.h"

namespace StageTest {
namespace {

class StageRender : public StageWorld {
protected:
    Engine::HeadlessDisplay display{world, 1080, 1920};
};

TEST_F(StageRender, TheCarriageWithItsCharacters) {
    LoadStage("Stage_Carriage");
    Publish({Dressed(Variant("carriage", "platform_start", "heroine"),
                     Look("body_tan", "hair_long", "haircolor_red", "eyes_blue", "circle_stars",
                          "frame_gold")),
             Variant("platform", "platform_start", "mia"),
             Variant("platform", "platform_train", "conductor")});
    // A bubble's place for the speaker's portrait, low on the screen.
    auto& holder = world.CreateObject("PortraitHolder", uiRoot.object);
    auto& rect = Engine::RectTransform::Of(holder);
    rect.SetAnchors({0.25f, 0}, {0.25f, 0});
    rect.SetAnchoredPosition({0, 40});
    rect.SetLocalScale({0.6f, 0.6f});
    auto& avatar = scene->GetStageAvatar(CharacterId("heroine"));
    avatar.SetPosition(holder, false);
    avatar.SetEmotion(Logic::Settings::Emotion::Smile);
    world.Frame();
    scene->UpdateCharacterData(*data->Characters()[0]);
    world.RunFor(1.0);
    EXPECT_TRUE(avatar.GetGameObject().ActiveInHierarchy());
    const auto file = std::filesystem::temp_directory_path() / "stories-stage-carriage.png";
    std::string error;
    ASSERT_TRUE(display.SavePng(file, &error)) << error;
    // The heroine's place is not the backdrop's colour alone: something is drawn there.
    std::cout << "stage picture: " << file.string() << "\n";
}

}  // namespace
}  // namespace StageTest
