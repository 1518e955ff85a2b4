// Animation state machines defined in data.

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Template.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Animator;
using Engine::AnimatorController;
using Engine::JsonValue;

// Runs animation controllers, written as JSON in the tests, against small object trees and checks
// the state, the time and the values written to the objects. Most tests set a parameter or call
// Play, advance the world by frames of 0.125 s and compare with numbers that follow from the keys.
// Other tests change the tree while it is animated, share controllers through the cache, or read
// broken controllers and check the place named in the error. Setting a controller enters its
// default states at once, while parameters take effect at the next frame; many expectations rest
// on that order.
const char* kController = R"({
  "parameters": [{"name": "open", "type": "bool"}, {"name": "out", "type": "trigger"},
                 {"name": "level", "type": "float"}],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "length": 1, "loop": true,
       "tracks": [{"path": "Panel", "property": "position", "keys": [[0, 0, 0], [1, 100, 0]]}]},
      {"name": "Open", "length": 0.5,
       "tracks": [{"path": "Panel", "property": "scale", "keys": [[0, 1, 1], [0.5, 2, 2]]},
                  {"path": "Panel", "property": "alpha", "keys": [[0, 1], [0.5, 0]]},
                  {"path": "Badge", "property": "active", "keys": [[0, false], [0.25, true]]},
                  {"path": "Panel", "property": "float:_Desaturation", "keys": [[0, 0], [0.5, 1]]}],
       "events": [{"time": 0.25, "name": "Half"}]},
      {"name": "Out", "length": 2},
      {"name": "High", "length": 1}
    ],
    "transitions": [
      {"from": "Idle", "to": "Open", "conditions": [{"param": "open", "is": true}]},
      {"from": "Open", "to": "Idle", "conditions": [{"param": "open", "is": false}]},
      {"from": "Any", "to": "Out", "conditions": [{"param": "out"}]},
      {"from": "Out", "to": "Idle", "exitTime": 1},
      {"from": "Idle", "to": "High", "conditions": [{"param": "level", "greater": 0.5}]}
    ]
  }, {
    "name": "Second", "states": [{"name": "Blink", "length": 4, "loop": true}]
  }]
})";

// Several recorders write to one borrowed list, so the list shows the order of calls across states
// as well as within one.
struct Recorder : Engine::StateMachineBehaviour {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void OnStateEnter(Animator&, const Engine::AnimatorStateInfo& s, int layer) override {
        log->push_back("enter " + s.name + " " + std::to_string(layer));
    }
    void OnStateExit(Animator&, const Engine::AnimatorStateInfo& s, int layer) override {
        log->push_back("exit " + s.name + " " + std::to_string(layer));
    }
};

// Sits on the same object as the animator and is reached through the receiver interface, without
// being registered with the animator.
struct EventSink : Engine::Component, Engine::IAnimationEventReceiver {
    std::vector<std::string> events;
    void OnAnimationEvent(const std::string& name) override { events.push_back(name); }
};

class AnimatorTest : public ::testing::Test {
protected:
    // The tree is complete before the controller is set, since that call already enters the
    // default states and the tracks name Panel and Badge by path below root.
    AnimatorTest() {
        root = &world.CreateObject("root");
        Engine::RectTransform::Of(*root);
        panel = &world.CreateObject("Panel", root);
        Engine::RectTransform::Of(*panel);
        image = &panel->AddComponent<Engine::Image>();
        badge = &world.CreateObject("Badge", root);
        animator = &root->AddComponent<Animator>();
        sink = &root->AddComponent<EventSink>();
        animator->SetController(AnimatorController::Parse(kController, "test.json"));
    }
    // Gives "(none)" for a layer the controller does not have and for a machine that is switched
    // off, so tests can compare text without checking for a state first.
    std::string State(int layer = 0) {
        auto s = animator->CurrentState(layer);
        return s ? s->name : "(none)";
    }
    // Only for a layer that has a state: the optional is read without a check.
    float Time(int layer = 0) { return animator->CurrentState(layer)->normalizedTime; }
    Engine::Vector2 PanelPosition() { return Engine::RectTransform::Of(*panel).AnchoredPosition(); }

    // A step of 0.125 s is exact in binary, so eight frames add up to exactly one second and
    // states end in the frame the tests name.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
    // The pointers below are borrowed from the world, which owns the objects. A test that destroys
    // an object must not use its pointer afterwards.
    Engine::GameObject* root;
    Engine::GameObject* panel;
    Engine::GameObject* badge;
    Engine::Image* image;
    Animator* animator;
    EventSink* sink;
};

TEST_F(AnimatorTest, StartsInTheDefaultStatesAndLoops) {
    EXPECT_EQ(State(0), "Idle");
    EXPECT_EQ(State(1), "Blink");
    EXPECT_EQ(State(2), "(none)");
    world.RunFrames(4);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
    EXPECT_FLOAT_EQ(PanelPosition().x, 50);
    world.RunFrames(6);
    EXPECT_FLOAT_EQ(Time(), 1.25f);  // a looping state's normalized time grows past 1
    EXPECT_FLOAT_EQ(PanelPosition().x, 25);
    EXPECT_TRUE(animator->CurrentState(0)->loop);
    EXPECT_FLOAT_EQ(animator->CurrentState(0)->length, 1);
}

