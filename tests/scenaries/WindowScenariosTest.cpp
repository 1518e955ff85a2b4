// The window scenarios and the bubble hand-over over the game's own window table.

#include "ScenariesTestSupport.h"
#include "gameplay/scenaries/BubbleScenarios.h"
#include "gameplay/scenaries/SpeechSpeaker.h"
#include "gameplay/scenaries/StageScenarios.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace ScenariesTest {
namespace {

using Scenaries::HideWindowScenario;
using Scenaries::ShowChoiceContainerScenario;
using Scenaries::ShowSpeechBubbleScenario;
using Scenaries::ShowWindowScenario;
using UI::ViewModels::ChoiceBubblesContainerModel;
using UI::ViewModels::DialogViewModel;
using UI::ViewModels::MessageScreenModel;
using UI::ViewModels::SettingsScreenModel;
using UI::ViewModels::TapToContinueScreenModel;

// Runs window and bubble scenarios against a world whose frames the tests advance by hand. Run
// starts a scenario and returns a flag that turns true when it ends; checks made before the next
// world.RunFrames see what the start did at once, and checks after it see what needed frames.
// Window state is read from three places that can disagree for a while: the view model bound in
// the facade, the shown state in gameUI, and the view itself. The bubble tests add two avatars and
// follow how a dialog and a choice container replace each other, then what happens when a bubble
// is refused or finds no portrait.
class WindowScenarioTest : public ScenarioWorld {};

TEST_F(WindowScenarioTest, ShowingBindsTheViewModelFirstAndEndsOnceTheWindowHasShown) {
    auto dialog = Dialog("alice");
    auto ended = Run(std::make_shared<ShowWindowScenario<DialogViewModel>>(dialog, false));
    // No frame has passed yet, so both the binding and the shown state come from the start of the
    // scenario. Only its end has to wait for frames.
    EXPECT_EQ(GameFacade().GetViewModel<DialogViewModel>(), dialog);
    EXPECT_TRUE(gameUI->IsViewShown<DialogViewModel>());
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr) << "the bundled speech bubble template is shown";
    // The two counters tell an animated show from an immediate one. The bubble tests below rely on
    // the same pair to recognise a take-over.
    EXPECT_EQ(view->animatedShows, 1);
    EXPECT_EQ(view->immediateShows, 0);
}

TEST_F(WindowScenarioTest, ShowingWaitsForTheWindowsShowAnimation) {
    // The settings window pops in over a quarter of a second.
    auto ended = Run(std::make_shared<ShowWindowScenario<SettingsScreenModel>>());
    // The shown state is already true while the window is still popping in, so it cannot serve as
    // the sign that the scenario may end.
    EXPECT_TRUE(gameUI->IsViewShown<SettingsScreenModel>());
    // The frame counts bracket the animation: 6 frames fall inside it, and 36 in total are past
    // its end.
    world.RunFrames(6);
    EXPECT_FALSE(*ended) << "the window is still appearing";
    world.RunFrames(30);
    EXPECT_TRUE(*ended);
}

TEST_F(WindowScenarioTest, ShowingWithoutAViewModelShowsTheOneMadeAtStart) {
    // No view model is passed, so the scenario has to use the one already bound for this type.
    auto ended = Run(std::make_shared<ShowWindowScenario<MessageScreenModel>>());
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(gameUI->IsViewShown<MessageScreenModel>());
}

TEST_F(WindowScenarioTest, ShowingWithNoViewModelBoundShowsNothingAndSaysSo) {
    // Nothing has bound a DialogViewModel here. The scenario must still end, and without a frame
    // passing, or whatever waits for it would be stuck.
    auto ended = Run(std::make_shared<ShowWindowScenario<DialogViewModel>>());
    EXPECT_TRUE(*ended);
    EXPECT_FALSE(gameUI->IsViewShown<DialogViewModel>());
    EXPECT_TRUE(Logged("error: No view model of DialogViewModel to show its window"));
}

