// The back button: what each answer of the window stack and the scene leads to,
// the key read once per frame through the hub, and the start-up task that puts
// the pointer module and the handler in place.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/Services.h"
#include "input/InputModuleTask.h"
#include "input/SystemButtonsInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Events.h"
#include "tests/CaseNames.h"
#include "tests/TaskRunner.h"
#include "tests/input/InputTestSupport.h"

namespace {

using Stories::Logic::Input::SystemButtonsInput;

// Shared ground for both halves of the tests: a world with a real frame hub in it, a window stack
// and a scene that stand ready to be set up, and the log lines worth checking. The handler itself
// is left to each test, because the tests differ in when it is made and when it goes.
class BackWorld : public ::testing::Test {
protected:
    BackWorld() {
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        // The filter keeps debug chatter out of the comparison but lets the one debug line about
        // quitting through, so a test can demand an exact list. A line of another level lands in
        // the list as well and fails the cases that expect silence.
        logging = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            if (level != Engine::LogLevel::Debug || text == "Application quit!") {
                logged.push_back(text);
            }
        });
    }

    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    InputTest::BackStack ui;
    InputTest::Scene scene;
    std::vector<std::string> logged;
    // Declared after the list it writes to, so it is destroyed first and the callback, which holds
    // this fixture's address, is released while the list still exists.
    Engine::Subscription logging;
};

// One row of the decision table. The flags say what the stack and the scene would answer, the rest
// what must follow from it.
struct BackCase {
    const char* name;
    bool persistentTakes, overlayTakes, storyRuns, screenSteps, noScreenYet;
    // The names of the steps the stack was asked for, in order. A list that ends early shows that
    // an earlier step took the press and later ones were not tried.
    std::vector<std::string> asked;
    bool leavesStory;
    bool quits;
};

class BackAction : public BackWorld, public ::testing::WithParamInterface<BackCase> {};

// Sends one press through one frame and checks all outcomes together, so a case also fails when a
// second, unwanted outcome follows the right one.
TEST_P(BackAction, TakesTheFirstStepThatApplies) {
    const auto& c = GetParam();
    ui.persistentTakes = c.persistentTakes;
    ui.overlayTakes = c.overlayTakes;
    ui.screenSteps = c.screenSteps;
    ui.noScreenYet = c.noScreenYet;
    scene.running = c.storyRuns;
    using Stories::UI::ViewModels::MainScreenState;
    // Starts from the Scene look on purpose: the change to Start on leaving a story would be
    // invisible if the bar already showed Start.
    ui.facade.mainScreen->ChangeState(MainScreenState::Scene);
    SystemButtonsInput back(*hub, scene, ui, world);
    world.Input().BackPressed();
    world.Frame();
    // The order counts as much as the names, since the vectors are compared element by element.
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(scene.exits, c.leavesStory ? 1 : 0);
    // Leaving a story puts the top bar into its home look; nothing else touches it.
    EXPECT_EQ(ui.facade.mainScreen->State().Value(),
              c.leavesStory ? MainScreenState::Start : MainScreenState::Scene);
    // Checked in each case, so the ignored press before any screen is also shown not to quit.
    EXPECT_EQ(world.QuitRequested(), c.quits);
    if (c.quits) {
        EXPECT_EQ(logged, std::vector<std::string>{"Application quit!"});
    } else if (c.noScreenYet) {
        // Stops the test here if the count is wrong, because the next check reads the first
        // element.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0],
                  "The back button is ignored: TryBackCurentScreen: no screen was ever opened");
    } else {
        EXPECT_TRUE(logged.empty());
    }
}