TEST_F(AnimatorTest, BoolParameterTransitionsBothWays) {
    animator->SetBool("open", true);
    // This frame only enters Open, at time 0. The two frames after it bring 0.25 s of a 0.5 s
    // state, hence the normalized time 0.5 and values halfway between the keys.
    world.Frame();
    EXPECT_EQ(State(), "Open");
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*panel).LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(image->GetMaterial().GetFloat("_Desaturation"), 0.5f);
    // The key that switches the badge on lies at 0.25 s, exactly the time reached, so a key counts
    // from its own time on.
    EXPECT_TRUE(badge->ActiveSelf());
    world.RunFrames(10);
    EXPECT_EQ(State(), "Open");  // a state that does not loop holds its last pose
    EXPECT_FLOAT_EQ(image->Alpha(), 0);
    // The way back needs its own transition with "is": false; a state that has ended does not
    // leave by itself.
    animator->SetBool("open", false);
    world.Frame();
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, TriggerFiresOnceAndExitTimeReturns) {
    animator->SetTrigger("out");
    world.Frame();
    EXPECT_EQ(State(), "Out");
    world.Frame();
    EXPECT_EQ(State(), "Out");  // consumed: "Any" does not fire it again
    world.RunFrames(15);  // 16 advances of 0.125 s after entering: the 2-second state played once
    EXPECT_EQ(State(), "Idle");
    // Set and taken back before a frame runs, the trigger is never seen by a transition.
    animator->SetTrigger("out");
    animator->ResetTrigger("out");
    world.Frame();
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, FloatConditionsCompare) {
    // Equal is not enough: "greater" is strict, so 0.5 against the threshold 0.5 keeps Idle and
    // 0.6 goes to High.
    animator->SetFloat("level", 0.5f);
    world.Frame();
    EXPECT_EQ(State(), "Idle");
    animator->SetFloat("level", 0.6f);
    world.Frame();
    EXPECT_EQ(State(), "High");
}

TEST_F(AnimatorTest, PlayStartsAStateAtANormalizedTimeAndAppliesIt) {
    // No frame may run between this call and the next Play: "open" is still false, so a frame
    // would take the transition from Open back to Idle.
    animator->Play("Open", 0, 1.0f);
    EXPECT_EQ(State(), "Open");
    EXPECT_FLOAT_EQ(Time(), 1);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*panel).LocalScale().x,
                    2);  // at once, not next frame
    animator->Play("Idle", 0, 0.5f);
    EXPECT_FLOAT_EQ(PanelPosition().x, 50);
    // Without a time, the state already playing goes on.
    world.Frame();
    animator->Play("Idle");
    EXPECT_FLOAT_EQ(Time(), 0.625f);
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    // Declared before the subscription, so that it is destroyed after it and the callback never
    // writes to a list that is gone.
    std::vector<std::string> lines;
    auto sub =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { lines.push_back(l); });
    // The state is looked up before anything is changed: Idle plays on, and the one line logged
    // names the object, the state and the layer.
    animator->Play("Nowhere");
    EXPECT_EQ(State(), "Idle");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Animator on 'root' has no state 'Nowhere' on layer 0");
}

// Five frames would add 0.625 to the time, yet it stays at 0.3. A new Freeze writes its pose at
// once, without a frame: 0.8 gives x 80.
TEST_F(AnimatorTest, FreezeHoldsAStateAtTheGivenTime) {
    animator->Freeze("Idle", 0, 0.3f);
    EXPECT_TRUE(animator->IsFrozen(0));
    world.RunFrames(5);
    EXPECT_FLOAT_EQ(Time(), 0.3f);
    EXPECT_FLOAT_EQ(PanelPosition().x, 30);
    animator->Freeze("Idle", 0, 0.8f);
    EXPECT_FLOAT_EQ(PanelPosition().x, 80);
    animator->SetBool("open", true);  // a frozen layer takes no transitions
    world.Frame();
    EXPECT_EQ(State(), "Idle");
    // Play ends the freeze. The parameter set while the layer was frozen was kept, so the next
    // frame takes the transition to Open.
    animator->Play("Idle", 0, 0.0f);
    world.Frame();
    EXPECT_EQ(State(), "Open");
}

// Two frames at double speed make 2 * 0.125 * 2 = 0.5 s. Speed 0 holds the time where it is and
// does not reset it.
TEST_F(AnimatorTest, SpeedScalesTime) {
    animator->SetSpeed(2);
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
    animator->SetSpeed(0);
    world.RunFrames(3);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
}

TEST_F(AnimatorTest, DisabledMachineHasNoStateAndKeepsItWhenEnabledAgain) {
    world.RunFrames(2);
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->CurrentState(0));
    world.RunFrames(2);
    animator->SetEnabled(true);
    EXPECT_FLOAT_EQ(Time(), 0.25f);
    // Deactivating the object resets the machine to its default state.
    animator->Play("Out", 0, 0.5f);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(Time(), 0);
}

TEST_F(AnimatorTest, BehavioursHearEnterAndExitInOrder) {
    std::vector<std::string> log;
    // Idle was already entered when the fixture set the controller, so this recorder hears no
    // enter for it and the log begins with an exit.
    animator->AddBehaviour(0, "Idle", std::make_unique<Recorder>(&log));
    animator->AddBehaviour(0, "Open", std::make_unique<Recorder>(&log));
    animator->SetBool("open", true);
    world.Frame();
    animator->SetBool("open", false);
    world.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"exit Idle 0", "enter Open 0", "exit Open 0",
                                             "enter Idle 0"}));
    EXPECT_NE(animator->GetBehaviour<Recorder>(), nullptr);
}

