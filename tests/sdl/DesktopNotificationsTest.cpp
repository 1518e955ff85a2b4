// The desktop's display of due local notifications: on a private session bus
// of the test's own, a stand-in for the notification daemon receives what the
// display shows (title, text, the icon file); without a bus, or with nobody
// answering on it, nothing is shown and the log says so once.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Notifications.h"
#include "platform/sdl/DesktopNotifications.h"
#include "tests/platform/Support.h"

namespace {

using Engine::DesktopNotificationDisplay;
using Engine::LocalNotification;

// Checks the notification display at both ends of a D-Bus connection: Due builds the message, the
// display sends it, and either Lines catches what the log says or Daemon records what arrives.
// Daemon runs a GLib loop on its own thread, and log lines may come from the display's worker, so
// both helpers guard their lists with a mutex and wait by polling, up to 500 times 10 ms. The bus
// address is an environment variable of the process and must be in place before a display is made.
LocalNotification Due(const std::string& title) {
    LocalNotification n;
    n.id = 10;
    n.title = title;
    n.text = "Your story is right where you left it.";
    n.smallIcon = "push_icon_small";
    n.largeIcon = "push_icon_large";
    return n;
}

// Debug lines of the log, from any thread.
class Lines {
public:
    Lines()
        : _token(Engine::Log::Listen([this](Engine::LogLevel, const std::string& text) {
              std::lock_guard lock(_mutex);
              _lines.push_back(text);
          })) {}
    // Waits up to five seconds for a line with `part`; how many there are.
    std::size_t WaitFor(const std::string& part) {
        // Count takes the lock for itself, so it is free during the sleep and the logging thread
        // can add its line.
        for (int i = 0; i < 500; ++i) {
            if (auto n = Count(part)) {
                // Returns at the first match, so a repeat logged later needs another Count
                // afterwards.
                return n;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    std::size_t Count(const std::string& part) {
        std::lock_guard lock(_mutex);
        std::size_t n = 0;
        for (const auto& l : _lines) {
            // The comparison adds 0 or 1, so a line that holds the part twice still counts once.
            n += l.find(part) != std::string::npos;
        }
        return n;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
    // Declared last because members are built in order and destroyed in reverse: the mutex and the
    // list exist before listening starts and outlive the subscription.
    Engine::Subscription _token;
};

TEST(DesktopNotifications, WithoutASessionBusNothingIsShownAndTheLogSaysSoOnce) {
    Testing::EnvGuard env;
    env.Set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Cleared as well, because D-Bus clients can fall back to a bus socket in this directory when
    // no address is set.
    env.Set("XDG_RUNTIME_DIR", nullptr);
    Lines log;
    DesktopNotificationDisplay display("Stories", "/nowhere");
    // Without an address Show refuses at once. In the next test there is an address, so Show
    // accepts and the failure only appears in the worker.
    EXPECT_FALSE(display.Show(Due("We miss you!")));
    EXPECT_FALSE(display.Show(Due("Again")));
    EXPECT_EQ(log.Count("No desktop notification service (no session bus)"), 1u);
}

TEST(DesktopNotifications, ABusWithNobodyOnItShowsNothingAndSaysSoOnce) {
    Testing::TempDir dir;
    Testing::EnvGuard env;
    // A well-formed address whose socket does not exist, so the connection fails rather than the
    // address.
    env.Set("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str());
    Lines log;
    {
        DesktopNotificationDisplay display("Stories", dir.Path());
        EXPECT_TRUE(display.Show(Due("We miss you!"))) << "handed to the worker";
        EXPECT_TRUE(display.Show(Due("Again")));
        // Waits while the display is alive. The count is repeated after the block, when the worker
        // has ended and can add no second line.
        EXPECT_EQ(log.WaitFor("is not shown"), 1u);
    }  // the worker ends with the display
    EXPECT_EQ(log.Count("is not shown"), 1u) << "said once";
}

// A stand-in for the desktop's notification daemon on the test's private bus:
// it takes the name org.freedesktop.Notifications and keeps what it is told.
class Daemon {
public:
    struct Shown {
        std::string app, icon, summary, body;
    };

    explicit Daemon(const std::string& address) {
        _thread = std::thread([this, address] { Run(address); });
        // Waits until Run has set _ready, for about five seconds at most. A failed connection also
        // ends up here with _ready false, so callers check Ready before they send.
        for (int i = 0; i < 500 && !_ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Daemon() {
        // Without a connection no loop was made, and Run returns by itself. The join is needed
        // either way, since destroying a joinable std::thread terminates the program.
        if (_loop) {
            g_main_loop_quit(_loop);
        }
        _thread.join();
    }
    bool Ready() const { return _ready; }
    // Returns a copy, made under the lock, as soon as something has arrived, and an empty list
    // when the time runs out.
    std::vector<Shown> WaitForShown() {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(_mutex);
                if (!_shown.empty()) {
                    return _shown;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

private:
    // The arguments of Notify stand in the order in which Call unpacks them: s, u, s, s, s, as,
    // a{sv}, i, answered by one u. A change here must be matched in the format strings there.
    static constexpr const char* kInterface = R"(<node>
      <interface name='org.freedesktop.Notifications'>
        <method name='Notify'>
          <arg type='s' direction='in'/><arg type='u' direction='in'/>
          <arg type='s' direction='in'/><arg type='s' direction='in'/>
          <arg type='s' direction='in'/><arg type='as' direction='in'/>
          <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>
          <arg type='u' direction='out'/>
        </method>
        <method name='GetServerInformation'>
          <arg type='s' direction='out'/><arg type='s' direction='out'/>
          <arg type='s' direction='out'/><arg type='s' direction='out'/>
        </method>
        <method name='GetCapabilities'><arg type='as' direction='out'/></method>
        <method name='CloseNotification'><arg type='u' direction='in'/></method>
      </interface></node>)";

    // Runs on the daemon's thread, out of the loop in Run. The last argument is the pointer given
    // when the object was registered.
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer self) {
        auto* daemon = static_cast<Daemon*>(self);
        const std::string name = method;
        if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            // The & formats lend strings that belong to the message, and storing them in Shown
            // makes the copies that outlast it. The three nullptr arguments skip the actions, the
            // hints and the timeout.
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary,
                          &body, nullptr, nullptr, nullptr);
            {
                std::lock_guard lock(daemon->_mutex);
                daemon->_shown.push_back({app, icon, summary, body});
            }
            // A call needs its answer, or the sender waits until its own timeout. The id is 1 for
            // every notification.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "test", "stories", "1", "1.2"));
        } else if (name == "GetCapabilities") {
            // The ^as format reads a C array up to its null entry, so the closing nullptr must
            // stay.
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else {
            // CloseNotification has no out arguments, so its answer is empty.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    void Run(const std::string& address) {
        GMainContext* context = g_main_context_new();
        // Must come before the object is registered: GDBus delivers calls to the context that is
        // the thread's default at that moment. Otherwise they would go to the global context,
        // which the loop below does not run.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // Opens a connection of the daemon's own instead of the process's shared one. The message
        // bus flag makes GDBus introduce itself to the bus, which must happen before a name can be
        // requested.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
            static const GDBusInterfaceVTable vtable = {&Daemon::Call, nullptr, nullptr, {}};
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                              info->interfaces[0], &vtable, this, nullptr, nullptr);
            // The name is requested after the object is registered, so whoever finds the name also
            // finds the object behind it.
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                g_variant_unref(reply);
            }
            _loop = g_main_loop_new(context, FALSE);
            // Set after the loop exists, because the constructor waits for this flag and the
            // destructor then relies on _loop. As an atomic it also makes the pointer written
            // before it visible to the other thread.
            _ready = true;
            g_main_loop_run(_loop);
            // Reached once the destructor has quit the loop; from here on no call is dispatched.
            g_main_loop_unref(_loop);
            g_dbus_node_info_unref(info);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        } else {
            g_error_free(error);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread _thread;
    std::atomic<bool> _ready{false};
    GMainLoop* _loop = nullptr;
    std::mutex _mutex;
    std::vector<Shown> _shown;
};

TEST(DesktopNotifications, ADueNotificationReachesTheDesktopsDaemonWithItsIcon) {
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);  // sets DBUS_SESSION_BUS_ADDRESS for this process
    {
        // Everything that uses the bus lives in this block, so its connections end before the bus
        // is taken down.
        const std::string address = g_test_dbus_get_bus_address(bus);
        // The daemon comes up before the service, so the name is already taken when the display
        // sends.
        Daemon daemon(address);
        ASSERT_TRUE(daemon.Ready()) << "no private bus at " << address;
        Testing::TempDir icons;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the display looks for it. Its content does not matter, as the daemon is told a path.
        std::ofstream(icons / "push_icon_large.png") << "a picture";

        Engine::NotificationService service(icons / "Notifications.json");
        service.SetDisplay(std::make_unique<DesktopNotificationDisplay>("Stories", icons.Path()));
        auto n = Due("We miss you!");
        // One second in the past, so the notification is already due and the test need not wait
        // for it.
        n.fireTime = Engine::NotificationClock::now() - std::chrono::seconds(1);
        service.Schedule(n);
        // Counts what was handed to the display. The delivery happens on the worker, so the
        // arrival is awaited separately.
        EXPECT_EQ(service.ShowDue(Engine::NotificationClock::now()), 1);
        const auto shown = daemon.WaitForShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].app, "Stories");
        EXPECT_EQ(shown[0].summary, "We miss you!");
        EXPECT_EQ(shown[0].body, "Your story is right where you left it.");
        // The large icon's bare name has become a full path in the icon directory with .png added.
        EXPECT_EQ(shown[0].icon, (icons / "push_icon_large.png").string());
        EXPECT_TRUE(service.Scheduled().empty());
        service.SetDisplay(nullptr);  // its worker ends before the daemon goes
    }
    g_test_dbus_down(bus);
    g_object_unref(bus);
}

}  // namespace
