#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/startup/ServicesTask.h"
#include "platform/core/AnalyticsServices.h"

namespace Stories::Statistics {

class StatisticsController;

// Start-up: the statistics controller over the analytics hub, the game timer
// (object "Timer") and the analytics services named by "enabledAnalyticsSDKs"
// (Platform, Social, Attribution are started; CustomEvents needs no start). The
// task is done once every started service is ready, or failed to start (logged),
// or after `wait` of game time with a warning naming those still silent, so a
// service that never answers does not hold start-up. A missing or unreadable
// events table "Statistics" is logged and the attribution events go without
// tokens. The dependency check may answer on another thread: its answer is
// handed to the main thread through the hub's deferred queue.
class InitStatisticsTask final : public Startup::ServicesTask {
public:
    static constexpr double kServiceWait = 10.0;  // seconds of game time

    // The notification that opened the game: its data text, or none.
    using LaunchNotification = std::function<std::optional<std::string>()>;

    struct Options {
        // The services' start-up calls and event sinks; none: the desktop's, on
        // the data folder's "Analytics" folder (and the collector address).
        std::shared_ptr<Engine::IAnalyticsServices> services;
        LaunchNotification launchNotification;
        double wait = kServiceWait;
    };

    InitStatisticsTask() : InitStatisticsTask(Options{}) {}
    explicit InitStatisticsTask(Options options)
        : Startup::ServicesTask("InitStatisticsTask"), _options(std::move(options)) {}

    int Weight() override { return 5; }

    Engine::Routine Start(Vesk::Common::Action callback) override;

protected:
    void DoStart() override;

private:
    void StartPlatform();
    void StartSocial();
    void StartAttribution();
    void Ready(const std::string& service);
    void TryComplete();

    Options _options;
    StatisticsController* _controller = nullptr;
    std::shared_ptr<Engine::IAnalyticsServices> _analytics;
    // The started services and whether each has settled (ready or failed).
    std::map<std::string, bool> _started;
    double _startedAt = 0;
    Engine::World* _world = nullptr;
};

}  // namespace Stories::Statistics
