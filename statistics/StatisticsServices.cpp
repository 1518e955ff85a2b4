/*
 * Puts one event, an id with optional parameters, into the JSON form of each analytics service and
 * passes it on. An adapter's InvokeEvent builds the payload, through Convert and Typed where the
 * parameters count, and gives it to Hand, which serves the sink and the play hooks. The
 * attribution adapter works from a process-wide registry instead, so AddEventData has to run
 * before an event can leave through it. The factory chooses the adapter by SDK type.
 */
#include "statistics/StatisticsServices.h"

#include <charconv>
#include <stdexcept>

#include "framework/common/PlayHooks.h"
#include "platform/core/Log.h"

namespace StatisticsVesk {

namespace {

using Engine::JsonValue;

// Without a precision, std::to_chars writes the fewest digits that read back as the same F,
// whatever the locale. The longest double takes about 24 characters, so the buffer cannot run out
// and `ec` needs no check.
template <class F>
std::string Shortest(F value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Only the sink is optional: with a null one the event still reaches the Analytics hook, after the
// place where the sink would have had it.
void Hand(Engine::IEventSink* sink, std::string_view service, Engine::AnalyticsEvent event) {
    if (sink) {
        sink->Deliver(event);
    }
    Stories::Play::Hooks::Get().Analytics(std::string(service), event.name, event.params);
}

JsonValue Typed(const std::string& name, std::string_view type, JsonValue value) {
    JsonValue::Object entry;
    entry.emplace_back("name", JsonValue(name));
    entry.emplace_back("type", JsonValue(type));
    entry.emplace_back("value", std::move(value));
    return JsonValue(std::move(entry));
}

// The shared rule of the two typed services: entries without a name or a value
// are logged and skipped; `convert` gives the typed entry of the others.
template <class F>
JsonValue::Array Convert(const Parameters* parameters, F&& convert) {
    // A null map and an empty one both end as an empty list; a caller that must tell them apart
    // has to test for null first.
    JsonValue::Array list;
    if (!parameters) {
        return list;
    }
    for (const auto& p : *parameters) {
        if (p.name.empty()) {
            Engine::Log::Error("Statistics Parameter ID is null");
            continue;
        }
        // This has to come before `convert`, whose last branch would turn a none into an empty
        // text entry. An empty string is a value and stays.
        if (std::holds_alternative<std::monostate>(p.value)) {
            Engine::Log::Error("Statistics Parameter VALUE is null");
            continue;
        }
        list.push_back(convert(p));
    }
    return list;
}

// Shared by all attribution adapters. The map is built on the first call, so it is ready however
// early an event is registered.
std::map<std::string, EventDataInfo, std::less<>>& Registry() {
    static std::map<std::string, EventDataInfo, std::less<>> events;
    return events;
}

}  // namespace

std::string ValueText(const ParameterValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        // Float needs its own overload: 0.1f prints as "0.1" here, but widened to double it would
        // print as "0.10000000149011612".
        std::string operator()(float v) const { return Shortest(v); }
        std::string operator()(double v) const { return Shortest(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
    };
    return std::visit(Visitor{}, value);
}

void SocialStatistics::InvokeEvent(const std::string& id, const Parameters*) {
    Engine::Log::Debug("-----------Social------------- Event " + id + " ");
    Hand(_sink, "Social", {id, JsonValue()});
    Engine::Log::Debug("Social enabled");
}

// The converter also collects the values for the log line, so the log must come after Convert and
// shows only the entries that were kept: choice_id 2 and locale "En" log as "[2, En]".
void PlatformStatistics::InvokeEvent(const std::string& id, const Parameters* parameters) {
    std::string texts;
    JsonValue::Array list = Convert(parameters, [&](const Parameter& p) {
        texts += (texts.empty() ? "" : ", ") + ValueText(p.value);
        if (auto* i = std::get_if<int>(&p.value)) {
            return Typed(p.name, "integer", JsonValue(static_cast<std::int64_t>(*i)));
        }
        if (auto* l = std::get_if<std::int64_t>(&p.value)) {
            return Typed(p.name, "integer", JsonValue(*l));
        }
        // The widening is exact, so 0.1f is sent as 0.10000000149011612 although the log shows
        // 0.1.
        if (auto* f = std::get_if<float>(&p.value)) {
            return Typed(p.name, "floating", JsonValue(static_cast<double>(*f)));
        }
        if (auto* d = std::get_if<double>(&p.value)) {
            return Typed(p.name, "floating", JsonValue(*d));
        }
        // Only text and bool get this far; true goes out as the text "True".
        return Typed(p.name, "text", JsonValue(ValueText(p.value)));
    });
    Engine::Log::Debug("-----------Platform------------- Event " + id + "[" + texts + "]");
    Hand(_sink, "Platform", {id, JsonValue(std::move(list))});
    Engine::Log::Debug("Platform enabled");
}

void CustomEventStatistics::InvokeEvent(const std::string& id, const Parameters* parameters) {
    // Convert would make an empty array of a null map. Returning here keeps "no map" (an empty
    // JsonValue) distinct from "a map without entries" (an empty array).
    if (!parameters) {
        Hand(_sink, "CustomEvents", {id, JsonValue()});
        return;
    }
    JsonValue::Array list = Convert(parameters, [](const Parameter& p) {
        if (auto* i = std::get_if<int>(&p.value)) {
            return Typed(p.name, "int", JsonValue(*i));
        }
        // The type follows the variant's alternative, not the size of the number: an int64 of 5 is
        // still "long".
        if (auto* l = std::get_if<std::int64_t>(&p.value)) {
            return Typed(p.name, "long", JsonValue(*l));
        }
        if (auto* f = std::get_if<float>(&p.value)) {
            return Typed(p.name, "double", JsonValue(static_cast<double>(*f)));
        }
        if (auto* d = std::get_if<double>(&p.value)) {
            return Typed(p.name, "double", JsonValue(*d));
        }
        return Typed(p.name, "string", JsonValue(ValueText(p.value)));
    });
    Hand(_sink, "CustomEvents", {id, JsonValue(std::move(list))});
}

// An unknown id is an error and a known id with an empty token a warning. Both return before Hand,
// so neither the sink nor the hook sees the event.
void AttributionStatistics::InvokeEvent(const std::string& id, const Parameters*) {
    const auto& events = Registry();
    auto it = events.find(id);
    if (it == events.end()) {
        Engine::Log::Error(" Attribution event " + id + " is not registered ");
        return;
    }
    if (it->second.attributionToken.empty()) {
        Engine::Log::Warning(" Attribution token for event " + id + "  is not defined");
        return;
    }
    JsonValue::Object form;
    form.emplace_back("token", JsonValue(it->second.attributionToken));
    Hand(_sink, "Attribution", {id, JsonValue(std::move(form))});
    Engine::Log::Debug("Attribution event " + id + " has been sent");
    Engine::Log::Debug("Attribution enabled");
}

void AttributionStatistics::AddEventData(const std::string& id,
                                         const std::string& attributionToken) {
    auto& events = Registry();
    // The first registration wins, even one with an empty token: "a" with "t1", then "a" with
    // "t2", keeps "t1". emplace alone would keep it too, but without the log line.
    if (events.contains(id)) {
        Engine::Log::Error("Statistics: Event with ID already exists: " + id);
        return;
    }
    events.emplace(id, EventDataInfo{id, attributionToken});
}

const std::map<std::string, EventDataInfo, std::less<>>& AttributionStatistics::Events() {
    return Registry();
}

// Afterwards every id counts as unregistered until it is added again. The reference from Events()
// stays valid, iterators into it do not.
void AttributionStatistics::ClearEvents() {
    Registry().clear();
}

// Undefined is passed over in the table and answered below, so its text does not depend on how the
// table spells it.
std::string SDKTypeName(SDKType type) {
    for (const auto& [name, value] : kSDKTypeNames) {
        if (value == type && value != SDKType::Undefined) {
            return std::string(name);
        }
    }
    if (type == SDKType::Undefined) {
        return "Undefined";
    }
    return std::to_string(static_cast<int>(type));
}

// The adapter keeps `sink` as a plain pointer without owning it, so the sink must outlive the
// adapter.
std::unique_ptr<IStatisticsService> StatisticsFactory::Create(SDKType sdkType,
                                                              Engine::IEventSink* sink) {
    switch (sdkType) {
        case SDKType::Social:
            return std::make_unique<SocialStatistics>(sink);
        case SDKType::Platform:
            return std::make_unique<PlatformStatistics>(sink);
        case SDKType::CustomEvents:
            return std::make_unique<CustomEventStatistics>(sink);
        case SDKType::Attribution:
            return std::make_unique<AttributionStatistics>(sink);
        // Undefined and numbers outside the enumeration land here too and go on to the throw.
        default:
            break;
    }
    throw std::invalid_argument("Unhandled SDK type " + SDKTypeName(sdkType));
}

}  // namespace StatisticsVesk
