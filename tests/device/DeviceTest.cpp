// The device services on their own: the come-back notifications scheduled when
// the game goes to the background (ids, delays, fire times, the condition) and
// cancelled when it comes back; the idle timer asking for the pause screen after
// the idle time, a tap restarting the count, pause and focus asking too; the
// device provider and the cameras.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/CameraService.h"
#include "device/IDeviceProvider.h"
#include "device/Notifications.h"
#include "device/PauseScreenController.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/common/PlayHooks.h"
#include "gameplay/scenaries/StageScenarios.h"
#include "platform/core/Log.h"
#include "platform/core/Notifications.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace {

using namespace Stories::Utilities;
namespace fs = std::filesystem;

// Gives each caller an empty folder of its own: the process id separates test processes and the
// counter separates calls. Removing first clears what an earlier process with the same id may have
// left, such as a stored notification list. The caller has to delete the folder.
fs::path FreshFolder() {
    static int counter = 0;
    auto dir = fs::temp_directory_path() /
               ("stories-device-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What the play hooks are told of notifications, as "scheduled 10 86400".
class Told final : public Stories::Play::IObserver {
public:
    // The token ends the observation when this object goes. It is declared after the lines, so it
    // is released first and no call can reach a destroyed vector.
    Told() : _token(Stories::Play::Hooks::Get().Observe(*this)) {}
    void Notification(bool scheduled, int id, double delay) override {
        // The delay is cut to whole seconds to keep the expected texts simple, so 86400.0 becomes
        // "86400" and a fraction would be lost.
        lines.push_back(std::string(scheduled ? "scheduled " : "cancelled ") + std::to_string(id) +
                        " " + std::to_string(static_cast<long long>(delay)));
    }
    std::vector<std::string> lines;

private:
    Engine::Subscription _token;
};

// A condition the test can switch while the notification already holds it. It starts out refusing.
class Condition final : public INotificationCondition {
public:
    bool Check() override { return holds; }
    bool holds = false;
};

// Stands for a notification whose sending fails. The exception text is looked for in the log
// afterwards.
class Failing final : public INotification {
public:
    void Send() override { throw std::runtime_error("the disk is full"); }
    void Clear() override { throw std::runtime_error("the disk is full"); }
    void SetChanel(std::string) override {}
};

// A world with the notification service and a sender in it. The world owns both, so the two raw
// pointers are good only as long as it lives. The observer is the last member: it is in place
// before the constructor body runs and is gone before the world is torn down.
class Notifications : public ::testing::Test {
protected:
    Notifications() : folder(FreshFolder()) {
        platform = &world.InstallService(
            std::make_unique<Engine::NotificationService>(folder / "Notifications.json"));
        auto& object = world.CreateObject(NotificationSender::kObjectName);
        sender = &object.AddComponent<NotificationSender>();
        sender->RegisterNotificationChannel("Main chanel");
    }
    ~Notifications() override { fs::remove_all(folder); }

    // The id also goes into the title, so a scheduled entry can be traced back to its
    // notification. The sender shares ownership, and the returned pointer lets a test attach a
    // condition afterwards.
    std::shared_ptr<NotificationOnTimer> Add(std::int32_t id, float delay) {
        auto n = std::make_shared<NotificationOnTimer>(
            id,
            NotificationViewData{"Title " + std::to_string(id), "Text", "push_icon_small",
                                 "push_icon_large"},
            *platform);
        n->SetDelay(delay);
        sender->AddOnCloseNotification(n);
        return n;
    }

    std::vector<std::int32_t> Scheduled() {
        std::vector<std::int32_t> ids;
        for (const auto& n : platform->Scheduled()) {
            ids.push_back(n.id);
        }
        return ids;
    }

    fs::path folder;
    Engine::World world;
    Engine::NotificationService* platform = nullptr;
    NotificationSender* sender = nullptr;
    Told told;
};

TEST_F(Notifications, GoingToTheBackgroundSchedulesEachWithItsIdAndDelayAndComingBackCancels) {
    auto condition = std::make_shared<Condition>();
    Add(0, 3600)->AddSendCondition(condition);
    Add(10, 86400);
    Add(11, 259200);

    // The exact moment of scheduling is unknown, so the clock is read on both sides of the call.
    // The fire time must then lie between the two readings plus 24 hours, which is the delay of
    // 86400 seconds.
    const auto before = Engine::NotificationClock::now();
    world.SetPaused(true);
    const auto after = Engine::NotificationClock::now();
    // Still at the start of the story: no come-back-soon, but the come-back days.
    EXPECT_EQ(Scheduled(), (std::vector<std::int32_t>{10, 11}));
    const auto& day = platform->Scheduled()[0];
    EXPECT_EQ(day.channel, "Main chanel");
    EXPECT_EQ(day.title, "Title 10");
    EXPECT_EQ(day.smallIcon, "push_icon_small");
    EXPECT_EQ(day.largeIcon, "push_icon_large");
    EXPECT_EQ(day.intentData, "ActionId: 10; Title: Title 10");
    EXPECT_DOUBLE_EQ(day.delay, 86400);
    EXPECT_GE(day.fireTime, before + std::chrono::hours(24));
    EXPECT_LE(day.fireTime, after + std::chrono::hours(24));

    world.SetPaused(false);
    EXPECT_TRUE(Scheduled().empty()) << "back before they fired: all cancelled";

    condition->holds = true;  // the player has made progress
    world.SetPaused(true);
    EXPECT_EQ(Scheduled(), (std::vector<std::int32_t>{0, 10, 11}));
    // Cancelling does not ask the condition: id 0 is reported as cancelled although it had not
    // been scheduled the first time. It is scheduled only in the last round, once the condition
    // holds.
    EXPECT_EQ(told.lines, (std::vector<std::string>{"scheduled 10 86400", "scheduled 11 259200",
                                                    "cancelled 0 3600", "cancelled 10 86400",
                                                    "cancelled 11 259200", "scheduled 0 3600",
                                                    "scheduled 10 86400", "scheduled 11 259200"}));
}

// Going to the background and quitting both trigger scheduling. When one follows the other, the
// second must add nothing, so exactly one line is expected.
TEST_F(Notifications, QuittingSchedulesThemOnceEvenAfterGoingToTheBackground) {
    Add(10, 60);
    world.SetPaused(true);
    world.NotifyQuitting();
    EXPECT_EQ(told.lines, (std::vector<std::string>{"scheduled 10 60"}));
    EXPECT_EQ(Scheduled(), (std::vector<std::int32_t>{10}));
}

TEST_F(Notifications, QuittingFromTheForegroundSchedulesThem) {
    Add(10, 60);
    world.NotifyQuitting();
    EXPECT_EQ(Scheduled(), (std::vector<std::int32_t>{10}));
}

// The fixture supplies only the channel id; the remaining attributes are set by the sender's side.
// Vibration is switched on with an empty pattern, and the id must match the channel named in the
// scheduled entries, including its spelling.
TEST_F(Notifications, TheChannelIsRegisteredWithItsAttributes) {
    ASSERT_EQ(platform->Channels().size(), 1u);
    const auto& c = platform->Channels()[0];
    EXPECT_EQ(c.id, "Main chanel");
    EXPECT_EQ(c.name, "Halcyra");
    EXPECT_EQ(c.description, "Halcyra notifications");
    EXPECT_EQ(c.importance, 4);
    EXPECT_FALSE(c.canBypassDoNotDisturb);
    EXPECT_FALSE(c.canShowBadge);
    EXPECT_TRUE(c.enableLights);
    EXPECT_TRUE(c.enableVibration);
    EXPECT_EQ(c.lockScreenVisibility, 1);
    EXPECT_TRUE(c.vibrationPattern.empty());
}

TEST_F(Notifications, OneThatCannotBeScheduledIsLoggedAndTheOthersGoOn) {
    // The failing notification is added first on purpose. If its exception ended the loop, id 10
    // behind it would never be scheduled.
    sender->AddOnCloseNotification(std::make_shared<Failing>());
    Add(10, 60);
    std::vector<std::string> errors;
    auto listening = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
        if (level == Engine::LogLevel::Error) {
            errors.push_back(text);
        }
    });
    world.SetPaused(true);
    EXPECT_EQ(Scheduled(), (std::vector<std::int32_t>{10}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the disk is full"), std::string::npos);
}

TEST(NotificationOnTimerTest, ADelayThatIsNoNumberOfSecondsIsRefused) {
    // The service is declared before the notification, which is handed a reference to it, so it is
    // also destroyed after it.
    Engine::NotificationService platform(FreshFolder() / "Notifications.json");
    NotificationOnTimer n(10, {}, platform);
    // A negative delay, one that is not a number, and a missing condition are refused at the call
    // that passes them, not later when the notification is sent.
    EXPECT_THROW(n.SetDelay(-1), std::invalid_argument);
    EXPECT_THROW(n.SetDelay(std::nanf("")), std::invalid_argument);
    EXPECT_THROW(n.AddSendCondition(nullptr), std::invalid_argument);
}

// --- the idle timer and the pause screen --------------------------------------------

// Takes the scenarios the controller starts, without running them.
class Executor final : public Vesk::Execution::IExecutor {
public:
    // The scenario counts as under way until its callback is called, which happens only through
    // EndOne. This lets a test decide how long a prompt lasts.
    void Execute(Vesk::Execution::ScenarioPtr scenario, Vesk::Common::Action callback) override {
        started.push_back(std::move(scenario));
        ends.push_back(std::move(callback));
    }
    Engine::Routine ExecuteAsync(Vesk::Execution::ScenarioPtr) override { co_return; }
    void Stop(const Vesk::Execution::ScenarioPtr&) override {}
    void StopAll() override {}
    // The oldest scenario ends (shown or not).
    void EndOne() {
        // The callback is copied and taken off the list before it runs, because it might start
        // another scenario and so change the list. There must be at least one waiting. The list of
        // started scenarios is not shortened, so its size is the total number of prompts asked
        // for.
        auto end = ends.front();
        ends.erase(ends.begin());
        if (end) {
            end();
        }
    }
    std::vector<Vesk::Execution::ScenarioPtr> started;
    std::vector<Vesk::Common::Action> ends;
};

class PauseScreen : public ::testing::Test {
protected:
    // Frames of a quarter second.
    PauseScreen() : world(std::make_unique<Engine::FixedStepClock>(0.25)) {
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        controller = &world.CreateObject(PauseScreenController::kObjectName)
                          .AddComponent<PauseScreenController>();
        // The model, the hub and the executor are handed over before the timer is added and the
        // controller is activated. No frame runs until all of this is done, so counting starts
        // from zero in each test.
        controller->Initialize(model, *hub, executor);
        auto timer = std::make_unique<SleepTimer>(30, world);
        // The plain pointer is taken before ownership moves to the controller; afterwards the
        // local one is empty. The local variable hides the member of the same name, hence the
        // explicit this.
        this->timer = timer.get();
        controller->AddSleepChecker(std::move(timer));
        controller->Activate();
    }

    // Time passes only through frames, so 30 seconds are 120 frames. A fraction below a quarter
    // second is cut off by the cast.
    void Seconds(double seconds) { world.RunFrames(static_cast<int>(seconds / 0.25)); }
    // Press and release each get a frame of their own, so a tap takes half a second of world time.
    void Tap() {
        world.Input().PointerPressed({10, 10});
        world.Frame();
        world.Input().PointerReleased({10, 10});
        world.Frame();
    }

    Engine::World world;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    std::shared_ptr<Stories::UI::ViewModels::TapToContinueScreenModel> model =
        std::make_shared<Stories::UI::ViewModels::TapToContinueScreenModel>();
    Executor executor;
    PauseScreenController* controller = nullptr;
    SleepTimer* timer = nullptr;
};

// After 120 frames the count is exactly 30, which is not yet over the limit. The next frame brings
// it to 30.25 and the prompt is asked for.
TEST_F(PauseScreen, ThirtySecondsWithoutInputAskForThePrompt) {
    EXPECT_TRUE(controller->IsActive());
    EXPECT_TRUE(timer->IsActive());
    Seconds(30);
    EXPECT_TRUE(executor.started.empty()) << "30 s is not more than the idle time";
    Seconds(0.25);
    ASSERT_EQ(executor.started.size(), 1u);
    EXPECT_EQ(timer->TimePassed(), 0) << "the count starts again once asked";
    EXPECT_NE(dynamic_cast<Stories::Scenaries::TapToContinueScenario*>(executor.started[0].get()),
              nullptr);
}

TEST_F(PauseScreen, ATapAtTwentyNineSecondsRestartsTheCount) {
    Seconds(29);
    Tap();  // its release frame counts again
    // The release frame counted 0.25, so this brings the count to 29.75. Two more frames take it
    // to 30.25, past the limit.
    Seconds(29.5);
    EXPECT_TRUE(executor.started.empty());
    Seconds(0.5);
    EXPECT_EQ(executor.started.size(), 1u);
}

TEST_F(PauseScreen, NoSecondPromptIsAskedForWhileOneIsUnderWay) {
    // The prompt is asked for at 30.25 seconds, and its callback stays unanswered. Neither a
    // second idle period nor the pause below may start another one before then.
    Seconds(31);
    ASSERT_EQ(executor.started.size(), 1u);
    Seconds(31);
    world.SetPaused(true);
    EXPECT_EQ(executor.started.size(), 1u) << "the first has not ended";
    // It ended without showing (another window was in the way): the timer,
    // cleared, keeps counting and asks again.
    executor.EndOne();
    Seconds(31);
    EXPECT_EQ(executor.started.size(), 2u);
}

TEST_F(PauseScreen, GoingToTheBackgroundAndGettingTheFocusBackAskForThePrompt) {
    world.SetPaused(true);
    ASSERT_EQ(executor.started.size(), 1u);
    // The first prompt has to end here. While it is under way, the request made when the focus
    // returns would be ignored and the last check would fail.
    executor.EndOne();
    world.SetPaused(false);
    world.SetFocused(false);
    EXPECT_EQ(executor.started.size(), 1u) << "neither coming back nor losing the focus asks";
    world.SetFocused(true);
    EXPECT_EQ(executor.started.size(), 2u);
}

TEST_F(PauseScreen, ClosingThePromptActivatesTheTimersAgain) {
    timer->Deactivate();
    Seconds(40);
    EXPECT_TRUE(executor.started.empty()) << "stopped while the prompt is up";
    // The controller reacts to the model being closed by activating its timers, so the test never
    // calls Activate on the timer itself.
    model->Close();  // the tap on the prompt
    EXPECT_TRUE(timer->IsActive());
    Seconds(31);
    EXPECT_EQ(executor.started.size(), 1u);
}

TEST_F(PauseScreen, ADestroyedControllerLeavesTheHub) {
    // The count is compared with its earlier value, so other subscribers of the hub do not matter.
    // The controller accounts for three subscriptions. It also owns the timer, so neither pointer
    // may be used once its object is destroyed.
    const auto subscribers = hub->SubscriberCount();
    controller->GetGameObject().Destroy();
    world.Frame();
    EXPECT_EQ(hub->SubscriberCount(), subscribers - 3);
    Seconds(40);
    EXPECT_TRUE(executor.started.empty());
}

TEST(SleepTimerTest, CountsOnlyWhileActiveAndDeactivatingClearsIt) {
    Engine::World world(std::make_unique<Engine::FixedStepClock>(1.0));
    SleepTimer timer(2, world);
    world.Frame();
    // The timer stands alone here, with no controller to drive it, so the test calls its update by
    // hand after each frame of one second.
    timer.OnUpdate();
    EXPECT_EQ(timer.TimePassed(), 0) << "not active yet";
    timer.Activate();
    // Three frames are needed for a limit of 2: after two the count would equal the limit, and it
    // has to be greater.
    for (int i = 0; i < 3; ++i) {
        world.Frame();
        timer.OnUpdate();
    }
    EXPECT_TRUE(timer.CheckSuccess());
    timer.Deactivate();
    EXPECT_FALSE(timer.CheckSuccess());
    EXPECT_FALSE(timer.IsActive());
    EXPECT_THROW(SleepTimer(-1, world), std::invalid_argument);
}

// --- the device and the cameras ----------------------------------------------------

TEST(DeviceProviderTest, TheStreamVolumeIsNotAvailable) {
    // A volume of -1 lies outside any real range and marks the value as unavailable, so callers
    // have to check for it before using the number.
    EXPECT_EQ(Stories::Device::DeviceProviderCreator::Create()->GetStreamVolume(), -1.0f);
}

TEST(CameraServiceTest, HoldsTheUICameraAndTheSceneCameraUntilItsStageGoes) {
    Engine::World world;
    auto root = Engine::CreateUIRoot(world);
    Stories::Cameras::CameraService cameras(root.uiCamera);
    // Reading goes through the interface, while the scene camera is set on the concrete service.
    const Stories::Cameras::ICameraService& seen = cameras;
    EXPECT_EQ(seen.UICamera(), root.uiCamera);
    EXPECT_EQ(seen.SceneCamera(), nullptr);
    auto& stage = world.CreateObject("StageCamera");
    cameras.SetSceneCamera(&stage.AddComponent<Engine::Camera>());
    EXPECT_NE(seen.SceneCamera(), nullptr);
    // The service does not keep the stage camera alive. Once its object is destroyed the service
    // must answer null at once, with no frame in between, instead of giving out a dead pointer.
    stage.Destroy();
    EXPECT_EQ(seen.SceneCamera(), nullptr);
    EXPECT_EQ(Stories::Cameras::CameraService(nullptr).UICamera(), nullptr);
}

}  // namespace
