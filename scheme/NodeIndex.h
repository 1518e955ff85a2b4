#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace Stories::Logic::Settings {

class GameNode;

// Node id -> node of one story: an open-addressing table over the ids (which the
// nodes own), built once when the story is bound. A node-per-entry hash map costs
// an allocation per node, which shows on stories of many thousand nodes.
//
// On a long story every insert lands on a random slot, so the table is kept small
// (a slot is a hash tag and the position of an entry; the entries themselves are
// appended in order) and Prefetch() lets the binder ask for a slot a few nodes
// ahead of the one it inserts.
class NodeIndex {
public:
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < count * 2) {
            capacity *= 2;
        }
        _slots.assign(capacity, Slot{});
        _entries.clear();
        _entries.reserve(count);
    }

    // FNV-1a, finished with a multiply so that the low bits (the slot) depend on
    // every character: ids differ mostly in their last characters.
    static std::uint64_t Hash(std::string_view id) {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : id) {
            h = (h ^ c) * 1099511628211ull;
        }
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }

    // Adds the node under `id` (which must stay valid); returns the node already
    // there instead when the id is taken.
    GameNode* Insert(std::string_view id, GameNode* node) { return Insert(id, Hash(id), node); }
    // The same with the id's Hash() computed by the caller.
    GameNode* Insert(std::string_view id, std::uint64_t hash, GameNode* node) {
        if ((_entries.size() + 1) * 2 > _slots.size()) {
            Grow();
        }
        std::size_t i = Probe(id, hash);
        if (_slots[i].entry != kEmpty) {
            return _entries[_slots[i].entry].node;
        }
        _slots[i] = Slot{TagOf(hash), static_cast<std::uint32_t>(_entries.size())};
        _entries.push_back(Entry{id, node});
        return nullptr;
    }

    // Asks the processor for the first slot of an id with this Hash().
    void Prefetch(std::uint64_t hash) const {
        if (!_slots.empty()) {
            __builtin_prefetch(&_slots[hash & (_slots.size() - 1)], 1);
        }
    }

    GameNode* Find(std::string_view id) const {
        if (_slots.empty()) {
            return nullptr;
        }
        const Slot& slot = _slots[Probe(id, Hash(id))];
        return slot.entry == kEmpty ? nullptr : _entries[slot.entry].node;
    }

    std::size_t Size() const { return _entries.size(); }

private:
    static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);

    struct Slot {
        std::uint32_t tag = 0;  // the upper half of the id's hash
        std::uint32_t entry = kEmpty;
    };
    struct Entry {
        std::string_view id;
        GameNode* node = nullptr;
    };

    static std::uint32_t TagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }

    std::size_t Probe(std::string_view id, std::uint64_t hash) const {
        const std::size_t mask = _slots.size() - 1;
        const std::uint32_t tag = TagOf(hash);
        std::size_t i = hash & mask;
        while (_slots[i].entry != kEmpty &&
               (_slots[i].tag != tag || _entries[_slots[i].entry].id != id)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Grow() {
        std::vector<Entry> entries = std::move(_entries);
        Reserve(_slots.empty() ? 8 : _slots.size());
        for (const Entry& entry : entries) {
            Insert(entry.id, entry.node);
        }
    }

    std::vector<Slot> _slots;
    std::vector<Entry> _entries;  // in the order of insertion
};

}  // namespace Stories::Logic::Settings
