// The link transitions: how each kind is made from the document, when it lets its
// link be followed, and how activation feeds it. Time and input come from a
// headless engine world; the stage's animator is a stand-in.

#include <gtest/gtest.h>

#include <optional>

#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "platform/core/World.h"
#include "scheme/SchemeInspection.h"
#include "scheme/StoryScheme.h"

namespace {

using namespace Stories::Gameplay::Data;
using namespace Stories::Gameplay::Data::Transitions;
using Stories::Logic::Settings::GameNodeTransitionCreator;
using Stories::Logic::Settings::IGameNodeTransition;
using Stories::Scheme::JsonValue;
using Creator = ChoicesGameNodeTransitionCreator;

// Checks the transitions a link's document entry is turned into: which kinds and values are
// accepted, when Match says the link may be followed, and what Activate hands over or restarts.
// The fixture joins an engine world stepped by a fixed clock to a context that asks for the
// stage's animator, and a creator makes the transitions from that context. The tests change what a
// transition looks at (frames and pointer input, the fake animator's state, the activator) and
// then ask Match. AnimEnd, Choice and Passthrough answer false until they have been activated, so
// Activate has to come before a match is expected.
class FakeAnimator final : public Engine::IAnimatorState {
public:
    // Answers for layer 0 only, and with nothing while the test has set no state, so a caller that
    // asks for another layer sees no animation.
    std::optional<Engine::AnimatorStateInfo> CurrentState(int layer) const override {
        if (layer != 0 || !state) {
            return std::nullopt;
        }
        return state;
    }
    // Tests change this between two calls of Match to play the animation by hand; no clock moves
    // it.
    std::optional<Engine::AnimatorStateInfo> state;
};

// An activator that is no IChoiceMatcher. The Choice test relies on that to show that such an
// activator does not replace a matcher.
class Passable final : public IPassable {
public:
    bool CanBePassed() const override { return passed; }
    bool passed = false;
};

class Matcher final : public IChoiceMatcher {
public:
    // -1 stands for no option taken yet. Without the first comparison, a question for index -1
    // would match in that state.
    bool Match(int choiceIndx) const override { return taken != -1 && choiceIndx == taken; }
    int taken = -1;
};

// The clock adds 0.25 s at each frame, which a float holds exactly, so tests may expect a result
// right at a limit.
class TransitionsTest : public ::testing::Test {
protected:
    // The context gets a lambda, not the animator itself: it reads _stage when it is called, so a
    // test can set _stage long after the fixture was built.
    TransitionsTest()
        : _world(std::make_unique<Engine::FixedStepClock>(0.25)),
          _context(std::make_shared<WorldTransitionContext>(_world, [this] { return _stage; })),
          _transitions(_context) {}

    // The parameter is a JsonValue by value so that tests can pass 1.5, "Sunset" or nullptr
    // directly and have it converted.
    std::unique_ptr<IGameNodeTransition> Make(std::string_view kind, JsonValue param) const {
        return _transitions.Create(kind, param);
    }
    // Gives null when the transition is of another kind, which is how the tests check the kind.
    // The pointer is borrowed: with a temporary from Make it is good only until the end of the
    // full expression.
    template <class T>
    static T* As(const std::unique_ptr<IGameNodeTransition>& t) {
        return dynamic_cast<T*>(t.get());
    }
    // The cast to a reference throws std::bad_cast for a transition that cannot be activated, such
    // as Click, so a wrong use fails the test at once.
    static void Activate(IGameNodeTransition& t, std::shared_ptr<IActivator> activator = nullptr) {
        dynamic_cast<IActivatable&>(t).Activate(activator);
    }