// The rows set more flags than the winning step needs, to prove the order. In the story row both
// storyRuns and screenSteps are true, yet only "persistent" and "overlay" are asked: the story
// comes after the overlay and before the screen. With no story running, "screen" is asked third,
// and its answer decides between stepping back, quitting and being ignored.
INSTANTIATE_TEST_SUITE_P(Cases, BackAction,
                         ::testing::Values(BackCase{"a persistent window takes it",
                                                    true,
                                                    false,
                                                    true,
                                                    false,
                                                    false,
                                                    {"persistent"},
                                                    false,
                                                    false},
                                           BackCase{"an overlay takes it and closes only itself",
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    false,
                                                    {"persistent", "overlay"},
                                                    false,
                                                    false},
                                           BackCase{"during a story it leaves the story",
                                                    false,
                                                    false,
                                                    true,
                                                    true,
                                                    false,
                                                    {"persistent", "overlay"},
                                                    true,
                                                    false},
                                           BackCase{"a screen above the home window steps back",
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    false,
                                                    {"persistent", "overlay", "screen"},
                                                    false,
                                                    false},
                                           BackCase{"on the home window it quits",
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    {"persistent", "overlay", "screen"},
                                                    false,
                                                    true},
                                           BackCase{"before any screen it is ignored",
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    {"persistent", "overlay", "screen"},
                                                    false,
                                                    false}),
                         [](const auto& info) {
                             // gtest needs parameter names that are unique within the suite and
                             // free of spaces, so the sentence is not passed on as it stands but
                             // goes through the helper together with its index.
                             return TestCases::Name(info.index, info.param.name);
                         });

// Runs three frames around one press: before it, the frame of the press, and one with the key
// still down.
TEST_F(BackWorld, TheKeyActsOnceInTheFrameItWentDown) {
    scene.running = true;
    SystemButtonsInput back(*hub, scene, ui, world);
    world.Frame();
    // The handler is subscribed and a frame has passed, so an empty list proves that a frame alone
    // triggers nothing.
    EXPECT_TRUE(ui.asked.empty());
    world.Input().BackPressed();
    world.Frame();
    world.Frame();  // still held: no second action
    EXPECT_EQ(scene.exits, 1);
    // Two entries are the persistent and overlay questions of a single action. A repeat in the
    // held frame would have added more, even with the story already left.
    EXPECT_EQ(ui.asked.size(), 2u);
}

// Calls the action directly, with no key and no frame, so it must not depend on the hub's update
// to take effect.
TEST_F(BackWorld, TheHomeButtonRunsTheSameAction) {
    scene.running = true;
    SystemButtonsInput back(*hub, scene, ui, world);
    back.BackButtonAction();
    EXPECT_EQ(scene.exits, 1);
    ui.facade.mainScreen.reset();  // a game without the top bar leaves all the same
    // Leaving the story ended it, so it has to be started again before the second call can leave
    // one.
    scene.running = true;
    back.BackButtonAction();
    EXPECT_EQ(scene.exits, 2);
    back.BackButtonAction();  // no story any more: the home window quits
    EXPECT_TRUE(world.QuitRequested());
}

// Covers both orders of destruction, handler first and hub first.
TEST_F(BackWorld, AHandlerGoneStopsListeningAndOneOutlivingTheHubIsDroppedSafely) {
    {
        SystemButtonsInput back(*hub, scene, ui, world);
        // Without this check the zero below would also hold for a handler that had never
        // subscribed.
        EXPECT_EQ(hub->SubscriberCount(), 1u);
    }
    EXPECT_EQ(hub->SubscriberCount(), 0u);
    // Held by pointer so that its end can be placed after the hub's; a plain local would live to
    // the end of the test.
    auto outliving = std::make_unique<SystemButtonsInput>(*hub, scene, ui, world);
    hub->GetGameObject().Destroy();
    // A frame runs between the end of the hub and that of the handler, so the handler is also
    // shown to survive a frame in that state.
    world.Frame();
    outliving.reset();  // the hub is gone: nothing to unsubscribe from
}

// ---- The start-up task --------------------------------------------------------------

struct TaskCase {
    Engine::RuntimePlatform platform;
    // Which of the two module types the platform must end up with: true for the mobile one, false
    // for the PC one.
    bool touch;
};

