// The device services as start-up puts them in place on the bundled data: the
// pause screen over the tap-to-continue model the window table made (not a
// second one), its idle timer of "sleepTime"; the notification sender with the
// come-back notifications of the configuration, in the run's language, and what
// an earlier run scheduled cancelled.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/Notifications.h"
#include "device/PauseScreenController.h"
#include "framework/startup/boot/Reloader.h"
#include "platform/core/Log.h"
#include "platform/core/Notifications.h"
#include "platform/core/Platform.h"
#include "platform/ui/Presentation.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace {

namespace fs = std::filesystem;
using Stories::Startup::Reloader;
using Stories::Startup::Services;
using namespace Stories::Utilities;

// Each test boots a whole world on its own empty data directory. A test that needs another
// configuration or earlier notifications writes them there before calling Start(), as start-up
// reads them.
class DeviceTasks : public ::testing::Test {
protected:
    DeviceTasks() {
        Reloader::Release();
        fs::remove_all(data);
        fs::create_directories(data);
        Engine::SetPersistentDataPath(data);
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        // The listener writes into the log member through this, so it must not outlive the
        // fixture. It is in place before start-up, so messages from the boot itself are caught
        // too.
        _logging = Engine::Log::Listen(
            [this](Engine::LogLevel, const std::string& text) { log.push_back(text); });
    }
    ~DeviceTasks() override {
        // The world goes first, while the reloader and the data path are still in place for
        // whatever its objects do on their way out. The directory is removed last, with an error
        // code so that the destructor doesn't throw.
        world.reset();
        Reloader::Release();
        Engine::SetPersistentDataPath({});
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Start-up on the bundled data, the terms accepted as their button would.
    Services* Start(const std::string& lang = "en") {
        Engine::CreateUIRoot(*world);
        Engine::CreateEventSystem(*world);
        Stories::Startup::BootOptions options;
        options.lang = lang;
        // Stays null unless start-up calls onDone within the loop below, so every test asserts on
        // the result before going on.
        Services* done = nullptr;
        options.onDone = [&done](Services& s) { done = &s; };
        Stories::Startup::Entry::Place(*world, std::move(options));
        auto* reloader = Reloader::Instance();
        // Start-up advances only through world->Frame(). The limit of 900 frames turns a start-up
        // that hangs into a null result instead of an endless test.
        for (int i = 0; i < 900 && reloader && reloader->Running(); ++i) {
            auto& services = reloader->CurrentServices();
            // HasUI is asked first because the UI service comes up during start-up and can't be
            // used in the earliest frames. Without the Accept, the boot would wait at the terms.
            if (services.HasUI() &&
                services.UI().IsViewShown<Stories::UI::ViewModels::ITermsOfUseScreenModel>()) {
                services.UI()
                    .GetUIViewModel<Stories::UI::ViewModels::TermsOfUseScreenModel>()
                    ->Accept();
            }
            world->Frame();
        }
        return done;
    }

    // Returns null both when the object is missing and when it lacks the component, so one check
    // covers the two.
    template <class T>
    T* Find(const char* name) {
        auto* object = world->Find(name);
        return object ? object->GetComponent<T>() : nullptr;
    }

    bool Logged(const std::string& part) const {
        for (const auto& line : log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path data =
        fs::temp_directory_path() / ("stories-device-boot-" + std::to_string(::getpid()));
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    std::vector<std::string> log;

private:
    // Declared after the log, so it is destroyed before it and no message can reach a vector that
    // is already gone.
    Engine::Subscription _logging;
};

TEST_F(DeviceTasks, ThePauseScreenUsesTheTapToContinueModelMadeAtStart) {
    Services* services = Start();
    ASSERT_NE(services, nullptr);
    auto* controller = Find<PauseScreenController>("PauseScreenController");
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsActive());
    auto tableModel =
        services->UI().GetUIViewModel<Stories::UI::ViewModels::TapToContinueScreenModel>();
    ASSERT_NE(tableModel, nullptr);
    // The cast brings the table's model to the interface type the controller holds, so that two
    // pointers to the same base are compared.
    EXPECT_EQ(controller->Model().get(),
              static_cast<Stories::UI::ViewModels::ITapToContinueScreenModel*>(tableModel.get()))
        << "one model: the window's close action is the pause screen's";
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(controller->SleepCheckers().size(), 1u);
    EXPECT_NE(dynamic_cast<SleepTimer*>(controller->SleepCheckers()[0].get()), nullptr);
    EXPECT_EQ(controller->GetGameObject().GetScene(), &world->KeptObjects());
}

TEST_F(DeviceTasks, ASleepTimeOfZeroTurnsTheIdleTimerOff) {
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before Start() reads it.
    std::ofstream(data / "AppendConfig.json") << R"({"sleepTime": 0})";
    ASSERT_NE(Start(), nullptr);
    auto* controller = Find<PauseScreenController>("PauseScreenController");
    ASSERT_NE(controller, nullptr);
    // Zero leaves out the timer alone: the controller is still made, just with nothing that checks
    // for sleep.
    EXPECT_TRUE(controller->SleepCheckers().empty());
    EXPECT_TRUE(Logged("The idle timer is off"));
}

struct Expected {
    std::int32_t id;
    float delay;
    std::string title;
};

std::vector<Expected> Prepared(NotificationSender& sender) {
    std::vector<Expected> found;
    for (const auto& n : sender.Notifications()) {
        auto* timer = dynamic_cast<NotificationOnTimer*>(n.get());
        // Only an EXPECT is possible here, since gtest's ASSERT needs a function returning void.
        // Hence the check for null that follows.
        EXPECT_NE(timer, nullptr);
        if (timer) {
            EXPECT_EQ(timer->Chanel(), "Main chanel");
            found.push_back({timer->Id(), timer->Delay(), timer->Record().title});
        }
    }
    return found;
}

TEST_F(DeviceTasks, TheComebackNotificationsOfTheConfigurationArePreparedInTheRunsLanguage) {
    ASSERT_NE(Start("ru"), nullptr);
    auto* sender = Find<NotificationSender>("NotificationSender");
    ASSERT_NE(sender, nullptr);
    auto prepared = Prepared(*sender);
    ASSERT_EQ(prepared.size(), 4u);
    // Id 0 comes after an hour. Ids from 10 up follow the configured list in order: 86400 s is one
    // day, 259200 s three and 604800 s seven.
    const std::vector<std::pair<std::int32_t, float>> ids{
        {0, 3600}, {10, 86400}, {11, 259200}, {12, 604800}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(prepared[i].id, ids[i].first);
        EXPECT_FLOAT_EQ(prepared[i].delay, ids[i].second);
    }
    EXPECT_EQ(prepared[0].title, "Ваша история ждёт");
    EXPECT_EQ(prepared[1].title, "Мы скучаем!");
    const auto& channels = world->Service<Engine::NotificationService>().Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].name, "Halcyra");
}

