/*
 * Passes every event, as a name with parameters, to a list of service adapters held by one
 * process-wide object. SetConfig and SetServices only store what Initialize then uses to build the
 * list, so both come first; until then Event reaches nobody.
 */
#include "statistics/Statistics.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace StatisticsVesk {

namespace {
std::unique_ptr<Statistics>& Instance() {
    static std::unique_ptr<Statistics> instance;
    return instance;
}
}  // namespace

bool Statistics::IsExist() {
    return Instance() != nullptr;
}

// Creation is not guarded by a lock, so the first call belongs on one thread.
Statistics& Statistics::GetInstance() {
    auto& instance = Instance();
    if (!instance) {
        instance.reset(new Statistics());
    }
    return *instance;
}

void Statistics::SetConfig(const Stories::Configuration::Config& config) {
    _enabled = config.EnabledAnalyticsSDKs;
}

void Statistics::Initialize() {
    std::vector<std::unique_ptr<IStatisticsService>> services;
    for (SDKType type : _enabled) {
        try {
            Engine::IEventSink* sink = nullptr;
            if (_services && type != SDKType::Undefined) {
                std::string name = SDKTypeName(type);
                // A name made of digits alone gets no sink: "Social" asks the services for one,
                // "12" leaves it null.
                if (name.find_first_not_of("0123456789") != std::string::npos) {
                    sink = &_services->Sink(name);
                }
            }
            services.push_back(StatisticsFactory::Create(type, sink));
        } catch (const std::invalid_argument& e) {
            // One entry the game does not know must not keep the others (or the
            // game) from starting.
            Engine::Log::Error(std::string("Statistics: ") + e.what() + "; the entry is skipped");
        }
    }
    // Replaces the list as a whole, so a second Initialize does not double the adapters.
    _statisticsServices = std::move(services);
}

void Statistics::ResetServices() {
    // Adapters go first, while the services behind their sinks are still set.
    _statisticsServices.clear();
    _services = nullptr;
}

void Statistics::Event(const std::optional<std::string>& id, const Parameters* parameters) {
    if (!id) {
        Engine::Log::Error("Statistics: Event id is null");
        return;
    }
    for (const auto& service : _statisticsServices) {
        if (!service) {
            Engine::Log::Debug("statisticsService is null!");
            continue;
        }
        Engine::Log::Debug("statisticsService:" + std::string(service->TypeName()));
        service->InvokeEvent(*id, parameters);
    }
}

}  // namespace StatisticsVesk
