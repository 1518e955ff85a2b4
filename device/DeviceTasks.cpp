/*
 * Two start-up tasks that each create an object kept across scene loads, add a component to it,
 * set it up from the configuration and report Done. InitSleepTask joins the pause screen to the
 * tap-to-continue model and the idle timer; InitNotificationSenderTask joins the come-back
 * notifications to the platform's service. Both take what they need from the service container, so
 * it must hold the configuration, and the game logic for the second task, before they run. A delay
 * that cannot be used costs only its own notification.
 */
#include "device/DeviceTasks.h"

#include <cmath>
#include <string>

#include "device/Notifications.h"
#include "device/PauseScreenController.h"
#include "framework/startup/Services.h"
#include "framework/startup/StartupLog.h"
#include "localization/game/TranslationsDictionary.h"
#include "platform/core/Notifications.h"
#include "platform/core/World.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace Stories::Startup {

namespace {

// A delay the platform can schedule; anything else costs that notification,
// not the start-up.
bool DelayIsSound(float delay, const std::string& key) {
    // SetDelay throws on the same values, so asking here first keeps a bad entry from ending the
    // task. Infinity would pass the sign test alone, hence isfinite; a delay of 0 is accepted.
    if (std::isfinite(delay) && delay >= 0) {
        return true;
    }
    LogWarning("The configuration's \"" + key + "\" is no delay in seconds (" +
               std::to_string(delay) + "); that notification is not scheduled");
    return false;
}

}  // namespace

void InitSleepTask::DoStart() {
    auto& services = Container();
    auto& world = World();
    // The prompt's model is the one the window table made at start: the window
    // and every scenario that shows it then share one close action.
    std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> model =
        services.UI().GetUIViewModel<UI::ViewModels::TapToContinueScreenModel>();
    if (!model) {
        LogWarning(
            "The window table made no tap-to-continue view model at start; the pause screen "
            "makes its own");
        model = std::make_shared<UI::ViewModels::TapToContinueScreenModel>();
    }
    auto& object = world.CreateObject(Utilities::PauseScreenController::kObjectName);
    world.DontDestroyOnLoad(object);
    auto& controller = object.AddComponent<Utilities::PauseScreenController>();
    controller.Initialize(model, services.UpdateProvider(), services.Executor());
    const float sleepTime = services.Config().sleepTime;
    // NaN compares false, so it turns the timer off just as 0 and negative values do.
    if (sleepTime > 0) {
        controller.AddSleepChecker(std::make_unique<Utilities::SleepTimer>(sleepTime, world));
    } else {
        // A prompt after every idle frame would be no pause screen.
        LogDebug("The idle timer is off: \"sleepTime\" is " + std::to_string(sleepTime));
    }
    controller.Activate();
    Done();
}

void InitNotificationSenderTask::DoStart() {
    auto& services = Container();
    auto& world = World();
    const auto& config = services.Config();
    auto& platform = world.Service<Engine::NotificationService>();
    auto& object = world.CreateObject(Utilities::NotificationSender::kObjectName);
    world.DontDestroyOnLoad(object);
    auto& sender = object.AddComponent<Utilities::NotificationSender>();
    // The channel comes before the notifications: AddOnCloseNotification stamps each one with the
    // id the sender holds at that moment.
    sender.RegisterNotificationChannel(kChanelId);

    const auto& texts = Localization::TranslationsDictionary::Notification::Get();
    auto view = [](const auto& title, const auto& text) {
        Utilities::NotificationViewData data;
        data.Title = title->Translation();
        data.Discription = text->Translation();
        data.IconSmalID = "push_icon_small";
        data.IconLargeID = "push_icon_large";
        return data;
    };
    auto soon = std::make_shared<Utilities::NotificationOnTimer>(
        kComebackSoonNotificationId, view(texts.BackInGameTitle, texts.BackInGameDiscription),
        platform);
    // The condition is checked when the notification is sent, not here, so progress made during
    // this session counts.
    soon->AddSendCondition(
        std::make_shared<Utilities::NotificationProgressCondition>(services.Logic()));
    if (DelayIsSound(config.NotificationDelay, "notificationDelay")) {
        soon->SetDelay(config.NotificationDelay);
        sender.AddOnCloseNotification(soon);
    } else {
        // This one is not handed to the sender, so the ClearAll at the end does not reach it. It
        // cancels its own id here, in case an earlier run scheduled it.
        soon->Clear();
    }

    const auto dayView = view(texts.BackInGameDayTitle, texts.BackInGameDayDiscription);
    for (std::size_t i = 0; i < config.NotificationComebackDays.size(); ++i) {
        const float delay = config.NotificationComebackDays[i];
        // The id follows the position in the list. With three entries and a bad second one, the
        // others still get 10 and 12, so each cancels what an earlier run scheduled for the same
        // position.
        const int id = kComebackDayNotificationId + static_cast<int>(i);
        auto day = std::make_shared<Utilities::NotificationOnTimer>(id, dayView, platform);
        if (!DelayIsSound(delay, "notificationComebackDays/" + std::to_string(i))) {
            // Still cancelled below: an earlier run may have scheduled it.
            day->Clear();
            continue;
        }
        day->SetDelay(delay);
        // Being in the sender's list before ClearAll runs is what gets this id cancelled now, and
        // sent on the next pause or quit.
        sender.AddOnCloseNotification(day);
    }
    // The player is back: what the last pause or quit scheduled is not needed.
    sender.ClearAll();
    Done();
}

}  // namespace Stories::Startup