// An empty state name attaches the behaviour to the layer. No frame runs after Play, so the last
// two entries also show that Play calls exit and enter before it returns.
TEST_F(AnimatorTest, LayerBehavioursHearEveryState) {
    std::vector<std::string> log;
    animator->AddBehaviour(0, "", std::make_unique<Recorder>(&log));
    animator->SetTrigger("out");
    world.Frame();
    animator->Play("High", 0, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"exit Idle 0", "enter Out 0", "exit Out 0",
                                             "enter High 0"}));
}

TEST_F(AnimatorTest, EventsReachReceiversOnTheObject) {
    animator->SetBool("open", true);
    // The first frame enters Open and the next three reach 0.125, 0.25 and 0.375 s. The event at
    // 0.25 is sent when its time is reached and not again in the frame after it.
    world.RunFrames(4);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"Half"}));
}

// A change of the tree below the animator, and the object the track's path
// "Panel" names after it (none: nothing is animated any more).
struct TreeChange {
    // Used in the test's name.
    const char* name;
    // Does the change and returns the object that "Panel" names from then on, or null if there is
    // none. It gets the world and the tree because the lambdas are made before any fixture exists.
    std::function<Engine::GameObject*(Engine::World&, Engine::GameObject& root,
                                      Engine::GameObject& panel, Engine::GameObject& badge)>
        change;
};

// Its tests run under the name Animator/AnimatorTargets. The plain TESTs below that are also
// called AnimatorTargets form a suite of their own and do not get this fixture.
class AnimatorTargets : public AnimatorTest, public ::testing::WithParamInterface<TreeChange> {};

// The animator keeps the objects its paths found; whatever changes what a path
// names, the animation follows: the object named now moves on, the one named
// before stays where it was left.
TEST_P(AnimatorTargets, FollowWhatThePathNames) {
    world.RunFrames(2);  // Idle at 0.25: the panel at x 25
    ASSERT_FLOAT_EQ(PanelPosition().x, 25);
    // A handle instead of the pointer, because one of the cases destroys the panel: the handle can
    // be asked later whether the object still exists.
    auto before = panel->GetHandle();
    Engine::GameObject* now = GetParam().change(world, *root, *panel, *badge);
    // The fixture prepares a RectTransform for root and Panel only, so an object that takes the
    // panel's place gets the same here before it is animated.
    if (now) {
        Engine::RectTransform::Of(*now);
    }
    world.RunFrames(2);  // Idle at 0.5: x 50
    if (now) {
        EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*now).AnchoredPosition().x, 50);
    }
    // Skipped when the panel was destroyed and when it is still the target, since in that case it
    // moved on to 50.
    if (before && before.Get() != now) {
        EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*before).AnchoredPosition().x, 25);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Animator, AnimatorTargets,
    ::testing::Values(
        TreeChange{"TargetRenamedAway",
                   [](auto&, auto&, auto& panel, auto&) -> Engine::GameObject* {
                       // The path is compared with the names as they are now, so a rename alone
                       // takes the target away.
                       panel.SetName("Old");
                       return nullptr;
                   }},
        TreeChange{"AnotherObjectRenamedToThePath",
                   [](auto&, auto&, auto& panel, auto& badge) -> Engine::GameObject* {
                       // The panel gives up its name first, so at no time do two children fit the
                       // path.
                       panel.SetName("Old");
                       badge.SetName("Panel");
                       return &badge;
                   }},
        TreeChange{"TargetDestroyedAndMadeAgain",
                   [](auto& world, auto& root, auto& panel, auto&) -> Engine::GameObject* {
                       // The new object has the same name and parent but is another object; an
                       // animator that kept the old one would move nothing.
                       panel.Destroy();
                       return &world.CreateObject("Panel", &root);
                   }},
        TreeChange{"TargetMovedOut",
                   [](auto&, auto&, auto& panel, auto&) -> Engine::GameObject* {
                       // Paths start at the animator's object. Outside its tree the panel is no
                       // longer found, although its name is unchanged.
                       panel.SetParent(nullptr);
                       return nullptr;
                   }},
        TreeChange{"TargetMovedUnderAnotherChild",
                   [](auto&, auto&, auto& panel, auto& badge) -> Engine::GameObject* {
                       // The panel now lies at "Badge/Panel". A path of one name looks at the
                       // direct children only, so it names nothing.
                       panel.SetParent(&badge);
                       return nullptr;
                   }},
        TreeChange{"ATwinPutBeforeIt",
                   [](auto& world, auto& root, auto&, auto&) -> Engine::GameObject* {
                       auto& twin = world.CreateObject("Panel", &root);
                       // Of two children with one name the first in sibling order is meant.
                       // Without this call the twin would stand behind the panel and the panel
                       // would remain the target.
                       twin.SetAsFirstSibling();
                       return &twin;
                   }},
        TreeChange{"TargetSwitchedOff",
                   [](auto&, auto&, auto& panel, auto&) -> Engine::GameObject* {
                       // An inactive object is still found by its path and still animated.
                       panel.SetActive(false);
                       return &panel;
                   }},
        TreeChange{"AnimatorMovedWithItsTree",
                   [](auto& world, auto& root, auto& panel, auto&) -> Engine::GameObject* {
                       // The path is relative to root, so moving root with all that is below it
                       // changes nothing for the track.
                       root.SetParent(&world.CreateObject("Elsewhere"));
                       return &panel;
                   }}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// Switching an object on or off is no change of what a path names, but a
// component switched on with it may change the tree: here it puts a twin of
// the target before it, which the path names from then on.
TEST(AnimatorTargets, ATwinMadeWhenTheAnimationSwitchesAChildOnIsFound) {
    struct MakesATwin : Engine::Component {
        void OnEnable() override {
            // The twin gets the same parent as the flag, which puts it beside the original dot.
            auto& twin = GetGameObject().GetWorld().CreateObject("Dot", GetGameObject().Parent());
            twin.SetAsFirstSibling();
        }
    };
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
    auto& root = world.CreateObject("root");
    auto& dot = world.CreateObject("Dot", &root);
    auto& flag = world.CreateObject("Flag", &root);
    // Switched off before the component is added, so that OnEnable does not run yet. It runs
    // during the animation, when the track switches the flag on.
    flag.SetActive(false);
    flag.AddComponent<MakesATwin>();
    auto& a = root.AddComponent<Animator>();
    a.SetController(AnimatorController::Parse(R"({"layers": [{"states": [{"name": "S",
        "loop": true, "tracks": [
          {"path": "Dot", "property": "position", "keys": [[0, 0, 0], [1, 100, 0]]},
          {"path": "Flag", "property": "active", "keys": [[0, false], [0.25, true]]}]}]}]})",
                                              "c.json"));
    // The second frame moves the first dot to 25 and then makes the twin. The third and fourth
    // frames must find the twin, which therefore stands at 50 while the first dot stays at 25.
    world.RunFrames(4);  // at 0.25 the dot moved to 25, then the flag went on
    ASSERT_NE(root.Find("Dot"), &dot);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(dot).AnchoredPosition().x, 25);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*root.Find("Dot")).AnchoredPosition().x, 50);
}

