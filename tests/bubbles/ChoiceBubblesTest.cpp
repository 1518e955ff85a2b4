// The question window over the bundled templates, for the bundled story's ticket
// question: answers that appear one after the other, a click delay, a free and a
// paid answer, and one answer per visit of the node.

#include <gtest/gtest.h>

#include "BubblesTestSupport.h"

namespace BubblesTest {
namespace {

using Scenaries::ShowChoiceContainerScenario;
using UI::ViewModels::ChoiceBubblesContainerModel;
using UI::Views::ChoiceBubble;
using UI::Views::ChoiceBubblesContainer;

// Fixture for tests that open the question of carriage_choice. View() looks the shown window up
// again on each call, so no test holds on to a window that has gone, and Answer() and
// UntilClickable() need a window that is already up.
class QuestionWindow : public BubbleWorld {
protected:
    std::shared_ptr<ChoiceBubblesContainerModel> Enter() {
        // The null check is an EXPECT because the ASSERT macros of GoogleTest can only be used in
        // functions returning void, and this one returns the model.
        const auto* choices = Action("carriage_choice").Choices();
        EXPECT_NE(choices, nullptr);
        auto model = std::make_shared<ChoiceBubblesContainerModel>(
            Logic::Data::StoryId("last_train"), Logic::Data::SceneId("carriage"), *choices);
        Run(std::make_shared<ShowChoiceContainerScenario>(
            model, Scenaries::BubbleContinuation{false, false}));
        // Waits until both answers exist, so that tests may index 0 and 1. Existing is not the
        // same as having appeared: the second one appears later, and clicks are still ignored at
        // this point.
        RunUntil([&] { return View() && View()->Answers().size() == 2; });
        return model;
    }
    ChoiceBubblesContainer* View() { return ShownView<ChoiceBubblesContainer>(); }
    // A missing answer throws from at() and fails the test, instead of reading past the end.
    ChoiceBubble& Answer(std::size_t i) { return *View()->Answers().at(i); }
    int Crystals() {
        return services.Logic().Query().GetResources()->At(Logic::Data::ResourceId("crystals"));
    }
    // Spends the difference, so with 10 crystals SpendTo(4) costs 6. The target must not exceed
    // the balance, or the cost would turn negative. A failed ASSERT leaves only this helper, and
    // the test itself goes on.
    void SpendTo(int left) {
        Logic::CostData cost;
        cost.Insert(Logic::Data::ResourceId("crystals"), Crystals() - left);
        services.Logic().Commands().SpendFunds(cost);
        ASSERT_EQ(Crystals(), left);
    }
    // Runs past the click delay, with the answers on screen.
    void UntilClickable() {
        // The delay and the appearance are separate conditions, so both are awaited. Checking the
        // last answer is enough, since the answers appear in order.
        RunUntil([&] { return View()->RemainDelayTime() <= 0 && Answer(1).Appeared(); }, 3);
        world.RunFrames(20);  // the last answer's appearance played
    }
};

TEST_F(QuestionWindow, ShowsTheQuestionTheAnswersAndTheCostOfThePaidOne) {
    Enter();
    ASSERT_NE(View(), nullptr);
    auto& root = View()->GetGameObject();
    EXPECT_EQ(root.Find("Bubble/NamePlate/Name")->GetComponent<Engine::Text>()->GetText(), "")
        << "the heroine without a name yet";
    EXPECT_FALSE(root.Find("Bubble/NamePlate")->ActiveSelf());
    EXPECT_EQ(Answer(0).GetGameObject().Find("Text")->GetComponent<Engine::Text>()->GetText(),
              "Tell him the truth.");
    EXPECT_FALSE(Answer(0).CostShown()) << "a free answer has no cost badge";
    // Zero margins: the text of a free answer keeps no room for a badge that is not shown.
    EXPECT_EQ(Answer(0).GetGameObject().Find("Text")->GetComponent<Engine::Text>()->GetMargins(),
              Engine::Margins{});
    EXPECT_TRUE(Answer(1).CostShown());
    EXPECT_EQ(
        Answer(1).GetGameObject().Find("Cost/Amount")->GetComponent<Engine::Text>()->GetText(),
        "5");
    EXPECT_EQ(
        Answer(1).GetGameObject().Find("Face")->GetComponent<Engine::Image>()->GetSprite()->Name(),
        "Sprites/Windows/PremiumAnswer");
    // Counted on the container object and not through Answers(), which need not list a sample left
    // over from the template.
    EXPECT_EQ(root.Find("Choices")->Children().size(), 2u) << "the samples made way";
}

// The test sets no phrase itself, so the expected tail depends on the bundled question being
// written in italics.
TEST_F(QuestionWindow, AQuestionInItalicsHasTheThoughtTail) {
    Enter();
    ASSERT_NE(View(), nullptr);
    auto* tail = View()->GetGameObject().Find("Bubble/Tail")->GetComponent<Engine::Image>();
    EXPECT_EQ(tail->GetSprite()->Name(), "Sprites/Windows/TailThink")
        << "the heroine's question to herself is a thought";
}

TEST_F(QuestionWindow, TheAnswersAppearOneAfterTheOther) {
    const auto* choices = Action("carriage_choice").Choices();
    auto model = std::make_shared<ChoiceBubblesContainerModel>(
        Logic::Data::StoryId("last_train"), Logic::Data::SceneId("carriage"), *choices);
    Run(std::make_shared<ShowChoiceContainerScenario>(model,
                                                      Scenaries::BubbleContinuation{false, false}));
    // Stops on the first frame with any answer and then requires both: the answers are created
    // together, and only their appearing is spread over time.
    RunUntil([&] { return View() && !View()->Answers().empty(); });
    ASSERT_EQ(View()->Answers().size(), 2u);
    EXPECT_TRUE(Answer(0).Appeared());
    EXPECT_FALSE(Answer(1).Appeared());
    const double first = world.GetTime().time;
    RunUntil([&] { return Answer(1).Appeared(); }, 2);
    // The condition is only looked at between frames, so the measured gap may be off by a little;
    // 0.26 to 0.34 passes.
    EXPECT_NEAR(world.GetTime().time - first, 0.3, 0.04);
}

TEST_F(QuestionWindow, AClickBeforeTheDelayIsIgnoredAndTheSameClickLaterTakesTheAnswer) {
    auto model = Enter();
    // Makes sure the tap below really falls within the delay; otherwise it would be an ordinary
    // click and prove nothing.
    ASSERT_GT(View()->RemainDelayTime(), 0);
    Tap(Answer(0).GetGameObject());
    EXPECT_EQ(model->Taken(), -1);
    UntilClickable();
    Tap(Answer(0).GetGameObject());
    EXPECT_EQ(model->Taken(), 0);
    EXPECT_TRUE(model->Match(0));
    EXPECT_FALSE(model->Match(1));
    EXPECT_FALSE(model->Match(-1));
    EXPECT_EQ(Crystals(), 10) << "a free answer costs nothing";
    // The event is compared as a whole, spelling included: a word for the kind of answer, the
    // scene, the answer's index and its id. A free answer gives Choosen, a paid one
    // PremiumChoosen.
    EXPECT_EQ(statistics->events,
              std::vector<std::string>{"Choosen carriage 0 lt.carriage_choice.a0"});
}

TEST_F(QuestionWindow, APaidAnswerIsRefusedWhenTheBalanceIsOneCrystalShort) {
    // The paid answer costs 5, so 4 is the highest balance that must still be refused.
    SpendTo(4);
    auto model = Enter();
    UntilClickable();
    Tap(Answer(1).GetGameObject());
    EXPECT_EQ(model->Taken(), -1);
    // Starts at -1 on purpose. Taken() is -1 while nothing is chosen, so a plain comparison with
    // it would make Match(-1) true and let the node go on without an answer.
    for (int i = -1; i < 2; ++i) {
        EXPECT_FALSE(model->Match(i)) << i;
    }
    EXPECT_EQ(Crystals(), 4) << "nothing is spent";
    EXPECT_TRUE(statistics->events.empty()) << "nothing is reported";
    // Tapped without another wait, so a refusal must not start a new click delay either.
    Tap(Answer(0).GetGameObject());
    EXPECT_TRUE(model->Match(0)) << "the answers stay open";
}

TEST_F(QuestionWindow, ADoubleTapPaysOnceAndTakesOnlyTheFirstAnswer) {
    auto model = Enter();
    UntilClickable();
    Tap(Answer(1).GetGameObject());
    // The balance is 5 after the first tap, just enough to pay again. Only the choice already made
    // can stop the second payment, not a lack of crystals; a second charge would leave 0.
    Tap(Answer(1).GetGameObject());
    // A different answer, to show that a later tap does not replace the choice.
    Tap(Answer(0).GetGameObject());
    EXPECT_EQ(Crystals(), 5) << "paid once";
    EXPECT_TRUE(model->Match(1));
    EXPECT_FALSE(model->Match(0)) << "the link of the first answer is the one followed";
    EXPECT_EQ(statistics->events,
              std::vector<std::string>{"PremiumChoosen carriage 1 lt.carriage_choice.a1"});
}

TEST_F(QuestionWindow, AQuestionOfTheSpeakerOfThePhraseKeepsTheBubbleOpen) {
    auto sceneData = std::make_shared<SceneData>();
    sceneData->Stand("heroine");
    // The heroine's own phrase, then her question: the phrase's bubble makes way
    // at once and the question shows without its opening animation.
    const auto* dialog = Action("platform_why").Dialog();
    auto phrase = std::make_shared<UI::ViewModels::DialogViewModel>(
        Logic::Data::StoryId("last_train"), Logic::Data::SceneId("platform"), sceneData, *dialog);
    Run(std::make_shared<Scenaries::ShowSpeechBubbleScenario>(
        phrase, Scenaries::BubbleContinuation{false, false}));
    // The phrase's bubble has to be on screen before the question starts, or there would be
    // nothing to make way and the checks below would pass for no reason.
    RunUntil([&] { return ShownView<UI::Views::DialogView>() != nullptr; });
    const auto* choices = Action("carriage_choice").Choices();
    auto question = std::make_shared<ChoiceBubblesContainerModel>(
        Logic::Data::StoryId("last_train"), Logic::Data::SceneId("carriage"), *choices);
    // Both continuation flags are true here, while the other tests in this file pass false for
    // both.
    Run(std::make_shared<ShowChoiceContainerScenario>(question,
                                                      Scenaries::BubbleContinuation{true, true}));
    // RunUntil returns the number of frames it ran, which is what the next check limits.
    int frames = RunUntil([&] { return View() != nullptr; }, 1);
    EXPECT_LE(frames, 3) << "shown at once";
    EXPECT_EQ(ShownView<UI::Views::DialogView>(), nullptr);
    ASSERT_NE(View(), nullptr);
    auto* anim = View()->GetGameObject().GetComponent<Engine::Animator>();
    world.Frame();
    ASSERT_TRUE(anim->CurrentState(0));
    // With a start position of 0, rfind finds the word only at the very beginning, so any result
    // other than 0 means that the state's name does not start with Unfold.
    EXPECT_NE(anim->CurrentState(0)->name.rfind("Unfold", 0), 0u) << "no opening animation";
}

}  // namespace
}  // namespace BubblesTest
