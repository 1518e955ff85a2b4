// Greying the stage: the place group in focus keeps its colour (by the set
// amount), the others go grey every frame, and all come back when the stage goes;
// idle variations are drawn by weight.

#include <gtest/gtest.h>

#include "gameplay/entity/Desaturation.h"
#include "gameplay/entity/IdleStates.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "tests/entity/StageSupport.h"

namespace StageTest {
namespace {

using Vireved::Gameplay::Entity::DesaturatorController;

// Runs a stage in a test world and reads the greying back from the materials its renderers use,
// then checks the draw of idle variations. The greying tests load a stage, publish characters and
// step the world; the controller writes its amounts during a frame, so a reading counts only after
// world.Frame(). A group's index in the list handed to the controller is the number later passed
// to set the focus. The idle tests need no stage: they drive the behaviour directly, one of them
// with a counter in place of random numbers.
class Desaturation : public StageWorld {
protected:
    // Two place groups: the heroine's place, and Mia's.
    DesaturatorController& Controller() {
        LoadStage("Stage_Station");
        Publish({Variant("platform", "platform_start", "heroine"),
                 Variant("platform", "platform_start", "mia")});
        auto& controller = scene->GetGameObject().AddComponent<DesaturatorController>();
        // Order matters: the heroine's place is group 0 and Mia's is group 1, and the tests pass
        // these indexes to SetActivePlace.
        controller.SetPlacesGroups({{{StageObject("Characters/First")}, {}, {}},
                                    {{StageObject("Characters/Third")}, {}, {}}});
        controller.Redefine();
        return controller;
    }
    // Takes the first renderer's value and expects the others to equal it, so one number can stand
    // for the whole figure: 1 is fully grey, 0 is full colour. A figure greyed only in part fails
    // here, with the odd renderer's name.
    float Grey(const std::string& id) {
        auto& figure = scene->Bind(CharacterId(id)).GetGameObject();
        auto renderers = figure.GetComponentsInChildren<Engine::SpriteRenderer>(true);
        EXPECT_FALSE(renderers.empty());
        float value = renderers.front()->GetMaterial().GetFloat("_Desaturation");
        for (auto* r : renderers) {
            EXPECT_EQ(r->GetMaterial().GetFloat("_Desaturation"), value) << r->Name();
        }
        return value;
    }
};

TEST_F(Desaturation, WithNoPlaceInFocusEveryGroupIsGreyEveryFrame) {
    auto& controller = Controller();
    // -1 stands for no place in focus, so neither group qualifies for the set amount.
    ASSERT_EQ(controller.ActivePlace(), -1);
    world.Frame();
    EXPECT_EQ(Grey("heroine"), 1.0f);
    EXPECT_EQ(Grey("mia"), 1.0f);
    // Something else clearing it is undone by the next frame.
    scene->Bind(CharacterId("mia")).Desaturate("_Desaturation", 0);
    // Without a second write by the controller the 0 set just above would remain, so this frame
    // tells repeated greying from greying done once.
    world.Frame();
    EXPECT_EQ(Grey("mia"), 1.0f);
}

TEST_F(Desaturation, ThePlaceInFocusGetsTheSetAmount) {
    auto& controller = Controller();
    controller.SetActivePlace(0);
    controller.Desaturate("_Desaturation", 0.25f);
    world.Frame();
    EXPECT_FLOAT_EQ(Grey("heroine"), 0.25f);
    EXPECT_EQ(Grey("mia"), 1.0f);
    // Only the focus moves; the amount is not given again. The controller keeps 0.25 and applies
    // it to whichever group is now in focus, while the heroine goes back to 1.
    controller.SetActivePlace(1);
    world.Frame();
    EXPECT_EQ(Grey("heroine"), 1.0f);
    EXPECT_FLOAT_EQ(Grey("mia"), 0.25f);
}

TEST_F(Desaturation, ACharacterNotGreyedFromOutsideTakesFullColour) {
    LoadStage("Stage_Station");
    Publish({Variant("platform", "platform_start", "heroine")});
    world.Frame();
    Character& heroine = scene->Bind(CharacterId("heroine"));
    EXPECT_FALSE(heroine.SaturationManagedOutside());
    EXPECT_EQ(Grey("heroine"), 0.0f);
    heroine.Desaturate("_Desaturation", 0.5f);
    // Applying the default must not overwrite an amount given through Desaturate: the value stays
    // 0.5 instead of returning to the 0 read before.
    heroine.ApplyDefaultSaturation();
    EXPECT_FLOAT_EQ(Grey("heroine"), 0.5f) << "a character greyed from outside stays so";
}

TEST_F(Desaturation, TheControllerGoneGivesEveryGroupItsColourBack) {
    auto& controller = Controller();
    world.Frame();
    ASSERT_EQ(Grey("heroine"), 1.0f);
    scene->GetGameObject().DestroyComponent(controller);
    // The colours are read after one more frame, once the component's removal has had its effect.
    world.Frame();
    EXPECT_EQ(Grey("heroine"), 0.0f);
    EXPECT_EQ(Grey("mia"), 0.0f);
}

// Idle variations.

TEST(IdleStates, WeightsOneAndThreeChooseTheSecondThreeTimesAsOften) {
    Engine::World world;
    auto& object = world.CreateObject("Figure");
    auto& animator = object.AddComponent<Engine::Animator>();
    animator.SetController(Engine::AnimatorController::Parse(
        R"({"parameters": [{"name": "stretch", "type": "bool"}, {"name": "yawn", "type": "bool"}],
            "layers": [{"states": [{"name": "Stand", "length": 1}, {"name": "Other", "length": 1}]}]})",
        "idle.json"));
    int next = 0;
    // The weights add up to 4 and the chooser is asked for a number from 0 to 3, so the upper
    // bound is inclusive: total weight minus one.
    Stories::Gameplay::Entity::IdleStatesBehaviour idle("Stand", {{"stretch", 1}, {"yawn", 3}},
                                                        [&next](int min, int max) {
                                                            EXPECT_EQ(min, 0);
                                                            EXPECT_EQ(max, 3);
                                                            // Yields 0, 1, 2, 3 and starts again. One number in
                                                            // four falls to weight 1 and three to weight 3, so
                                                            // 400 entries give exactly 100 and 300 with no
                                                            // chance involved.
                                                            return next++ % 4;
                                                        });
    EXPECT_EQ(idle.AllWeight(), 4);
    int stretch = 0;
    int yawn = 0;
    for (int i = 0; i < 400; ++i) {
        idle.OnStateEnter(animator, {"Stand", 0, 1, false}, 0);
        stretch += animator.GetBool("stretch") ? 1 : 0;
        yawn += animator.GetBool("yawn") ? 1 : 0;
        // Exactly one variation is on after an entry, so the one drawn earlier has to be switched
        // off when the other is chosen.
        EXPECT_NE(animator.GetBool("stretch"), animator.GetBool("yawn"));
    }
    EXPECT_EQ(stretch, 100);
    EXPECT_EQ(yawn, 300);
    // Entering another state switches every variation off.
    idle.OnStateEnter(animator, {"Other", 0, 1, false}, 0);
    EXPECT_FALSE(animator.GetBool("stretch"));
    EXPECT_FALSE(animator.GetBool("yawn"));
}

TEST(IdleStates, WhatMakesVariationImpossibleIsLogged) {
    std::vector<std::string> logged;
    auto listen = Engine::Log::Listen(
        [&](Engine::LogLevel, const std::string& text) { logged.push_back(text); });
    // The constructor itself reports the problems, without throwing. An empty list also has a
    // total weight of zero, hence three messages, compared in this order.
    Stories::Gameplay::Entity::IdleStatesBehaviour empty("", {});
    EXPECT_EQ(logged,
              (std::vector<std::string>{"Animation list is empty!", "Idle animation name is empty!",
                                        "The weight of all animations is zero!"}));
    logged.clear();
    // The name and the list are filled in here, so the zero total is the only complaint left.
    Stories::Gameplay::Entity::IdleStatesBehaviour zero("Stand", {{"stretch", 0}});
    EXPECT_EQ(logged, (std::vector<std::string>{"The weight of all animations is zero!"}));
}

}  // namespace
}  // namespace StageTest
