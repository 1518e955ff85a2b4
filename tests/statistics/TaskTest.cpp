// The statistics start-up task: the controller in the container, the timer, the
// analytics services started in order, and start-up going on whatever the
// services answer (or not) and whatever the configuration names.

#include <gtest/gtest.h>

#include "../TaskRunner.h"
#include "StatisticsTestSupport.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/Services.h"
#include "platform/core/Files.h"
#include "resources/ResourceService.h"
#include "statistics/InitStatisticsTask.h"

namespace {

using namespace StatisticsTest;
using Answer = RecordingServices::Answer;
using StatisticsVesk::SDKType;
using Stories::Statistics::InitStatisticsTask;

// Runs the real start-up tasks in a small world, with the analytics replaced by a recording
// double. The constructor prepares the files and services, a test may then change the events
// table, and Run executes the tasks. Only after Run do analytics and the statistics controller
// exist for the checks.
class TaskTest : public ::testing::Test {
protected:
    TaskTest() {
        ResetProcessWide();
        fs::create_directories(assets);
        // Keeps the preferences inside the test's folder, so nothing saved carries over from one
        // test to the next.
        world.SetPreferencesFile(folder.path / "prefs.json");
        // The world owns this component; the fixture and the services only refer to it.
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        services.SetResources(std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, *hub, assets,
            folder.path / "Bundles"));
        // Written before any task runs, so a test can still remove or replace it before calling
        // Run.
        Engine::WriteFileAtomically(
            assets / "Statistics.json",
            R"({"EventsTable": [{"id": "choice", "attribution_token": "ch01fq"},
                                {"id": "push_launch", "attribution_token": "pl06ht"}]})");
    }
    // Runs before the members are destroyed, so the process-wide hub is cleared while the services
    // and the world still exist.
    ~TaskTest() override { ResetProcessWide(); }

    // Builds the configuration and a fresh double, then runs two tasks, the second depending on
    // the first, because the statistics task needs the container that CreateServicesTask fills.
    // Without a launch function the task has no notification to ask for.
    TestTasks::Run Run(std::vector<SDKType> enabled, Answer answer,
                       InitStatisticsTask::LaunchNotification launch = nullptr,
                       double wait = InitStatisticsTask::kServiceWait) {
        auto config = ConfigWith(std::move(enabled));
        config.AttributionToken = "app-token";
        services.SetConfig(config);
        analytics = std::make_shared<RecordingServices>(answer);
        InitStatisticsTask::Options options;
        options.services = analytics;
        options.launchNotification = std::move(launch);
        options.wait = wait;
        auto create = std::make_shared<Stories::Startup::CreateServicesTask>(services);
        auto task = std::make_shared<InitStatisticsTask>(options);
        // At most a minute of frames: a task that never completes shows as not done.
        return TestTasks::RunTasks(world, {create, task}, {{task, {create}}}, 3600);
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    fs::path assets = folder.path / "assets";
    Stories::Startup::Services services;
    // Each frame advances the clock by exactly 1/60 s however long it really takes, so waits can
    // be checked by counting frames.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60)};
    Vesk::Common::FrameEventProvider* hub = nullptr;
    // Empty until Run makes it. It is shared with the task, so a test can inspect it, or answer
    // through it, after the run.
    std::shared_ptr<RecordingServices> analytics;
    LogRecord log;
};

// The services are named in another order than the one in which they are started, so the list of
// calls shows the task's own order. CustomEvents needs no start call and shows up only through the
// event it receives below.
TEST_F(TaskTest, StartsEveryNamedServiceInOrderAndPutsTheControllerInTheContainer) {
    auto run =
        Run({SDKType::Attribution, SDKType::Social, SDKType::CustomEvents, SDKType::Platform},
            Answer::AtOnce);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(analytics->calls,
              (std::vector<std::string>{"CheckPlatformDependencies", "InitSocial",
                                        "ActivateSocialApp", "StartAttribution app-token",
                                        // the platform's answer is taken in the next frame
                                        "StartPlatform debug crash"}));
    ASSERT_TRUE(services.HasStatistics());
    EXPECT_NE(world.Find("Timer"), nullptr);
    // One event sent through the container's controller must reach all four sinks. Attribution
    // gets the token that the table gives for "choice", while Social gets the bare name.
    services.Statistics().Choosen(Stories::Logic::Data::StoryId("s"),
                                  Stories::Logic::Data::SceneId("a"), 1, "key");
    EXPECT_EQ(analytics->Lines("Attribution"),
              (std::vector<std::string>{R"(choice {"token":"ch01fq"})"}));
    EXPECT_EQ(analytics->Lines("Social"), (std::vector<std::string>{"choice null"}));
    EXPECT_EQ(analytics->Lines("CustomEvents").size(), 1u);
    EXPECT_EQ(analytics->Lines("Platform").size(), 1u);
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(TaskTest, WithNoServiceNamedItCompletesAtOnce) {
    // The double would never answer, but with no service named the dependency check is not even
    // asked, so there is nothing to wait for.
    auto run = Run({}, Answer::Never);
    ASSERT_TRUE(run.done);
    EXPECT_LE(run.frames, 3);
    EXPECT_TRUE(analytics->calls.empty());
    EXPECT_TRUE(services.HasStatistics());
}

TEST_F(TaskTest, APlatformThatIsNotAvailableIsLoggedAndStartUpGoesOn) {
    auto run = Run({SDKType::Platform}, Answer::NotAvailable);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(log.HasError("Invalid Platform initializing status UnavailableMissing "));
    // StartPlatform is absent: a platform that reports itself unavailable is not started.
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{"CheckPlatformDependencies"}));
}

