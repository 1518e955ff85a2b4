// Every start-up task reads its service container through one check: a task
// table that hands a task no container stops start-up with an error naming that
// task, before the task has made anything in the world; the tasks that run on
// the hub check for it the same way.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../CaseNames.h"
#include "../TaskRunner.h"
#include "audio/InitAudioTask.h"
#include "device/DeviceTasks.h"
#include "framework/startup/InitConfigTask.h"
#include "framework/startup/InitResourcesTask.h"
#include "framework/startup/Services.h"
#include "framework/startup/StartupTasks.h"
#include "framework/startup/boot/BootTasks.h"
#include "input/InputModuleTask.h"
#include "platform/core/World.h"
#include "statistics/InitStatisticsTask.h"
#include "ui/startup/InitTermsOfUseTask.h"

namespace {

using Vesk::Initialize::InitTaskPtr;
using namespace Stories::Startup;

// The name serves twice, as the label of the test and as the start of the expected error, so it
// must match the name the task reports exactly. The task is made only inside the test, because it
// may need that test's world.
struct TaskCase {
    std::string name;
    std::function<InitTaskPtr(Engine::World&)> make;
};

class WithoutTheContainer : public ::testing::TestWithParam<TaskCase> {};

TEST_P(WithoutTheContainer, TheTaskFailsNamingItselfAndMakesNothing) {
    Engine::World world;
    // Both the active scene and the kept objects are counted, so a root object added to either
    // raises the sum. A child put under an existing root would not show.
    const std::size_t before = world.ActiveScene().RootCount() + world.KeptObjects().RootCount();
    // No dependency table is passed, which is how the task ends up without a context.
    auto run = TestTasks::RunTasks(world, {GetParam().make(world)});
    ASSERT_TRUE(run.error.has_value()) << GetParam().name;
    // For the camera case the whole message is "InitCameraTask needs the service container as its
    // context".
    EXPECT_EQ(*run.error, GetParam().name + " needs the service container as its context");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(world.ActiveScene().RootCount() + world.KeptObjects().RootCount(), before);
}

// Only the task type is written out; the argument types are deduced. The arguments are copied into
// the function and passed on as they are, so one case can make several tasks.
// `WithWorld<InitLogicTask>(path)` makes `InitLogicTask(world, path)`.
template <class T, class... Args>
std::function<InitTaskPtr(Engine::World&)> WithWorld(Args... args) {
    return [=](Engine::World& world) { return std::make_shared<T>(world, args...); };
}

// For tasks whose constructor takes no world: the world is accepted, to fit `TaskCase`, and
// ignored.
template <class T, class... Args>
std::function<InitTaskPtr(Engine::World&)> Plain(Args... args) {
    return [=](Engine::World&) { return std::make_shared<T>(args...); };
}

// The "data" paths and the empty progress pointer only satisfy the constructors. The expected
// error is about the container, so a task that tried its path first and failed on it would not
// pass.
INSTANTIATE_TEST_SUITE_P(
    StartUpTasks, WithoutTheContainer,
    ::testing::Values(
        TaskCase{"InitComponentsTask", WithWorld<InitComponentsTask>()},
        TaskCase{"InitCameraTask", WithWorld<InitCameraTask>()},
        TaskCase{"InitSceneInitializerTask", WithWorld<InitSceneInitializerTask>()},
        TaskCase{"InitUITask",
                 WithWorld<InitUITask>(std::weak_ptr<Vesk::Common::IProgressProvider>())},
        TaskCase{"InitSleepTask", WithWorld<InitSleepTask>()},
        TaskCase{"InitNotificationSenderTask", WithWorld<InitNotificationSenderTask>()},
        TaskCase{"InputModuleTask", WithWorld<Stories::Logic::Input::InputModuleTask>()},
        TaskCase{"LoadGameSettingsTask", Plain<LoadGameSettingsTask>()},
        TaskCase{"LoadGameStateTask", Plain<LoadGameStateTask>(std::filesystem::path("data"))},
        TaskCase{"InitConfigTask", Plain<InitConfigTask>(std::filesystem::path("data"))},
        TaskCase{"InitStatisticsTask", Plain<Stories::Statistics::InitStatisticsTask>()},
        TaskCase{"InitTermsOfUseTask", Plain<InitTermsOfUseTask>()},
        TaskCase{"InitAudioTask", Plain<Stories::Audio::InitAudioTask>()},
        TaskCase{"InitResourcesTask", Plain<InitResourcesTask>(std::filesystem::path("data"))},
        TaskCase{"OverrideGameStateTask", Plain<OverrideGameStateTask>()},
        TaskCase{"InitExecutionTask", Plain<InitExecutionTask>()},
        TaskCase{"InitLogicTask", WithWorld<InitLogicTask>(std::filesystem::path("data"))}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// The tasks that run on the hub stop start-up, naming themselves, when the task
// table gave them the container but not the task that makes the hub.
class WithoutTheHub : public ::testing::TestWithParam<TaskCase> {};

TEST_P(WithoutTheHub, TheTaskFailsNamingItself) {
    Engine::World world;
    // Nothing calls `SetCommon` on this container, so it reaches the task with no hub in it.
    Services services;
    auto create = std::make_shared<CreateServicesTask>(services);
    auto task = GetParam().make(world);
    // Dependency tables are keyed by the contextable side of a task, while the factory returns the
    // plain task pointer. The cast gives null for a task that takes no context, and the assertion
    // stops the test there.
    auto contextable = std::dynamic_pointer_cast<Vesk::Initialize::IContextable<>>(task);
    ASSERT_TRUE(contextable);
    auto run = TestTasks::RunTasks(world, {create, task}, {{contextable, {create}}});
    ASSERT_TRUE(run.error.has_value()) << GetParam().name;
    EXPECT_EQ(*run.error, GetParam().name + " runs before the hub is made");
    // The UI task must fail before it puts a UI into the container; for the other two cases this
    // holds as well.
    EXPECT_FALSE(services.HasUI());
}

// The resources task is made from a path alone here, without the hub its constructor can also
// take, so the hub has to come from the container.
INSTANTIATE_TEST_SUITE_P(
    StartUpTasks, WithoutTheHub,
    ::testing::Values(
        TaskCase{"InitUITask",
                 WithWorld<InitUITask>(std::weak_ptr<Vesk::Common::IProgressProvider>())},
        TaskCase{"InitResourcesTask", Plain<InitResourcesTask>(std::filesystem::path("data"))},
        TaskCase{"InitExecutionTask", Plain<InitExecutionTask>()}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace
