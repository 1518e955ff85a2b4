// The statistics events table "Statistics" (the attribution tokens of the events).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"
#include "statistics/AttributionEventTable.h"

// Parses the input as an events table and, if it is accepted, checks the entry count, then the
// length of each id and token. An id must not be empty, while an empty token passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using StatisticsVesk::AttributionEventTable;
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        auto table = AttributionEventTable::Parse(text, "Statistics.json");
        if (table.Size() > AttributionEventTable::kMaxEntries) {
            StoriesFuzz::Broken("more events than the limit were read");
        }
        for (const auto& entry : table.Entries()) {
            if (entry.Id().empty() || entry.Id().size() > AttributionEventTable::kMaxTextBytes ||
                entry.Attribution_token().size() > AttributionEventTable::kMaxTextBytes) {
                StoriesFuzz::Broken("an id or token past the limits was read");
            }
            // Compares addresses, not contents. If two entries had the id "a", Find could return
            // only one of them, and the check would fail on the other.
            if (table.Find(entry.Id()) != &entry) {
                StoriesFuzz::Broken("two events with one id were read");
            }
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
