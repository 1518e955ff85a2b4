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
// On a long story the table is larger than the caches, so each slot touched is a
// miss: a slot keeps the hash of its id, so that a probe past a taken slot does
// not also read that slot's id, and Prefetch() lets the binder ask for a slot a
// few nodes ahead of the one it inserts.
class NodeIndex {
public:
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < count * 2) {
            capacity *= 2;
        }
        _slots.assign(capacity, Slot{});
        _size = 0;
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
        if ((_size + 1) * 2 > _slots.size()) {
            Grow();
        }
        std::size_t i = Probe(id, hash);
        if (_slots[i].node) {
            return _slots[i].node;
        }
        _slots[i] = Slot{id.data(), static_cast<std::uint32_t>(id.size()),
                         static_cast<std::uint32_t>(hash >> 32), node};
        ++_size;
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
        return _slots[Probe(id, Hash(id))].node;
    }

    std::size_t Size() const { return _size; }

private:
    struct Slot {
        const char* id = nullptr;
        std::uint32_t size = 0;
        std::uint32_t tag = 0;  // the upper half of the id's hash
        GameNode* node = nullptr;

        bool Holds(std::string_view other, std::uint32_t otherTag) const {
            return tag == otherTag && size == other.size() &&
                   (size == 0 || std::memcmp(id, other.data(), size) == 0);
        }
    };

    std::size_t Probe(std::string_view id, std::uint64_t hash) const {
        const std::size_t mask = _slots.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t i = hash & mask;
        while (_slots[i].node && !_slots[i].Holds(id, tag)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Grow() {
        std::vector<Slot> old = std::move(_slots);
        Reserve(old.empty() ? 8 : old.size());
        for (const Slot& slot : old) {
            if (slot.node) {
                std::string_view id(slot.id, slot.size);
                _slots[Probe(id, Hash(id))] = slot;
                ++_size;
            }
        }
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

}  // namespace Stories::Logic::Settings
