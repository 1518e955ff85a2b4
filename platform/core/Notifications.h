#pragma once

// The phone's local notifications, as the desktop and headless runs have them.
// Each world has one service (`world.Service<Engine::NotificationService>()`):
// the game registers its channel, schedules notifications by id and fire time
// (a later one with the same id replaces the earlier) and cancels them by id.
//
// The schedule is kept in the data folder ("Notifications.json", replaced
// atomically at every change), so that tests and tools read what a phone would
// show and when, and so that a later start knows what was scheduled. A display
// (the desktop's notification daemon, installed by the window) shows what falls
// due while the game runs; without one, nothing is shown. The notification the
// game was opened from (`--notification ID`) is told by `LaunchIntent()`.
//
//   auto& notifications = world.Service<Engine::NotificationService>();
//   notifications.Schedule(notification);  // fire time set by the caller
//   notifications.Cancel(10);

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

namespace Engine {

// A channel as the phone's notification settings show it.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // the platform's scale: 4 is high
    bool canBypassDoNotDisturb = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;  // 1: public
    std::vector<std::int64_t> vibrationPattern;
};

using NotificationClock = std::chrono::system_clock;

struct LocalNotification {
    std::int32_t id = 0;
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    // What the game is told when it is opened from the notification.
    std::string intentData;
    // Seconds from the moment it was scheduled to its fire time.
    double delay = 0;
    NotificationClock::time_point fireTime{};
};

// Shows a notification that fell due.
class INotificationDisplay {
public:
    virtual ~INotificationDisplay() = default;
    // False when it could not be shown (said in the log by the display).
    virtual bool Show(const LocalNotification& notification) = 0;
};

// The schedule file's limits: no honest schedule comes near them.
struct NotificationLimits {
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxDepth = 8;
    static constexpr std::size_t kMaxNotifications = 1000;
    static constexpr std::size_t kMaxChannels = 100;
    static constexpr std::size_t kMaxTextBytes = 4096;
    static constexpr std::size_t kMaxPattern = 100;
};

struct NotificationSchedule {
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> notifications;
};

// Reads a schedule file's text; throws JsonError naming `source` and the place
// of the fault (past a limit too).
NotificationSchedule ParseNotificationSchedule(std::string_view text, std::string_view source);
std::string WriteNotificationSchedule(const NotificationSchedule& schedule);

class NotificationService final {
public:
    static constexpr std::string_view kScheduleFile = "Notifications.json";

    // The schedule file of the data folder, read at first use.
    NotificationService();
    explicit NotificationService(std::filesystem::path file);

    void RegisterChannel(NotificationChannel channel);
    // Replaces a notification of the same id. Throws std::runtime_error when the
    // schedule cannot be written (the schedule in memory is kept).
    void Schedule(LocalNotification notification);
    // Nothing happens for an id not scheduled.
    void Cancel(std::int32_t id);

    const std::vector<LocalNotification>& Scheduled();
    const std::vector<NotificationChannel>& Channels();
    const std::filesystem::path& File() const { return _file; }

    // Shows (through the display) and drops every notification due at `now`;
    // the number shown. Without a display nothing is due: they stay scheduled.
    int ShowDue(NotificationClock::time_point now);
    void SetDisplay(std::unique_ptr<INotificationDisplay> display);
    bool HasDisplay() const { return _display != nullptr; }

    // The game is opened from notification `id`: its data as scheduled, or, for
    // an id not in the schedule, the data such a notification carries without a
    // title (with a warning).
    void OpenedFrom(std::int32_t id);
    const std::optional<std::string>& LaunchIntent() const { return _launchIntent; }

    [[nodiscard]] Subscription AddScheduled(std::function<void(const LocalNotification&)> handler) {
        return _scheduled.Subscribe(std::move(handler));
    }
    [[nodiscard]] Subscription AddCancelled(std::function<void(std::int32_t)> handler) {
        return _cancelled.Subscribe(std::move(handler));
    }

private:
    void Load();
    void Save();

    std::filesystem::path _file;
    bool _loaded = false;
    NotificationSchedule _schedule;
    std::unique_ptr<INotificationDisplay> _display;
    std::optional<std::string> _launchIntent;
    Event<const LocalNotification&> _scheduled;
    Event<std::int32_t> _cancelled;
};

// The data a notification carries to the game it opens: "ActionId: " + the id
// + "; Title: " + the title.
std::string NotificationIntentData(std::int32_t id, std::string_view title);

}  // namespace Engine
