/*
 * Keeps the game's local notifications and channels in memory and in a JSON file, and shows those
 * whose time has come. Calls that need the schedule go through Load first, which reads the file
 * only once. Changes are made in memory, then Save rewrites the whole file, and only after that do
 * Schedule and Cancel tell their subscribers. No timer runs here: ShowDue has to be called with
 * the time, and hands what is due to the display. ParseNotificationSchedule and
 * WriteNotificationSchedule are counterparts and must agree on every key.
 */
#include "platform/core/Notifications.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace Engine {

namespace {

using Limits = NotificationLimits;

std::string Text(const JsonCursor& at) {
    const auto& text = at.String();
    // The limit counts bytes, not letters: 4096 pass and 4097 fail, and a Cyrillic letter takes
    // two in UTF-8.
    if (text.size() > Limits::kMaxTextBytes) {
        at.Fail("a text of more than " + std::to_string(Limits::kMaxTextBytes) + " bytes");
    }
    return text;
}

// Unix time in milliseconds: whole numbers read back exactly.
std::int64_t ToMilliseconds(NotificationClock::time_point t) {
    // The cast drops whatever is finer than a millisecond: a time of 1.9 ms is stored as 1, so a
    // notification read back may fire earlier by less than a millisecond.
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

NotificationClock::time_point FromMilliseconds(std::int64_t ms) {
    return NotificationClock::time_point(
        std::chrono::duration_cast<NotificationClock::duration>(std::chrono::milliseconds(ms)));
}

// Starts from the struct's defaults and overwrites only the members present, so a channel without
// "importance" gets 3. A key not in this chain fails the whole parse, so a new member has to be
// added here and in WriteNotificationSchedule together.
NotificationChannel ReadChannel(const JsonCursor& at) {
    NotificationChannel c;
    at.ForEachMember(
        [&](const JsonCursor& m) {
            const auto key = m.Key();
            if (key == "id") {
                c.id = Text(m);
            } else if (key == "name") {
                c.name = Text(m);
            } else if (key == "description") {
                c.description = Text(m);
            } else if (key == "importance") {
                c.importance = static_cast<int>(m.IntegerIn(0, 5));
            } else if (key == "canBypassDoNotDisturb") {
                c.canBypassDoNotDisturb = m.Bool();
            } else if (key == "canShowBadge") {
                c.canShowBadge = m.Bool();
            } else if (key == "enableLights") {
                c.enableLights = m.Bool();
            } else if (key == "enableVibration") {
                c.enableVibration = m.Bool();
            } else if (key == "lockScreenVisibility") {
                c.lockScreenVisibility = static_cast<int>(m.IntegerIn(-1, 1));
            } else if (key == "vibrationPattern") {
                // The size is tested before any step is copied: 100 steps pass, 101 fail.
                if (m.Array().size() > Limits::kMaxPattern) {
                    m.Fail("a vibration pattern of more than " +
                           std::to_string(Limits::kMaxPattern) + " steps");
                }
                m.ForEachItem([&](const JsonCursor& item) {
                    c.vibrationPattern.push_back(item.IntegerIn(0, 3'600'000));
                });
            } else {
                m.Fail("\"" + std::string(key) + "\" is no member of a notification channel");
            }
        },
        {"id"});
    return c;
}

LocalNotification ReadNotification(const JsonCursor& at) {
    LocalNotification n;
    at.ForEachMember(
        [&](const JsonCursor& m) {
            const auto key = m.Key();
            if (key == "id") {
                n.id = m.Integer<std::int32_t>();
            } else if (key == "channel") {
                n.channel = Text(m);
            } else if (key == "title") {
                n.title = Text(m);
            } else if (key == "text") {
                n.text = Text(m);
            } else if (key == "smallIcon") {
                n.smallIcon = Text(m);
            } else if (key == "largeIcon") {
                n.largeIcon = Text(m);
            } else if (key == "intentData") {
                n.intentData = Text(m);
            } else if (key == "delay") {
                n.delay = m.Number();
                // NaN compares false with both bounds, so only isfinite stops it. The bounds
                // themselves, 0 and 10000000000, pass.
                if (!std::isfinite(n.delay) || n.delay < 0 || n.delay > 1e10) {
                    m.Fail("a delay of 0 to 10000000000 seconds");
                }
            } else if (key == "fireTime") {
                // Unix milliseconds from the year 1970 to far beyond any phone.
                n.fireTime = FromMilliseconds(m.IntegerIn(0, std::int64_t{1} << 50));
            } else {
                m.Fail("\"" + std::string(key) + "\" is no member of a notification");
            }
        },
        {"id", "fireTime"});
    return n;
}

}  // namespace

// Id 10 with the title "Hello" gives "ActionId: 10; Title: Hello". The title goes in without
// escaping, and an empty one leaves the text ending in the space after the colon.
std::string NotificationIntentData(std::int32_t id, std::string_view title) {
    return "ActionId: " + std::to_string(id) + "; Title: " + std::string(title);
}

// The byte and depth limits are given to the JSON parser; the counts of channels and notifications
// are checked here, each before its array is read. Either member may be missing, which leaves its
// list empty. The schedule is returned only when everything was read, so a caller never gets half
// of one.
NotificationSchedule ParseNotificationSchedule(std::string_view text, std::string_view source) {
    JsonLimits limits;
    limits.maxBytes = Limits::kMaxBytes;
    limits.maxDepth = Limits::kMaxDepth;
    auto doc = JsonDocument::Parse(text, std::string(source), limits);
    JsonCursor root(doc.root, doc.Source());
    NotificationSchedule schedule;
    root.ForEachMember([&](const JsonCursor& m) {
        if (m.Key() == "channels") {
            if (m.Array().size() > Limits::kMaxChannels) {
                m.Fail("more than " + std::to_string(Limits::kMaxChannels) + " channels");
            }
            m.ForEachItem(
                [&](const JsonCursor& item) { schedule.channels.push_back(ReadChannel(item)); });
        } else if (m.Key() == "notifications") {
            if (m.Array().size() > Limits::kMaxNotifications) {
                m.Fail("more than " + std::to_string(Limits::kMaxNotifications) + " notifications");
            }
            m.ForEachItem([&](const JsonCursor& item) {
                auto n = ReadNotification(item);
                // Schedule and Cancel find an entry by its id, so a file that has one twice is
                // refused. The scan runs over the entries read so far: a full array of 1000 costs
                // 0 + 1 + ... + 999 = 499500 comparisons.
                auto same =
                    std::find_if(schedule.notifications.begin(), schedule.notifications.end(),
                                 [&](const auto& o) { return o.id == n.id; });
                if (same != schedule.notifications.end()) {
                    item.Fail("the notification " + std::to_string(n.id) + " is scheduled twice");
                }
                schedule.notifications.push_back(std::move(n));
            });
        } else {
            m.Fail("\"" + std::string(m.Key()) + "\" is no member of a notification schedule");
        }
    });
    return schedule;
}

// Writes every member, even one that still has its default, so a later change of the defaults in
// the structs does not alter what an existing file means.
std::string WriteNotificationSchedule(const NotificationSchedule& schedule) {
    JsonWriter json;
    json.BeginObject();
    json.Key("channels").BeginArray();
    for (const auto& c : schedule.channels) {
        json.BeginObject();
        json.Key("id").String(c.id);
        json.Key("name").String(c.name);
        json.Key("description").String(c.description);
        json.Key("importance").Int(c.importance);
        json.Key("canBypassDoNotDisturb").Bool(c.canBypassDoNotDisturb);
        json.Key("canShowBadge").Bool(c.canShowBadge);
        json.Key("enableLights").Bool(c.enableLights);
        json.Key("enableVibration").Bool(c.enableVibration);
        json.Key("lockScreenVisibility").Int(c.lockScreenVisibility);
        json.Key("vibrationPattern").BeginArray();
        for (auto step : c.vibrationPattern) {
            json.Int(step);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("notifications").BeginArray();
    for (const auto& n : schedule.notifications) {
        json.BeginObject();
        json.Key("id").Int(n.id);
        json.Key("channel").String(n.channel);
        json.Key("title").String(n.title);
        json.Key("text").String(n.text);
        json.Key("smallIcon").String(n.smallIcon);
        json.Key("largeIcon").String(n.largeIcon);
        json.Key("intentData").String(n.intentData);
        json.Key("delay").Double(n.delay);
        json.Key("fireTime").Int(ToMilliseconds(n.fireTime));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    auto text = json.Take();
    text += '\n';
    return text;
}

// The path is worked out once, here: a later SetPersistentDataPath does not move the file of a
// service that already exists.
NotificationService::NotificationService()
    : NotificationService(PersistentDataPath() / std::string(kScheduleFile)) {}

NotificationService::NotificationService(std::filesystem::path file) : _file(std::move(file)) {}

void NotificationService::Load() {
    if (_loaded) {
        return;
    }
    // Set before the read, so a missing or damaged file is looked at once, and a second read
    // cannot overwrite what was scheduled in memory since.
    _loaded = true;
    auto text = ReadFile(_file);
    if (!text) {
        return;  // nothing scheduled yet
    }
    try {
        _schedule = ParseNotificationSchedule(*text, _file.string());
    } catch (const std::exception& e) {
        // Only a schedule: the next one the game makes replaces it.
        Log::Warning(std::string("The notification schedule is damaged and is started anew: ") +
                     e.what());
        // Only the memory is emptied; the damaged file stays on disk until the next Save replaces
        // it.
        _schedule = {};
    }
}

// Lets a failed write through to the caller. Callers change the memory first, so after a failure
// it is ahead of the file until a later Save succeeds.
void NotificationService::Save() {
    WriteFileAtomically(_file, WriteNotificationSchedule(_schedule));
}

void NotificationService::RegisterChannel(NotificationChannel channel) {
    Load();
    // A channel with a known id is replaced in place and keeps its position in the list.
    auto same = std::find_if(_schedule.channels.begin(), _schedule.channels.end(),
                             [&](const auto& c) { return c.id == channel.id; });
    if (same != _schedule.channels.end()) {
        *same = std::move(channel);
    } else {
        _schedule.channels.push_back(std::move(channel));
    }
    Save();
}

// The list gets a copy, because the argument is still needed for the event at the end. A
// replacement takes the place of the old entry and is announced like a new one; no cancel is told
// for the entry it replaces.
void NotificationService::Schedule(LocalNotification notification) {
    Load();
    auto& list = _schedule.notifications;
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const auto& n) { return n.id == notification.id; });
    if (same != list.end()) {
        *same = notification;
    } else {
        list.push_back(notification);
    }
    // Told once it is on disk: a schedule that cannot be written raises first.
    Save();
    _scheduled.Invoke(notification);
}

void NotificationService::Cancel(std::int32_t id) {
    Load();
    auto& list = _schedule.notifications;
    auto same = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.id == id; });
    if (same == list.end()) {
        return;
    }
    // Erased before the event, so a handler that asks Scheduled no longer finds the id.
    list.erase(same);
    Save();
    _cancelled.Invoke(id);
}

