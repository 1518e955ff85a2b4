// Animation state machines defined in data.

#include <gtest/gtest.h>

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

struct EventSink : Engine::Component, Engine::IAnimationEventReceiver {
    std::vector<std::string> events;
    void OnAnimationEvent(const std::string& name) override { events.push_back(name); }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        root = &world.CreateObject("root");
        Engine::RectTransform::Of(*root);
        panel = &world.CreateObject("Panel", root);
        Engine::RectTransform::Of(*panel);
        image = &panel->AddComponent<Engine::Image>();
        badge = &world.CreateObject("Badge", root);
        animator = &root->AddComponent<Animator>();
        sink = &root->AddComponent<EventSink>();
        animator->SetController(
            AnimatorController::Parse(JsonValue::Parse(kController, "test.json"), "test.json"));
    }
    std::string State(int layer = 0) {
        auto s = animator->CurrentState(layer);
        return s ? s->name : "(none)";
    }
    float Time(int layer = 0) { return animator->CurrentState(layer)->normalizedTime; }
    Engine::Vector2 PanelPosition() { return Engine::RectTransform::Of(*panel).AnchoredPosition(); }

    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.125)};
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
    world.Frame();
    EXPECT_EQ(State(), "Open");
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
    EXPECT_FLOAT_EQ(Engine::RectTransform::Of(*panel).LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(image->GetMaterial().GetFloat("_Desaturation"), 0.5f);
    EXPECT_TRUE(badge->ActiveSelf());
    world.RunFrames(10);
    EXPECT_EQ(State(), "Open");  // a state that does not loop holds its last pose
    EXPECT_FLOAT_EQ(image->Alpha(), 0);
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
    animator->SetTrigger("out");
    animator->ResetTrigger("out");
    world.Frame();
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, FloatConditionsCompare) {
    animator->SetFloat("level", 0.5f);
    world.Frame();
    EXPECT_EQ(State(), "Idle");
    animator->SetFloat("level", 0.6f);
    world.Frame();
    EXPECT_EQ(State(), "High");
}

TEST_F(AnimatorTest, PlayStartsAStateAtANormalizedTimeAndAppliesIt) {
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
    std::vector<std::string> lines;
    auto sub =
        Engine::Log::Listen([&](Engine::LogLevel, const std::string& l) { lines.push_back(l); });
    animator->Play("Nowhere");
    EXPECT_EQ(State(), "Idle");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Animator on 'root' has no state 'Nowhere' on layer 0");
}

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
    animator->Play("Idle", 0, 0.0f);
    world.Frame();
    EXPECT_EQ(State(), "Open");
}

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
    world.RunFrames(4);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"Half"}));
}

TEST(AnimatorController, NamedBehavioursAreMadeFromTheirSettings) {
    static std::vector<int> entered;
    struct Weighted : Engine::StateMachineBehaviour {
        int weight = 0;
        void OnStateEnter(Animator&, const Engine::AnimatorStateInfo&, int) override {
            entered.push_back(weight);
        }
    };
    entered.clear();
    Engine::World world;
    Engine::StateBehaviourRegistry::Of(world).Register("Weighted",
                                                       [](const Engine::TemplateSettings& s) {
                                                           auto b = std::make_unique<Weighted>();
                                                           b->weight = s.Int("weight");
                                                           return b;
                                                       });
    auto& o = world.CreateObject("o");
    auto& a = o.AddComponent<Animator>();
    a.SetController(AnimatorController::Parse(JsonValue::Parse(R"({"layers": [{
        "behaviours": [{"type": "Weighted", "weight": 5}],
        "states": [{"name": "S", "behaviours": [{"type": "Weighted", "weight": 3}]}]}]})",
                                                               "c.json"),
                                              "c.json"));
    // The state's own behaviour first, then the layer's.
    EXPECT_EQ(entered, (std::vector<int>{3, 5}));
}

struct BadController {
    const char* json;
    const char* message;
};
class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrors, NameTheFileAndThePlace) {
    try {
        AnimatorController::Parse(JsonValue::Parse(GetParam().json, "Animations/Bad.json"),
                                  "Animations/Bad.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, AnimatorControllerErrors,
    ::testing::Values(
        BadController{R"({"layers": []})",
                      "Animations/Bad.json: controller: \"layers\" is not a list of layers"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A"}], "defaultState": "B"}]})",
            "Animations/Bad.json: layer 'L': the default state \"B\" is not one of its states"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "spin", "keys": [[0, 1]]}]}]}]})",
            "Animations/Bad.json: layer 'L', state 'A': unknown property \"spin\""},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "position", "keys": [[0, 1]]}]}]}]})",
            "Animations/Bad.json: layer 'L', state 'A': a key of \"position\" needs 2 value(s)"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z"}]}]})",
            "Animations/Bad.json: layer 'L', transition A -> Z: names a state the layer does not "
            "have"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"param": "p"}]}]}]})",
            "Animations/Bad.json: layer 'L', transition Any -> A: uses the unknown parameter "
            "\"p\""},
        BadController{
            R"({"parameters": [{"name": "p", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})",
            "Animations/Bad.json: parameter 'p': unknown type \"vector\""},
        // Numbers a float or an int cannot hold, and a default that is no number:
        // once converted with undefined behaviour or ended in an uncaught error.
        BadController{
            R"({"parameters": [{"name": "n", "type": "int", "default": 3e9}], "layers": [{"states": [{"name": "A"}]}]})",
            "Animations/Bad.json: parameter 'n': \"default\" is not a whole number an int holds"},
        BadController{
            R"({"parameters": [{"name": "n", "type": "float", "default": "x"}], "layers": [{"states": [{"name": "A"}]}]})",
            "Animations/Bad.json: parameter 'n': \"default\" is not a number a float holds"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [[1e39, 1]]}]}]}]})",
            "Animations/Bad.json: layer 'L', state 'A': a key time is not a number a float holds"}),
    [](const auto& info) { return TestCases::MessageName(info.index, info.param.message); });

}  // namespace
