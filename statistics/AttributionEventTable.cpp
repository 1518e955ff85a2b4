/*
 * Turns the JSON events table into a set searchable by id and keeps one such set for the whole
 * process. Parse does the checking and leaves the shared set alone; Initialize stores its result
 * there, EventsTables hands out a reference to it and Clear empties it. Before the first
 * Initialize the set is empty, so a lookup finds nothing.
 */
#include "statistics/AttributionEventTable.h"

#include "platform/core/JsonReader.h"

namespace StatisticsVesk {

namespace {
DataBaseSet<Events>& Tables() {
    static DataBaseSet<Events> tables;
    return tables;
}

std::string Text(const Engine::JsonCursor& at) {
    // A null counts as empty text: accepted for a token, but refused for an id by the check in
    // Parse.
    if (at->IsNull()) {
        return {};
    }
    const std::string& text = at.String();
    if (text.size() > AttributionEventTable::kMaxTextBytes) {
        at.Fail("a text of more than " + std::to_string(AttributionEventTable::kMaxTextBytes) +
                " bytes");
    }
    return text;
}
}  // namespace

DataBaseSet<Events> AttributionEventTable::Parse(std::string_view json, std::string_view source) {
    Engine::JsonLimits limits;
    limits.maxBytes = kMaxBytes;
    limits.maxDepth = 8;
    Engine::JsonDocument document = Engine::JsonDocument::Parse(json, std::string(source), limits);
    Engine::JsonCursor root(document.root, document.Source());
    std::vector<Events> entries;
    // Duplicates are caught here, before DataBaseSet would refuse them, because here the error can
    // point at the id in the text.
    std::map<std::string, bool, std::less<>> seen;
    for (const auto& member : root.Object()) {
        Engine::JsonCursor table = root.Member(member);
        if (member.first != "EventsTable") {
            table.Fail("not a member of the events table (only \"EventsTable\")");
        }
        if (table.Array().size() > kMaxEntries) {
            table.Fail("more than " + std::to_string(kMaxEntries) + " events");
        }
        table.ForEachItem([&](const Engine::JsonCursor& item) {
            EventKeeper keeper;
            for (const auto& field : item.Object()) {
                Engine::JsonCursor value = item.Member(field);
                if (field.first == "id") {
                    keeper.id = Text(value);
                    if (keeper.id.empty()) {
                        value.Fail("an event needs an id");
                    }
                    if (!seen.emplace(keeper.id, true).second) {
                        value.Fail("the event \"" + keeper.id + "\" is already in the table");
                    }
                } else if (field.first == "attribution_token") {
                    keeper.attribution_token = Text(value);
                } else {
                    value.Fail("not a member of an event (\"id\", \"attribution_token\")");
                }
            }
            // The empty-id check above runs only when the key is present; this catches an event
            // without one. A missing token stays empty.
            item.RequireKeys({"id"});
            entries.emplace_back(std::move(keeper));
        });
    }
    root.RequireKeys({"EventsTable"});
    return DataBaseSet<Events>(std::move(entries));
}

void AttributionEventTable::Initialize(std::string_view json, std::string_view source) {
    // Parse finishes before the assignment, so a text that fails leaves the previous table in
    // place.
    Tables() = Parse(json, source);
}

const DataBaseSet<Events>& AttributionEventTable::EventsTables() {
    return Tables();
}

void AttributionEventTable::Clear() {
    Tables() = DataBaseSet<Events>();
}

}  // namespace StatisticsVesk