TEST_F(DeviceTasks, AnEntryThatIsNoDelayIsLeftOutAndTheOthersGoOn) {
    // This list replaces the bundled one. Its values are taken as seconds, whatever the key says,
    // and -5 at index 1 can't be a delay.
    std::ofstream(data / "AppendConfig.json") << R"({"notificationComebackDays": [60, -5, 120]})";
    ASSERT_NE(Start(), nullptr);
    auto* sender = Find<NotificationSender>("NotificationSender");
    ASSERT_NE(sender, nullptr);
    auto prepared = Prepared(*sender);
    std::vector<std::int32_t> ids;
    for (const auto& p : prepared) {
        ids.push_back(p.id);
    }
    // Ids go by position in the list, so the refused entry leaves a gap at 11 and the third keeps
    // 12 instead of moving up. Id 0 doesn't come from this list and is there regardless.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 10, 12}));
    EXPECT_TRUE(Logged("\"notificationComebackDays/1\" is no delay in seconds"));
}

TEST_F(DeviceTasks, StartUpCancelsWhatAnEarlierRunScheduled) {
    {
        // Plays the earlier run by scheduling into the file in the data directory that start-up
        // will read. The block ends this service before the world opens its own.
        Engine::NotificationService earlier(data / "Notifications.json");
        Engine::LocalNotification n;
        // The first four are ids the game uses itself, and 99 is a foreign one that has to
        // survive.
        for (std::int32_t id : {0, 10, 11, 12, 99}) {
            n.id = id;
            earlier.Schedule(n);
        }
    }
    ASSERT_NE(Start(), nullptr);
    std::vector<std::int32_t> left;
    for (const auto& n : world->Service<Engine::NotificationService>().Scheduled()) {
        left.push_back(n.id);
    }
    EXPECT_EQ(left, (std::vector<std::int32_t>{99})) << "only the game's own ids are cancelled";
}

}  // namespace
