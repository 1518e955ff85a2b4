#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Config.h"
#include "platform/core/AnalyticsServices.h"
#include "statistics/StatisticsServices.h"

namespace StatisticsVesk {

// The analytics hub: receives every event of the statistics controller as a name
// and parameters and hands it to one adapter per enabled service, in the order
// of the configuration's "enabledAnalyticsSDKs". One per process.
class Statistics {
public:
    static bool IsExist();
    // Made on the first call.
    static Statistics& GetInstance();

    void SetConfig(const Stories::Configuration::Config& config);
    // Where the adapters' events go (the services' sinks); null: nowhere. The
    // services must outlive the adapters made by Initialize (ResetServices).
    void SetServices(Engine::IAnalyticsServices* services) { _services = services; }
    // A new adapter list, one per entry of "enabledAnalyticsSDKs" in order. An
    // entry no adapter serves is logged as an error and skipped.
    void Initialize();
    // Drops the adapters and the services they deliver to.
    void ResetServices();

    // Hands the event to every adapter in list order. A none id reaches none.
    void Event(const std::optional<std::string>& id, const Parameters* parameters);
    void Event(const std::string& id, const Parameters& parameters) {
        Event(std::optional<std::string>(id), &parameters);
    }

    const std::vector<std::unique_ptr<IStatisticsService>>& StatisticsServices() const {
        return _statisticsServices;
    }
    const std::vector<SDKType>& EnabledSDKs() const { return _enabled; }

private:
    Statistics() = default;
    std::vector<SDKType> _enabled;
    Engine::IAnalyticsServices* _services = nullptr;
    std::vector<std::unique_ptr<IStatisticsService>> _statisticsServices;
};

}  // namespace StatisticsVesk
