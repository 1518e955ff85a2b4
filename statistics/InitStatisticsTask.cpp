/*
 * Brings analytics up during start-up without letting a silent service hold the game back. DoStart
 * builds the game timer and the statistics controller, hands the controller to the container, then
 * records the enabled services in _started and starts them. Their answers come in through Ready,
 * which settles one entry and lets TryComplete end the task once none is pending. Start runs
 * DoStart, then looks once a frame whether the task is finished or the wait is over, and in the
 * latter case settles the remaining entries itself.
 */
#include "statistics/InitStatisticsTask.h"

#include <stdexcept>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/StartupLog.h"
#include "platform/core/Platform.h"
#include "platform/ui/Resources.h"
#include "statistics/GameTimer.h"
#include "statistics/StatisticsController.h"

namespace Stories::Statistics {

namespace {
// Keys of _started as well as the names shown in the log, so a start method and its Ready call
// must use the same one.
constexpr const char* kPlatform = "Platform";
constexpr const char* kSocial = "Social";
constexpr const char* kAttribution = "Attribution";

bool Names(const std::vector<StatisticsVesk::SDKType>& list, StatisticsVesk::SDKType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}
}  // namespace

void InitStatisticsTask::DoStart() {
    auto& services = Container();
    // The concrete type is needed for its world, for hosting the timer and for its dispatcher in
    // StartPlatform. Throwing here ends up in Start, which passes the exception to Fail.
    auto* hub = dynamic_cast<Vesk::Common::FrameEventProvider*>(&services.UpdateProvider());
    if (!hub) {
        throw std::logic_error("InitStatisticsTask: the update provider is in no world");
    }
    _world = &hub->GetWorld();
    const Configuration::Config& config = services.Config();

    auto& statistics = StatisticsVesk::Statistics::GetInstance();
    // Must come before controller->Initialize() below, which makes one adapter per entry of the
    // list copied here.
    statistics.SetConfig(config);

    std::optional<std::string> table;
    // The result is tested right after the call, so this counts on Get running the callback before
    // it returns.
    services.Resources().Get<Engine::TextAsset>("Statistics", [&](auto text) {
        if (text) {
            table = text->Text();
        }
    });
    if (!table) {
        // Only the attribution tokens come from the table: start-up goes on.
        Startup::LogError(
            "No textAsset with name Statistics! The attribution events go "
            "without tokens");
    }

    auto& timerObject = _world->CreateObject("Timer");
    _world->DontDestroyOnLoad(timerObject);
    auto& timer = timerObject.AddComponent<GameTimer>();
    timer.Init(config, *hub);

    Audio::IAudioController* audio = nullptr;
    try {
        audio = &services.AudioController();
    } catch (const std::logic_error&) {
        // No audio controller: the volume and mute parameters go as none.
    }
    // With null preferences the controller uses those of the timer's world, the same store the
    // timer took in Init above. Without a table it registers no tokens.
    auto controller = std::make_unique<StatisticsController>(
        audio, table ? std::optional<std::string_view>(*table) : std::nullopt, timer, nullptr,
        "Statistics.json");
    _analytics = _options.services;
    if (!_analytics) {
        _analytics = std::make_shared<Engine::DesktopAnalyticsServices>(
            Engine::PersistentDataPath() / std::string(Engine::kAnalyticsFolder),
            Engine::CollectorAddress());
    }
    // The services go in before Initialize, because the adapters are given their sinks while they
    // are made.
    controller->SetServices(_analytics);
    controller->Initialize();
    // The container owns the controller from here on; TryComplete reaches it through
    // Container().Statistics(), so this has to precede the first service start.
    services.SetStatistics(std::move(controller));

    _startedAt = _world->GetTime().unscaledTime;
    const auto& enabled = config.EnabledAnalyticsSDKs;
    // Every service is recorded before any starts, so that one answering at once
    // does not complete the task before the others are started.
    if (Names(enabled, StatisticsVesk::SDKType::Platform)) {
        _started[kPlatform] = false;
    }
    if (Names(enabled, StatisticsVesk::SDKType::Social)) {
        _started[kSocial] = false;
    }
    if (Names(enabled, StatisticsVesk::SDKType::Attribution)) {
        _started[kAttribution] = false;
    }
    if (_started.contains(kPlatform)) {
        StartPlatform();
    }
    if (_started.contains(kSocial)) {
        StartSocial();
    }
    if (_started.contains(kAttribution)) {
        StartAttribution();
    }
    // With none of the three services enabled _started is empty and Ready is never called, so this
    // call is what finishes the task.
    TryComplete();
}

void InitStatisticsTask::StartPlatform() {
    auto* hub = dynamic_cast<Vesk::Common::FrameEventProvider*>(&Container().UpdateProvider());
    // A weak reference, so that a late answer neither keeps the task alive nor touches one that is
    // gone.
    std::weak_ptr<IInitTask> weak = weak_from_this();
    // The answer may come on the platform's own thread: it is taken on the main
    // thread, in the next frame, where the task's state lives.
    _analytics->CheckPlatformDependencies(
        [dispatcher = hub->GetDispatcher(), weak](Engine::DependencyStatus status) {
            dispatcher.ExecuteOnNextUpdate(std::function<void()>([weak, status] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                auto& task = static_cast<InitStatisticsTask&>(*self);
                // A failed check is logged but still reaches Ready below: settled means answered,
                // not working.
                if (status != Engine::DependencyStatus::Available) {
                    Startup::LogError(std::string("Invalid Platform initializing status ") +
                                      Engine::ToString(status) + " ");
                } else {
                    task._analytics->StartPlatform(true, true);
                }
                task.Ready(kPlatform);
            }));
        });
}

