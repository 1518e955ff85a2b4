#pragma once

// The start-up tasks of the device services: the idle timer with the pause
// screen, and the come-back notifications.

#include "framework/startup/ServicesTask.h"

namespace Stories::Startup {

// The pause screen (the kept object "PauseScreenController") over the
// tap-to-continue view model the window table made at start, with an idle timer
// of the configuration's "sleepTime" seconds (none for 0: the timer is off),
// activated.
class InitSleepTask final : public ServicesTask {
public:
    explicit InitSleepTask(Engine::World& world) : ServicesTask("InitSleepTask", world) {}

protected:
    void DoStart() override;
};

// The notification sender (the kept object "NotificationSender") on the channel
// "Main chanel", with the come-back-soon notification (id 0, once the player has
// made progress, "notificationDelay" seconds after leaving) and one come-back
// notification per entry of "notificationComebackDays" (ids 10, 11, ...), their
// texts translated now in the run's language. What an earlier run scheduled for
// them is cancelled: the player is back.
class InitNotificationSenderTask final : public ServicesTask {
public:
    static constexpr const char* kChanelId = "Main chanel";
    static constexpr int kComebackSoonNotificationId = 0;
    static constexpr int kComebackDayNotificationId = 10;

    explicit InitNotificationSenderTask(Engine::World& world)
        : ServicesTask("InitNotificationSenderTask", world) {}

protected:
    void DoStart() override;
};

}  // namespace Stories::Startup