// The track names "Box/Dot", so a rename of Box breaks the path although Dot itself is untouched.
// Time goes on while the target is lost: two frames with it, two without and two more with it make
// 0.75 s, and the dot jumps from 25 to 75.
TEST(AnimatorTargets, AnObjectOnTheWayRenamedLosesTheTarget) {
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
    auto& root = world.CreateObject("root");
    auto& box = world.CreateObject("Box", &root);
    auto& dot = world.CreateObject("Dot", &box);
    auto& a = root.AddComponent<Animator>();
    a.SetController(AnimatorController::Parse(R"({"layers": [{"states": [{"name": "S",
        "loop": true, "tracks": [{"path": "Box/Dot", "property": "position",
                                  "keys": [[0, 0, 0], [1, 100, 0]]}]}]}]})",
                                              "c.json"));
    world.RunFrames(2);
    ASSERT_FLOAT_EQ(Engine::RectTransform::Of(dot).AnchoredPosition().x, 25);
    box.SetName("Crate");
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(dot).AnchoredPosition().x, 25);
    box.SetName("Box");
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(dot).AnchoredPosition().x, 75);
}

// A path that names nothing is logged once, not at every frame, and an object
// made there later is animated.
TEST(AnimatorTargets, AMissingTargetIsLoggedOnceAndFoundWhenMade) {
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
    auto& root = world.CreateObject("root");
    std::vector<std::string> lines;
    // Listens before the controller is set, so that a line logged while it is being set would be
    // counted too.
    auto sub =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { lines.push_back(l); });
    auto& a = root.AddComponent<Animator>();
    a.SetController(AnimatorController::Parse(R"({"layers": [{"states": [{"name": "S",
        "loop": true, "tracks": [{"path": "Later", "property": "position",
                                  "keys": [[0, 0, 0], [1, 100, 0]]}]}]}]})",
                                              "c.json"));
    // Ten frames with a missing target must leave exactly one line; the comparison is with the
    // whole list.
    world.RunFrames(10);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Animator on 'root': state 'S' animates 'Later', which is not below it"}));
    // Making the object is enough: the controller is not set again. The 12 frames make 1.5 s in a
    // loop of one second, hence the 0.5.
    auto& later = world.CreateObject("Later", &root);
    world.RunFrames(2);  // 12 frames: at 0.5 of the loop
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(later).AnchoredPosition().x, 50);
    EXPECT_EQ(lines.size(), 1u);
}

// The new controller starts at time 0, so two frames give 0.25 of 80, which is y 20. The panel
// keeps the 25 it had, as the new controller has no track for it and the old one no longer writes.
TEST_F(AnimatorTest, ANewControllerFindsItsOwnTargets) {
    world.RunFrames(2);
    animator->SetController(AnimatorController::Parse(R"({"layers": [{"states": [{"name": "S",
        "loop": true, "tracks": [{"path": "Badge", "property": "position",
                                  "keys": [[0, 0, 0], [1, 0, 80]]}]}]}]})",
                                                      "other.json"));
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*badge).AnchoredPosition().y, 20);
    EXPECT_FLOAT_EQ(PanelPosition().x, 25);
}

