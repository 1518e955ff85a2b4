// The local notification service of the desktop and headless runs: the schedule
// kept in the data folder, replaced by id, read back by a later start; what
// falls due shown once; the notification the game was opened from.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../CaseNames.h"
#include "Support.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Notifications.h"

namespace {

using Engine::LocalNotification;
using Engine::NotificationService;
using namespace std::chrono_literals;

// Builds notifications whose fire time is a fixed moment plus the delay, so that results do not
// depend on when the tests run. The service tests schedule or cancel them in a temporary folder,
// then open a second NotificationService on the same file to see what the next start would find.
// Display, listeners and log capture show what the service tells the outside. The parameterized
// cases skip the service and give damaged text straight to ParseNotificationSchedule.
LocalNotification Make(std::int32_t id, double delay, const std::string& title = "Come back") {
    LocalNotification n;
    n.id = id;
    n.channel = "Main chanel";
    n.title = title;
    n.text = "Your story is waiting";
    n.smallIcon = "push_icon_small";
    n.largeIcon = "push_icon_large";
    n.intentData = Engine::NotificationIntentData(id, title);
    n.delay = delay;
    n.fireTime = Engine::NotificationClock::time_point(1'800'000'000s) +
                 std::chrono::duration_cast<Engine::NotificationClock::duration>(
                     std::chrono::duration<double>(delay));
    return n;
}

// Keeps the order of the list, so comparing ids also checks the order of the schedule.
std::vector<std::int32_t> Ids(const std::vector<LocalNotification>& list) {
    std::vector<std::int32_t> ids;
    for (const auto& n : list) {
        ids.push_back(n.id);
    }
    return ids;
}

// Keeps the titles in the test's own vector, because the service takes ownership of the display
// and the test could not ask it later. The vector must live as long as Show may be called.
class Recorder final : public Engine::INotificationDisplay {
public:
    explicit Recorder(std::vector<std::string>& shown) : _shown(shown) {}
    bool Show(const LocalNotification& n) override {
        _shown.push_back(n.title);
        return true;
    }

private:
    std::vector<std::string>& _shown;
};

TEST(NotificationServiceTest, TheScheduleIsKeptInTheFileAndReadByALaterStart) {
    Testing::TempDir dir;
    const auto file = dir / "Notifications.json";
    {
        // The block ends this service before the next one opens the file, as if the game had been
        // closed.
        NotificationService service(file);
        Engine::NotificationChannel channel;
        channel.id = "Main chanel";
        channel.name = "Halcyra";
        channel.importance = 4;
        service.RegisterChannel(channel);
        service.Schedule(Make(10, 86400));
        service.Schedule(Make(11, 259200));
        service.Schedule(Make(0, 3600));
        // A later schedule of the same id replaces the earlier one, in its place.
        service.Schedule(Make(10, 100, "Again"));
    }
    NotificationService later(file);
    // Id 10 was scheduled first and replaced last, yet it keeps the first place.
    ASSERT_EQ(Ids(later.Scheduled()), (std::vector<std::int32_t>{10, 11, 0}));
    const auto& again = later.Scheduled()[0];
    EXPECT_EQ(again.title, "Again");
    EXPECT_EQ(again.intentData, "ActionId: 10; Title: Again");
    EXPECT_DOUBLE_EQ(again.delay, 100);
    // The title does not enter into the fire time, so Make with the same delay gives the same
    // moment; this checks that it survives being written and read.
    EXPECT_EQ(again.fireTime, Make(10, 100).fireTime);
    ASSERT_EQ(later.Channels().size(), 1u);
    EXPECT_EQ(later.Channels()[0].name, "Halcyra");
    EXPECT_EQ(later.Channels()[0].importance, 4);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Notifications.json"}))
        << "written atomically, nothing left beside it";
}

TEST(NotificationServiceTest, CancelRemovesOnlyThatIdAndTellsItsListeners) {
    Testing::TempDir dir;
    NotificationService service(dir / "Notifications.json");
    std::vector<std::string> told;
    auto scheduled = service.AddScheduled(
        [&](const LocalNotification& n) { told.push_back("+" + std::to_string(n.id)); });
    auto cancelled =
        service.AddCancelled([&](std::int32_t id) { told.push_back("-" + std::to_string(id)); });
    service.Schedule(Make(10, 1));
    service.Schedule(Make(11, 2));
    service.Cancel(10);
    // An id that is not scheduled must not reach the listener: the list below has no "-12".
    service.Cancel(12);  // never scheduled: nothing to tell
    EXPECT_EQ(Ids(service.Scheduled()), (std::vector<std::int32_t>{11}));
    EXPECT_EQ(told, (std::vector<std::string>{"+10", "+11", "-10"}));
    // The first service is still alive, so the file must have been written by the changes
    // themselves and not when the service is destroyed.
    NotificationService later(dir / "Notifications.json");
    EXPECT_EQ(Ids(later.Scheduled()), (std::vector<std::int32_t>{11}));
}

TEST(NotificationServiceTest, DueNotificationsAreShownOnceAndOnlyWithADisplay) {
    Testing::TempDir dir;
    NotificationService service(dir / "Notifications.json");
    service.Schedule(Make(0, 10, "Soon"));
    service.Schedule(Make(10, 1000, "Later"));
    const auto at = Make(0, 10).fireTime;
    // An hour past the first fire time is 3610 seconds after the base, beyond both delays, 10 and
    // 1000. Both are due, but without a display they must not be used up.
    EXPECT_EQ(service.ShowDue(at + 1h), 0) << "headless: nothing is shown, all stay scheduled";
    EXPECT_EQ(service.Scheduled().size(), 2u);

    std::vector<std::string> shown;
    service.SetDisplay(std::make_unique<Recorder>(shown));
    EXPECT_EQ(service.ShowDue(at - 1s), 0);
    // A notification is due at its exact fire time, not only after it; one second earlier the
    // count was 0.
    EXPECT_EQ(service.ShowDue(at), 1);
    // At 11 seconds after the base "Later" is not due yet, so a count of 1 here could only be
    // "Soon" shown twice.
    EXPECT_EQ(service.ShowDue(at + 1s), 0) << "shown once";
    EXPECT_EQ(shown, (std::vector<std::string>{"Soon"}));
    NotificationService later(dir / "Notifications.json");
    EXPECT_EQ(Ids(later.Scheduled()), (std::vector<std::int32_t>{10}))
        << "a shown notification is not shown again by the next start";
}

TEST(NotificationServiceTest, OpenedFromANotificationTellsItsDataAsScheduled) {
    Testing::TempDir dir;
    {
        NotificationService service(dir / "Notifications.json");
        service.Schedule(Make(11, 5, "We miss you!"));
    }
    NotificationService next(dir / "Notifications.json");
    // Having scheduled notifications is not enough: there is no launch data until OpenedFrom names
    // one.
    EXPECT_FALSE(next.LaunchIntent().has_value());
    next.OpenedFrom(11);
    EXPECT_EQ(next.LaunchIntent(), "ActionId: 11; Title: We miss you!");

    Testing::LogCapture log;
    NotificationService other(dir / "Notifications.json");
    other.OpenedFrom(42);
    // For an unknown id the data is still built, with the id and an empty title, and a warning is
    // logged.
    EXPECT_EQ(other.LaunchIntent(), "ActionId: 42; Title: ");
    EXPECT_TRUE(log.Find(Engine::LogLevel::Warning, "notification 42, which is not scheduled"));
}

TEST(NotificationServiceTest, ADamagedScheduleIsStartedAnewWithAWarning) {
    Testing::TempDir dir;
    const auto file = dir / "Notifications.json";
    // The text breaks off where a value should follow. The stream is a temporary that closes at
    // the end of this statement, so the text is on disk before the service reads it.
    std::ofstream(file) << "{\"notifications\": [{\"id\": 1, \"fireTime\": ";
    Testing::LogCapture log;
    // The constructor must not throw on the damaged file; it logs the place and begins with an
    // empty schedule.
    NotificationService service(file);
    EXPECT_TRUE(service.Scheduled().empty());
    EXPECT_TRUE(log.Find(Engine::LogLevel::Warning, "Notifications.json:1:"));
    service.Schedule(Make(3, 1));
    // The next save replaced the damaged text, so this start reads the file normally.
    NotificationService later(file);
    EXPECT_EQ(Ids(later.Scheduled()), (std::vector<std::int32_t>{3}));
}

TEST(NotificationServiceTest, AScheduleThatCannotBeWrittenThrowsNamingTheFile) {
    Testing::TempDir dir;
    std::ofstream(dir / "plain") << "a file, not a folder";
    // "plain" is a regular file, so nothing can be created below it. Construction still succeeds,
    // and the error comes with the first write.
    NotificationService service(dir / "plain" / "Notifications.json");
    EXPECT_THROW(
        {
            try {
                service.Schedule(Make(0, 1));
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("Notifications.json"), std::string::npos)
                    << e.what();
                // Thrown on so that EXPECT_THROW sees it; the inner catch is there only to look at
                // the message.
                throw;
            }
        },
        std::runtime_error);
}

struct BadSchedule {
    std::string text;
    std::string message;  // a part of the error
};

class BadScheduleTest : public ::testing::TestWithParam<BadSchedule> {};

// Only a part of the message is compared, so a case pins the place or the reason and not the whole
// wording.
TEST_P(BadScheduleTest, IsRefusedNamingThePlace) {
    try {
        Engine::ParseNotificationSchedule(GetParam().text, "Notifications.json");
        // Without this a text that parses would pass the test in silence.
        FAIL() << "read without an error";
    } catch (const Engine::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Joins copies of one item with commas, with none before the first: three copies of x give x,x,x.
std::string Many(const std::string& item, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? "," : "") + item;
    }
    return text;
}

// Each notification gets its own id, since equal ids would be refused as scheduled twice and not
// for their number.
std::string ManyNotifications(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"fireTime\":0}";
    }
    return "{\"notifications\":[" + text + "]}";
}

