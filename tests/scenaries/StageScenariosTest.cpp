// The tap-to-continue prompt, pop-up messages, the name input and the starts of
// the stage's interactive objects and minigame, over the game's window table.

#include "ScenariesTestSupport.h"
#include "gameplay/scenaries/BubbleScenarios.h"
#include "gameplay/scenaries/StageScenarios.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"
#include "ui/views/MessageScreen.h"

namespace ScenariesTest {
namespace {

using namespace UI::ViewModels;
using Scenaries::PopUpMessageScenario;
using Scenaries::ShowWindowScenario;
using Scenaries::StartInteractiveScenario;
using Scenaries::StartMinigameScenario;
using Scenaries::TapToContinueScenario;
using Scenaries::TryInputNameScenario;

// --- tap to continue -----------------------------------------------------------------

class TapToContinueTest : public ScenarioWorld {
protected:
    std::shared_ptr<TapToContinueScreenModel> Prompt() {
        return GameFacade().GetViewModel<TapToContinueScreenModel>();
    }
    // The flag is shared with the callback, which may run frames after this function has returned;
    // a captured local would be gone by then.
    std::shared_ptr<bool> Tap(std::shared_ptr<TapToContinueScreenModel> prompt) {
        auto called = std::make_shared<bool>(false);
        Run(std::make_shared<TapToContinueScenario>(prompt, [called] { *called = true; }));
        return called;
    }
};

TEST_F(TapToContinueTest, ShowsThePromptWithTheActiveObjectsHintThenCallsBack) {
    // Keeps a reference to the object stored in the stage, not to a copy, so setting `active`
    // below is seen by the scenario.
    auto& object =
        stage.interactives.emplace("door", InteractiveObject("door", "door_hint")).first->second;
    object.active = true;
    auto prompt = Prompt();
    auto called = Tap(prompt);
    // Label and view are checked before the test runs any frames of its own, so both must be in
    // place once Run returns. The callback is given 30 frames to arrive.
    EXPECT_EQ(prompt->GetLabel(), object.idleMessage);
    EXPECT_TRUE(gameUI->IsViewShown<TapToContinueScreenModel>());
    world.RunFrames(30);
    EXPECT_TRUE(*called);
}

TEST_F(TapToContinueTest, WithoutAnActiveObjectThePromptSaysTapToContinue) {
    auto prompt = Prompt();
    // Leaves a hint from an earlier prompt in the model, so the test fails if the scenario merely
    // keeps the label it finds when no object is active.
    prompt->SetLabel(Vesk::Localization::LocalesDictionary::Create("earlier_hint"));
    auto called = Tap(prompt);
    world.RunFrames(30);
    EXPECT_TRUE(*called);
    ASSERT_NE(prompt->GetLabel(), nullptr);
    EXPECT_EQ(prompt->GetLabel()->Translation(), "tap_to_continue");
}

// What keeps the prompt away: a window that asks the player for something else,
// no stage, or a link waiting for the stage's animation.
struct QuietCase {
    std::string name;
    // Takes everything it changes as arguments, because the cases are built when the suite is
    // registered, before any fixture object exists to capture.
    std::function<void(ScenarioWorld&, Vesk::UI::IUIFacade&, Scenes&, SceneController&)> arrange;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuietCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

// Binds a new model to its view and then shows its window, leaving it open for the prompt to find.
// The first parameter is unused and is there so that the cases can pass on their arguments alike.
template <class T>
void ShowCreating(ScenarioWorld&, Vesk::UI::IUIFacade& facade) {
    auto model = std::make_shared<T>();
    facade.BindToView(model);
    facade.ShowWindow(model);
}

// The base fixture is not parameterized, so WithParamInterface is mixed in to provide GetParam
// while Prompt and Tap stay available.
class TapToContinueQuietTest : public TapToContinueTest,
                               public ::testing::WithParamInterface<QuietCase> {};

TEST_P(TapToContinueQuietTest, ShowsNothingAndDoesNotCallBack) {
    GetParam().arrange(*this, GameFacade(), *scenes, *controller);
    // Lets an arranged window finish opening before the prompt is tried. The 30 frames after the
    // tap match the wait in the tests where the callback does come, so its absence is not just
    // lateness.
    world.RunFrames(2);
    auto called = Tap(Prompt());
    world.RunFrames(30);
    EXPECT_FALSE(*called);
    EXPECT_FALSE(gameUI->IsViewShown<TapToContinueScreenModel>());
}

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique. Each case changes one condition, so a failure
// points to the check that was lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapToContinueQuietTest,
    ::testing::Values(
        QuietCase{"story_info_open",
                  [](auto& w, auto& f, auto&, auto&) { ShowCreating<StoryInfoScreenModel>(w, f); }},
        QuietCase{"name_window_open",
                  [](auto& w, auto& f, auto&, auto&) { ShowCreating<NameWindowModel>(w, f); }},
        QuietCase{"thank_you_open", [](auto& w, auto& f, auto&,
                                       auto&) { ShowCreating<ThankForPlayScreenModel>(w, f); }},
        QuietCase{"choices_open", [](auto& w, auto& f, auto&,
                                     auto&) { ShowCreating<ChoiceBubblesContainerModel>(w, f); }},
        QuietCase{
            "customization_open",
            [](auto& w, auto& f, auto&, auto&) { ShowCreating<CustomizationScreenModel>(w, f); }},
        QuietCase{"no_stage", [](auto&, auto&, Scenes& s, auto&) { s.loaded = false; }},
        QuietCase{"animation_end_awaited",
                  [](auto&, auto&, auto&, SceneController& c) { c.waitsForAnimation = true; }}),
    [](const auto& info) { return info.param.name; });

// --- pop-up messages --------------------------------------------------------------------

class PopUpMessageTest : public ScenarioWorld {
protected:
    // Listens on the model held by the game's facade, the one the scenario's messages arrive
    // through, and does so before any test body runs so that the first message is not missed.
    PopUpMessageTest() {
        heard = GameFacade().GetViewModel<MessageScreenModel>()->AddMessage(
            [this](const MessageData& data) { messages.push_back(data); });
    }
    std::vector<MessageData> messages;
    // Declared after `messages` on purpose worth keeping: members are destroyed in reverse order,
    // so the subscription goes before the vector its callback writes to.
    Engine::Subscription heard;
};

TEST_F(PopUpMessageTest, ShowsTheMessageWindowFirstThenTheMessage) {
    ASSERT_FALSE(gameUI->IsViewShown<MessageScreenModel>());
    auto ended = Run(std::make_shared<PopUpMessageScenario>(Engine::Color{1, 0, 0, 1}, "Saved"));
    // The window is not yet open, so the message may need a few frames to arrive. Exactly one is
    // expected, which catches both a message lost while the window opens and one delivered twice.
    world.RunFrames(3);
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(gameUI->IsViewShown<MessageScreenModel>());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Type, MessageType::SingleText);
    EXPECT_EQ(messages[0].Message, "Saved");
    EXPECT_EQ(messages[0].Color.r, 1.0f);
    EXPECT_EQ(messages[0].Color.g, 0.0f);
}

TEST_F(PopUpMessageTest, AShownMessageWindowTakesTheNextMessagesAsTheyCome) {
    Run(std::make_shared<PopUpMessageScenario>(Engine::Color::White(), "First"));
    world.RunFrames(3);
    // The third argument turns the message into an image one: the text then goes to Title and
    // Message stays empty, whereas the two-argument form above fills Message.
    Run(std::make_shared<PopUpMessageScenario>(Engine::Color::White(), "You found crystals!",
                                               "crystal"));
    EXPECT_EQ(messages.size(), 2u) << "no window to wait for: at once";
    // Stops the test if the second message is absent, since indexing `messages[1]` below would
    // then read past the end.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].Type, MessageType::Image);
    EXPECT_EQ(messages[1].Title, "You found crystals!");
    EXPECT_EQ(messages[1].Image, "crystal");
    EXPECT_TRUE(messages[1].Message.empty());
    world.RunFrames(2);
    // Counts the screens under the UI root: a single one shows that the second message reused the
    // open window instead of creating another.
    EXPECT_EQ(
        uiRoot.object->GetComponentsInChildren<Stories::UI::Views::MessageScreen>(true).size(), 1u);
}

// --- name input --------------------------------------------------------------------------

class NameInputTest : public ScenarioWorld {};

TEST_F(NameInputTest, APlayerWithANameIsNotAskedAndTheNodePassesAtOnce) {
    services.Logic().Commands().ChangeName("Anna");
    // Guards the premise: had the command not set the name, the checks below would be testing the
    // wrong case.
    ASSERT_EQ(services.Logic().Data().Name.Value(), "Anna");
    auto model = std::make_shared<NameWindowModel>();
    auto ended = Run(std::make_shared<TryInputNameScenario>(model));
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(model->CanBePassed());
    // The scenario has already ended, so these frames are for a window that would open late.
    world.RunFrames(2);
    EXPECT_FALSE(gameUI->IsViewShown<NameWindowModel>());
}

TEST_F(NameInputTest, APlayerWithoutANameIsAsked) {
    auto model = std::make_shared<NameWindowModel>();
    auto ended = Run(std::make_shared<TryInputNameScenario>(model));
    // The scenario ends while the window is still to be answered. What records that the name is
    // missing is the model, whose CanBePassed stays false.
    EXPECT_TRUE(*ended) << "the window shows on without the scenario";
    EXPECT_FALSE(model->CanBePassed());
    world.RunFrames(2);
    EXPECT_TRUE(gameUI->IsViewShown<NameWindowModel>());
    // The facade must hold the very model given to the scenario, since that is the one whose
    // CanBePassed the caller can ask.
    EXPECT_EQ(GameFacade().GetViewModel<NameWindowModel>(), model);
}

// --- interactive objects ---------------------------------------------------------------------

class InteractiveTest : public ScenarioWorld {
protected:
    // The reference is bound to the entry inside the stage's container. `stage` belongs to the
    // base class and is therefore already built when this initializer runs.
    InteractiveTest()
        : door(stage.interactives.emplace("door", InteractiveObject("door")).first->second) {}
    InteractiveObject& door;
};

TEST_F(InteractiveTest, BindsTheModelGivesTheEnvironmentAndActivatesTheObject) {
    auto model = std::make_shared<InteractiveModel>();
    auto ended = Run(std::make_shared<StartInteractiveScenario>(model, "door"));
    // The order matters as much as the calls: the object has its model and its environment before
    // it is activated.
    EXPECT_EQ(door.calls, (std::vector<std::string>{"Bind", "SetEnvironment", "Activate"}));
    EXPECT_EQ(door.model, model);
    // Both sides are compared as pointers to the interface, since the address of a base part can
    // differ from that of the whole object.
    EXPECT_EQ(door.viewServices, static_cast<Startup::IViewServices*>(&services));
    EXPECT_EQ(door.scene, &stage);
    EXPECT_FALSE(*ended) << "one frame after the start";
    world.RunFrames(1);
    EXPECT_TRUE(*ended);
}

TEST_F(InteractiveTest, AModelThatCanBePassedStartsNothing) {
    auto model = std::make_shared<InteractiveModel>();
    // Makes CanBePassed true. The scenario then ends without waiting a frame and does not even
    // bind the model to the object.
    model->done = true;
    auto ended = Run(std::make_shared<StartInteractiveScenario>(model, "door"));
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(door.calls.empty());
}

TEST_F(InteractiveTest, WithoutAStageTheErrorIsLoggedAndTheScenarioEnds) {
    // The stage object still exists but no longer counts as loaded. The scenario logs this and
    // ends at once, unlike the frame it takes after a normal start.
    scenes->loaded = false;
    auto ended = Run(
        std::make_shared<StartInteractiveScenario>(std::make_shared<InteractiveModel>(), "door"));
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(Logged("error: ActiveScene not found!"));
    EXPECT_TRUE(door.calls.empty());
}

TEST_F(InteractiveTest, AnUnknownTagRaisesTheStagesErrorInsideTheScenario) {
    auto model = std::make_shared<InteractiveModel>();
    bool escaped = false;
    // Spans both the start and the following frames, because the error could surface in either.
    // The stage holds just "door", so the tag "window" cannot be found.
    try {
        Run(std::make_shared<StartInteractiveScenario>(model, "window"));
        world.RunFrames(2);
    } catch (const std::exception&) {
        escaped = true;
    }
    EXPECT_FALSE(escaped) << "the error stays in the scenario's routine";
    EXPECT_TRUE(LoggedContaining("No interactive object has the tag window"));
    EXPECT_TRUE(door.calls.empty());
}

// --- the minigame
// ----------------------------------------------------------------------------------

class MinigameTest : public ScenarioWorld {};

TEST_F(MinigameTest, StartsTheMinigameWithItsDataFile) {
    stage.minigame.emplace();
    // The key equals the path given to the scenario below, and the text is expected to reach the
    // model unchanged.
    resources->texts["Minigames/guitar"] = R"({"notes": [1, 2]})";
    auto model = std::make_shared<MinigameModel>();
    auto ended = Run(std::make_shared<StartMinigameScenario>(model, "Minigames/guitar"));
    world.RunFrames(1);
    EXPECT_EQ(model->logic, R"({"notes": [1, 2]})");
    // The model receives its data before it is bound, and activation comes last, so the minigame
    // does not start on an empty model.
    EXPECT_EQ(stage.minigame->calls, (std::vector<std::string>{"SetData", "Bind", "Activate"}));
    EXPECT_EQ(stage.minigame->model, model);
    EXPECT_EQ(stage.minigame->viewServices, static_cast<Startup::IViewServices*>(&services));
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
}

TEST_F(MinigameTest, AStageWithoutAMinigameLogsItAndEndsAfterAFrame) {
    // Nothing was emplaced in `stage.minigame`, so the stage is present but has no minigame. This
    // error still costs one frame before the end, unlike a missing stage for an interactive
    // object.
    auto ended = Run(std::make_shared<StartMinigameScenario>(std::make_shared<MinigameModel>(),
                                                             "Minigames/guitar"));
    EXPECT_TRUE(Logged("error: No minigame on scene!"));
    EXPECT_FALSE(*ended);
    world.RunFrames(1);
    EXPECT_TRUE(*ended);
}

TEST_F(MinigameTest, AMissingDataFileStartsNothingAndNamesThePath) {
    // The stage does have a minigame here, so the absent file is the one thing that can prevent
    // the start.
    stage.minigame.emplace();
    auto model = std::make_shared<MinigameModel>();
    auto ended = Run(std::make_shared<StartMinigameScenario>(model, "Minigames/lost"));
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
    // Neither the model nor the minigame is touched when the file cannot be read, yet the scenario
    // still ends, so whatever waits for it can go on.
    EXPECT_FALSE(model->logic.has_value());
    EXPECT_TRUE(stage.minigame->calls.empty());
    EXPECT_TRUE(LoggedContaining("\"Minigames/lost\" is not in the bundled data"));
}

}  // namespace
}  // namespace ScenariesTest
