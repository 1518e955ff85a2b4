// Playing a node with its state kept apart from the story graph: the transitions of
// a visit, what they hold, and a node played after a resume and again as written.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "gameplay/core/NodePlayState.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "scheme/SchemeInspection.h"
#include "tests/scheme/SchemeTestSupport.h"

namespace {

using namespace Stories::Logic::Settings;
using namespace SchemeTest;
using Stories::Gameplay::Core::NodePlayState;
using Stories::Gameplay::Core::NodePlayStateMaker;
using Stories::Gameplay::Data::IActivator;
using Stories::Gameplay::Data::IPassable;
using Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator;
using Stories::Gameplay::Data::Transitions::ITransitionContext;
using Stories::Gameplay::Data::Transitions::StageAnimatorRef;
using Stories::Logic::Data::SceneId;

// Serves as the one context the fixture's creator is given, so the transitions made in these tests
// read the same `time` and `stage`. A test moves time by assigning `time`; nothing advances it by
// itself. The pointer never goes down, so no link here can pass by a tap.
class Clock final : public ITransitionContext {
public:
    double GameTime() const override { return time; }
    bool PointerWentDown() const override { return false; }
    StageAnimatorRef StageAnimator() const override { return stage; }
    double time = 0;
    // Null until a test sets it; only the AnimEnd test does, and it does so before it enters the
    // node.
    std::shared_ptr<const Engine::IAnimatorState> stage;
};

// An animator with one layer: layer 0 reports whatever name and time the test has set, another
// layer reports no state at all.
class Stage final : public Engine::IAnimatorState {
public:
    std::optional<Engine::AnimatorStateInfo> CurrentState(int layer) const override {
        if (layer != 0) {
            return std::nullopt;
        }
        return Engine::AnimatorStateInfo{name, normalizedTime};
    }
    std::string name;
    float normalizedTime = 0;
};

// An activator whose answer the test can flip after handing it over: the play state shares the
// object, so a change of `passed` is seen at the next question.
class Passable final : public IPassable {
public:
    explicit Passable(bool passed = false) : passed(passed) {}
    bool CanBePassed() const override { return passed; }
    bool passed;
};

// Gives a bare JSON member, without enclosing braces or a trailing comma, to be joined into a
// node's text. Music("rain") gives "audio":{"actions":[{"id":["rain"],"type":"PlayCollection"}]}.
std::string Music(std::string_view id) {
    return Cat(R"("audio":{"actions":[{"id":[")", id, R"("],"type":"PlayCollection"}]})");
}

// Holds one parsed story and one maker. Nodes and links are handed out as references into
// `settings`, and the tests compare their addresses, so `settings` must outlive what a test holds
// from it.
class NodePlayStateTest : public ::testing::Test {
protected:
    NodePlayStateTest()
        : clock(std::make_shared<Clock>()),
          maker(std::make_shared<ChoicesGameNodeTransitionCreator>(clock)) {}

    // Replaces `settings`, so nodes from an earlier Load in the same test would dangle.
    const GameNode& Load(const std::string& scenes, std::string_view entry = "a1") {
        settings = Parse(Document(scenes, entry));
        return GraphOf(*settings).GetEntry();
    }
    // Needs a Load first and an id that the document has: the found pointer is dereferenced
    // unchecked.
    const GameNode& NodeOf(std::string_view id) { return *GraphOf(*settings).FindNode(id); }