// Returns a reference to the live list: the next Schedule, Cancel or ShowDue can change it and
// invalidate iterators into it.
const std::vector<LocalNotification>& NotificationService::Scheduled() {
    Load();
    return _schedule.notifications;
}

const std::vector<NotificationChannel>& NotificationService::Channels() {
    Load();
    return _schedule.channels;
}

// The service owns the display, and the former one is destroyed here. Null takes the display away.
void NotificationService::SetDisplay(std::unique_ptr<INotificationDisplay> display) {
    _display = std::move(display);
}

int NotificationService::ShowDue(NotificationClock::time_point now) {
    if (!_display) {
        return 0;
    }
    Load();
    std::vector<LocalNotification> due;
    auto& list = _schedule.notifications;
    for (auto it = list.begin(); it != list.end();) {
        // A fire time equal to `now` is due. With `now` at 10 and fire times 5, 20 and 10, the
        // first and the last move to `due`, in list order and not by time, and 20 stays. As erase
        // returns the entry after the removed one, the iterator is advanced only past an entry
        // that is kept.
        if (it->fireTime <= now) {
            due.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) {
        return 0;
    }
    // Written first: a notification is shown once, even if showing it fails.
    try {
        Save();
    } catch (const std::exception& e) {
        // Logged and not raised: the due entries have already left the list, and leaving here
        // would lose them unshown.
        Log::Error(std::string("The notification schedule could not be written: ") + e.what());
    }
    int shown = 0;
    for (const auto& n : due) {
        // An entry the display turns down is not put back, only left out of the count.
        if (_display->Show(n)) {
            ++shown;
        }
    }
    return shown;
}

// Stored intent data wins; an entry without any gets the text built from its id and title. The
// schedule is only searched here: the entry stays in it and nothing is written. A further call
// replaces the earlier launch intent.
void NotificationService::OpenedFrom(std::int32_t id) {
    Load();
    for (const auto& n : _schedule.notifications) {
        if (n.id == id) {
            _launchIntent =
                n.intentData.empty() ? NotificationIntentData(id, n.title) : n.intentData;
            return;
        }
    }
    Log::Warning("The game is opened from the notification " + std::to_string(id) +
                 ", which is not scheduled; its title is not known");
    _launchIntent = NotificationIntentData(id, "");
}

}  // namespace Engine