TEST_F(TaskTest, AServiceThatNeverAnswersIsGivenUpAfterTheWaitWithAWarning) {
    // A wait of 2 s at 60 frames a second is 120 frames; the bounds of 115 and 125 leave room for
    // the frames the tasks themselves take.
    auto run = Run({SDKType::Platform, SDKType::Social}, Answer::Never, nullptr, 2.0);
    ASSERT_TRUE(run.done);
    EXPECT_GE(run.frames, 115);  // two seconds of frames of 1/60 s
    EXPECT_LE(run.frames, 125);
    EXPECT_TRUE(log.HasWarning("Statistics: no answer from Platform within 2 s"));
    // A late answer changes nothing and harms nothing.
    auto errors = log.errors.size();
    analytics->pending(Engine::DependencyStatus::Available);
    world.Frame();
    EXPECT_EQ(log.errors.size(), errors);
}

// The platform's answer comes on its own thread; the task takes it on the main
// thread in the next frame, where it reports the notification's launch.
TEST_F(TaskTest, AnAnswerFromAnotherThreadIsTakenOnTheMainThread) {
    // The function stands in for the system's launch notification and returns the text the event
    // must carry.
    auto run = Run({SDKType::Platform}, Answer::FromThread,
                   [] { return std::optional<std::string>("ActionId: 10; Title: Come back"); });
    ASSERT_TRUE(run.done);
    // Makes sure the answer really came from elsewhere; otherwise the thread check at the end
    // would prove nothing.
    EXPECT_NE(analytics->answeredOn, std::this_thread::get_id());
    auto& sink = analytics->sinks["Platform"];
    ASSERT_EQ(sink.lines.size(), 1u);
    // rfind with position 0 tries only the start of the line, so this is a test for the prefix.
    EXPECT_EQ(sink.lines[0].rfind("push_launch ", 0), 0u);
    EXPECT_NE(sink.lines[0].find("ActionId: 10; Title: Come back"), std::string::npos);
    EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
}

TEST_F(TaskTest, WithoutTheEventsTableItLogsAndCompletesAndTheTokensAreMissing) {
    // Takes away the table the constructor wrote. Start-up must still finish, and only Attribution
    // suffers: it has no token for the event and logs that, while Platform receives it as usual.
    fs::remove(assets / "Statistics.json");
    auto run = Run({SDKType::Attribution, SDKType::Platform}, Answer::AtOnce);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(log.HasError("No textAsset with name Statistics!"));
    services.Statistics().Choosen(Stories::Logic::Data::StoryId("s"),
                                  Stories::Logic::Data::SceneId("a"), 1, "key");
    EXPECT_TRUE(log.HasError(" Attribution event choice is not registered "));
    EXPECT_EQ(analytics->Lines("Platform").size(), 1u);
}

TEST_F(TaskTest, AnUnreadableEventsTableIsLoggedWithItsPlaceAndStartUpGoesOn) {
    Engine::WriteFileAtomically(assets / "Statistics.json", "{\"EventsTable\": [{\"id\": 3}]}");
    auto run = Run({SDKType::Attribution}, Answer::AtOnce);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(log.HasError("Statistics.json:1:25: expected a text"));
}

TEST_F(TaskTest, AnUnknownServiceTypeIsLoggedAndSkipped) {
    // The unknown type comes first, so the event that Social receives below shows that the types
    // after it are still started.
    auto run = Run({SDKType::Undefined, SDKType::Social}, Answer::AtOnce);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(log.HasError("Unhandled SDK type Undefined"));
    services.Statistics().EpisodeFinished(Stories::Logic::Data::StoryId("s"));
    EXPECT_EQ(analytics->Lines("Social"), (std::vector<std::string>{"episode_finish null"}));
}

TEST_F(TaskTest, WithoutALaunchNotificationNoPushLaunchIsSent) {
    // Here the function is given but returns an empty optional, which is a different case from
    // passing no function at all. Neither counts as a launch from a notification.
    auto run =
        Run({SDKType::Platform}, Answer::AtOnce, [] { return std::optional<std::string>(); });
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(analytics->Lines("Platform").empty());
}

}  // namespace