// Fills the service container the way the start-up task expects it, then runs the real tasks on it
// for each platform.
class InputTask : public BackWorld, public ::testing::WithParamInterface<TaskCase> {
protected:
    InputTask() {
        services.SetCommon(*hub);
        // A stack of its own instead of the base fixture's, because the container takes ownership
        // of what it is given.
        auto stack = std::make_unique<InputTest::BackStack>();
        stack->screenSteps = false;
        // The address is taken before the move; afterwards the local pointer is empty and this is
        // the test's way to the stack.
        stack_ = stack.get();
        services.SetUI(std::move(stack));
        auto controller = std::make_unique<InputTest::Scene>();
        services.SetSceneController(std::move(controller));
    }
    // Runs both tasks with input made dependent on create, so the services are there before the
    // module task needs them. The result tells whether the run finished.
    TestTasks::Run Run() {
        auto create = std::make_shared<Stories::Startup::CreateServicesTask>(services);
        auto input =
            std::make_shared<Stories::Logic::Input::InputModuleTask>(world, GetParam().platform);
        return TestTasks::RunTasks(world, {create, input}, {{input, {create}}});
    }

    // As a member of the derived fixture it is destroyed before the base's world and hub, which
    // the services refer to.
    Stories::Startup::Services services;
    InputTest::BackStack* stack_ = nullptr;
};

TEST_P(InputTask, PutsThePlatformsModuleInPlaceAndTheBackButtonInTheContainer) {
    Engine::GameObject& events = world.CreateObject("EventSystem");
    auto& system = events.AddComponent<Engine::EventSystem>();
    // The engine's own module is put in first, so the task has something to replace and not just
    // an empty object to fill.
    events.AddComponent<Engine::MouseInputModule>();
    ASSERT_TRUE(Run().done);
    world.Frame();
    auto* module = system.CurrentInputModule();
    // A fatal check, since the type checks below would otherwise report a missing module as a
    // wrong one.
    ASSERT_NE(module, nullptr);
    if (GetParam().touch) {
        EXPECT_NE(dynamic_cast<Vesk::Input::MobileInputModule*>(module), nullptr);
    } else {
        EXPECT_NE(dynamic_cast<Vesk::Input::PcInputModule*>(module), nullptr);
    }
    // Counts through the common base class, so an engine module left beside the new one would give
    // 2.
    int modules = 0;
    for (const auto& c : events.Components()) {
        modules += dynamic_cast<Engine::BaseInputModule*>(c.get()) ? 1 : 0;
    }
    EXPECT_EQ(modules, 1);
    // The back key now reaches the window stack, and on the home window quits.
    world.Input().BackPressed();
    world.Frame();
    EXPECT_EQ(stack_->asked, (std::vector<std::string>{"persistent", "overlay", "screen"}));
    EXPECT_TRUE(world.QuitRequested());
    services.BackButtonHandler().BackButtonAction();
    // Three questions from the key and three from this direct call make 6, which shows that the
    // container's handler works on the same stack.
    EXPECT_EQ(stack_->asked.size(), 6u);
}

TEST_P(InputTask, MakesAnEventSystemWhenTheSceneHasNone) {
    // Nothing was prepared here, so the event system found below can only come from the tasks.
    ASSERT_TRUE(Run().done);
    auto* system = Engine::EventSystem::Current(world);
    ASSERT_NE(system, nullptr);
    world.Frame();
    // Cast to the type that both the PC and the mobile module share, so one check serves each
    // platform.
    EXPECT_NE(dynamic_cast<Vesk::Input::InputModule*>(system->CurrentInputModule()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Platforms, InputTask,
                         ::testing::Values(TaskCase{Engine::RuntimePlatform::LinuxPlayer, false},
                                           TaskCase{Engine::RuntimePlatform::WindowsPlayer, false},
                                           TaskCase{Engine::RuntimePlatform::OSXPlayer, false},
                                           TaskCase{Engine::RuntimePlatform::Android, true},
                                           TaskCase{Engine::RuntimePlatform::IPhonePlayer, true}),
                         [](const auto& info) {
                             // Platform names are unique among the rows and readable, so no index
                             // is needed.
                             return std::string(Engine::ToString(info.param.platform));
                         });

}  // namespace