// A state played through holds its last pose without writing it again at every
// frame (something else may move the object meanwhile), and a state change
// applies its pose at once.
TEST_F(AnimatorTest, AHeldPoseIsNotWrittenAgainUntilTheStateChanges) {
    animator->SetBool("open", true);
    world.RunFrames(8);  // Open (0.5 s) played through
    ASSERT_EQ(State(), "Open");
    auto& rt = Engine::RectTransform::Of(*panel);
    ASSERT_FLOAT_EQ(rt.LocalScale().x, 2);
    // Stands for other code that moves the object. The value 7 lies outside the track's range from
    // 1 to 2, so any later write by the animator would show.
    rt.SetLocalScale({7, 7});
    world.RunFrames(3);
    EXPECT_FLOAT_EQ(rt.LocalScale().x, 7);
    // Play starts the same state again and writes its pose before it returns: halfway from 1 to 2
    // is 1.5. This also ends the holding, so the four frames that follow carry the scale to 2 and
    // write it there.
    animator->Play("Open", 0, 0.5f);
    EXPECT_FLOAT_EQ(rt.LocalScale().x, 1.5f);
    world.RunFrames(4);
    EXPECT_FLOAT_EQ(rt.LocalScale().x, 2);
    // The first frame enters Idle at time 0 and the two after it make 0.25 s, so the panel is back
    // at x 25.
    animator->SetBool("open", false);  // back to Idle, which moves the panel again
    world.Frame();
    EXPECT_EQ(State(), "Idle");
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(PanelPosition().x, 25);
}

// The held pose reaches an object that takes the place of its target.
TEST_F(AnimatorTest, AHeldPoseReachesTheObjectThatTakesItsTargetsPlace) {
    animator->SetBool("open", true);
    // One frame to enter Open and seven more, 0.875 s, take it past its length of 0.5 s. From here
    // on the pose is held and no longer written at each frame.
    world.RunFrames(8);
    panel->Destroy();
    auto& again = world.CreateObject("Panel", root);
    // Added before the next frame, because the alpha track writes to the image and the held pose
    // is written only once to a new target.
    auto& image = again.AddComponent<Engine::Image>();
    world.Frame();
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(again).LocalScale().x, 2);
    EXPECT_FLOAT_EQ(image.Alpha(), 0);
}

// Two layers animating the same value: the later layer's wins, also while it
// holds the last pose of a state played through and the earlier one moves on.
TEST(AnimatorLayers, ALaterLayerHoldingItsPoseStillWins) {
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
    auto& root = world.CreateObject("root");
    auto& a = root.AddComponent<Animator>();
    // Tracks without a path animate the animator's own object, so both layers write the position
    // of root. The first would move it by 12.5 each frame; the second has one key and therefore
    // stands at 5.
    a.SetController(AnimatorController::Parse(R"({"layers": [
        {"states": [{"name": "Move", "loop": true,
                     "tracks": [{"property": "position", "keys": [[0, 0, 0], [1, 100, 0]]}]}]},
        {"states": [{"name": "Hold", "length": 0.25,
                     "tracks": [{"property": "position", "keys": [[0, 5, 5]]}]}]}]})",
                                              "c.json"));
    // The second layer's state ends after two frames, at 0.25 s. The other four frames check the
    // time when it only holds its pose while the first layer still moves, and its value must win
    // there as well.
    for (int frame = 0; frame < 6; ++frame) {
        world.Frame();
        EXPECT_FLOAT_EQ(Engine::RectTransform::Of(root).AnchoredPosition().x, 5) << frame;
    }
}

// Values under names the controller does not declare are kept and read back;
// they change no condition.
TEST_F(AnimatorTest, UndeclaredParametersAreKeptAside) {
    animator->SetFloat("elsewhere", 3);
    animator->SetInteger("count", 2);
    // A trigger no transition knows. It must not disturb the frame below, in which "open" alone
    // leads to Open.
    animator->SetTrigger("nothing");
    EXPECT_FLOAT_EQ(animator->GetFloat("elsewhere"), 3);
    EXPECT_EQ(animator->GetInteger("count"), 2);
    EXPECT_FALSE(animator->GetBool("open"));
    animator->SetBool("open", true);
    EXPECT_TRUE(animator->GetBool("open"));
    world.Frame();
    EXPECT_EQ(State(), "Open");
}

// The controller is shared data that holds no playing state: the cache counts one for both copies,
// yet Play on the first leaves the second in A.
TEST(AnimatorControllerCache, CopiesOfATemplateShareOneControllerAndPlayApart) {
    Engine::World world;
    auto t = Engine::Template::Parse(R"({"name": "o", "components": [
  {"type": "Animator", "controller": {"layers": [{"states": [{"name": "A"}, {"name": "B"}]}]}}]})",
                                     "UI/Shared.json");
    auto* first = Engine::Instantiate(world, *t).GetComponent<Animator>();
    auto* second = Engine::Instantiate(world, *t).GetComponent<Animator>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Controller(), second->Controller());
    EXPECT_EQ(Engine::AnimatorControllerCache::Of(world).Count(), 1u);
    first->Play("B");
    EXPECT_EQ(first->CurrentState(0)->name, "B");
    EXPECT_EQ(second->CurrentState(0)->name, "A");
}

// A template read again (its scene's assets were let go and are needed again)
// finds the controller its earlier copy made.
TEST(AnimatorControllerCache, ATemplateReadAgainSharesItsController) {
    Engine::World world;
    const char* text = R"({"name": "o", "components": [
  {"type": "Animator", "controller": {"layers": [{"states": [{"name": "A"}]}]}}]})";
    auto first = Engine::Template::Parse(text, "Stages/S.json");
    auto* a = Engine::Instantiate(world, *first).GetComponent<Animator>();
    // A second template from the same text and file while the first still exists. The two values
    // are different objects in memory, so the controller is found by more than the value's
    // address.
    auto again = Engine::Template::Parse(text, "Stages/S.json");
    auto* b = Engine::Instantiate(world, *again).GetComponent<Animator>();
    EXPECT_EQ(a->Controller(), b->Controller());
    // The text is the same, but the controller keeps the name of its file as its origin, so one
    // from another file cannot be shared.
    auto other = Engine::Template::Parse(text, "Stages/T.json");  // another file
    auto* c = Engine::Instantiate(world, *other).GetComponent<Animator>();
    EXPECT_NE(c->Controller(), a->Controller());
    EXPECT_EQ(c->Controller()->Origin(), "Stages/T.json");
}