    // Declared before the context, which is built from it; members are made in this order and
    // destroyed in the reverse one.
    Engine::World _world;
    // Does not keep the animator alive: the AnimEnd test drops its own pointer and expects the
    // animator to be gone.
    StageAnimatorRef _stage;
    std::shared_ptr<WorldTransitionContext> _context;
    const Creator _transitions;
};

TEST_F(TransitionsTest, EachKindIsMadeByNameOrNumber) {
    EXPECT_TRUE(As<Creator::DelayTransition>(Make("Wait", 1.5)));
    EXPECT_TRUE(As<Creator::ClickTransition>(Make("Click", nullptr)));
    EXPECT_TRUE(As<Creator::AnimEndTransition>(Make("AnimEnd", "Sunset")));
    EXPECT_TRUE(As<Creator::ChoiceTransition>(Make("Choice", 2)));
    EXPECT_TRUE(As<Creator::PassthroughTransition>(Make("Passthrough", "ignored")));
    EXPECT_TRUE(As<Creator::AnimEndTransition>(Make("3", "Sunset")));  // a number is the value
    EXPECT_TRUE(As<Creator::ClickTransition>(Make("2", 17)));          // Click ignores its value
    // A double with a whole value is taken as an index; 1.5 is refused, as the table of bad
    // transitions shows.
    EXPECT_EQ(As<Creator::ChoiceTransition>(Make("Choice", 2.0))->ChoiceIndex(), 2);
    EXPECT_FLOAT_EQ(As<Creator::DelayTransition>(Make("Wait", 1.5))->Delay(), 1.5f);
    EXPECT_FLOAT_EQ(As<Creator::DelayTransition>(Make("Wait", 2))->Delay(), 2.0f);
    EXPECT_EQ(As<Creator::AnimEndTransition>(Make("AnimEnd", "Sunset"))->AnimationName(), "Sunset");
}

struct BadTransition {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    const char* kind;
    JsonValue param;
    // The whole text of the error, compared exactly, including the blank that ends the messages
    // about a number.
    const char* message;
};

class BadTransitions : public TransitionsTest,
                       public ::testing::WithParamInterface<BadTransition> {};

// Only std::invalid_argument is caught. Another exception leaves the body and GoogleTest reports
// it as a failure, so the type of the error is checked along with its text.
TEST_P(BadTransitions, RaiseAnArgumentError) {
    try {
        Make(GetParam().kind, GetParam().param);
        FAIL() << "made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The cases cover a value of the wrong type, a number that does not fit and a kind that does not
// exist. 5000000000 is an integer, but beyond 2147483647, the most a 32-bit int holds; kinds 0 and
// 6 lie just outside the accepted numbers.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadTransitions,
    ::testing::Values(
        BadTransition{"WaitForText", "Wait", "3", "Invalid type string of transition value 3"},
        BadTransition{"WaitForBool", "Wait", true, "Invalid type bool of transition value true"},
        BadTransition{"WaitForNull", "Wait", nullptr, "Invalid type null of transition value null"},
        BadTransition{"WaitTooLong", "Wait", std::int64_t{5000000000},
                      "Invalid type integer of transition value 5000000000"},
        BadTransition{"ChoiceOfAFraction", "Choice", 1.5,
                      "Invalid type double of transition value 1.5"},
        BadTransition{"ChoiceOfText", "Choice", "1", "Invalid type string of transition value 1"},
        BadTransition{"AnimEndOfANumber", "AnimEnd", 4,
                      "Invalid type integer of transition value 4"},
        BadTransition{"NumberZero", "0", nullptr, "Cannot create transition with name 0 "},
        BadTransition{"NumberSix", "6", nullptr, "Cannot create transition with name 6 "},
        BadTransition{"NameWithoutCase", "wait", 1,
                      "Unknown link transition kind \"wait\" (one of Wait, Click, AnimEnd, Choice, "
                      "Passthrough)"},
        BadTransition{"NoKind", "", nullptr,
                      "Unknown link transition kind \"\" (one of Wait, Click, AnimEnd, Choice, "
                      "Passthrough)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison is strict. With the delay 0.5, the frames after activation give 0.25, 0.5 and
// 0.75 s, and only the last is past it; with the delay 0, the first frame is enough.
TEST_F(TransitionsTest, WaitMatchesOnlyOnceGameTimeIsPastTheDelay) {
    _world.Frame();
    auto zero = Make("Wait", 0);
    auto later = Make("Wait", 0.5);
    Activate(*zero);
    Activate(*later);
    EXPECT_FALSE(zero->Match());  // not in the frame of activation
    _world.Frame();
    EXPECT_TRUE(zero->Match());
    EXPECT_FALSE(later->Match());  // 0.25 s later
    _world.Frame();
    EXPECT_FALSE(later->Match());  // exactly 0.5 s: not yet past
    _world.Frame();
    EXPECT_TRUE(later->Match());
    Activate(*later);  // entering the node again restarts the wait
    EXPECT_FALSE(later->Match());
}

TEST_F(TransitionsTest, ClickMatchesOnlyInTheFrameThePointerGoesDown) {
    auto click = Make("Click", nullptr);
    _world.Frame();
    EXPECT_FALSE(click->Match());
    // The press is given before the frame that is to see it. It counts for that one frame, so the
    // next one answers false although the pointer was not released.
    _world.Input().PointerPressed({10, 10});
    _world.Frame();
    EXPECT_TRUE(click->Match());
    _world.Frame();  // still held
    EXPECT_FALSE(click->Match());
    _world.Input().PointerReleased({10, 10});
    _world.Frame();
    EXPECT_FALSE(click->Match());
}

TEST_F(TransitionsTest, AnimEndMatchesOnceTheNamedStateHasPlayedThrough) {
    auto animator = std::make_shared<FakeAnimator>();
    // Set after the transition's context was made but before Activate, which is when the
    // transition takes hold of the animator.
    _stage = animator;
    auto sunset = Make("AnimEnd", "Sunset");
    EXPECT_FALSE(sunset->Match());  // never activated: no animator held
    Activate(*sunset);
    animator->state = Engine::AnimatorStateInfo{"Sunset", 0.5f, 2.0f, false};
    EXPECT_FALSE(sunset->Match());
    animator->state->normalizedTime = 1.0f;
    EXPECT_TRUE(sunset->Match());
    animator->state = Engine::AnimatorStateInfo{"Sunset", 1.3f, 2.0f, true};  // looping on
    EXPECT_TRUE(sunset->Match());
    // Sunset was last seen looping before Idle took over. In the next test the state was last seen
    // playing once, and there leaving it does count as its end.
    animator->state = Engine::AnimatorStateInfo{"Idle", 5.0f, 1.0f, true};
    EXPECT_FALSE(sunset->Match());  // another state never matches
    animator->state.reset();
    EXPECT_FALSE(sunset->Match());

    // The stage is unloaded: the held animator is gone.
    animator->state = Engine::AnimatorStateInfo{"Sunset", 1.0f, 2.0f, false};
    EXPECT_TRUE(sunset->Match());
    // The test held the only owning pointer. The transition must notice that the animator is gone
    // and answer false instead of reading it.
    animator.reset();
    EXPECT_FALSE(sunset->Match());
}

// The stage's machine moves on from a state that plays once by its exit
// transition in the frame it ends, so the state is never seen at its end.
TEST_F(TransitionsTest, AnimEndMatchesAStateThatMovesOnByItselfAtItsEnd) {
    auto animator = std::make_shared<FakeAnimator>();
    _stage = animator;
    auto arrives = Make("AnimEnd", "TrainArrives");
    Activate(*arrives);
    animator->state = Engine::AnimatorStateInfo{"RainIdle", 3.0f, 1.0f, true};
    EXPECT_FALSE(arrives->Match()) << "not started yet";
    // Match has to be asked here, at 0.9: this is where the transition sees that the awaited state
    // has begun. RainIdle before it was another state too, yet gave no match.
    animator->state = Engine::AnimatorStateInfo{"TrainArrives", 0.9f, 4.0f, false};
    EXPECT_FALSE(arrives->Match());
    animator->state = Engine::AnimatorStateInfo{"TrainWaits", 0.1f, 1.0f, true};
    EXPECT_TRUE(arrives->Match());
    // Activated again (a second visit): it waits for the state to play again.
    Activate(*arrives);
    EXPECT_FALSE(arrives->Match());
}

// Both layers are at 2.0, past their end, and differ only in the name. A checker that looked at
// layer 1 would therefore find Sunset finished.
TEST(AnimationEndingCheckerTest, LooksAtLayerZeroOnly) {
    class TwoLayers final : public Engine::IAnimatorState {
    public:
        std::optional<Engine::AnimatorStateInfo> CurrentState(int layer) const override {
            return Engine::AnimatorStateInfo{layer == 0 ? "Walk" : "Sunset", 2.0f, 1.0f, false};
        }
    } animator;
    Stories::Utilities::AnimationEndingChecker checker;
    EXPECT_FALSE(checker.Check(&animator, "Sunset"));
    EXPECT_TRUE(checker.Check(&animator, "Walk"));
    EXPECT_FALSE(checker.Check(nullptr, "Walk"));
}

// Both transitions share one matcher and differ by their index, so a single choice decides between
// them: with taken at 1, index 0 stays closed and index 1 opens.
TEST_F(TransitionsTest, ChoiceFollowsTheOptionTakenAndIgnoresOtherActivators) {
    auto first = Make("Choice", 0);
    auto second = Make("Choice", 1);
    EXPECT_FALSE(first->Match());  // never activated
    auto matcher = std::make_shared<Matcher>();
    Activate(*first, matcher);
    Activate(*second, matcher);
    EXPECT_FALSE(first->Match());
    EXPECT_FALSE(second->Match());
    matcher->taken = 1;
    EXPECT_FALSE(first->Match());
    EXPECT_TRUE(second->Match());

    // A dialog's view model is passable, not a matcher: the previous matcher stays.
    Activate(*second, std::make_shared<Passable>());
    Activate(*second, nullptr);
    EXPECT_TRUE(second->Match());
    // With no earlier matcher to keep, an activator of the wrong kind leaves the transition with
    // nothing to ask.
    auto fresh = Make("Choice", 2);
    Activate(*fresh, std::make_shared<Passable>());
    EXPECT_FALSE(fresh->Match());
}

TEST_F(TransitionsTest, PassthroughFollowsWhenTheWindowHasFinished) {
    auto pass = Make("Passthrough", nullptr);
    EXPECT_FALSE(pass->Match());
    auto dialog = std::make_shared<Passable>();
    Activate(*pass, dialog);
    EXPECT_FALSE(pass->Match());
    dialog->passed = true;
    EXPECT_TRUE(pass->Match());
    Activate(*pass, std::make_shared<Matcher>());  // not passable: keeps the dialog
    EXPECT_TRUE(pass->Match());
    // A new passable does replace the old one. The old dialog is still passed, so false here
    // proves that the transition asks the new one.
    auto next = std::make_shared<Passable>();
    Activate(*pass, next);
    EXPECT_FALSE(pass->Match());
}

// Code that activates a node's links must test for IActivatable first, as not all kinds have it.
TEST_F(TransitionsTest, ClickIsNotActivatable) {
    auto click = Make("Click", nullptr);
    EXPECT_EQ(dynamic_cast<IActivatable*>(click.get()), nullptr);
    EXPECT_NE(dynamic_cast<IActivatable*>(Make("Wait", 1).get()), nullptr);
}

// The first link carries two members, Choice and Wait, and only Choice is used. The second has a
// bad value, which parsing lets through: the error comes when the transition is made.
TEST_F(TransitionsTest, ALinkKeepsItsTransitionAsWrittenAndTheFirstMemberIsMade) {
    auto settings = Stories::Logic::Settings::ParseGameSettings(
        R"({"stories":{"s":{"player":{"name":{"nameLengthMin":1,"nameLengthMax":2},)"
        R"("look":{"bodyColors":{},"hairs":{},"hairColors":{},"eyeColors":{},"emotionCircle":{},)"
        R"("frames":{},"hairRefs":{},"hairColorsRefs":{}},"defaultlooks":{}},)"
        R"("story":{"story":{"entry":"a","scenes":{"x":{"id":"x","default_characters":{},"nodes":[)"
        R"({"id":"a","links":[{"node":"b","transition":{"Choice":1,"Wait":3}},{"node":"b","transition":{"Wait":"x"}}]},)"
        R"({"id":"b","links":[]}]}}}},"characters":{"characters":{}},"scenes":{"scenes":{}},)"
        R"("storydata":{"storyName":"a","storyDescription":"b","genre":"c","icon":"d"}}}})");
    const auto& entry =
        settings->FindStory(Stories::Logic::Data::StoryId("s"))->Story().StoryGameNode();
    const auto& link = entry.Links()[0];
    EXPECT_EQ(link.TransitionType(), "Choice");
    auto made = Make(link.TransitionType(), link.TransitionValue());
    EXPECT_EQ(As<Creator::ChoiceTransition>(made)->ChoiceIndex(), 1);
    // Each one made is new: what one holds is nobody else's.
    EXPECT_NE(Make(link.TransitionType(), link.TransitionValue()), made);
    const auto& bad = entry.Links()[1];
    EXPECT_THROW(Make(bad.TransitionType(), bad.TransitionValue()), std::invalid_argument);
}

// The validator gets the creator itself, so a document is judged by the same rules that apply when
// its transitions are made. Both faults are reported; the first does not end the check.
TEST_F(TransitionsTest, ValidationReportsABadTransitionWithItsPlace) {
    // The line breaks between the raw strings put node "a" alone on the second line. The expected
    // place depends on them: the 52 characters before the value "3" make its column 53.
    const std::string text =
        R"({"stories":{"s":{"player":{"name":{"nameLengthMin":1,"nameLengthMax":2},)"
        R"("look":{"bodyColors":{},"hairs":{},"hairColors":{},"eyeColors":{},"emotionCircle":{},)"
        R"("frames":{},"hairRefs":{},"hairColorsRefs":{}},"defaultlooks":{}},)"
        R"("story":{"story":{"entry":"a","scenes":{"x":{"id":"x","default_characters":{},"nodes":[)"
        "\n"
        R"({"id":"a","links":[{"node":"b","transition":{"Wait":"3"}}]},)"
        "\n"
        R"({"id":"b","links":[{"node":"a","transition":{"7":null}}]}]}}}},"characters":{"characters":{}},)"
        R"("scenes":{"scenes":{}},"storydata":{"storyName":"a","storyDescription":"b","genre":"c","icon":"d"}}}})";
    // The same text goes to the parser and to the validator, which needs it to turn a fault into a
    // line and column.
    auto settings = Stories::Logic::Settings::ParseGameSettings(text, "story.json");
    auto result =
        Stories::Scheme::ValidateGameSettings(*settings, text, "story.json", _transitions);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0],
              "story.json:2:53: story \"s\", scene \"x\", node \"a\": the transition of the link "
              "to \"b\": Invalid type string of transition value 3 (at "
              "/stories/s/story/story/scenes/x/nodes/0/links/0/transition/Wait)");
    EXPECT_NE(result.errors[1].find("Cannot create transition with name 7 "), std::string::npos)
        << result.errors[1];
}

// Even a wait of 0 stays closed, since time has to be past the delay and does not move without a
// game.
TEST(TransitionFactoryTest, ACreatorWithoutAGameMakesTransitionsThatNeverMatchByTimeOrTap) {
    const Creator transitions;  // a context without a game
    auto wait = transitions.Create("Wait", JsonValue(0));
    dynamic_cast<IActivatable&>(*wait).Activate(nullptr);
    EXPECT_FALSE(wait->Match());  // time stands still
    EXPECT_FALSE(transitions.Create("Click", JsonValue())->Match());
}

// Create calls DoCreate and checks its result, so a derived creator that returns null raises an
// error and callers get no empty pointer.
TEST(TransitionFactoryTest, AFactoryThatMakesNothingIsAnError) {
    class Empty final : public GameNodeTransitionCreator {
    protected:
        std::unique_ptr<IGameNodeTransition> DoCreate(std::string_view,
                                                      const JsonValue&) const override {
            return nullptr;
        }
    };
    EXPECT_THROW(Empty().Create("Click", JsonValue()), std::logic_error);
}

}  // namespace
