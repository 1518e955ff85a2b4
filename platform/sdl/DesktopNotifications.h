#pragma once

// The desktop's notification daemon (libnotify over the session bus) as the
// display of the world's local notifications: what falls due while the game
// runs is shown there. Showing happens on a worker thread of its own, so a slow
// bus never holds a frame. Without a session bus, or with no daemon answering
// on it, nothing is shown and the log says so once.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Notifications.h"

namespace Engine {

class DesktopNotificationDisplay final : public INotificationDisplay {
public:
    // `iconFolder` holds the icons by id ("<id>.png"); an id without a file shows
    // the daemon's own icon.
    DesktopNotificationDisplay(std::string appName, std::filesystem::path iconFolder);
    ~DesktopNotificationDisplay() override;
    DesktopNotificationDisplay(const DesktopNotificationDisplay&) = delete;
    DesktopNotificationDisplay& operator=(const DesktopNotificationDisplay&) = delete;

    // Hands the notification to the worker; false (said once in the log) when
    // the desktop has no session bus to show it on.
    bool Show(const LocalNotification& notification) override;

    // Whether a session bus is named by the environment.
    static bool HasSessionBus();

private:
    void Work();
    void ShowNow(const LocalNotification& notification);

    std::string _appName;
    std::filesystem::path _iconFolder;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<LocalNotification> _queue;
    bool _stop = false;
    bool _saidNoBus = false;
    bool _initialized = false;   // worker thread only
    bool _saidNoDaemon = false;  // worker thread only
    std::thread _worker;
};

}  // namespace Engine
