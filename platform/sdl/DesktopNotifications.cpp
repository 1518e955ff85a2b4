/*
 * Takes notifications from the game's thread and shows them through libnotify on one worker
 * thread, which also starts and ends the library. Show() turns a notification away when no session
 * bus is in sight; otherwise it puts a copy in _queue under _mutex and wakes Work(), which takes
 * them out in order and passes each to ShowNow(). The flags marked as the worker's own in the
 * header are read and written without the lock, so they must stay on that thread.
 */
#include "platform/sdl/DesktopNotifications.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace Engine {

DesktopNotificationDisplay::DesktopNotificationDisplay(std::string appName,
                                                       std::filesystem::path iconFolder)
    : _appName(std::move(appName)), _iconFolder(std::move(iconFolder)) {
    // Started in the body, once every member exists: the worker uses the mutex, the queue and the
    // flags at once.
    _worker = std::thread([this] { Work(); });
}

DesktopNotificationDisplay::~DesktopNotificationDisplay() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so that the worker cannot miss it between testing its condition and
        // going to sleep.
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
}

bool DesktopNotificationDisplay::HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        return true;
    }
    // The bus of the user's session, where systemd puts it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With an error_code a lookup that fails counts as "no bus" instead of throwing.
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

bool DesktopNotificationDisplay::Show(const LocalNotification& notification) {
    if (!HasSessionBus()) {
        std::lock_guard lock(_mutex);
        if (!_saidNoBus) {
            _saidNoBus = true;
            Log::Debug("No desktop notification service (no session bus): the notification \"" +
                       notification.title + "\" and later ones are not shown");
        }
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(notification);
    }
    _wake.notify_one();
    // True means queued, not shown: a failure in ShowNow() does not come back to the caller.
    return true;
}

void DesktopNotificationDisplay::Work() {
    for (;;) {
        LocalNotification next;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            // Stopping goes before a queue that still has entries: they are dropped, and the join
            // waits for at most the one being shown.
            if (_stop) {
                break;
            }
            // Moved out so that ShowNow() runs with the lock released and Show() does not wait for
            // the bus.
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        ShowNow(next);
    }
    if (_initialized) {
        notify_uninit();
    }
}

void DesktopNotificationDisplay::ShowNow(const LocalNotification& n) {
    // Started with the first notification. After a failure the flag stays false, so the next
    // notification tries again.
    if (!_initialized) {
        if (!notify_init(_appName.c_str())) {
            Log::Debug("The desktop notification service does not start: \"" + n.title +
                       "\" is not shown");
            return;
        }
        _initialized = true;
    }
    std::string icon;
    std::error_code ec;
    // The large icon is preferred to the small one. An id with a slash or ".." is passed over, as
    // it could name a file outside the icon folder.
    for (const auto& id : {n.largeIcon, n.smallIcon}) {
        auto file = _iconFolder / (id + ".png");
        if (!id.empty() && id.find('/') == std::string::npos &&
            id.find("..") == std::string::npos && std::filesystem::is_regular_file(file, ec)) {
            icon = file.string();
            break;
        }
    }
    NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(),
                                                        icon.empty() ? nullptr : icon.c_str());
    GError* error = nullptr;
    if (!notify_notification_show(shown, &error)) {
        // One message for a run of failures; a notification that is shown clears the flag, so a
        // later failure is logged again.
        if (!_saidNoDaemon) {
            _saidNoDaemon = true;
            Log::Debug(std::string("No notification daemon answers on the session bus (") +
                       (error ? error->message : "no reason given") + "): \"" + n.title +
                       "\" is not shown");
        }
        if (error) {
            g_error_free(error);
        }
    } else {
        _saidNoDaemon = false;
        Log::Debug("Shown on the desktop: the notification " + std::to_string(n.id) + " \"" +
                   n.title + "\"");
    }
    // The reference from notify_notification_new is ours to drop, whether showing worked or not.
    g_object_unref(G_OBJECT(shown));
}

}  // namespace Engine
