#pragma once

// The statistics events table: the built-in text "Statistics", a JSON object
//
//   {"EventsTable": [{"id": "scene_start", "attribution_token": "sc4st1"}, ...]}
//
// naming, for each event the controller sends, the attribution service's token.

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace StatisticsVesk {

class IDataBaseEntry {
public:
    virtual ~IDataBaseEntry() = default;
    virtual const std::string& Id() const = 0;
};

// Entries in their order, with a map from Id to entry built once; two entries
// with one Id fail the construction (std::invalid_argument naming the id).
template <class T>
class DataBaseSet {
public:
    DataBaseSet() = default;
    explicit DataBaseSet(std::vector<T> entries) : _entries(std::move(entries)) {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (!_byId.emplace(_entries[i].Id(), i).second) {
                throw std::invalid_argument("Two entries with the id \"" + _entries[i].Id() + "\"");
            }
        }
    }
    const std::vector<T>& Entries() const { return _entries; }
    const T* Find(std::string_view id) const {
        auto it = _byId.find(id);
        return it == _byId.end() ? nullptr : &_entries[it->second];
    }
    std::size_t Size() const { return _entries.size(); }

private:
    std::vector<T> _entries;
    std::map<std::string, std::size_t, std::less<>> _byId;
};

struct EventKeeper {
    std::string id;
    std::string attribution_token;
};

class Events final : public IDataBaseEntry {
public:
    explicit Events(EventKeeper keeper) : _keeper(std::move(keeper)) {}
    const std::string& Id() const override { return _keeper.id; }
    const std::string& Attribution_token() const { return _keeper.attribution_token; }

private:
    EventKeeper _keeper;
};

class AttributionEventTable {
public:
    // Limits no honest table reaches.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxEntries = 10'000;
    static constexpr std::size_t kMaxTextBytes = 256;

    // Reads the table text; Engine::JsonError names `source`, the line, the
    // column and the entry for a text that is no table (a duplicate id included).
    static DataBaseSet<Events> Parse(std::string_view json, std::string_view source);
    // Reads the text (as Parse) into the process-wide EventsTables.
    static void Initialize(std::string_view json, std::string_view source = "Statistics");
    static const DataBaseSet<Events>& EventsTables();
    static void Clear();
};

}  // namespace StatisticsVesk