void InitStatisticsTask::StartSocial() {
    std::weak_ptr<IInitTask> weak = weak_from_this();
    auto goOn = [weak] {
        if (auto self = weak.lock()) {
            auto& task = static_cast<InitStatisticsTask&>(*self);
            task._analytics->ActivateSocialApp();
            task.Ready(kSocial);
        }
    };
    // When the service is already up there is no callback to wait for, so the same continuation
    // runs at once.
    if (_analytics->IsSocialInitialized()) {
        goOn();
    } else {
        _analytics->InitSocial(goOn);
    }
}

void InitStatisticsTask::StartAttribution() {
    Engine::AttributionSettings settings;
    settings.appToken = Container().Config().AttributionToken;
#ifdef NDEBUG
    settings.environment = Engine::AttributionEnvironment::Production;
    settings.logLevel = Engine::AttributionLogLevel::Error;
#else
    settings.environment = Engine::AttributionEnvironment::Sandbox;
    settings.logLevel = Engine::AttributionLogLevel::Info;
#endif
    settings.allowSuppressLogLevel = true;
    _analytics->StartAttribution(settings);
    // No answer is awaited here: the service counts as ready as soon as its start call returns.
    Ready(kAttribution);
}

void InitStatisticsTask::Ready(const std::string& service) {
    // After the wait has run out a late service is still started by its caller; only the
    // bookkeeping is skipped, as the task is already done.
    if (IsDone()) {
        Startup::LogDebug("Statistics: " + service + " is ready after start-up went on");
        return;
    }
    _started[service] = true;
    TryComplete();
}

void InitStatisticsTask::TryComplete() {
    if (IsDone()) {
        return;
    }
    for (const auto& [name, settled] : _started) {
        if (!settled) {
            return;
        }
    }
    // Reached once, because of the IsDone test above, and only when every started service has
    // settled or been given up, so the launch event is not sent ahead of them.
    if (_options.launchNotification) {
        if (auto data = _options.launchNotification()) {
            Container().Statistics().LaunchOnPush(*data);
        }
    }
    Done();
}

Engine::Routine InitStatisticsTask::Start(Vesk::Common::Action callback) {
    // Held in the coroutine's frame, this keeps the task alive across the awaits below.
    auto self = weak_from_this().lock();
    try {
        DoStart();
    } catch (...) {
        Fail(std::current_exception());
    }
    for (;;) {
        // Tested before the first await, so a task that finished inside DoStart calls back without
        // losing a frame.
        if (Progress() >= 1) {
            if (callback) {
                callback();
            }
            co_return;
        }
        // _world stays null if DoStart failed before finding it. Started at 4.0 with a wait of 10,
        // the task gives up in the first frame at 14.0 or later.
        if (_world && _world->GetTime().unscaledTime - _startedAt >= _options.wait) {
            std::string silent;
            for (const auto& [name, settled] : _started) {
                if (!settled) {
                    silent += (silent.empty() ? "" : ", ") + name;
                }
            }
            Startup::LogWarning("Statistics: no answer from " + silent + " within " +
                                std::to_string(static_cast<int>(_options.wait)) +
                                " s; start-up goes on");
            // The notification's launch is reported all the same.
            for (auto& [name, settled] : _started) {
                // Marking the silent ones settled lets TryComplete pass its loop; the continue
                // then tests the progress again in the same frame.
                settled = true;
            }
            TryComplete();
            continue;
        }
        co_await Engine::EndOfFrame{};
    }
}

}  // namespace Stories::Statistics