TEST_F(WindowScenarioTest, HidingAGivenViewModelUnbindsItOnlyOnceItsWindowHasHidden) {
    auto dialog = Dialog("alice");
    Run(std::make_shared<ShowWindowScenario<DialogViewModel>>(dialog, false));
    world.RunFrames(2);
    // The hide goes through two stages. The shown state drops at the start, while the binding and
    // the end of the scenario wait for the window to finish hiding; unbinding earlier would take
    // the view model from a window still on screen.
    auto ended = Run(std::make_shared<HideWindowScenario<DialogViewModel>>(dialog));
    EXPECT_FALSE(gameUI->IsViewShown<DialogViewModel>()) << "the policy forgets it at once";
    EXPECT_EQ(GameFacade().GetViewModel<DialogViewModel>(), dialog) << "still bound while hiding";
    EXPECT_FALSE(*ended);
    world.RunFrames(3);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(GameFacade().GetViewModel<DialogViewModel>(), nullptr);
    EXPECT_TRUE(Views<DialogBubble>().empty()) << "not cached: the window is gone";
}

TEST_F(WindowScenarioTest, HidingWithNothingBoundEndsAtOnce) {
    // Hiding something that is not bound counts as already done, while showing without a bound
    // view model logs an error.
    auto ended = Run(std::make_shared<HideWindowScenario<ChoiceBubblesContainerModel>>(true));
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(logged.empty() || !LoggedContaining("error"));
}

TEST_F(WindowScenarioTest, HidingAWindowMadeAtStartKeepsItsViewModel) {
    Run(std::make_shared<ShowWindowScenario<MessageScreenModel>>());
    world.RunFrames(2);
    // Taken before the hide, so the last check compares identity: the same instance must still be
    // bound, not a new one. No view model is passed to the hide here, unlike the dialog test
    // above, where the given one is unbound.
    auto model = GameFacade().GetViewModel<MessageScreenModel>();
    auto ended = Run(std::make_shared<HideWindowScenario<MessageScreenModel>>());
    world.RunFrames(3);
    EXPECT_TRUE(*ended);
    EXPECT_FALSE(gameUI->IsViewShown<MessageScreenModel>());
    EXPECT_EQ(GameFacade().GetViewModel<MessageScreenModel>(), model);
}

// --- the bubble hand-over --------------------------------------------------------

class BubbleTest : public ScenarioWorld {
protected:
    // The base class is built first, so the stage exists when the avatars are added. Tests compare
    // a bubble's boundTo with the addresses of these two, so an avatar must keep its place in the
    // stage.
    BubbleTest() : alice(stage.AddAvatar("alice")), bob(stage.AddAvatar("bob")) {}
    Avatar& alice;
    Avatar& bob;
};

TEST_F(BubbleTest, APhraseOpensWithItsAnimationAndIsBoundToTheSpeakersPortrait) {
    auto dialog = Dialog("alice");
    // The first flag of the continuation chooses the show, false for animated and true for
    // immediate. The second reaches the avatar as emotionTheSame. Here {false, true} gives one
    // animated show and a true flag on alice.
    auto ended = Run(std::make_shared<ShowSpeechBubbleScenario>(
        dialog, Scenaries::BubbleContinuation{false, true}));
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundTo, &alice);
    EXPECT_EQ(view->binds, 1);
    EXPECT_TRUE(alice.emotionTheSame);
    EXPECT_EQ(view->animatedShows, 1);
    EXPECT_EQ(view->immediateShows, 0);
}

