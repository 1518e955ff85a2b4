#pragma once

// The analytics hub's side: the events as a name and parameters, and one adapter
// per analytics service that puts them in that service's form.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/SDKType.h"
#include "platform/core/EventSink.h"

namespace StatisticsVesk {

// A parameter's value: none, text, int, long, float, double or bool (an id value
// travels as its text).
using ParameterValue =
    std::variant<std::monostate, std::string, int, std::int64_t, float, double, bool>;

// One parameter; an empty name stands for none.
struct Parameter {
    std::string name;
    ParameterValue value;
};

// An event's parameters in the order they were added.
using Parameters = std::vector<Parameter>;

// The value as text, as the services' logs show it: numbers in their shortest
// form, a bool as True or False, none as an empty text.
std::string ValueText(const ParameterValue& value);

class IStatisticsService {
public:
    virtual ~IStatisticsService() = default;
    // `parameters` may be null (no map at all).
    virtual void InvokeEvent(const std::string& id, const Parameters* parameters) = 0;
    // The adapter's type name ("PlatformStatistics"), for the hub's log.
    virtual std::string_view TypeName() const = 0;
};

// Each adapter hands its events, in its service's form, to the sink it was made
// with (none: the event is only logged) and reports them to a headless player.

// The social platform: a bare app event, without parameters or a value to sum.
class SocialStatistics final : public IStatisticsService {
public:
    explicit SocialStatistics(Engine::IEventSink* sink = nullptr) : _sink(sink) {}
    void InvokeEvent(const std::string& id, const Parameters* parameters) override;
    std::string_view TypeName() const override { return "SocialStatistics"; }

private:
    Engine::IEventSink* _sink;
};

// The analytics platform: typed parameters, integers as 64-bit, floats as double,
// everything else as text: [{"name":"choice_id","type":"integer","value":2}, ...].
class PlatformStatistics final : public IStatisticsService {
public:
    explicit PlatformStatistics(Engine::IEventSink* sink = nullptr) : _sink(sink) {}
    void InvokeEvent(const std::string& id, const Parameters* parameters) override;
    std::string_view TypeName() const override { return "PlatformStatistics"; }

private:
    Engine::IEventSink* _sink;
};

// The custom-event service: int as a 32-bit integer, long as long, floats as
// double, everything else as text: [{"name":..,"type":"int"|"long"|"double"|"string",
// "value":..}]; no parameters at all when the event has no map.
class CustomEventStatistics final : public IStatisticsService {
public:
    explicit CustomEventStatistics(Engine::IEventSink* sink = nullptr) : _sink(sink) {}
    void InvokeEvent(const std::string& id, const Parameters* parameters) override;
    std::string_view TypeName() const override { return "CustomEventStatistics"; }

private:
    Engine::IEventSink* _sink;
};

struct EventDataInfo {
    std::string id;
    std::string attributionToken;
};

// The attribution service: the registered token of the event, nothing else
// ({"token":"abc123"}); an event without a token is not sent.
class AttributionStatistics final : public IStatisticsService {
public:
    explicit AttributionStatistics(Engine::IEventSink* sink = nullptr) : _sink(sink) {}
    void InvokeEvent(const std::string& id, const Parameters* parameters) override;
    std::string_view TypeName() const override { return "AttributionStatistics"; }

    // The process-wide registry of events. A second registration of an id is
    // logged and ignored (a reload of the game registers the table again).
    static void AddEventData(const std::string& id, const std::string& attributionToken);
    static const std::map<std::string, EventDataInfo, std::less<>>& Events();
    static void ClearEvents();

private:
    Engine::IEventSink* _sink;
};

class StatisticsFactory {
public:
    // The adapter of `sdkType`, delivering to `sink`; std::invalid_argument
    // "Unhandled SDK type <name or number>" for any other type.
    static std::unique_ptr<IStatisticsService> Create(SDKType sdkType,
                                                      Engine::IEventSink* sink = nullptr);
};

// "Social", "Platform", "CustomEvents", "Attribution"; the number for others.
std::string SDKTypeName(SDKType type);

}  // namespace StatisticsVesk
