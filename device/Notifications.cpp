/*
 * Schedules notifications when the player leaves and cancels them when the player returns.
 * NotificationSender keeps the list and turns pause, resume and the world's quitting into SendAll
 * and ClearAll; each NotificationOnTimer checks its conditions and hands its record to the
 * platform service. The _sent flag links these paths, so that a quit following a pause does not
 * schedule everything again. The channel must be registered before notifications are added, since
 * they receive its id on being added.
 */
#include "device/Notifications.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "framework/common/PlayHooks.h"
#include "logic/GameState.h"
#include "logic/LogicFacade.h"
#include "platform/core/Log.h"

namespace Stories::Utilities {

NotificationOnTimer::NotificationOnTimer(std::int32_t id, NotificationViewData viewData,
                                         Engine::NotificationService& platform)
    : _id(id), _platform(&platform) {
    _notification.id = id;
    _notification.title = std::move(viewData.Title);
    _notification.text = std::move(viewData.Discription);
    _notification.smallIcon = std::move(viewData.IconSmalID);
    _notification.largeIcon = std::move(viewData.IconLargeID);
    // Reads the title from the record, because viewData.Title was moved from above.
    _notification.intentData = Engine::NotificationIntentData(id, _notification.title);
}

void NotificationOnTimer::SetDelay(float delay) {
    // NaN is not below 0, so the sign test alone would let it in, and Send could not turn a
    // non-finite delay into clock ticks.
    if (!std::isfinite(delay) || delay < 0) {
        throw std::invalid_argument("The delay of the notification " + std::to_string(_id) +
                                    " must be a number of seconds from 0, got " +
                                    std::to_string(delay));
    }
    _delay = delay;
}

void NotificationOnTimer::AddSendCondition(std::shared_ptr<INotificationCondition> condition) {
    if (!condition) {
        throw std::invalid_argument("A notification's send condition must not be null");
    }
    _conditions.push_back(std::move(condition));
}

void NotificationOnTimer::Send() {
    // Every condition must hold, and a notification without conditions is always sent. A refusal
    // returns before the platform is touched.
    for (const auto& condition : _conditions) {
        if (!condition->Check()) {
            return;
        }
    }
    _notification.channel = _chanel;
    _notification.delay = _delay;
    // The time counts from this call, not from SetDelay: with a delay of 3600, a pause at 14:00
    // gives 15:00.
    _notification.fireTime = Engine::NotificationClock::now() +
                             std::chrono::duration_cast<Engine::NotificationClock::duration>(
                                 std::chrono::duration<double>(static_cast<double>(_delay)));
    _platform->Schedule(_notification);
    // Comes after Schedule, so a schedule that throws is not reported as made.
    Play::Hooks::Get().Notification(true, _id, _delay);
}

void NotificationOnTimer::Clear() {
    // Cancelling needs only the id, so it also works on a new object whose notification was
    // scheduled by an earlier run.
    _platform->Cancel(_id);
    Play::Hooks::Get().Notification(false, _id, _delay);
}

bool NotificationProgressCondition::Check() {
    // The saved node's id as kept, not the resume point made of it: a node the
    // story no longer plays from is progress all the same, and finding the way
    // to it is the story's work when it resumes, not the notification's.
    auto& query = _logic->Query();
    const auto& story = query.GetCurrentStory();
    const auto& stories = _logic->Data().Stories.Value();
    const auto* saved = stories ? stories->Find(story.Value()) : nullptr;
    // No entry for the story, a null entry and an empty id all mean that nothing is saved, hence
    // no progress.
    if (!saved || !*saved || (*saved)->empty()) {
        return false;
    }
    // A save still on the start node does not count: start "a" with saved "a" gives false, with
    // saved "b" true.
    return **saved != query.GetStartNode(story).Id();
}

Engine::NotificationChannel NotificationSender::ChannelRecord(std::string chanelId) {
    Engine::NotificationChannel channel;
    channel.id = std::move(chanelId);
    channel.name = "Halcyra";
    channel.description = "Halcyra notifications";
    channel.importance = 4;
    channel.canBypassDoNotDisturb = false;
    channel.canShowBadge = false;
    channel.enableLights = true;
    channel.enableVibration = true;
    channel.lockScreenVisibility = 1;
    return channel;
}

void NotificationSender::Awake() {
    _quitting = GetWorld().Quitting().Subscribe([this] {
        if (!_sent) {
            SendAll();
        }
    });
}

void NotificationSender::RegisterNotificationChannel(std::string chanelId) {
    // Copied before the next statement moves chanelId away.
    _chanelId = chanelId;
    GetWorld().Service<Engine::NotificationService>().RegisterChannel(
        ChannelRecord(std::move(chanelId)));
}

void NotificationSender::AddOnCloseNotification(std::shared_ptr<INotification> notification) {
    if (!notification) {
        throw std::invalid_argument("The notification sender takes no null notification");
    }
    notification->SetChanel(_chanelId);
    _notificationOnClose.push_back(std::move(notification));
}

void NotificationSender::ClearOnCloseNotification() {
    // Only empties the list: nothing is cancelled on the platform, and a later ClearAll no longer
    // reaches these notifications.
    _notificationOnClose.clear();
}

void NotificationSender::SendAll() {
    // Set whatever the outcome below, so a quit after this pause does not retry one that failed or
    // was refused by its condition.
    _sent = true;
    for (const auto& n : _notificationOnClose) {
        try {
            n->Send();
        } catch (const std::exception& e) {
            // A schedule that cannot be written costs this one, not the others.
            Engine::Log::Error(std::string("A notification could not be scheduled: ") + e.what());
        }
    }
}

void NotificationSender::ClearAll() {
    // Lets the next leave send again: pause, resume, quit gives send, cancel, send.
    _sent = false;
    for (const auto& n : _notificationOnClose) {
        try {
            n->Clear();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("A notification could not be cancelled: ") + e.what());
        }
    }
}

void NotificationSender::OnApplicationPause(bool paused) {
    if (paused) {
        SendAll();
    } else {
        ClearAll();
    }
}

}  // namespace Stories::Utilities
