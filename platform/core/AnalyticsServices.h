#pragma once

// The analytics services' own start-up calls, as the game's statistics task makes
// them, and where each service's events go. On the desktop every service keeps
// its events through the event sinks of the data folder (EventSink.h); the
// analytics platform's dependency check makes sure that its folder can be
// written, and answers from a worker thread, as the phone's library does.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/EventSink.h"

namespace Engine {

// The analytics platform's answer to its dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Info, Error };

struct AttributionSettings {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
    AttributionLogLevel logLevel = AttributionLogLevel::Error;
    bool allowSuppressLogLevel = false;
};

class IAnalyticsServices {
public:
    virtual ~IAnalyticsServices() = default;

    // The analytics platform checks (and fixes) what it needs and calls `answer`,
    // possibly on another thread, possibly never.
    virtual void CheckPlatformDependencies(std::function<void(DependencyStatus)> answer) = 0;
    // After an Available answer: the platform's default instance, its log level
    // and crash-report collection.
    virtual void StartPlatform(bool debugLog, bool collectCrashReports) = 0;

    virtual bool IsSocialInitialized() = 0;
    // Calls `done` once the social platform's SDK is initialised.
    virtual void InitSocial(std::function<void()> done) = 0;
    virtual void ActivateSocialApp() = 0;

    virtual void StartAttribution(const AttributionSettings& settings) = 0;

    // Where the events of `service` ("Platform", "Social", "CustomEvents",
    // "Attribution") go.
    virtual IEventSink& Sink(std::string_view service) = 0;
};

// The desktop's services: the event sinks of `folder` (with a collector when
// `collectorUrl` is given). The dependency check answers from its own thread
// (joined when the services are dropped).
class DesktopAnalyticsServices final : public IAnalyticsServices {
public:
    explicit DesktopAnalyticsServices(std::filesystem::path folder, std::string collectorUrl = {},
                                      CollectorOptions options = {});
    ~DesktopAnalyticsServices() override;

    void CheckPlatformDependencies(std::function<void(DependencyStatus)> answer) override;
    void StartPlatform(bool debugLog, bool collectCrashReports) override;
    bool IsSocialInitialized() override { return _socialInitialized; }
    void InitSocial(std::function<void()> done) override;
    void ActivateSocialApp() override;
    void StartAttribution(const AttributionSettings& settings) override;
    IEventSink& Sink(std::string_view service) override { return _sinks.For(service); }

private:
    std::filesystem::path _folder;
    EventSinks _sinks;
    bool _socialInitialized = false;
    std::thread _check;
};

// The folder of the event files in the data folder: "Analytics".
inline constexpr std::string_view kAnalyticsFolder = "Analytics";

}  // namespace Engine
