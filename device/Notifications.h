#pragma once

// The come-back notifications: what the game schedules at the platform when the
// player leaves it, and cancels when the player comes back.
//
//   auto soon = std::make_shared<NotificationOnTimer>(0, view, platform);
//   soon->SetDelay(3600);
//   soon->AddSendCondition(std::make_shared<NotificationProgressCondition>(logic));
//   sender.AddOnCloseNotification(soon);  // sent at pause, cleared at return

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Notifications.h"
#include "platform/core/World.h"

namespace Stories::Logic {
class LogicFacade;
}

namespace Stories::Utilities {

class INotificationCondition {
public:
    virtual ~INotificationCondition() = default;
    virtual bool Check() = 0;
};

class INotification {
public:
    virtual ~INotification() = default;
    // Schedules it at the platform, unless a condition says no.
    virtual void Send() = 0;
    // Cancels it at the platform.
    virtual void Clear() = 0;
    virtual void SetChanel(std::string chanelId) = 0;
};

// What a notification shows: texts, and the ids of icons shipped with the game.
struct NotificationViewData {
    std::string Title;
    std::string Discription;
    std::string IconSmalID;
    std::string IconLargeID;
};

// A notification fired a fixed time after it is sent, on the platform's service.
class NotificationOnTimer final : public INotification {
public:
    // Ids run the 32-bit range; the platform service must outlive it.
    NotificationOnTimer(std::int32_t id, NotificationViewData viewData,
                        Engine::NotificationService& platform);

    // Seconds from the moment of sending; a negative or non-finite delay throws
    // std::invalid_argument.
    void SetDelay(float delay);
    void SetChanel(std::string chanel) override { _chanel = std::move(chanel); }
    void AddSendCondition(std::shared_ptr<INotificationCondition> condition);

    void Send() override;
    void Clear() override;

    std::int32_t Id() const { return _id; }
    float Delay() const { return _delay; }
    const std::string& Chanel() const { return _chanel; }
    // The platform's record, as it is sent (the fire time set at each send).
    const Engine::LocalNotification& Record() const { return _notification; }

private:
    std::int32_t _id;
    float _delay = 0;
    std::string _chanel;
    Engine::LocalNotification _notification;
    std::vector<std::shared_ptr<INotificationCondition>> _conditions;
    Engine::NotificationService* _platform;
};

// True when the player has made progress: the current story's saved node is not
// its start node.
class NotificationProgressCondition final : public INotificationCondition {
public:
    // The logic must outlive the condition.
    explicit NotificationProgressCondition(Logic::LogicFacade& logic) : _logic(&logic) {}
    bool Check() override;

private:
    Logic::LogicFacade* _logic;
};

// Sends every registered notification when the game goes to the background or
// quits, and clears them all when it comes back. A component of the kept object
// "NotificationSender".
class NotificationSender final : public Engine::Component {
public:
    static constexpr const char* kObjectName = "NotificationSender";

    // The channel every notification goes on: "Main chanel", high importance,
    // public on the lock screen, lights and vibration on.
    static Engine::NotificationChannel ChannelRecord(std::string chanelId);

    void RegisterNotificationChannel(std::string chanelId);
    // Gives the notification the sender's channel and appends it.
    void AddOnCloseNotification(std::shared_ptr<INotification> notification);
    void ClearOnCloseNotification();
    const std::vector<std::shared_ptr<INotification>>& Notifications() const {
        return _notificationOnClose;
    }

    // Every notification, in registration order; one failing is logged and the
    // rest go on.
    void SendAll();
    void ClearAll();

    void Awake() override;
    void OnDestroy() override { _quitting.Reset(); }
    void OnApplicationPause(bool paused) override;

private:
    std::string _chanelId;
    std::vector<std::shared_ptr<INotification>> _notificationOnClose;
    // Sent since the last return: quitting from the background sends nothing twice.
    bool _sent = false;
    Engine::Subscription _quitting;
};

}  // namespace Stories::Utilities