// A value read again at the place of one read before (a template freed and
// another read at the same address) gets its own controller.
TEST(AnimatorControllerCache, AnotherValueAtTheSamePlaceIsReadAgain) {
    Engine::AnimatorControllerCache cache;
    // The variable is assigned again below, which keeps its address and changes its content; that
    // is the case under test.
    JsonValue value = Engine::ParseJson(R"({"layers": [{"states": [{"name": "A"}]}]})", "t");
    auto first = cache.Within(nullptr, "UI/A.json", value);
    // Asked again for the same file and an unchanged value, the cache gives back the same
    // controller and reads nothing anew.
    EXPECT_EQ(cache.Within(nullptr, "UI/A.json", value), first);
    value = Engine::ParseJson(R"({"layers": [{"states": [{"name": "B"}]}]})", "t");
    auto second = cache.Within(nullptr, "UI/A.json", value);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Layers()[0].states[0].name, "B");
    auto named = cache.Within(nullptr, "UI/B.json", value);  // its faults name another file
    EXPECT_EQ(named->Origin(), "UI/B.json");
    // The pointer shares ownership, so a controller replaced in the cache lives on for an animator
    // that still plays it.
    EXPECT_EQ(first->Layers()[0].states[0].name, "A");  // still whole for who holds it
}

TEST(AnimatorController, NamedBehavioursAreMadeFromTheirSettings) {
    // Static because a local struct cannot use the function's ordinary variables. It outlives the
    // test body, so it is cleared below in case the test is run more than once in a process.
    static std::vector<int> entered;
    struct Weighted : Engine::StateMachineBehaviour {
        int weight = 0;
        void OnStateEnter(Animator&, const Engine::AnimatorStateInfo&, int) override {
            entered.push_back(weight);
        }
    };
    entered.clear();
    Engine::World world;
    // Registered before the controller is set: that call makes the behaviours from their type
    // names and enters the default state, so `entered` is filled without a frame.
    Engine::StateBehaviourRegistry::Of(world).Register("Weighted",
                                                       [](const Engine::TemplateSettings& s) {
                                                           auto b = std::make_unique<Weighted>();
                                                           b->weight = s.Int("weight");
                                                           return b;
                                                       });
    auto& o = world.CreateObject("o");
    auto& a = o.AddComponent<Animator>();
    a.SetController(AnimatorController::Parse(R"({"layers": [{
        "behaviours": [{"type": "Weighted", "weight": 5}],
        "states": [{"name": "S", "behaviours": [{"type": "Weighted", "weight": 3}]}]}]})",
                                              "c.json"));
    // The state's own behaviour first, then the layer's.
    EXPECT_EQ(entered, (std::vector<int>{3, 5}));
}

// Behaviour settings are read when an animator makes them; their faults still
// name the controller file's line, column and pointer.
TEST(AnimatorController, BehaviourSettingsFaultsNameTheirPlace) {
    Engine::World world;
    Engine::StateBehaviourRegistry::Of(world).Register(
        "Weighted", [](const Engine::TemplateSettings& s) {
            s.Int("weight");
            return std::make_unique<Engine::StateMachineBehaviour>();
        });
    // Outside the try block on purpose: reading the controller must succeed. The bad weight is
    // noticed only when SetController makes the behaviour and its maker asks for an int.
    auto controller = AnimatorController::Parse(R"({"layers": [{"states": [{"name": "S",
  "behaviours": [{"type": "Weighted", "weight": "heavy"}]}]}]})",
                                                "Animations/W.json");
    auto& a = world.CreateObject("o").AddComponent<Animator>();
    try {
        a.SetController(controller);
        FAIL() << "no error";
    } catch (const Engine::JsonError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("Animations/W.json:2:49: ", 0), 0u) << message;
        EXPECT_EQ(e.Pointer(), "/layers/0/states/0/behaviours/0/weight");
    }
}

