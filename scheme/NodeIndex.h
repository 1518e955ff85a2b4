#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Stories::Logic::Settings {

class GameNode;

// Node id -> node of one story: an open-addressing table over the ids (which the
// nodes own), built once when the story is bound. A node-per-entry hash map costs
// an allocation per node, which shows on stories of many thousand nodes.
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

    // Adds the node under `id` (which must stay valid); returns the node already
    // there instead when the id is taken.
    GameNode* Insert(std::string_view id, GameNode* node) {
        if ((_size + 1) * 2 > _slots.size()) {
            Grow();
        }
        std::size_t i = Probe(id);
        if (_slots[i].node) {
            return _slots[i].node;
        }
        _slots[i] = Slot{id, node};
        ++_size;
        return nullptr;
    }

    GameNode* Find(std::string_view id) const {
        if (_slots.empty()) {
            return nullptr;
        }
        return _slots[Probe(id)].node;
    }

    std::size_t Size() const { return _size; }

private:
    struct Slot {
        std::string_view id;
        GameNode* node = nullptr;
    };

    std::size_t Probe(std::string_view id) const {
        const std::size_t mask = _slots.size() - 1;
        std::size_t i = std::hash<std::string_view>{}(id)&mask;
        while (_slots[i].node && _slots[i].id != id) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Grow() {
        std::vector<Slot> old = std::move(_slots);
        Reserve(old.empty() ? 8 : old.size());
        for (const Slot& slot : old) {
            if (slot.node) {
                _slots[Probe(slot.id)] = slot;
                ++_size;
            }
        }
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

}  // namespace Stories::Logic::Settings