    // Declared before `maker` because members are built in this order and the maker's creator is
    // given the clock.
    std::shared_ptr<Clock> clock;
    NodePlayStateMaker maker;
    std::unique_ptr<GameSettings> settings;
};

// Plays a2 twice, first from a resume point and then through a1's link, and compares the node's
// description before and after. Anything the resume wrote into the graph would show up in the
// second visit or in that text.
TEST_F(NodePlayStateTest, AResumedNodeIsPlayedAsWrittenOnAnOrdinaryVisitAfterARestart) {
    // a2 has no animation and no audio of its own: resumed there, it shows a1's
    // animation at its end and plays a1's music.
    const GameNode& entry =
        Load(Scene("a", "",
                   Cat(Node("a1", Link("a2"), Cat(R"("animation":"Rain",)", Music("rain"))), ",",
                       Node("a2", Link("a3")), ",", Node("a3", ""))));
    const GameNode& a2 = NodeOf("a2");
    const std::string written = Stories::Scheme::DescribeNode(a2, GameNodeFlags::Undefined);

    {
        // GetFurther leads from a1 to a2 and returns a point that carries what the path gathered:
        // scene, animation and audio. The state keeps these beside the node instead of writing
        // them into it.
        NodePlayState resumed = maker.Enter(entry.GetFurther("a2"));
        EXPECT_EQ(&resumed.Node(), &a2);
        EXPECT_TRUE(resumed.Point().Scene().Equals(SceneId("a")));
        ASSERT_TRUE(resumed.Point().Animation());
        EXPECT_EQ(resumed.Point().Animation()->Name(), "Rain");
        EXPECT_FLOAT_EQ(resumed.Point().Animation()->Offset(), 1.0f);
        // Compares pointers: the point lends a1's own audio record, not an equal copy.
        EXPECT_EQ(resumed.Point().Audio(), entry.Audio());
    }  // the scene is left: the visit's state goes with it

    // Restarted: the story is played from its entry and follows the link into a2.
    NodePlayState first = maker.Enter(entry);
    // The link has no condition of its own, so an activator that can already be passed lets it
    // match at once, with the clock still at 0.
    first.Activate(std::make_shared<Passable>(true));
    const GameNodeLink* followed = first.FirstMatchingLink();
    ASSERT_NE(followed, nullptr);
    ASSERT_EQ(followed->Node(), &a2);
    NodePlayState visit = maker.Enter(*followed->Node());
    EXPECT_TRUE(visit.Point().Scene().IsUndefined());  // a2 starts no scene
    EXPECT_EQ(visit.Point().Animation(), nullptr);     // not Rain at its end
    EXPECT_EQ(visit.Point().Audio(), nullptr);         // no music added
    EXPECT_EQ(Stories::Scheme::DescribeNode(a2, GameNodeFlags::Undefined), written);
}

// Two states of one node wait from their own activation: `early` starts at 0 and is due at 2,
// `late` starts at 1.5 and is due at 3.5. At 2.5 only the first may match.
TEST_F(NodePlayStateTest, EachVisitHasItsOwnTimers) {
    const GameNode& entry =
        Load(Scene("a", "", Cat(Node("a1", Link("a2", R"("Wait":2)")), ",", Node("a2", ""))));
    NodePlayState early = maker.Enter(entry);
    early.Activate(nullptr);
    clock->time = 1.5;
    NodePlayState late = maker.Enter(entry);  // the same node, played again elsewhere
    late.Activate(nullptr);
    EXPECT_NE(&early.Transition(0), &late.Transition(0));

    clock->time = 2.5;
    EXPECT_EQ(early.FirstMatchingLink(), &entry.Links()[0]);
    EXPECT_EQ(late.FirstMatchingLink(), nullptr);  // waits until 3.5
    // 2.1 seconds after `late` was activated, past its wait of 2.
    clock->time = 3.6;
    EXPECT_EQ(late.FirstMatchingLink(), &entry.Links()[0]);
}

// Enters a1 twice without walking the loop itself; the first state is destroyed at the inner
// brace, before the second is made.
TEST_F(NodePlayStateTest, ALaterVisitKeepsNothingTheLastVisitsViewModelSaid) {
    // A dialog node in a loop: the first visit's view model finished. On the next
    // visit the node's action is not started yet (no activator): a transition kept
    // across visits would still hold the finished view model and pass at once.
    const GameNode& entry =
        Load(Scene("a", "", Cat(Node("a1", Link("a2")), ",", Node("a2", Link("a1")))));
    {
        NodePlayState visit = maker.Enter(entry);
        auto dialog = std::make_shared<Passable>();
        visit.Activate(dialog);
        EXPECT_EQ(visit.FirstMatchingLink(), nullptr);
        // The state is not activated again: it asks the shared dialog anew at the next call.
        dialog->passed = true;
        EXPECT_EQ(visit.FirstMatchingLink(), &entry.Links()[0]);
        EXPECT_EQ(visit.Activator(), dialog);
    }
    NodePlayState again = maker.Enter(entry);
    again.Activate(nullptr);
    EXPECT_EQ(again.FirstMatchingLink(), nullptr);
    EXPECT_EQ(again.Activator(), nullptr);
}

// The links wait 5, 0 and 0 seconds. At 1 both a3 and a4 hold and the earlier one, a3, is taken;
// at 6 all three hold and a2 is taken. The answer is worked out at each call, so a3's earlier
// match does not stick.
TEST_F(NodePlayStateTest, TheFirstMatchingLinkInLinkOrderWins) {
    const GameNode& entry =
        Load(Scene("a", "",
                   Cat(Node("a1", Cat(Link("a2", R"("Wait":5)"), ",", Link("a3", R"("Wait":0)"),
                                      ",", Link("a4", R"("Wait":0)"))),
                       ",", Node("a2", ""), ",", Node("a3", ""), ",", Node("a4", ""))));
    NodePlayState visit = maker.Enter(entry);
    visit.Activate(nullptr);
    // Even a wait of 0 does not hold while the clock still shows the time of activation.
    EXPECT_EQ(visit.FirstMatchingLink(), nullptr);  // in the frame of activation
    clock->time = 1;
    EXPECT_EQ(visit.FirstMatchingLink()->NodeId(), "a3");
    clock->time = 6;
    EXPECT_EQ(visit.FirstMatchingLink()->NodeId(), "a2");
}

// A link record is accepted only if it is one of the node's own, and a position only below
// LinkCount().
TEST_F(NodePlayStateTest, TransitionsAreFoundByPositionOrByTheNodesOwnLinkRecord) {
    const GameNode& entry =
        Load(Scene("a", "",
                   Cat(Node("a1", Cat(Link("a2", R"("Wait":1)"), ",", Link("a2"))), ",",
                       Node("a2", Link("a1")))));
    NodePlayState visit = maker.Enter(entry);
    ASSERT_EQ(visit.LinkCount(), 2u);
    EXPECT_EQ(&visit.Transition(entry.Links()[1]), &visit.Transition(1));
    // The "Wait" condition is what makes this transition a DelayTransition.
    EXPECT_NE(dynamic_cast<ChoicesGameNodeTransitionCreator::DelayTransition*>(
                  &visit.Transition(entry.Links()[0])),
              nullptr);
    EXPECT_THROW(visit.Transition(2), std::out_of_range);
    // a2's link sits right after a1's in the scene's link array.
    EXPECT_THROW(visit.Transition(NodeOf("a2").Links()[0]), std::out_of_range);
}

// A wait given as text gets through Load and fails only in Enter, so a bad condition is reported
// when the node is entered, not when its links are first asked. A maker without a creator is
// refused in its constructor.
TEST_F(NodePlayStateTest, ANodeWithATransitionThatCannotBeMadeFailsWhenEntered) {
    const GameNode& entry =
        Load(Scene("a", "", Cat(Node("a1", Link("a2", R"("Wait":"soon")")), ",", Node("a2", ""))));
    EXPECT_THROW(maker.Enter(entry), std::invalid_argument);
    EXPECT_THROW(NodePlayStateMaker(nullptr), std::invalid_argument);
}

// Of the three links, the first with "AnimEnd" decides, here the one for "Walk". The clock stays
// at 0, so the "Wait" link plays no part, and the later "Run" link, whose animation is never on
// stage, must not keep the answer true.
TEST_F(NodePlayStateTest, TheStageAnimationPlaysUntilTheFirstAnimEndLinkMatches) {
    const GameNode& entry = Load(
        Scene("a", "",
              Cat(Node("a1", Cat(Link("a2", R"("Wait":1)"), ",", Link("a2", R"("AnimEnd":"Walk")"),
                                 ",", Link("a2", R"("AnimEnd":"Run")"))),
                  ",", Node("a2", Link("a1")))));
    auto stage = std::make_shared<Stage>();
    stage->name = "Walk";
    clock->stage = stage;
    NodePlayState visit = maker.Enter(entry);
    visit.Activate(nullptr);
    EXPECT_TRUE(visit.AnimationStillPlays());
    stage->normalizedTime = 1;
    EXPECT_FALSE(visit.AnimationStillPlays());

    // Without an "AnimEnd" link there is nothing to wait for, so the answer is false.
    NodePlayState noAnimEnd = maker.Enter(NodeOf("a2"));
    noAnimEnd.Activate(nullptr);
    EXPECT_FALSE(noAnimEnd.AnimationStillPlays());
}

// The scene brings "hero" and the node brings "mia"; the state's list holds both, the scene's
// character first. Two states of the same node then wear different looks, which would be
// impossible if the skins were put on the graph's variants.
TEST_F(NodePlayStateTest, CharactersAreDressedInTheirLooksOnCopiesNotInTheGraph) {
    const GameNode& entry = Load(Scene(
        "a", Cat("\"hero\":", Variant("First", "Right")),
        Cat(Node("a1", Link("a2"), Cat(R"("characters":{"mia":)", Variant("Third", "Left"), "}")),
            ",", Node("a2", ""))));
    // Makes a look source whose hair tells both the visit and the character: look("bob") gives
    // "bob_mia" for mia. The inner lambda copies `hair`, since it outlives the outer call.
    auto look = [](std::string hair) {
        return [hair](const CharacterId& id) {
            return LookSkin("body", hair + "_" + id.Value(), "", "", "", "");
        };
    };
    NodePlayState first = maker.Enter(entry);
    const auto& dressed = first.DressCharacters(look("bob"));
    ASSERT_EQ(dressed.size(), 2u);
    EXPECT_EQ(dressed[0]->Id().Value(), "hero");
    EXPECT_EQ(dressed[1]->Id().Value(), "mia");
    ASSERT_NE(dressed[1]->Skin(), nullptr);
    EXPECT_EQ(dressed[1]->Skin()->HairSkin(), "bob_mia");
    EXPECT_EQ(dressed[1]->Position(), CharacterPosition::Third);
    for (const auto& [id, variant] : entry.Characters()) {
        EXPECT_EQ(variant->Skin(), nullptr) << id.Value();  // the graph wears nothing
    }

    // A new state has no characters until it is dressed, even though `first` already is.
    NodePlayState second = maker.Enter(entry);
    EXPECT_TRUE(second.Characters().empty());
    second.DressCharacters(look("long"));
    EXPECT_EQ(second.Characters()[0]->Skin()->HairSkin(), "long_hero");
    // Checked after the second dressing, to show that it left the first state's copies alone.
    EXPECT_EQ(first.Characters()[0]->Skin()->HairSkin(), "bob_hero");
}

}  // namespace