TEST_F(BubbleTest, AnAnswerToTheSameSpeakersQuestionTakesOverItsBubbleWithoutAnimation) {
    auto question = Question("alice");
    Run(std::make_shared<ShowChoiceContainerScenario>(question,
                                                      Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    // Without a question on screen there would be no bubble to take over, and the checks below
    // would prove nothing.
    ASSERT_TRUE(gameUI->IsViewShown<ChoiceBubblesContainerModel>());

    auto dialog = Dialog("alice");
    // The start only hides the question; the phrase's own show waits for the end of the frame.
    // Between the two, neither window counts as shown, which the next two checks pin down.
    auto ended = Run(std::make_shared<ShowSpeechBubbleScenario>(
        dialog, Scenaries::BubbleContinuation{true, true}));
    EXPECT_FALSE(gameUI->IsViewShown<ChoiceBubblesContainerModel>()) << "hidden at once";
    EXPECT_FALSE(gameUI->IsViewShown<DialogViewModel>()) << "shown after the end of the frame";
    world.RunFrames(2);
    EXPECT_TRUE(*ended);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->immediateShows, 1);
    EXPECT_EQ(view->animatedShows, 0);
    EXPECT_EQ(view->boundTo, &alice);
    // The question passed false as its second flag, so the true seen here comes from the answer.
    EXPECT_TRUE(alice.emotionTheSame);
    EXPECT_EQ(ShownView<ChoiceBubble>(), nullptr);
}

// The same hand-over in the other direction, from phrase to question. The flags {true, false} also
// show that they are independent: the show is immediate while bob's emotionTheSame stays false.
TEST_F(BubbleTest, AQuestionOfTheSameSpeakerTakesOverThePhrasesBubbleWithoutAnimation) {
    auto dialog = Dialog("bob");
    Run(std::make_shared<ShowSpeechBubbleScenario>(dialog,
                                                   Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto question = Question("bob");
    Run(std::make_shared<ShowChoiceContainerScenario>(question,
                                                      Scenaries::BubbleContinuation{true, false}));
    world.RunFrames(3);
    auto* view = ShownView<ChoiceBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->immediateShows, 1);
    EXPECT_EQ(view->animatedShows, 0);
    EXPECT_EQ(view->boundTo, &bob);
    EXPECT_FALSE(bob.emotionTheSame);
    EXPECT_FALSE(gameUI->IsViewShown<DialogViewModel>());
    EXPECT_EQ(ShownView<DialogBubble>(), nullptr);
}

TEST_F(BubbleTest, AQuestionOfAnotherSpeakerOpensWithItsAnimationAndLeavesOtherWindowsAlone) {
    auto dialog = Dialog("alice");
    Run(std::make_shared<ShowSpeechBubbleScenario>(dialog,
                                                   Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto question = Question("bob");
    // The first flag is false, so nothing is taken over and the dialog window is not touched by
    // this scenario.
    Run(std::make_shared<ShowChoiceContainerScenario>(question,
                                                      Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto* choice = ShownView<ChoiceBubble>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->animatedShows, 1);
    EXPECT_EQ(choice->boundTo, &bob);
    EXPECT_TRUE(gameUI->IsViewShown<DialogViewModel>()) << "the node handler hides it, not this";
    // Each bubble holds its own binding: binding the question to bob must not move the phrase away
    // from alice.
    EXPECT_EQ(ShownView<DialogBubble>()->boundTo, &alice);
}

// A window that shows while the bubble waits for the end of the frame (the
// tap-to-continue prompt after a pause, a pop-up message) must not take the
// bubble's binding: the bubble is bound when it shows itself.
struct FirstWindowCase {
    std::string name;
    // Called after the bubble's scenario has started and before the bubble shows, which is the gap
    // this test is about.
    std::function<void(ScenarioWorld&, Vesk::UI::IUIFacade&)> show;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const FirstWindowCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter with WithParamInterface, not TestWithParam, because the fixture already
// derives from testing::Test and a second copy of that base would be ambiguous.
class BubbleAfterAnotherWindowTest : public BubbleTest,
                                     public ::testing::WithParamInterface<FirstWindowCase> {};

TEST_P(BubbleAfterAnotherWindowTest, TheBubbleIsStillBoundToItsSpeaker) {
    auto question = Question("alice");
    Run(std::make_shared<ShowChoiceContainerScenario>(question,
                                                      Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto dialog = Dialog("alice");
    // Kept in a variable because its binding is examined after the scenario has ended.
    auto scenario = std::make_shared<ShowSpeechBubbleScenario>(
        dialog, Scenaries::BubbleContinuation{true, false});
    auto ended = Run(scenario);
    GetParam().show(*this, GameFacade());  // shows before the bubble does
    world.RunFrames(3);
    EXPECT_TRUE(*ended);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundTo, &alice);
    // Exactly one bind means the window that showed first caused no extra binding, and the
    // listener stops once the bubble has been bound.
    EXPECT_EQ(view->binds, 1);
    EXPECT_FALSE(scenario->Binding()->Listening());
}

// The name of each case becomes the suffix of its test, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Windows, BubbleAfterAnotherWindowTest,
    ::testing::Values(FirstWindowCase{"tap_to_continue",
                                      [](ScenarioWorld&, Vesk::UI::IUIFacade& facade) {
                                          facade.ShowWindow(
                                              facade.GetViewModel<TapToContinueScreenModel>());
                                      }},
                      FirstWindowCase{"message",
                                      [](ScenarioWorld&, Vesk::UI::IUIFacade& facade) {
                                          facade.ShowWindow(
                                              facade.GetViewModel<MessageScreenModel>());
                                      }}),
    [](const auto& info) { return info.param.name; });

TEST_F(BubbleTest, ARefusedBubbleStopsListeningAndBindsNothingLater) {
    auto first = Dialog("alice");
    Run(std::make_shared<ShowSpeechBubbleScenario>(first,
                                                   Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    // One dialog window at a time: the second is refused and its show ends at once.
    auto second = Dialog("bob");
    // The first dialog still occupies the window, so this show is refused. The binding must then
    // be neither listening nor bound; a listener left behind would catch the next dialog bubble
    // that shows.
    auto scenario = std::make_shared<ShowSpeechBubbleScenario>(
        second, Scenaries::BubbleContinuation{false, false});
    Run(scenario);
    world.RunFrames(2);
    EXPECT_FALSE(scenario->Binding()->Listening());
    EXPECT_FALSE(scenario->Binding()->Bound());

    // Frees the dialog window, with frames to finish hiding, so that the third dialog is not
    // refused as well.
    Run(std::make_shared<HideWindowScenario<DialogViewModel>>(first));
    world.RunFrames(3);
    auto third = Dialog("alice");
    // The plain window scenario binds no avatar itself, so any portrait found on this view could
    // only come from a listener left over from the refused bubble.
    Run(std::make_shared<ShowWindowScenario<DialogViewModel>>(third, false));
    world.RunFrames(2);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundTo, nullptr) << "the refused bubble's binding is over";
}

TEST_F(BubbleTest, ASpeakerWithoutAPortraitLeavesTheBubbleUnboundWithAWarning) {
    // No avatar of this name was added to the stage. The phrase must still be readable, so the
    // bubble shows and the lack of a portrait is only a warning.
    auto dialog = Dialog("narrator");
    Run(std::make_shared<ShowSpeechBubbleScenario>(dialog,
                                                   Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundTo, nullptr);
    EXPECT_TRUE(LoggedContaining("warning: The stage has no avatar of narrator"));
}

TEST_F(BubbleTest, WithoutAStageTheBubbleShowsUnbound) {
    // Set before the scenario starts. The avatar of alice still exists, so the missing binding
    // comes from the scene lookup and not from her portrait.
    scenes->loaded = false;
    auto dialog = Dialog("alice");
    Run(std::make_shared<ShowSpeechBubbleScenario>(dialog,
                                                   Scenaries::BubbleContinuation{false, false}));
    world.RunFrames(2);
    auto* view = ShownView<DialogBubble>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->boundTo, nullptr);
    EXPECT_TRUE(Logged("error: GameScene not found!"));
}

TEST_F(BubbleTest, TheSpeakerOfAPhraseIsMadeBesideTheBubble) {
    auto dialog = Dialog("alice");
    // The phrase is set before the start, and the speaker is then there without a frame having
    // passed.
    dialog->Phrase().SetValue(std::make_shared<UI::ViewModels::PhraseData>(
        UI::ViewModels::PhraseData{"Hello.", Audio::AudioId(), Logic::Settings::Emotion::Neutral}));
    auto scenario = std::make_shared<ShowSpeechBubbleScenario>(
        dialog, Scenaries::BubbleContinuation{false, false});
    Run(scenario);
    ASSERT_TRUE(scenario->Speaker());
    EXPECT_EQ(scenario->Speaker()->Name(), "SpeechSpeaker");
    ASSERT_NE(scenario->Speaker()->GetComponent<Scenaries::SpeechSpeaker>(), nullptr);

    // Clearing the phrase removes the speaker within this call; no frame is run before the check.
    dialog->Phrase().SetValue(nullptr);  // the last phrase was said
    EXPECT_FALSE(scenario->Speaker()) << "the speaker goes with the dialog's end";
}

}  // namespace
}  // namespace ScenariesTest