// The counts 1001 and 101 are one over their limits, and 4294967296 is 2^32, too large for a
// 32-bit id. The last title alone has 1048576 bytes, so with the JSON around it the text passes
// the size limit, and that is reported instead of the 4096 bytes allowed for a single text.
INSTANTIATE_TEST_SUITE_P(
    Limits, BadScheduleTest,
    ::testing::Values(
        BadSchedule{"{\"notifications\":[{\"id\":1}]}", "fireTime"},
        BadSchedule{"{\"notifications\":[{\"id\":1.5,\"fireTime\":0}]}",
                    "(at /notifications/0/id)"},
        BadSchedule{"{\"notifications\":[{\"id\":4294967296,\"fireTime\":0}]}",
                    "/notifications/0/id"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":-5}]}",
                    "/notifications/0/fireTime"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":0,\"delay\":-1}]}", "a delay of 0"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":0,\"sound\":\"x\"}]}",
                    "\"sound\" is no member of a notification"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":0},{\"id\":1,\"fireTime\":0}]}",
                    "scheduled twice"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":0,\"title\":\"" +
                        std::string(5000, 'a') + "\"}]}",
                    "a text of more than 4096 bytes"},
        BadSchedule{ManyNotifications(1001), "more than 1000 notifications"},
        BadSchedule{"{\"channels\":[" + Many("{\"id\":\"c\"}", 101) + "]}",
                    "more than 100 channels"},
        BadSchedule{"{\"channels\":[{\"name\":\"c\"}]}", "id"},
        BadSchedule{"{\"channels\":[{\"id\":\"c\",\"importance\":9}]}", "/channels/0/importance"},
        BadSchedule{"{\"other\":[]}", "\"other\" is no member of a notification schedule"},
        BadSchedule{"[[[[[[[[[[]]]]]]]]]]", "deep"},
        BadSchedule{"{\"notifications\":[{\"id\":1,\"fireTime\":0,\"title\":\"" +
                        std::string(std::size_t{1} << 20, 'a') + "\"}]}",
                    "1048576"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.message); });

}  // namespace