// A broken controller: `json` marks the start of the offending value with '@'
// (taken out before reading), so each case states its line and column once.
struct BadController {
    // Used in the test's name, so it must be unique in the table.
    const char* name;
    // Needs exactly one '@': only the first is taken out, and the place is counted up to it.
    const char* json;
    // The JSON pointer of the value at fault. An empty one means the document as a whole.
    const char* pointer;
    // A part of the message is enough here, as place and pointer are checked on their own.
    const char* reason;
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {
protected:
    // The text without the marker, and "line:column:" of the marker in it
    // (counted after a leading byte-order mark, which the reader skips).
    static std::pair<std::string, std::string> Unmark(std::string_view marked) {
        // The three bytes of a UTF-8 byte-order mark. If the text starts with them, counting
        // begins behind them, so the first character after the mark is 1:1.
        std::string_view bom = "\xEF\xBB\xBF";
        std::size_t at = marked.find('@');
        std::size_t from = marked.substr(0, bom.size()) == bom ? bom.size() : 0;
        int line = 1;
        int column = 1;
        for (std::size_t i = from; i < at; ++i) {
            if (marked[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // Joins what stands before and after the marker. As one character is taken out, the
        // offending value begins exactly where the marker was and the counted place holds for the
        // text that is read.
        std::string text(marked.substr(0, at));
        text += marked.substr(at + 1);
        return {text, std::to_string(line) + ":" + std::to_string(column) + ":"};
    }
};

TEST_P(AnimatorControllerErrors, NameTheFileLineColumnAndPointer) {
    // The table's text is never parsed with its marker; `text` is the document without it and
    // `place` the line and column expected.
    auto [text, place] = Unmark(GetParam().json);
    try {
        AnimatorController::Parse(text, "Animations/Bad.json");
        FAIL() << "no error";
    } catch (const Engine::JsonError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("Animations/Bad.json:" + place + " ", 0), 0u) << message;
        EXPECT_EQ(e.Pointer(), GetParam().pointer) << message;
        // For an empty pointer the check for "(at ...)" is left out, as there is no path to show.
        if (*GetParam().pointer) {
            EXPECT_NE(message.find(std::string("(at ") + GetParam().pointer + ")"),
                      std::string::npos)
                << message;
        }
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

// The cases go from the shape of the document through layers, states and tracks to transitions,
// conditions and parameters. The marker stands at the wrong value, or at the enclosing object when
// a key is missing. The large numbers lie just past a limit: 4e38 and 1e39 exceed the largest
// float, about 3.4e38, and 3e9 exceeds the largest 32-bit int, 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Controllers, AnimatorControllerErrors,
    ::testing::Values(
        BadController{"RootIsNoObject", "@[1, 2]", "", "expected an object, found an array"},
        BadController{"LayersMissing", R"(@{"parameters": []})", "",
                      "the required key \"layers\" is missing"},
        BadController{"LayersEmpty", R"({"layers": @[]})", "/layers",
                      "expected at least one layer"},
        BadController{"LayerIsNoObject", R"({"layers": [@"Base"]})", "/layers/0",
                      "expected an object, found a text"},
        BadController{"StatesMissing", "{\"layers\": [\n  @{\"name\": \"L\"}]}", "/layers/0",
                      "the required key \"states\" is missing"},
        BadController{"StateNameMissing", R"({"layers": [{"states": [@{"length": 1}]}]})",
                      "/layers/0/states/0", "the required key \"name\" is missing"},
        BadController{"StateNameIsNoText", R"({"layers": [{"states": [{"name": @7}]}]})",
                      "/layers/0/states/0/name", "expected a text, found a number"},
        BadController{"LoopIsNoBool",
                      R"({"layers": [{"states": [{"name": "A", "loop": @"yes"}]}]})",
                      "/layers/0/states/0/loop", "expected true or false, found a text"},
        BadController{"TracksIsNoList",
                      R"({"layers": [{"states": [{"name": "A", "tracks": @{}}]}]})",
                      "/layers/0/states/0/tracks", "expected an array, found an object"},
        BadController{
            "DefaultStateUnknown",
            R"({"layers": [{"name": "L", "states": [{"name": "A"}], "defaultState": @"B"}]})",
            "/layers/0/defaultState", "the default state \"B\""},
        BadController{"TrackPropertyUnknown",
                      "{\"layers\": [{\"name\": \"L\", \"states\": [\n"
                      "  {\"name\": \"A\",\n"
                      "   \"tracks\": [{\"property\": @\"spin\", \"keys\": [[0, 1]]}]}]}]}",
                      "/layers/0/states/0/tracks/0/property", "unknown property \"spin\""},
        BadController{
            "TrackKeyValueCount",
            R"({"layers": [{"states": [{"name": "A", "tracks": [{"property": "position", "keys": [@[0, 1]]}]}]}]})",
            "/layers/0/states/0/tracks/0/keys/0", "a key of \"position\" needs 2 value(s)"},
        BadController{
            "TrackKeyNotAColour",
            R"({"layers": [{"states": [{"name": "A", "tracks": [{"property": "color", "keys": [[0, @"teal"]]}]}]}]})",
            "/layers/0/states/0/tracks/0/keys/0/1", "\"teal\" is not a colour"},
        BadController{
            "KeyTimeBeyondFloat",
            R"({"layers": [{"states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [[@1e39, 1]]}]}]}]})",
            "/layers/0/states/0/tracks/0/keys/0/0", "is beyond the range of a float"},
        BadController{
            "KeyValueBeyondFloat",
            R"({"layers": [{"states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [[0, @-1e39]]}]}]}]})",
            "/layers/0/states/0/tracks/0/keys/0/1", "is beyond the range of a float"},
        BadController{"LengthBeyondFloat",
                      R"({"layers": [{"states": [{"name": "A", "length": @1e300}]}]})",
                      "/layers/0/states/0/length", "is beyond the range of a float"},
        BadController{
            "EventTimeIsText",
            R"({"layers": [{"states": [{"name": "A", "events": [{"time": @"soon", "name": "E"}]}]}]})",
            "/layers/0/states/0/events/0/time", "expected a number, found a text"},
        BadController{
            "BehaviourWithoutType",
            R"({"layers": [{"states": [{"name": "A", "behaviours": [@{"weight": 1}]}]}]})",
            "/layers/0/states/0/behaviours/0", "the required key \"type\" is missing"},
        BadController{"LayerBehaviourTypeIsNoText",
                      R"({"layers": [{"behaviours": [{"type": @3}], "states": [{"name": "A"}]}]})",
                      "/layers/0/behaviours/0/type", "expected a text, found a number"},
        BadController{"TransitionToUnknownState",
                      "{\"layers\": [{\"name\": \"L\", \"states\": [{\"name\": \"A\"}],\n"
                      " \"transitions\": [{\"from\": \"A\", \"to\": @\"Z\"}]}]}",
                      "/layers/0/transitions/0/to",
                      "the state \"Z\" is not one of the layer's states"},
        BadController{
            "TransitionFromUnknownState",
            R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": @"Q", "to": "A"}]}]})",
            "/layers/0/transitions/0/from", "the state \"Q\" is not one of the layer's states"},
        BadController{
            "TransitionWithoutTarget",
            R"({"layers": [{"states": [{"name": "A"}], "transitions": [@{"from": "A"}]}]})",
            "/layers/0/transitions/0", "the required key \"to\" is missing"},
        BadController{
            "ConditionUnknownParameter",
            R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"param": @"p"}]}]}]})",
            "/layers/0/transitions/0/conditions/0/param", "the parameter \"p\" is not declared"},
        BadController{
            "ConditionThresholdBeyondFloat",
            R"({"parameters": [{"name": "f", "type": "float"}], "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"param": "f", "greater": @4e38}]}]}]})",
            "/layers/0/transitions/0/conditions/0/greater", "is beyond the range of a float"},
        BadController{
            "ExitTimeIsText",
            R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "exitTime": @"end"}]}]})",
            "/layers/0/transitions/0/exitTime", "expected a number, found a text"},
        BadController{
            "ParameterKindUnknown",
            R"({"parameters": [{"name": "p", "type": @"vector"}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/type", "\"vector\" is not one of bool, trigger, float, int"},
        BadController{
            "ParameterNameMissing",
            R"({"parameters": [@{"type": "bool"}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0", "the required key \"name\" is missing"},
        BadController{"ParametersIsNoList",
                      R"({"parameters": @{"name": "p"}, "layers": [{"states": [{"name": "A"}]}]})",
                      "/parameters", "expected an array, found an object"},
        // Numbers a float or an int cannot hold, and a default that is no number:
        // once converted with undefined behaviour or ended in an uncaught error.
        BadController{
            "IntDefaultOutOfRange",
            R"({"parameters": [{"name": "n", "type": "int", "default": @3e9}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/default", "out of range"},
        BadController{
            "IntDefaultNotWhole",
            R"({"parameters": [{"name": "n", "type": "int", "default": @1.5}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/default", "expected a whole number"},
        BadController{
            "IntDefaultIsText",
            R"({"parameters": [{"name": "n", "type": "int", "default": @"x"}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/default", "expected a whole number, found a text"},
        BadController{
            "FloatDefaultIsText",
            R"({"parameters": [{"name": "n", "type": "float", "default": @"x"}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/default", "expected a number, found a text"},
        BadController{
            "FloatDefaultBeyondFloat",
            R"({"parameters": [{"name": "n", "type": "float", "default": @-1e39}], "layers": [{"states": [{"name": "A"}]}]})",
            "/parameters/0/default", "is beyond the range of a float"},
        // A byte-order mark is skipped: places count from the text after it.
        BadController{"ByteOrderMarkSkipped",
                      "\xEF\xBB\xBF{\"layers\": [{\"states\": [{\"name\": \"A\"}],\n"
                      " \"transitions\": [{\"to\": @\"B\"}]}]}",
                      "/layers/0/transitions/0/to", "the state \"B\""},
        // Not JSON at all: the parser's place.
        BadController{"TruncatedText", R"({"layers": [{"states": [{"name": "A"}]}@)", "",
                      "not valid JSON"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// The errors table checks places after a byte-order mark; this checks the content. The default
// state is B, the second one, so a reader that lost the setting and took the first state would be
// seen only in tests that play it, and here the two results are compared with each other.
TEST(AnimatorController, ByteOrderMarkReadsLikeNone) {
    std::string body = R"({"parameters": [{"name": "n", "type": "int", "default": 4}],
        "layers": [{"states": [{"name": "A", "length": 2}, {"name": "B"}], "defaultState": "B"}]})";
    auto plain = AnimatorController::Parse(body, "c.json");
    auto marked = AnimatorController::Parse("\xEF\xBB\xBF" + body, "c.json");
    ASSERT_EQ(marked->Layers().size(), 1u);
    EXPECT_EQ(marked->Layers()[0].defaultState, plain->Layers()[0].defaultState);
    EXPECT_FLOAT_EQ(marked->Layers()[0].states[0].length, 2);
    EXPECT_FLOAT_EQ(marked->Parameters()[0].defaultValue, 4);
}

// A controller written inside a template names its places in the template.
TEST(AnimatorController, InlineControllerNamesItsPlaceInTheTemplate) {
    Engine::World world;
    // Reading the template succeeds, because the controller inside is read only when a copy is
    // made. The call to Instantiate is therefore the one that has to throw.
    auto t = Engine::Template::Parse(R"({"name": "o", "components": [
  {"type": "Animator", "controller": {"layers": [{"states": [{"name": "A"}],
    "transitions": [{"to": "Z"}]}]}}]})",
                                     "UI/Inline.json");
    try {
        Engine::Instantiate(world, *t);
        FAIL() << "no error";
    } catch (const Engine::JsonError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind("UI/Inline.json:3:28: ", 0), 0u) << message;
        EXPECT_EQ(e.Pointer(), "/components/0/controller/layers/0/transitions/0/to");
    }
}

}  // namespace
