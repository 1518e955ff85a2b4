// The local notification schedule the desktop and headless runs keep in the data
// folder, read at the first use of the notification service.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Limits = Engine::NotificationLimits;
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        auto schedule = Engine::ParseNotificationSchedule(text, "Notifications.json");
        if (schedule.notifications.size() > Limits::kMaxNotifications ||
            schedule.channels.size() > Limits::kMaxChannels) {
            StoriesFuzz::Broken("more notifications or channels than the limit were read");
        }
        // What is written back reads back the same.
        const auto written = Engine::WriteNotificationSchedule(schedule);
        auto again = Engine::ParseNotificationSchedule(written, "written");
        if (Engine::WriteNotificationSchedule(again) != written) {
            StoriesFuzz::Broken("a written schedule reads back differently");
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
